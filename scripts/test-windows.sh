#!/usr/bin/env bash
# The Windows stage: cross-builds the core, the camera simulator,
# fenrowtool-cli, the desktop program fenrowtool and the tests for 64-bit
# Windows with mingw-w64 and a static Qt, runs the tests under Wine (those
# against simulated cameras and the desktop's windows included), and packs
# fenrowtool-cli.exe with its README into a zip.
#
# Usage: scripts/test-windows.sh [--no-tests] [BUILD_DIR]   (default build/windows)
#   --no-tests   build and pack only; the caller runs ctest in BUILD_DIR
#                through scripts/wine-session.sh BUILD_DIR/wine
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
  -DFENROW_BUILD_BENCH=OFF > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)"

status=0
if [ "$runTests" -eq 1 ]; then
  (cd "$build" && "$OLDPWD/scripts/wine-session.sh" wine ctest --output-on-failure -j"$(nproc)" < /dev/null) \
    || status=$?
fi

# What a Windows user downloads: the tool and its README.
package="$build/fenrowtool-cli-${FENROW_VERSION:-$(sed -n 's/^project(Fenrowtool VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)}-windows-x86_64.zip"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$build/cli/fenrowtool-cli.exe" "$stage/"
cp README.md "$stage/README.md"
rm -f "$package"
(cd "$stage" && cmake -E tar cf "$OLDPWD/$package" --format=zip fenrowtool-cli.exe README.md)
echo "-- $(basename "$package"): $(cmake -E tar tf "$package" | tr '\n' ' ')"
exit $status
