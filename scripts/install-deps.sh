#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are
# missing. Usage: scripts/install-deps.sh [base|gui|fuzz|screenshots|package|desktop|peer|windows]...
set -euo pipefail

base=(cmake ninja-build g++ pkg-config libcurl4-openssl-dev libssl-dev libgtest-dev libgmock-dev curl python3 time
      clang-format)
gui=(qt6-base-dev qt6-base-private-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libgl-dev fonts-noto-cjk)
fuzz=(clang libclang-rt-14-dev)
screenshots=(xvfb xauth openbox x11-utils dbus imagemagick)
# The real-desktop tests: an X server, a window manager, real input events,
# a keymap for characters no keyboard has, a private bus daemon,
# screenshots of failed steps, and the accessibility bus with Python's
# bindings to read what a screen reader reads.
desktop=(xvfb xauth openbox xdotool x11-utils x11-xserver-utils dbus dbus-x11 imagemagick at-spi2-core python3-gi
         gir1.2-atspi-2.0)
package=(dpkg-dev desktop-file-utils)
# Real web servers for the camera client's tests, and nft for the packet
# rules of the tests that run in a private network; only the test command
# needs them. Each test starts its own server on loopback; the services the
# packages set up are not needed.
peer=(lighttpd apache2 nftables)
# The real monitoring tools for the monitoring tests: promtool (in
# prometheus), node_exporter, and systemd-analyze for the packaged units.
# The tests start what they need on loopback; no daemon is left running.
monitoring=(prometheus prometheus-node-exporter systemd)
# The Windows cross build and Wine to run its tests (scripts/prepare-windows.sh):
# Debian's Qt gives the host tools and translations for Qt built for Windows,
# whose tests draw on a private X server with a window manager; NSIS makes
# the installer. The checks of the installed program and the desktop
# program's run with real input (tests/desktop/wine_smoke.py) look for its
# windows with xdotool and keep screenshots.
windows=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 dpkg-dev qt6-base-dev qt6-translations-l10n
         xvfb openbox nsis xdotool x11-utils dbus imagemagick)

wanted=()
for set in "${@:-base}"; do
  case "$set" in
    base) wanted+=("${base[@]}") ;;
    gui) wanted+=("${gui[@]}") ;;
    fuzz) wanted+=("${fuzz[@]}") ;;
    screenshots) wanted+=("${screenshots[@]}") ;;
    package) wanted+=("${package[@]}") ;;
    peer) wanted+=("${peer[@]}") ;;
    monitoring) wanted+=("${monitoring[@]}") ;;
    desktop) wanted+=("${desktop[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    *) echo "unknown package set: $set" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
# prometheus and prometheus-node-exporter start their daemons on install,
# listening on every interface. A policy-rc.d that refuses tells their
# scripts not to, with or without a running init system; one already there
# is left as it is.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\n# scripts/install-deps.sh: no daemon starts while it installs.\nexit 101\n' | $sudo tee "$policy" > /dev/null
  $sudo chmod 0755 "$policy"
  trap '$sudo rm -f "$policy"' EXIT
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
