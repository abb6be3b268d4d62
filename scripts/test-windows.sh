#!/usr/bin/env bash
# The Windows stage: cross-builds the core, the camera simulator,
# fenrowtool-cli, the desktop program fenrowtool and the tests for 64-bit
# Windows with mingw-w64 and a static Qt, runs the tests under Wine (those
# against simulated cameras and the desktop's windows included), and packs
# fenrowtool-cli.exe with its Windows README into a zip, and both programs
# into an installer with fenrowtool.exe's relink kit beside it
# (scripts/pack-windows.sh), which it checks under Wine
# (scripts/check-windows-installer.sh).
#
# Usage: scripts/test-windows.sh [--no-tests] [BUILD_DIR]   (default build/windows)
#   --no-tests   build and pack only; the caller runs ctest in BUILD_DIR
#                through scripts/wine-session.sh BUILD_DIR/wine, and
#                scripts/check-windows-installer.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
runTests=1
if [ "${1:-}" = "--no-tests" ]; then
  runTests=0
  shift
fi
build=${1:-build/windows}
mkdir -p build

prefix=$(scripts/prepare-windows.sh)

export WINEDEBUG=-all
# Debian's Qt is the host side of Qt for Windows: moc, rcc and uic.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" "-DCMAKE_PREFIX_PATH=$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
  -DFENROW_BUILD_GUI=ON -DFENROW_BUILD_BENCH=OFF > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)"

status=0
if [ "$runTests" -eq 1 ]; then
  (cd "$build" && "$OLDPWD/scripts/wine-session.sh" wine ctest --output-on-failure -j"$(nproc)" < /dev/null) \
    || status=$?
fi

# What a Windows user downloads: the CLI zip, the installer and the relink
# kit (scripts/pack-windows.sh), every text in them with CR LF line ends as
# Notepad and every Windows editor expect.
version=${FENROW_VERSION:-$(sed -n 's/^project(Fenrowtool VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)}
scripts/pack-windows.sh "$build" "$version"
package="$build/fenrowtool-cli-$version-windows-x86_64.zip"

# The zip as unpacked: every README line ends in CR LF, the licence texts
# are there, and the tool carries no symbols.
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
(cd "$check" && cmake -E tar xf "$OLDPWD/$package")
if [ "$(grep -c $'\r$' "$check/README.txt")" -ne "$(wc -l < "$check/README.txt")" ] ||
  grep -q '@VERSION@' "$check/README.txt"; then
  echo "-- README.txt in the zip: a line without CR LF, or no version" >&2
  status=1
fi
for text in README curl-copyright mingw-w64-copyright GCC-runtime-copyright; do
  if [ ! -s "$check/licenses/$text.txt" ]; then
    echo "-- licenses/$text.txt is not in the zip" >&2
    status=1
  fi
done
if x86_64-w64-mingw32-objdump -t "$check/fenrowtool-cli.exe" | grep -q '^\['; then
  echo "-- fenrowtool-cli.exe in the zip carries symbols" >&2
  status=1
fi

if [ "$runTests" -eq 1 ]; then
  scripts/check-windows-installer.sh "$build" || status=1
fi
exit $status
