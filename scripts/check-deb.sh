#!/usr/bin/env bash
# Makes the Debian package from a finished build, installs it with apt on
# this machine, and checks it as a user would meet it: the version, a run of
# the installed command-line tool over the simulator's demo fleet, and the
# desktop entry. The package is removed again at the end.
#
# Usage: scripts/check-deb.sh [BUILD_DIR]    (default build/main; needs root or sudo)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/main}

scripts/install-deps.sh base package

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

rm -f "$build"/fenrowtool_*.deb
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/fenrowtool_*.deb)
echo "-- package: $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Depends

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq fenrowtool > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$(realpath "$deb")" > "$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; exit 1; }

fail() { echo "check-deb: $*" >&2; exit 1; }

for path in /usr/bin/fenrowtool /usr/bin/fenrowtool-cli /usr/share/applications/fenrowtool.desktop \
            /usr/share/icons/hicolor/48x48/apps/fenrowtool.png; do
  [ -e "$path" ] || fail "not installed: $path"
done

version=$(/usr/bin/fenrowtool-cli --version)
echo "-- $version"
expected=$(dpkg-deb --field "$deb" Version)
[[ "$version" == *" $expected" ]] || fail "the installed tool says '$version', the package is $expected"

desktop-file-validate /usr/share/applications/fenrowtool.desktop || fail "the desktop entry does not validate"
echo "-- desktop entry valid"

# The installed tool against the simulator from the build, on loopback.
"$build/tools/camsim/fenrow-camsim" --demo --base-port "${CHECK_DEB_BASE_PORT:-47301}" \
  --write-camera-file "$work/cameras.csv" --ready-file "$work/ready" > "$work/camsim.out" 2>&1 &
pid=$!
for _ in $(seq 100); do
  [ -s "$work/ready" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/camsim.out"; fail "the simulator did not start"; }
  sleep 0.1
done
[ -s "$work/ready" ] || fail "the simulator did not become ready"

status=0
(cd "$work" && /usr/bin/fenrowtool-cli info --cameras cameras.csv --lang 1033 > run.out 2>&1) || status=$?
# The demo fleet holds cameras that fail on purpose: exit 1 is the normal outcome.
[ "$status" -eq 1 ] || { cat "$work/run.out"; fail "the installed tool exited $status over the demo fleet"; }
grep -q "Processing completed.(002)" "$work/Fenrowtool.log" || fail "no completed run in the log file"
grep -q "Mounted.(005)" "$work/Fenrowtool.log" || fail "no mounted camera in the log file"
echo "-- installed fenrowtool-cli ran over the demo fleet: $(grep -c . "$work/Fenrowtool.log") log lines"
echo "check-deb: passed"
