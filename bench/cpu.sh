#!/usr/bin/env bash
# CPU per camera (see docs/benchmarks.md): the CPU time (user + system) and
# peak memory of fenrowtool-cli against those of one curl -Z process making
# the same requests (settings query, card information, Digest), side by
# side in one run over the same simulated fleet:
#  1. 64 cameras at 0 ms service delay, --jobs 16 / --parallel-max 16, the
#     two commands run in turn REPS times; medians of each;
#  2. 10,000 cameras in one camera file at 5 ms, --jobs 64 /
#     --parallel-max 64: wall time, CPU time and peak memory.
# Each figure is the measured process's own (getrusage of the child, by
# fenrow-bench-measure): the simulator, a process of its own, is not in it.
# Usage: bench/cpu.sh [repetitions, default 21] [build folder, default build/bench]
# Prints figures only; never fails because a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

reps=${1:-21}
build=${2:-build/bench}
. bench/fleet-common.sh
raise_open_files 16384

# measured LABEL COMMAND...: runs COMMAND under fenrow-bench-measure; appends
# "LABEL wall_ms maxrss_kib cpu_ms user_ms sys_ms" to $work/figures and
# leaves the command's output in $work/out.
measured() {
  local label=$1 line
  shift
  line=$("$measure" "$@" 2>&1 > "$work/out" | grep '^wall_ms=' | tail -n 1)
  awk -v l="$label" '{
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    printf "%s %s %s %.3f %s %s\n", l, v["wall_ms"], v["maxrss_kib"], v["user_ms"] + v["sys_ms"], v["user_ms"], v["sys_ms"]
  }' <<<"$line" >> "$work/figures"
}

# median LABEL FIELD: the median of one field (2 wall, 3 peak memory, 4 CPU,
# 5 user, 6 system) over the lines of LABEL.
median() {
  awk -v l="$1" -v f="$2" '$1 == l { print $f }' "$work/figures" | sort -n \
    | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# report LABEL NAME: one line of medians.
report() {
  printf '%-28s %9.1f ms %9.1f ms %9.1f ms %9.1f ms %9d KiB\n' "$2" "$(median "$1" 4)" "$(median "$1" 5)" \
    "$(median "$1" 6)" "$(median "$1" 2)" "$(median "$1" 3)"
}

header() {
  printf '%-28s %12s %12s %12s %12s %13s\n' "" "CPU (u+s)" "user" "system" "wall" "peak memory"
}

# side_by_side COUNT DELAY_MS JOBS REPS OURS THEIRS: serves COUNT cameras
# and runs ours and curl in turn REPS times, their figures under the labels
# OURS and THEIRS; sets ours_ok and theirs_ok to the answers each got.
side_by_side() {
  local count=$1 delay=$2 jobs=$3 n=$4 ours=$5 theirs=$6
  make_fleet "$count" "$delay" > "$work/fleet.ini"
  start_sim "$work/fleet.ini" "$work/cameras.csv"
  curl_config "$work/cameras.csv" 20 > "$work/curl.cfg"
  ours_ok=0 theirs_ok=0
  for _ in $(seq "$n"); do
    rm -f "$work/run.log"
    measured "$ours" "$cli" info --cameras "$work/cameras.csv" --jobs "$jobs" --log "$work/run.log" --lang 1033 --quiet
    ours_ok=$((ours_ok + $(grep -c '(005)' "$work/run.log" || true)))
    measured "$theirs" curl -s -Z --parallel-max "$jobs" -K "$work/curl.cfg"
    theirs_ok=$((theirs_ok + $(grep -c '^200$' "$work/out" || true)))
  done
  stop_sim
}

echo "== Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "== 64 Digest cameras, 0 ms, --jobs 16 against curl -Z --parallel-max 16: medians of $reps runs each, in turn"
side_by_side 64 0 16 "$reps" ours curl
header
report ours "fenrowtool-cli --jobs 16"
report curl "curl -Z --parallel-max 16"
awk -v a="$(median ours 4)" -v b="$(median curl 4)" -v oo="$ours_ok" -v to="$theirs_ok" -v n="$reps" 'BEGIN {
  printf "CPU ratio ours / curl: %.2f (goal <= 1.00); answers: 005 %d/%d, curl 200 %d/%d\n", a / b, oo, 64 * n, to, 128 * n
}'
echo "== Machine: load average $(cut -d' ' -f1-3 /proc/loadavg)"

echo
big_reps=$(( reps < 3 ? reps : 3 ))
echo "== 10,000 Digest cameras in one camera file, 5 ms, --jobs 64: medians of $big_reps runs each"
side_by_side 10000 5 64 "$big_reps" big bigcurl
header
report big "fenrowtool-cli --jobs 64"
report bigcurl "curl -Z --parallel-max 64"
awk -v w="$(median big 2)" -v m="$(median big 3)" -v oo="$ours_ok" -v to="$theirs_ok" -v n="$big_reps" 'BEGIN {
  printf "fenrowtool-cli: %.1f s (goal < 10 s), peak memory %.1f MiB (goal < 64 MiB); answers: 005 %d/%d, curl 200 %d/%d\n",
    w / 1000, m / 1024, oo, 10000 * n, to, 20000 * n
}'
echo "== Machine: load average $(cut -d' ' -f1-3 /proc/loadavg)"
