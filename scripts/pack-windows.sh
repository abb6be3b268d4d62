#!/usr/bin/env bash
# Packs the Windows build's three downloads:
#   fenrowtool-cli-<version>-windows-x86_64.zip         the command-line tool,
#       its Windows README and the licence texts of what it links in
#   fenrowtool-<version>-windows-x86_64-setup.exe       the installer (NSIS,
#       packaging/windows/fenrowtool.nsi): both programs, the Windows
#       README and the licence texts
#   fenrowtool-<version>-windows-x86_64-relink-kit.zip  fenrowtool.exe's own
#       object code and its link command, so that a user can link it
#       against a changed Qt, as Qt's LGPL provides
# The licence texts come from this machine's Debian packages of the very
# source versions the Windows build used (Qt, curl, mingw-w64, GCC).
#
# Usage: scripts/pack-windows.sh BUILD_DIR VERSION
#   (scripts/test-windows.sh runs it after the build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD_DIR VERSION}
version=${2:?usage: $0 BUILD_DIR VERSION}
name=fenrowtool-$version-windows-x86_64

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# CR LF line ends, as Notepad and every Windows editor expect.
crlf() {
  sed -e 's/\r*$/\r/' "$@"
}

# The Qt and curl built for Windows: their source versions are those of the
# Debian development packages (scripts/build-qt-windows.sh and
# scripts/prepare-windows.sh), whose copyright files describe them.
qtVersion=$(dpkg-query -W -f='${Version}' qt6-base-dev)
curlVersion=$(dpkg-query -W -f='${Version}' libcurl4-openssl-dev)
qtDir=$(sed -n 's/^Qt6_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
qtPrefix=$(realpath "$qtDir/../../..")
case "$qtPrefix" in
  */qt-"$qtVersion"-*) ;;
  *) echo "The Windows build's Qt ($qtPrefix) is not Debian's qt6-base $qtVersion" >&2; exit 1 ;;
esac
if [ "$(dpkg-query -W -f='${source:Version}' libqt6core6)" != "$qtVersion" ]; then
  echo "libqt6core6 is not of qt6-base $qtVersion: its copyright file would not be the Qt built in" >&2
  exit 1
fi

# The licence texts, as "name in licenses=Debian's file": of what both
# programs link in, and of Qt, which only fenrowtool.exe does.
runtimeLicenses=(
  "curl-copyright.txt=/usr/share/doc/libcurl4-openssl-dev/copyright"
  "mingw-w64-copyright.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright"
  "GCC-runtime-copyright.txt=/usr/share/doc/gcc-mingw-w64-base/copyright"
)
qtLicenses=(
  "Qt-copyright.txt=/usr/share/doc/libqt6core6/copyright"
  "LGPL-3.txt=/usr/share/common-licenses/LGPL-3"
  "GPL-3.txt=/usr/share/common-licenses/GPL-3"
)

# copy_licenses FOLDER INDEX ENTRY...: the texts of ENTRY... into FOLDER with
# INDEX (a template in packaging/windows) as its README.txt.
copy_licenses() {
  local folder=$1 index=$2 entry
  shift 2
  mkdir -p "$folder"
  for entry in "$@"; do
    [ -s "${entry#*=}" ] || { echo "Licence text missing: ${entry#*=}" >&2; exit 1; }
    crlf "${entry#*=}" > "$folder/${entry%%=*}"
  done
  sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/$qtVersion/g" -e "s/@CURL_VERSION@/$curlVersion/g" \
    "$index" | crlf > "$folder/README.txt"
}

# What the installer installs.
stage=$scratch/stage
mkdir -p "$stage"
cp "$build/gui/app/fenrowtool.exe" "$build/cli/fenrowtool-cli.exe" res/windows/fenrowtool.ico "$stage/"
sed -e "s/@VERSION@/$version/" cli/README-windows.txt | crlf > "$stage/README.txt"
copy_licenses "$stage/licenses" packaging/windows/licenses-README.txt "${qtLicenses[@]}" "${runtimeLicenses[@]}"

