#!/usr/bin/env bash
# The desktop application's figures (see docs/benchmarks.md), from gui_stall:
# the main window over a simulated fleet, offscreen, each run then repeated
# by fenrowtool-cli over the same fleet with --jobs set to the window's
# Cameras at Once:
#  1. 64 cameras of which 4 never answer, 8 at once (goal < 25 s), and 1 at
#     once as before there was a choice;
#  2. the longest stall of the window thread at 16 at once, with cameras
#     answering after 0, 20 and 200 ms, and with the 4 silent cameras
#     (goal < 50 ms).
# Usage: bench/gui/run.sh [repetitions of 2., default 3] [build folder, default build/bench-gui]
# Prints figures only; never fails because a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/../.."

reps=${1:-3}
build=${2:-build/bench-gui}
if [ ! -x "$build/bench/gui/gui_stall" ] || [ ! -x "$build/cli/fenrowtool-cli" ]; then
  scripts/install-deps.sh base gui
  mkdir -p "$(dirname "$build")"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
  cmake --build "$build" -j 2 --target gui_stall fenrowtool-cli > "$build.build.log" 2>&1 \
    || { tail -n 40 "$build.build.log"; exit 1; }
fi
stall="$PWD/$build/bench/gui/gui_stall"
cli="$PWD/$build/cli/fenrowtool-cli"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen

run() {
  "$stall" "$@" 2>/dev/null | grep '^gui_stall:'
}

echo "== Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== 64 cameras, 4 silent, 5 ms: the window, then fenrowtool-cli --jobs N on the same fleet"
run 5 --silent 4 --at-once 8 --cli "$cli"
run 5 --silent 4 --at-once 1 --cli "$cli"
echo
echo "== Window-thread stalls at 16 cameras at once, $reps runs each"
for delay in 0 20 200; do
  for _ in $(seq "$reps"); do
    run "$delay" --at-once 16
  done
done
run 5 --silent 4 --at-once 16 --cli "$cli"
