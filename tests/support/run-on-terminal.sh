#!/usr/bin/env bash
# Runs a command on a pseudo-terminal of its own and passes its output on
# plainly. Wine gives a Windows program a console only when it starts on a
# terminal.
# Usage: run-on-terminal.sh COMMAND [ARG...]
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
script -qec "$(printf '%q ' "$@") > $(printf '%q' "$out") 2>&1" /dev/null < /dev/null || status=$?
cat "$out"
exit "$status"
