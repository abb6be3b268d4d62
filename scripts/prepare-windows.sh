#!/usr/bin/env bash
# Prepares the Windows cross build: installs mingw-w64 and Wine from
# Debian, builds a static HTTP-only libcurl from Debian's own curl source
# package, GoogleTest from /usr/src/googletest and a static Qt from
# Debian's qt6-base source package (scripts/build-qt-windows.sh) with the
# mingw toolchain, and prepares a Wine prefix. The libraries are cached per
# Debian version (security updates change it), so a second run costs
# seconds; Qt's first build takes 20 to 40 minutes.
#
# What it changes on this machine, besides the cache: Debian packages
# (scripts/install-deps.sh windows) and, when apt has no source entries yet,
# one "deb-src" entry per existing source list, written beside it as
# /etc/apt/sources.list.d/fenrowtool-src-*.sources. It says so when it does.
#
# Usage: scripts/prepare-windows.sh      prints the CMAKE_PREFIX_PATH to use
# Cache: $FENROW_WINDOWS_CACHE, default ~/.cache/fenrowtool-windows
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

# Every scratch folder goes, however the script ends.
scratch=()
cleanup() {
  [ ${#scratch[@]} -eq 0 ] || rm -rf "${scratch[@]}"
}
trap cleanup EXIT
# Sets work to a new scratch folder.
new_work_folder() {
  work=$(mktemp -d)
  scratch+=("$work")
}

scripts/install-deps.sh base windows >&2

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

curlVersion=$(dpkg-query -W -f='${Version}' libcurl4-openssl-dev)
cache=${FENROW_WINDOWS_CACHE:-$HOME/.cache/fenrowtool-windows}/curl-$curlVersion
toolchain=$top/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

# Debian's source entries are off by default; add them with the same URIs.
if ! apt-get indextargets --format '$(IDENTIFIER)' 2>/dev/null | grep -qx 'Sources'; then
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    grep -q '^Types:.*deb-src' "$list" && continue
    added="/etc/apt/sources.list.d/fenrowtool-src-$(basename "$list")"
    echo "== Adding Debian source entries for the curl and Qt source packages: $added" >&2
    sed 's/^Types:.*/Types: deb-src/' "$list" | $sudo tee "$added" > /dev/null
  done
  $sudo apt-get update -qq >&2
fi

if [ ! -f "$cache/curl/lib/libcurl.a" ]; then
  new_work_folder
  echo "== Building a static libcurl $curlVersion for Windows" >&2
  (cd "$work" && apt-get source -qq "curl=$curlVersion" > source.log 2>&1) || { cat "$work/source.log" >&2; exit 1; }
  source=$(find "$work" -maxdepth 1 -type d -name 'curl-*' | head -n 1)
  # Digest through curl's own code: Wine has no WDigest, so SSPI would fail
  # every Digest camera.
  cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$cache/curl" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
    -DHTTP_ONLY=ON -DCURL_ENABLE_SSL=OFF -DCURL_USE_SCHANNEL=OFF -DCURL_USE_OPENSSL=OFF \
    -DCURL_WINDOWS_SSPI=OFF -DCURL_DISABLE_CRYPTO_AUTH=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF \
    -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_UNIX_SOCKETS=OFF > "$work/curl.log" 2>&1 \
    && cmake --build "$work/build" -j "$jobs" >> "$work/curl.log" 2>&1 \
    && cmake --install "$work/build" >> "$work/curl.log" 2>&1 \
    || { tail -n 40 "$work/curl.log" >&2; exit 1; }
fi

if [ ! -f "$cache/gtest/lib/libgtest.a" ]; then
  echo "== Building GoogleTest for Windows" >&2
  new_work_folder
  cmake -S /usr/src/googletest -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$cache/gtest" > "$work/gtest.log" 2>&1 \
    && cmake --build "$work/build" -j "$jobs" >> "$work/gtest.log" 2>&1 \
    && cmake --install "$work/build" >> "$work/gtest.log" 2>&1 \
    || { tail -n 40 "$work/gtest.log" >&2; exit 1; }
fi

# Qt for the desktop program; cached on its own.
qt=$(scripts/build-qt-windows.sh)

# Wine's first start makes its prefix; its background server would keep the
# first program's output open, so start both with every stream on /dev/null.
wineboot -i < /dev/null > /dev/null 2>&1 || true
wineserver -p < /dev/null > /dev/null 2>&1 || true

echo "$cache/curl;$cache/gtest;$qt"
