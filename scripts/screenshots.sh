#!/usr/bin/env bash
# Renders the main window and the log window after a run over the camera
# simulator's demo fleet, in English and Japanese, into docs/screenshots/.
# The windows are drawn offscreen (QWidget::grab), so no display is needed.
# Usage: scripts/screenshots.sh [build folder, default build/screenshots]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/screenshots}"
out="$root/docs/screenshots"

"$root/scripts/install-deps.sh" base gui

cmake -S "$root" -B "$build" -G Ninja -DFENROW_BUILD_GUI=ON -DFENROW_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fenrow_screenshot_demo -j 2

runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"

# The demo fleet listens on loopback only; the session bus is left out so
# that nothing outside the process is asked for anything.
for language in en ja; do
  env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
      LANGUAGE="$language" LC_ALL=C.UTF-8 \
      "$build/tests/gui/fenrow_screenshot_demo" "$out" "$language" 2>/dev/null
done
