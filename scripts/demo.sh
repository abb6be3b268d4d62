#!/usr/bin/env bash
# The demo: acquires the memory-card information of a simulated fleet of
# cameras with the command-line tool. Installs what is missing, builds the
# simulator and the tool, serves the demo fleet on loopback (one camera for
# every outcome of a run), writes the matching camera specification file,
# runs "info" over it and shows the log file.
#
# Usage: scripts/demo.sh            (first port 47101; DEMO_BASE_PORT=N to move it;
#                                    taken ports, as by a second demo, give free ones)
#        DEMO_PREBUILT=DIR scripts/demo.sh   (the programs of the build in DIR, unbuilt)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "${DEMO_PREBUILT:-}" ]; then
  build=$DEMO_PREBUILT
else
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
fi
camsim="$(cd "$build" && pwd)/tools/camsim/fenrow-camsim"
cli="$(cd "$build" && pwd)/cli/fenrowtool-cli"

work=$(mktemp -d)
cameras="$work/cameras.csv"
ready="$work/ready"
pid=""
trap '[ -z "$pid" ] || { kill $pid 2>/dev/null; wait $pid 2>/dev/null; }; rm -rf "$work"' EXIT

# Starts the fleet from port $1 (0: free ports the system picks). Returns 0
# once every camera serves, 2 when a port cannot be had, 1 otherwise.
start_fleet() {
  rm -f "$ready"
  "$camsim" --demo --base-port "$1" --write-camera-file "$cameras" --ready-file "$ready" > "$work/camsim.out" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [ -s "$ready" ] && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null || true
      pid=""
      grep -q 'cannot listen on' "$work/camsim.out" && return 2
      return 1
    fi
    sleep 0.1
  done
  return 1
}

echo
echo "== Starting the demo fleet on loopback"
base_port=${DEMO_BASE_PORT:-47101}
started=0
start_fleet "$base_port" || started=$?
if [ "$started" -eq 2 ]; then
  # Another demo, or another program, holds one of the fleet's ports.
  sed '$a\' "$work/camsim.out"
  echo "The ports from $base_port are taken (is another demo running?); using free ports instead."
  started=0
  start_fleet 0 || started=$?
fi
if [ "$started" -ne 0 ]; then
  cat "$work/camsim.out"
  echo
  echo "the simulator did not start" >&2
  exit 1
fi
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
