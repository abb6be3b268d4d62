#!/usr/bin/env bash
# Checks the Windows installer and the relink kit of a finished Windows
# build (scripts/test-windows.sh) under Wine, as a user meets them, in a
# fresh Wine prefix with its own X server (scripts/wine-session.sh):
#  - a silent install into Program Files: exactly the files expected, the
#    programs those of the build and without symbols, the README in CR LF,
#    the Start-menu shortcut, the uninstall entry and its values;
#  - the installed fenrowtool-cli.exe prints the version, the installed
#    fenrowtool.exe opens its first window (the licence agreement);
#  - a silent uninstall through the entry's QuietUninstallString leaves no
#    file, shortcut or entry behind;
#  - a silent install into a folder of the user's choice (/D=) and its
#    uninstall;
#  - fenrowtool.exe linked again from the unpacked relink kit against the
#    build's Qt is the shipped program (but for its link time) and starts.
# Says what is wrong and exits 1 when anything is.
#
# Usage: scripts/check-windows-installer.sh [BUILD_DIR]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}

# A fresh prefix every time: the desktop program shows its agreement only
# where it was never accepted, and nothing of an earlier run may remain.
if [ "${2:-}" != "--in-session" ]; then
  rm -rf "$build/wine-installer"
  exec scripts/wine-session.sh "$build/wine-installer" "$0" "$build" --in-session
fi

