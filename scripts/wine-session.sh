#!/usr/bin/env bash
# Runs a command, usually ctest over the Windows build, with a private X
# server (a window manager on it) and a private Wine prefix, and ends them
# afterwards.
#
# Why both: the desktop's tests use Qt's real Windows platform, whose windows
# Wine draws on X. Wine ties its desktop to the display of the process that
# started it, so a prefix first started without one gives every later
# window a null display; and a prefix of its own keeps the registry (where
# QSettings writes on Windows) apart from other runs on the machine.
#
# And a window manager: without one, Wine waits up to 2 s for the state of
# every window it hides (a dialog closed, a test's window destroyed), which
# made the desktop's tests forty times slower than with one.
#
# Usage: scripts/wine-session.sh PREFIX_FOLDER COMMAND [ARG...]
#   PREFIX_FOLDER  the Wine prefix, made on first use (about 20 s) and kept
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX_FOLDER COMMAND [ARG...]" >&2
  exit 2
fi
export WINEPREFIX
WINEPREFIX=$(realpath -m "$1")
shift
export WINEDEBUG=${WINEDEBUG:--all}

displayFile=$(mktemp)
xvfb=""
wm=""
finish() {
  wineserver -k < /dev/null > /dev/null 2>&1 || true
  [ -z "$wm" ] || kill "$wm" 2> /dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2> /dev/null || true
  rm -f "$displayFile"
}
trap finish EXIT

# -displayfd picks a free display number and writes it once it listens.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$displayFile" > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$displayFile" ] && break
  kill -0 "$xvfb" 2> /dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$displayFile" ] || { echo "Xvfb did not start within 10 s" >&2; exit 1; }
export DISPLAY=:$(cat "$displayFile")
openbox --sm-disable < /dev/null > /dev/null 2>&1 &
wm=$!

# Wine's background processes would keep the first program's output open;
# start them with every stream on /dev/null (see prepare-windows.sh).
# A new prefix would ask on the display to download Mono and Gecko, which
# nothing here uses.
mkdir -p "$WINEPREFIX"
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i < /dev/null > /dev/null 2>&1 || true
wineserver -p < /dev/null > /dev/null 2>&1 || true

# A crash ends the program at once: Wine's automatic debugger would wait
# for someone to close its window, holding a test until its time-out.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winedbg.exe=d"

status=0
"$@" || status=$?
exit $status
