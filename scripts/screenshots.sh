#!/usr/bin/env bash
# Takes the README's pictures of the desktop application on a real desktop:
# a private X server with the openbox window manager, the program driven by
# real clicks and keys over the camera simulator's demo fleet, in English and
# Japanese, into docs/screenshots/: the main window, its menu with Cameras at
# Once, the log window after a run, and a run in progress with both windows;
# and the whole screen after a run at 1366x768 and 1920x1080, where the log
# window opens smaller beside the main window.
# Usage: scripts/screenshots.sh [build folder, default build/screenshots]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/screenshots}"

"$root/scripts/install-deps.sh" base gui desktop

cmake -S "$root" -B "$build" -G Ninja -DFENROW_BUILD_GUI=ON -DFENROW_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fenrowtool fenrow-camsim -j 2

version=$(sed -n 's/^project(Fenrowtool VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
python3 "$root/tests/desktop/real_desktop.py" --app "$build/gui/app/fenrowtool" \
  --camsim "$build/tools/camsim/fenrow-camsim" --version "$version" \
  --work "$build/desktop-shots" --shots-docs "$root/docs/screenshots" --only docs
for screen in 1366x768 1920x1080; do
  python3 "$root/tests/desktop/real_desktop.py" --app "$build/gui/app/fenrowtool" \
    --camsim "$build/tools/camsim/fenrow-camsim" --version "$version" \
    --work "$build/desktop-shots-$screen" --shots-docs "$root/docs/screenshots" --screen "$screen" \
    --only docs-placement
done
