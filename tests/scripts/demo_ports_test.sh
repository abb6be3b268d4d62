#!/usr/bin/env bash
# The demo while its default ports are taken, as by a second demo: it must
# say so, serve the fleet on free ports instead and still run over every
# camera. Usage: demo_ports_test.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source_dir=$1
build_dir=$2

work=$(mktemp -d)
holder=""
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT

# Holds the first demo camera's address and port. If something listens
# there already, the port is just as taken; connections of an earlier demo
# that linger in TIME_WAIT must not keep the holder from it, hence
# SO_REUSEADDR.
python3 - "$work/held" <<'PY' &
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.11", 47101))
    s.listen(1)
except OSError:
    pass
open(sys.argv[1], "w").write("held\n")
time.sleep(300)
PY
holder=$!
for _ in $(seq 100); do
  [ -s "$work/held" ] && break
  sleep 0.1
done

status=0
env -u DEMO_BASE_PORT DEMO_PREBUILT="$build_dir" "$source_dir/scripts/demo.sh" > "$work/out" 2>&1 || status=$?
fail() {
  cat "$work/out"
  echo "FAILED: $*" >&2
  exit 1
}
[ "$status" -eq 0 ] || fail "the demo ended with status $status"
grep -q '^The ports from 47101 are taken (is another demo running?); using free ports instead\.$' "$work/out" \
  || fail "the demo does not say that its ports are taken"
grep -Eq '^mounted +127\.0\.0\.11:[0-9]+ ' "$work/out" || fail "no camera list"
grep -Eq '^mounted +127\.0\.0\.11:47101 ' "$work/out" && fail "the taken port was used"
# Every camera of the demo fleet gets its entry: 11 of them between 001
# and 002 in the log that the demo shows last.
entries=$(sed -n '/^== Fenrowtool.log/,$p' "$work/out" | grep -c $'\t127\.0\.0\.' || true)
[ "$entries" -eq 11 ] || fail "the log has $entries camera lines, not 11"
sed -n '/^== Fenrowtool.log/,$p' "$work/out" | grep -q 'Processing completed\.(002)' || fail "the run did not complete"
echo "ok"
