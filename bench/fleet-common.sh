# What the fleet benchmarks share; sourced by bench/fleet.sh and
# bench/cpu.sh from the repository's top folder, with $build set.
#
# Builds the simulator, the tool and the measuring wrapper when missing, and
# sets $camsim, $cli, $measure and $work (a scratch folder, removed at exit
# with the simulator stopped).

if [ ! -x "$build/cli/fenrowtool-cli" ] || [ ! -x "$build/tools/camsim/fenrow-camsim" ] \
   || [ ! -x "$build/bench/fenrow-bench-measure" ]; then
  scripts/install-deps.sh base
  mkdir -p "$(dirname "$build")"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENROW_BUILD_GUI=OFF > "$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
  cmake --build "$build" -j 2 --target fenrow-camsim fenrowtool-cli fenrow-bench-measure \
    > "$build.build.log" 2>&1 || { tail -n 40 "$build.build.log"; exit 1; }
fi
camsim="$PWD/$build/tools/camsim/fenrow-camsim"
cli="$PWD/$build/cli/fenrowtool-cli"
measure="$PWD/$build/bench/fenrow-bench-measure"

# raise_open_files AT_LEAST: a fleet holds one listening socket per camera
# plus its connections, far more than the usual soft limit of 1,024 open
# files; the soft limit goes up to the hard one when it is below AT_LEAST.
raise_open_files() {
  if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt "$1" ]; then
    ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
  fi
}

work=$(mktemp -d)
sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  sim_pid=
}
trap 'stop_sim; rm -rf "$work"' EXIT

# make_fleet COUNT DELAY_MS SILENT...: a fleet file of COUNT Digest cameras
# with mounted cards, each on its own loopback address (127.1.x.y, 250 to an
# x), free ports, the cameras whose 1-based numbers follow never answering.
make_fleet() {
  local count=$1 delay=$2
  shift 2
  local silent=" $* "
  for i in $(seq 1 "$count"); do
    printf '[camera cam%s]\naddress = 127.1.%d.%d\nport = 0\nauth = digest\ncard = mounted\ndelay_ms = %s\n' \
      "$i" $(((i - 1) / 250)) $(((i - 1) % 250 + 1)) "$delay"
    case "$silent" in *" $i "*) printf 'fault = silent\n' ;; esac
    printf '\n'
  done
}

# start_sim FLEET CAMERAS: serves the fleet and writes its camera file.
start_sim() {
  rm -f "$work/ready"
  "$camsim" --fleet "$1" --write-camera-file "$2" --ready-file "$work/ready" > "$work/camsim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 600); do
    [ -s "$work/ready" ] && return 0
    kill -0 "$sim_pid" 2>/dev/null || { cat "$work/camsim.out"; exit 1; }
    sleep 0.1
  done
  echo "the simulator did not become ready" >&2
  exit 1
}

# data_lines CAMERAS: the camera lines of a camera file, without its line
# ends, comments and marker.
data_lines() {
  tr -d '\r' < "$1" | grep -v '^#' | tail -n +2
}

# curl_config CAMERAS MAX_TIME: the two requests per camera as one curl
# config, --next between them; each answer's status on its own line.
curl_config() {
  data_lines "$1" | while IFS=, read -r host account password port; do
    for path in '/admin/-set-?el=*' '/cgi-bin/cardctrl?i=1'; do
      printf 'next\nurl = "http://%s:%s%s"\ndigest\nuser = "%s:%s"\nsilent\ngloboff\noutput = "/dev/null"\n' \
        "$host" "$port" "$path" "$account" "$password"
      printf 'max-time = %s\nwrite-out = "%%{http_code}\\n"\n' "$2"
    done
  done | tail -n +2
}