# The command-line tool's zip, for those who install nothing.
zipStage=$scratch/zip
mkdir -p "$zipStage"
cp "$build/cli/fenrowtool-cli.exe" "$stage/README.txt" "$zipStage/"
copy_licenses "$zipStage/licenses" packaging/windows/cli-licenses-README.txt "${runtimeLicenses[@]}"
zip=$build/fenrowtool-cli-$version-windows-x86_64.zip
rm -f "$zip"
(cd "$zipStage" && cmake -E tar cf "$(realpath -m "$OLDPWD/$zip")" --format=zip fenrowtool-cli.exe README.txt licenses)
echo "-- $(basename "$zip"): $(cmake -E tar tf "$zip" | tr '\n' ' ')"

# NSIS wants four numbers in the version resource.
quad=$version
while [ "$(echo "$quad" | tr -cd . | wc -c)" -lt 3 ]; do quad=$quad.0; done
sizeKib=$(du -sk --apparent-size --exclude=fenrowtool.ico "$stage" | cut -f1)
setup=$build/$name-setup.exe
rm -f "$setup"
makensis -V2 -NOCD "-DVERSION=$version" "-DVERSION_QUAD=$quad" "-DSIZE_KIB=$sizeKib" "-DSTAGE=$stage" \
  "-DOUTFILE=$(realpath -m "$setup")" packaging/windows/fenrowtool.nsi
echo "-- $(basename "$setup"): $(du -h "$setup" | cut -f1)"

# The relink kit: the link command of fenrowtool.exe as the build ran it,
# with the application's own files copied into the kit, the Windows Qt's
# folder as the user's $QT, and the other libraries built for Windows
# (curl) copied into lib/. Anything else outside the build would tie the
# kit to this machine and stops the packing.
kit=$scratch/$name-relink-kit
mkdir -p "$kit/app" "$kit/lib"
command=$(ninja -C "$build" -t commands gui/app/fenrowtool.exe | tail -n 1)
command=${command#: && }
command=${command% && :}
case "$command" in
  *\'* | *\"* | *\\*) echo "Unexpected quoting in the link command: $command" >&2; exit 1 ;;
esac
read -r -a words <<< "$command"
linked=()
output=0
for word in "${words[@]}"; do
  if [ "$output" -eq 1 ]; then
    linked+=("-o fenrowtool.exe")
    output=0
  elif [ "$word" = "-o" ]; then
    output=1
  elif [ ${#linked[@]} -eq 0 ]; then
    linked+=('"$CXX"')
  elif [[ "$word" == -Wl,--out-implib,* ]]; then
    continue
  elif [[ "$word" == "$qtPrefix"/* ]]; then
    linked+=("\"\$QT\"${word#"$qtPrefix"}")
  elif [[ "$word" == /*.a ]]; then
    cp "$word" "$kit/lib/"
    linked+=("lib/$(basename "$word")")
  elif [[ "$word" == /* ]]; then
    echo "The link command names a file of this machine: $word" >&2
    exit 1
  elif [[ "$word" != -* ]] && [ -f "$build/$word" ]; then
    mkdir -p "$kit/app/$(dirname "$word")"
    cp "$build/$word" "$kit/app/$word"
    linked+=("app/$word")
  else
    linked+=("$word")
  fi
done
{
  echo '#!/bin/sh'
  echo "# Links fenrowtool.exe $version against the Qt $qtVersion in the folder given,"
  echo '# with the command its shipped build ran (see README.txt).'
  echo '# Usage: sh relink.sh QT_FOLDER    (CXX names the compiler)'
  echo 'set -e'
  echo 'QT=${1:?usage: sh relink.sh QT_FOLDER}'
  echo 'CXX=${CXX:-x86_64-w64-mingw32-g++-posix}'
  echo 'cd "$(dirname "$0")"'
  # One word a line, so that a reader sees every input.
  printf '%s' "${linked[0]}"
  printf ' \\\n  %s' "${linked[@]:1}"
  echo
} > "$kit/relink.sh"
chmod +x "$kit/relink.sh"
sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/$qtVersion/g" packaging/windows/relink-README.txt \
  | crlf > "$kit/README.txt"
scripts/build-qt-windows.sh --options | crlf > "$kit/qt-configure-options.txt"
cp -r "$stage/licenses" "$kit/"
relinkKit=$build/$name-relink-kit.zip
rm -f "$relinkKit"
(cd "$scratch" && cmake -E tar cf "$(realpath -m "$OLDPWD/$relinkKit")" --format=zip "$name-relink-kit")
echo "-- $(basename "$relinkKit"): $(du -h "$relinkKit" | cut -f1)"
