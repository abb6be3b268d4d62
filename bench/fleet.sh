#!/usr/bin/env bash
# Fleet-scale figures (see docs/benchmarks.md): fenrowtool-cli with --jobs
# against one curl -Z --parallel-max process making the same two requests
# per camera (settings query, card information, Digest, --next between
# requests), side by side in one run over the same simulated fleet:
#  1. 64 cameras at 0 and 5 ms service delay, --jobs 16 / --parallel-max 16;
#  2. 64 cameras of which 4 never answer, --jobs 8 / --parallel-max 8;
#  3. 1,000 cameras in 16 files at 5 ms, --jobs 32 / --parallel-max 32;
#  4. peak memory of fenrowtool-cli at --jobs 32 over the 1,000 cameras.
# Usage: bench/fleet.sh [repetitions, default 5] [build folder, default build/bench]
# Prints figures only; never fails because a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

reps=${1:-5}
build=${2:-build/bench}
. bench/fleet-common.sh
raise_open_files 4096

# split_cameras CAMERAS FILES PREFIX: the cameras spread over FILES camera
# files (as even as can be); prints their --cameras arguments.
split_cameras() {
  data_lines "$1" > "$3.all"
  local total files=$2
  total=$(wc -l < "$3.all")
  for f in $(seq 0 $((files - 1))); do
    local from=$((f * total / files + 1)) to=$(((f + 1) * total / files))
    { echo Fenrowtool; sed -n "${from},${to}p" "$3.all"; } > "$3$f.csv"
    printf -- '--cameras %s ' "$3$f.csv"
  done
}

# time_of REPS COMMAND...: median wall time in ms of REPS runs.
time_of() {
  local n=$1; shift
  local walls=()
  for _ in $(seq "$n"); do
    walls+=("$("$measure" "$@" 2>&1 >/dev/null | sed -n 's/^wall_ms=\([0-9.]*\).*/\1/p' | tail -n 1)")
  done
  printf '%s\n' "${walls[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# compare LABEL REPS EXPECTED JOBS MAX_TIME CAMERA-ARGS...: ours against
# curl on the running fleet; checks that both got every answer they should.
compare() {
  local label=$1 n=$2 expected=$3 jobs=$4 max_time=$5
  shift 5
  curl_config "$work/cameras.csv" "$max_time" > "$work/curl.cfg"
  local ours theirs
  rm -f "$work/bench.log"
  ours=$(time_of "$n" "$cli" info "$@" --jobs "$jobs" --log "$work/bench.log" --lang 1033 --quiet)
  theirs=$(time_of "$n" curl -s -Z --parallel-max "$jobs" -K "$work/curl.cfg")
  local ours_ok theirs_ok
  ours_ok=$(( $(grep -c '(005)' "$work/bench.log" || true) / n ))
  theirs_ok=$(curl -s -Z --parallel-max "$jobs" -K "$work/curl.cfg" 2>/dev/null | grep -c '^200$' || true)
  awk -v l="$label" -v a="$ours" -v b="$theirs" -v oo="$ours_ok" -v to="$theirs_ok" -v e="$expected" 'BEGIN {
    printf "%-44s %9.1f ms %9.1f ms %7.2f   005 %d/%d, curl 200 %d/%d\n", l, a, b, a / b, oo, e, to, 2 * e
  }'
}

echo "== Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== median of $reps runs (1 run for the silent fleet)"
printf '%-44s %12s %12s %7s\n' "fleet (ours --jobs N, curl --parallel-max N)" "ours" "curl -Z" "ratio"

make_fleet 64 0 > "$work/fleet.ini"
start_sim "$work/fleet.ini" "$work/cameras.csv"
compare "64 cameras, 0 ms, --jobs 16" "$reps" 64 16 20 --cameras "$work/cameras.csv"
stop_sim

make_fleet 64 5 > "$work/fleet.ini"
start_sim "$work/fleet.ini" "$work/cameras.csv"
compare "64 cameras, 5 ms, --jobs 16 (goal <= 0.8)" "$reps" 64 16 20 --cameras "$work/cameras.csv"
compare "64 cameras, 5 ms, --jobs 1" 1 64 1 20 --cameras "$work/cameras.csv"
stop_sim

make_fleet 64 5 8 24 40 56 > "$work/fleet.ini"
start_sim "$work/fleet.ini" "$work/cameras.csv"
compare "64 cameras, 4 silent, --jobs 8 (goal < 25 s)" 1 60 8 20 --cameras "$work/cameras.csv"
stop_sim

make_fleet 1000 5 > "$work/fleet.ini"
start_sim "$work/fleet.ini" "$work/cameras.csv"
# shellcheck disable=SC2046
files=$(split_cameras "$work/cameras.csv" 16 "$work/part")
# shellcheck disable=SC2086
compare "1000 cameras in 16 files, 5 ms, --jobs 32" "$(( reps < 3 ? reps : 3 ))" 1000 32 20 $files
echo
echo "== Peak memory of fenrowtool-cli, 1000 cameras, --jobs 32"
# shellcheck disable=SC2086
if [ -x /usr/bin/time ]; then
  /usr/bin/time -v "$cli" info $files --jobs 32 --log "$work/mem.log" --lang 1033 --quiet 2>&1 >/dev/null \
    | sed -n 's/^\s*Maximum resident set size (kbytes): \(.*\)/maximum resident set size: \1 KiB (goal < 30720 KiB)/p'
else
  "$measure" "$cli" info $files --jobs 32 --log "$work/mem.log" --lang 1033 --quiet 2>&1 >/dev/null \
    | sed -n 's/.*maxrss_kib=\([0-9]*\).*/maximum resident set size: \1 KiB (goal < 30720 KiB)/p'
fi
stop_sim
