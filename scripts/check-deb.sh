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

scripts/install-deps.sh base package monitoring

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

rm -f "$build"/fenrowtool_*.deb
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/fenrowtool_*.deb)
echo "-- package: $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Depends

work=$(mktemp -d)
pid=""
# The package makes a system user and /etc/fenrowtool and, as Debian's
# packages do, keeps them after a purge; what this check made goes again.
had_user=0
getent passwd fenrowtool > /dev/null && had_user=1
had_config=0
[ -e /etc/fenrowtool ] && had_config=1
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq fenrowtool > /dev/null 2>&1 || true
  [ "$had_config" -eq 0 ] && $sudo rm -rf /etc/fenrowtool
  [ "$had_user" -eq 0 ] && getent passwd fenrowtool > /dev/null && $sudo userdel fenrowtool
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
# The scheduled run: the units installed, not enabled, valid; the system
# user; the service's command as that user, reading a camera file only it
# may read and writing the metrics file and the log.
service=/usr/lib/systemd/system/fenrowtool-info.service
timer=/usr/lib/systemd/system/fenrowtool-info.timer
for path in "$service" "$timer" /usr/share/doc/fenrowtool/monitoring.md \
            /usr/share/doc/fenrowtool/examples/fenrowtool-alerts.yml; do
  [ -e "$path" ] || fail "not installed: $path"
done
grep -q '^ExecStart=/usr/bin/fenrowtool-cli info ' "$service" || fail "the service does not run /usr/bin/fenrowtool-cli"
verify=$(systemd-analyze verify "$service" "$timer" 2>&1) || fail "systemd-analyze verify: $verify"
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"
[ ! -e /etc/systemd/system/timers.target.wants/fenrowtool-info.timer ] || fail "the timer was enabled on install"
echo "-- units verified, timer not enabled"

uid=$(id -u fenrowtool) || fail "no user fenrowtool"
[ "$uid" -lt 1000 ] || fail "fenrowtool is not a system user (uid $uid)"
[ "$(stat -c '%a %U %G' /etc/fenrowtool)" = "750 root fenrowtool" ] \
  || fail "/etc/fenrowtool is $(stat -c '%a %U %G' /etc/fenrowtool)"
$sudo install -m 0600 -o fenrowtool -g fenrowtool "$work/cameras.csv" /etc/fenrowtool/cameras.csv
out=$(mktemp -d)
$sudo chown fenrowtool:fenrowtool "$out"
status=0
$sudo runuser -u fenrowtool -- /usr/bin/fenrowtool-cli info --cameras /etc/fenrowtool/cameras.csv --quiet \
  --log "$out/Fenrowtool.log" --prometheus "$out/fenrowtool.prom" > /dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || { $sudo rm -rf "$out"; fail "the service's command exited $status as fenrowtool"; }
mode=$(stat -c '%a' "$out/fenrowtool.prom")
lines=$(grep -c '^fenrowtool_card_used_bytes{' "$out/fenrowtool.prom" || true)
$sudo rm -rf "$out"
[ "$mode" = 644 ] || fail "the metrics file has mode $mode"
[ "$lines" -eq 6 ] || fail "the metrics file has $lines used-bytes samples, not the demo fleet's 6"
if runuser -u nobody -- cat /etc/fenrowtool/cameras.csv > /dev/null 2>&1; then
  fail "another user can read the camera file"
fi
echo "-- the service's command ran as fenrowtool: $lines cards in the metrics file"
echo "check-deb: passed"
