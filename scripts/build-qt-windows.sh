#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source package:
# static, Widgets, Network (the single-instance socket) and Test only, with
# the mingw toolchain and Debian's Qt as the host tools (moc, rcc, uic),
# which must be the same Qt version. The result is cached per source
# version, configure options, compiler and toolchain file, so a second run
# costs seconds; a cold build takes 20 to 40 minutes on two cores and runs
# at the lowest priority.
#
# Expects scripts/prepare-windows.sh to have installed the packages and the
# source entries. Prints the installed Qt's prefix.
# Usage: scripts/build-qt-windows.sh [--options]
#   --options   print the configure options, one a line, and build nothing
# Cache: $FENROW_WINDOWS_CACHE, default ~/.cache/fenrowtool-windows
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

# The host tools come from Debian's Qt, so the source is that very version.
qtVersion=$(dpkg-query -W -f='${Version}' qt6-base-dev)
toolchain=$top/cmake/mingw-w64-x86_64.cmake
hostCmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake

# Only what the desktop program and its tests use. Notes on the less
# obvious choices:
# - Debian's repack leaves out the Wintab sources: no tablet events.
# - direct2d stays on because Qt's DirectWrite font engine and font
#   database are built only with it, while the Windows platform plugin
#   refers to the database whenever DirectWrite 3 is found (link failure);
#   direct2d1_1 off skips the Direct2D platform plugin nobody loads.
# - No D-Bus: Windows keeps the machine awake through its own call.
options=(
  -release -static -static-runtime -xplatform win32-g++
  -nomake examples -nomake tests -nomake benchmarks
  -no-opengl -no-feature-vulkan -no-dbus -no-openssl -no-feature-schannel
  -no-feature-sql -no-feature-concurrent -no-feature-xml -no-feature-printsupport
  -no-feature-tabletevent -no-feature-direct2d1_1
  -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-harfbuzz -no-freetype -no-feature-zstd
)
if [ "${1:-}" = "--options" ]; then
  printf '%s\n' "${options[@]}"
  exit 0
fi
compiler=$(x86_64-w64-mingw32-g++-posix --version | head -n 1)
key=$( { printf '%s\n' "${options[@]}" "$compiler"; cat "$toolchain"; } | sha256sum | cut -c1-12)
prefix=${FENROW_WINDOWS_CACHE:-$HOME/.cache/fenrowtool-windows}/qt-$qtVersion-$key
stamp=$prefix/.complete

if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Qt's CMake files keep the prefix they were installed to, so install in
# place and mark the prefix complete only at the end.
rm -rf "$prefix"
echo "== Building Qt $qtVersion for Windows into $prefix (20 to 40 minutes)" >&2
started=$(date +%s)
(cd "$work" && apt-get source -qq "qt6-base=$qtVersion" > source.log 2>&1) || { cat "$work/source.log" >&2; exit 1; }
source=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
mkdir "$work/build"
(cd "$work/build" && nice -n 19 "$source/configure" -prefix "$prefix" -qt-host-path /usr "${options[@]}" \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="$hostCmake" \
  > "$work/configure.log" 2>&1) || { tail -n 60 "$work/configure.log" >&2; exit 1; }
nice -n 19 cmake --build "$work/build" -j "$(nproc)" > "$work/build.log" 2>&1 \
  || { grep -B2 -A20 -m3 'FAILED:' "$work/build.log" >&2 || tail -n 60 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" > "$work/install.log" 2>&1 || { tail -n 40 "$work/install.log" >&2; exit 1; }
touch "$stamp"
echo "== Qt for Windows built in $(( ($(date +%s) - started) / 60 )) min, $(du -sh "$prefix" | cut -f1) installed" >&2
echo "$prefix"
