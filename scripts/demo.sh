#!/usr/bin/env bash
# The demo: acquires the memory-card information of a simulated fleet of
# cameras with the command-line tool. Installs what is missing, builds the
# simulator and the tool, serves the demo fleet on loopback (one camera for
# every outcome of a run), writes the matching camera specification file,
# runs "info" over it and shows the log file.
#
# Usage: scripts/demo.sh            (first port 47101; DEMO_BASE_PORT=N to move it)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh base

build=build/demo
# A fresh clone has no build/ yet, and the logs below sit beside the build.
mkdir -p "$(dirname "$build")"
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
echo "== Building fenrow-camsim and fenrowtool-cli in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENROW_BUILD_GUI=OFF -DFENROW_BUILD_BENCH=OFF > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target fenrow-camsim fenrowtool-cli -j "$jobs" > "$build.build.log" 2>&1 \
  || { tail -n 40 "$build.build.log"; exit 1; }
camsim="$PWD/$build/tools/camsim/fenrow-camsim"
cli="$PWD/$build/cli/fenrowtool-cli"

work=$(mktemp -d)
cameras="$work/cameras.csv"
ready="$work/ready"

echo
echo "== Starting the demo fleet on loopback"
"$camsim" --demo --base-port "${DEMO_BASE_PORT:-47101}" --write-camera-file "$cameras" --ready-file "$ready" > "$work/camsim.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT

for _ in $(seq 100); do
  [ -s "$ready" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$work/camsim.out"
    echo "the simulator did not start" >&2
    exit 1
  fi
  sleep 0.1
done
[ -s "$ready" ] || { cat "$work/camsim.out"; echo "the simulator did not become ready" >&2; exit 1; }
grep -v '^ready$' "$work/camsim.out"

echo
echo "== Camera specification file (passwords masked here)"
awk -F, -v OFS=, 'NR > 1 && !/^#/ && NF >= 3 { $3 = "********" } { print }' "$cameras"

echo
echo "== fenrowtool-cli info --cameras cameras.csv --lang 1033"
status=0
(cd "$work" && "$cli" info --cameras cameras.csv --lang 1033) || status=$?
echo "(exit status $status: 0 all cameras handled, 1 some camera got an error entry)"

echo
echo "== Fenrowtool.log (tab-separated, CR LF line ends)"
tr -d '\r' < "$work/Fenrowtool.log"

# 0 and 1 are the two normal outcomes of a run over this fleet.
[ "$status" -le 1 ]