version=${FENROW_VERSION:-$(sed -n 's/^project(Fenrowtool VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)}
name=fenrowtool-$version-windows-x86_64
qtDir=$(sed -n 's/^Qt6_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
qtPrefix=$(realpath "$qtDir/../../..")

export WINEDEBUG=-all
# No menu entries of the shortcut on this machine's desktop (the session
# has already turned Wine's crash debugger off).
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d;mscoree,mshtml="

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
[[ "$build" = /* ]] || build=$PWD/$build
# The programs' own files (logs) go to a folder of their own.
cd "$scratch"
setup=$build/$name-setup.exe
relinkKit=$build/$name-relink-kit.zip

failures=0
fail() {
  echo "-- installer check: $*" >&2
  failures=$((failures + 1))
}
# Ends the check where a later step would only repeat the failure.
give_up() {
  fail "$*"
  echo "-- installer check: $failures failure(s)" >&2
  exit 1
}

unix_path() {
  winepath -u "$1" 2> /dev/null
}

uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TesmaraFenrowtool'
shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tesmara Fenrowtool.lnk'

# reg_value NAME: one value of the uninstall entry, empty when missing.
reg_value() {
  wine reg query "$uninstallKey" /v "$1" < /dev/null 2> /dev/null | tr -d '\r' \
    | sed -n "s/^    $1    REG_[A-Z_]*    //p"
}

# wait_for_window PID WHAT: the program PID shows a window named "Tesmara
# Fenrowtool" within a minute (its first start loads Wine's parts).
wait_for_window() {
  local pid=$1 what=$2 status
  for _ in $(seq 120); do
    if ! kill -0 "$pid" 2> /dev/null; then
      wait "$pid" && status=0 || status=$?
      fail "$what ended (status $status) before its window appeared"
      return 1
    fi
    if xdotool search --onlyvisible --name '^Tesmara Fenrowtool$' > /dev/null 2>&1; then
      echo "-- $what: its agreement window appeared"
      kill "$pid" 2> /dev/null || true
      wait "$pid" 2> /dev/null || true
      return
    fi
    sleep 0.5
  done
  fail "$what showed no window named \"Tesmara Fenrowtool\" within 60 s"
  kill -9 "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  return 1
}

# has_no_symbols FILE
has_no_symbols() {
  ! x86_64-w64-mingw32-objdump -t "$1" | grep -q '^\['
}

# check_installed WINDOWS_FOLDER: the files, the shortcut and the entry of
# an install there.
check_installed() {
  local folder=$1 dir
  dir=$(unix_path "$folder")
  [ -d "$dir" ] || give_up "nothing installed in $folder"

  local expected actual
  expected=$(printf '%s\n' fenrowtool-cli.exe fenrowtool.exe README.txt uninstall.exe \
    licenses/{GCC-runtime-copyright,GPL-3,LGPL-3,Qt-copyright,README,curl-copyright,mingw-w64-copyright}.txt | sort)
  actual=$(cd "$dir" && find . -type f | sed 's|^\./||' | sort)
  [ "$actual" = "$expected" ] ||
    fail "files in $folder differ from those expected:$(diff <(echo "$expected") <(echo "$actual") | sed -n 's/^[<>]/\n  &/p' | tr -d '\n')"
  local exe
  for exe in fenrowtool.exe fenrowtool-cli.exe; do
    [ -f "$dir/$exe" ] || continue
    has_no_symbols "$dir/$exe" || fail "$folder\\$exe carries symbols"
  done
  cmp -s "$dir/fenrowtool.exe" "$build/gui/app/fenrowtool.exe" || fail "$folder\\fenrowtool.exe is not the build's"
  cmp -s "$dir/fenrowtool-cli.exe" "$build/cli/fenrowtool-cli.exe" || fail "$folder\\fenrowtool-cli.exe is not the build's"
  local licence
  for licence in "$dir"/licenses/*.txt; do
    [ "$(wc -c < "$licence")" -gt 1000 ] || fail "$licence is (nearly) empty"
  done
  if [ ! -f "$dir/README.txt" ] || [ "$(grep -c $'\r$' "$dir/README.txt")" -ne "$(wc -l < "$dir/README.txt")" ] ||
    grep -q '@VERSION@' "$dir/README.txt" || ! grep -qF "$version" "$dir/README.txt"; then
    fail "$folder\\README.txt: missing, a line without CR LF, or without the version"
  fi
  # The version resource: UTF-16 "ProductVersion", its padding, the version.
  python3 - "$dir/fenrowtool.exe" "$version" << 'EOF' || fail "$folder\\fenrowtool.exe carries no ProductVersion $version"
import re, sys
data = open(sys.argv[1], "rb").read()
key = "ProductVersion\0".encode("utf-16-le")
value = (sys.argv[2] + "\0").encode("utf-16-le")
sys.exit(0 if re.search(re.escape(key) + b"(?:\0\0)?" + re.escape(value), data) else 1)
EOF

  local lnk
  lnk=$(unix_path "$shortcut")
  if [ ! -f "$lnk" ]; then
    fail "no Start-menu shortcut $shortcut"
  elif ! grep -aqF "$folder\\fenrowtool.exe" "$lnk"; then
    fail "the Start-menu shortcut does not lead to $folder\\fenrowtool.exe"
  fi

  local entry expectedValue value
  for entry in "DisplayName=Tesmara Fenrowtool" "DisplayVersion=$version" "Publisher=Tesmara" \
    "InstallLocation=$folder" "UninstallString=\"$folder\\uninstall.exe\"" \
    "QuietUninstallString=\"$folder\\uninstall.exe\" /S" "DisplayIcon=$folder\\fenrowtool.exe,0"; do
    expectedValue=${entry#*=}
    value=$(reg_value "${entry%%=*}")
    [ "$value" = "$expectedValue" ] ||
      fail "uninstall entry: ${entry%%=*} is \"$value\", expected \"$expectedValue\""
  done
}

# uninstall WINDOWS_FOLDER: runs the entry's QuietUninstallString as
# Windows would and checks that the install is gone.
uninstall() {
  local folder=$1 quiet program
  quiet=$(reg_value QuietUninstallString)
  program=$(echo "$quiet" | sed -n 's/^"\(.*\)" \/S$/\1/p')
  [ -n "$program" ] || give_up "no QuietUninstallString to run (\"$quiet\")"
  # The uninstaller copies itself to the temporary folder, starts the copy
  # and returns; the session's Wine server ends once the copy is done.
  timeout 300 wine "$program" /S < /dev/null || fail "the uninstaller failed"
  timeout 300 wineserver -w || fail "the uninstaller did not end within 5 minutes"
  [ ! -e "$(unix_path "$folder")" ] ||
    fail "$folder is left after the uninstall: $(find "$(unix_path "$folder")" -mindepth 1 -printf '%P ' 2> /dev/null)"
  [ ! -e "$(unix_path "$shortcut")" ] || fail "the Start-menu shortcut is left after the uninstall"
  if wine reg query "$uninstallKey" < /dev/null > /dev/null 2>&1; then
    fail "the uninstall entry is left after the uninstall"
  fi
}

[ -f "$setup" ] || give_up "no installer $setup (scripts/test-windows.sh makes it)"

# 1. Into Program Files, the default.
before=$failures
defaultFolder='C:\Program Files\Tesmara\Fenrowtool'
timeout 300 wine "$setup" /S < /dev/null || give_up "the silent install failed (status $?)"
check_installed "$defaultFolder"
cliVersion=$(timeout 60 wine "$defaultFolder\\fenrowtool-cli.exe" --version < /dev/null 2>&1 | tr -d '\r') || true
echo "$cliVersion" | grep -qF "$version" ||
  fail "the installed fenrowtool-cli.exe --version printed \"$cliVersion\", not the version $version"
wine "$defaultFolder\\fenrowtool.exe" < /dev/null > /dev/null 2>&1 &
wait_for_window $! "the installed fenrowtool.exe" || true
uninstall "$defaultFolder"
[ ! -e "$(unix_path 'C:\Program Files\Tesmara')" ] || fail "the empty publisher's folder is left after the uninstall"
[ "$failures" -ne "$before" ] || echo "-- installed into $defaultFolder, checked, uninstalled"

# 2. Into a folder of the user's choice; its parent is the user's and stays.
chosenFolder='C:\Fenrow Apps\Fenrowtool'
before=$failures
# /D= takes the rest of the command line as it is, spaces included, but
# Wine would quote an argument with spaces: cmd passes the line unquoted.
timeout 300 wine cmd /c "$(winepath -w "$setup") /S /D=$chosenFolder" < /dev/null ||
  give_up "the silent install with /D= failed"
[ ! -e "$(unix_path "$defaultFolder")" ] || fail "/D= was ignored: $defaultFolder exists"
check_installed "$chosenFolder"
uninstall "$chosenFolder"
[ -d "$(unix_path 'C:\Fenrow Apps')" ] || fail "the uninstall removed the parent of the folder chosen"
[ "$failures" -ne "$before" ] || echo "-- installed into $chosenFolder, checked, uninstalled"

# 3. The relink kit against the build's own Qt gives the shipped program;
# only the link time and the checksum in the PE header may differ.
cmake -E tar xf "$relinkKit"
kit=$scratch/$name-relink-kit
if ! sh "$kit/relink.sh" "$qtPrefix" > relink.log 2>&1; then
  cat relink.log >&2
  fail "fenrowtool.exe does not link from the relink kit"
elif [ "$(stat -c %s "$kit/fenrowtool.exe")" -ne "$(stat -c %s "$build/gui/app/fenrowtool.exe")" ] ||
  cmp -l "$kit/fenrowtool.exe" "$build/gui/app/fenrowtool.exe" | awk '$1 > 512 { found = 1 } END { exit !found }'; then
  fail "fenrowtool.exe linked from the relink kit differs from the build's beyond its header"
else
  has_no_symbols "$kit/fenrowtool.exe" || fail "fenrowtool.exe linked from the relink kit carries symbols"
  wine "$kit/fenrowtool.exe" < /dev/null > /dev/null 2>&1 &
  wait_for_window $! "fenrowtool.exe linked from the relink kit" &&
    echo "-- fenrowtool.exe linked from the relink kit: the build's program, and it starts"
fi

if [ "$failures" -gt 0 ]; then
  echo "-- installer check: $failures failure(s)" >&2
  exit 1
fi
echo "-- installer and relink kit: checked"
