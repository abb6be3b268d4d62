#!/usr/bin/env bash
# Builds the benchmarks and prints their figures (see docs/benchmarks.md):
#  1. a 64-camera run of fenrowtool-cli over the simulator against a shell
#     loop of curl --anyauth processes making the same requests;
#  2. the run's own overhead per camera over the cameras' service time;
#  3. the camera-file reader's throughput on a file of about 4 MiB;
#  4. peak memory and start-up time of the command-line tool;
#  5. the fleet figures of bench/fleet.sh (--jobs against curl -Z);
#  6. CPU time and peak memory against curl -Z, and 10,000 cameras in one
#     file, of bench/cpu.sh (at least 21 repetitions: CPU times swing).
# Usage: bench/run.sh [repetitions, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."

reps=${1:-5}
scripts/install-deps.sh base

build=build/bench
# A fresh clone has no build/ yet, and the logs below sit beside the build.
mkdir -p "$(dirname "$build")"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENROW_BUILD_GUI=OFF > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j 2 --target fenrow-camsim fenrowtool-cli fenrow-bench-measure bench_run bench_camera_file \
  > "$build.build.log" 2>&1 || { tail -n 40 "$build.build.log"; exit 1; }
camsim="$PWD/$build/tools/camsim/fenrow-camsim"
cli="$PWD/$build/cli/fenrowtool-cli"
measure="$PWD/$build/bench/fenrow-bench-measure"

work=$(mktemp -d)
for i in $(seq -w 1 64); do
  printf '[camera cam%s]\nport = 0\nauth = digest\ncard = mounted\n\n' "$i"
done > "$work/fleet.ini"

"$camsim" --fleet "$work/fleet.ini" --write-camera-file "$work/cameras.csv" --ready-file "$work/ready" > "$work/camsim.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/ready" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/camsim.out"; exit 1; }
  sleep 0.1
done
[ -s "$work/ready" ] || { echo "the simulator did not become ready" >&2; exit 1; }

# The script an administrator would write instead: per camera, the settings
# query and the card information, each a curl process answering the
# camera's challenge.
cat > "$work/curl-loop.sh" <<'LOOP'
#!/usr/bin/env bash
tail -n +2 "$1" | while IFS=, read -r host account password port; do
  curl -s --anyauth -u "$account:$password" -o /dev/null "http://$host:$port/admin/-set-?el=*"
  curl -s --anyauth -u "$account:$password" -o /dev/null "http://$host:$port/cgi-bin/cardctrl?i=1"
done
LOOP
chmod +x "$work/curl-loop.sh"

# Runs a command reps times under the measuring launcher; prints the median
# wall time in ms and the largest peak memory in KiB.
median_of() {
  local label=$1; shift
  local walls=() rss=0 line
  for _ in $(seq "$reps"); do
    line=$("$measure" "$@" 2>&1 >/dev/null | grep '^wall_ms=' | tail -n 1)
    walls+=("$(sed 's/wall_ms=\([0-9.]*\).*/\1/' <<<"$line")")
    local r
    r=$(sed 's/.*maxrss_kib=\([0-9]*\).*/\1/' <<<"$line")
    [ "$r" -gt "$rss" ] && rss=$r
  done
  local median
  median=$(printf '%s\n' "${walls[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '%s %s %s\n' "$label" "$median" "$rss"
}

# Figures swing with whatever else the machine is doing; say how busy it was.
echo "== Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== 64 cameras (digest, card mounted), median of $reps runs"
cli_line=$(median_of cli "$cli" info --cameras "$work/cameras.csv" --log "$work/bench.log" --lang 1033)
curl_line=$(median_of curl "$work/curl-loop.sh" "$work/cameras.csv")
read -r _ cli_ms cli_rss <<<"$cli_line"
read -r _ curl_ms _ <<<"$curl_line"
awk -v a="$cli_ms" -v b="$curl_ms" 'BEGIN {
  printf "fenrowtool-cli info:   %8.1f ms\n", a
  printf "curl --anyauth loop:   %8.1f ms\n", b
  printf "ratio cli / curl:      %8.2f   (goal < 0.50)\n", a / b
}'
grep -c '(005)' "$work/bench.log" | awk -v r="$reps" '{ printf "log lines with 005:    %8d   (expected %d)\n", $1, 64 * r }'

echo
echo "== Peak memory and start-up of fenrowtool-cli"
echo "peak memory (64-camera run): ${cli_rss} KiB"
version_line=$(median_of version "$cli" --version)
read -r _ version_ms _ <<<"$version_line"
echo "start-up (--version):        ${version_ms} ms"

echo
echo "== Run overhead per camera, in-process (bench_run)"
"$build/bench/bench_run"

echo
echo "== Camera specification file reader (bench_camera_file)"
"$build/bench/bench_camera_file"

echo
echo "== Fleet runs against one curl -Z process (bench/fleet.sh)"
bench/fleet.sh "$reps" "$build"

echo
echo "== CPU time against one curl -Z process, and 10,000 cameras (bench/cpu.sh)"
bench/cpu.sh "$(( reps < 21 ? 21 : reps ))" "$build"
