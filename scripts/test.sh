#!/usr/bin/env bash
# Checks the formatting, builds everything and runs every test: the normal
# build, a check of the Debian package installed on this machine, the
# Windows build of the core, the command-line tool and their tests under
# Wine, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of each fuzz target. Installs the Debian packages it needs
# when missing.
#
# Every stage runs even after an earlier one failed, so that one run shows
# every failure; the summary names the failed stages and tests, and the exit
# status is 1 when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Stages run in subshells; what they report goes through these files.
summary_file=$scratch/summary
failed_tests_file=$scratch/failed-tests
: > "$summary_file"
: > "$failed_tests_file"

stage_times=()
failed_stages=()

# run_stage NAME TITLE COMMAND...: runs COMMAND with errexit in a subshell
# and notes its time and whether it failed.
run_stage() {
  local name=$1 title=$2 start=$SECONDS
  shift 2
  echo "== $title"
  # Not inside an if: errexit would be ignored in the subshell there.
  (set -e; "$@")
  if [ $? -eq 0 ]; then
    stage_times+=("$(printf '%-12s %5d s' "$name" $((SECONDS - start)))")
  else
    stage_times+=("$(printf '%-12s %5d s  FAILED' "$name" $((SECONDS - start)))")
    failed_stages+=("$name")
  fi
}

note() {
  echo "$*" >> "$summary_file"
}

# run_ctest DIR LABEL: runs every test in DIR, notes the counts and the
# names of the failed tests; fails when a test failed.
# run_ctest DIR LABEL [WRAPPER...]: the wrapper, if any, runs ctest in DIR.
run_ctest() {
  local dir=$1 label=$2 output status=0 line
  local wrapper=("${@:3}")
  output=$(cd "$dir" && "${wrapper[@]}" ctest --output-on-failure -j"$jobs" < /dev/null 2>&1) || status=$?
  echo "$output"
  # grep finds nothing in a clean run; that is no failure of the stage.
  line=$(echo "$output" | grep -E 'tests passed|tests failed' | tail -n 1 || true)
  note "$label: ${line:-no test ran}"
  echo "$output" | sed -n '/The following tests FAILED:/,$p' | { grep -E '^\s+[0-9]+ - ' || true; } \
    | sed "s/^\s*[0-9]* - /$label: /" >> "$failed_tests_file"
  return $status
}

install_packages() {
  scripts/install-deps.sh base gui fuzz desktop peer monitoring windows
}

check_format() {
  # Every tracked C++ file as .clang-format lays it out; the list names the
  # files to run clang-format -i on.
  local unformatted=() file
  while IFS= read -r -d '' file; do
    clang-format --dry-run --Werror "$file" > /dev/null 2>&1 || unformatted+=("$file")
  done < <(git ls-files -z -- '*.cpp' '*.h')
  if [ ${#unformatted[@]} -gt 0 ]; then
    echo "Not formatted (run clang-format -i on them):"
    printf '  %s\n' "${unformatted[@]}"
    note "format: ${#unformatted[@]} files not formatted"
    return 1
  fi
  note "format: clean"
}

build_and_test_main() {
  cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build/main -j "$jobs"
  touch "$scratch/main-built"
  run_ctest build/main "main"
}

check_package() {
  scripts/check-deb.sh build/main
  note "debian package: installed and checked"
}

build_and_test_windows() {
  local status=0
  scripts/test-windows.sh --no-tests build/windows
  # A private X server for the desktop's windows and a Wine prefix of its own.
  WINEDEBUG=-all run_ctest build/windows "windows (Wine)" "$PWD/scripts/wine-session.sh" wine || status=1
  run_wine_desktop || status=1
  # The installer and the relink kit, in a fresh prefix of their own.
  if scripts/check-windows-installer.sh build/windows; then
    note "windows installer: installed, started, uninstalled under Wine; relink kit linked"
  else
    note "windows installer: FAILED"
    status=1
  fi
  return $status
}

# fenrowtool.exe as a user meets it: real clicks and keys, with a window
# manager, on a display and in a prefix of their own, against the Linux
# camera simulator (from the main build).
run_wine_desktop() {
  local start=$SECONDS status=0
  cmake --build build/main --target fenrow-camsim
  scripts/wine-session.sh build/windows/wine-desktop python3 tests/desktop/wine_smoke.py \
    --app build/windows/gui/app/fenrowtool.exe --camsim build/main/tools/camsim/fenrow-camsim \
    --work build/windows/wine-desktop-work < /dev/null || status=$?
  if [ $status -eq 0 ]; then
    note "windows desktop (Wine): 100% tests passed, 0 tests failed out of 1 ($((SECONDS - start)) s)"
  else
    note "windows desktop (Wine): 0% tests passed, 1 tests failed out of 1"
    echo "windows desktop (Wine): tests/desktop/wine_smoke.py" >> "$failed_tests_file"
  fi
  return $status
}

build_and_test_sanitizers() {
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFENROW_SANITIZE=ON \
    -DFENROW_BUILD_GUI=OFF -DFENROW_BUILD_BENCH=OFF
  cmake --build build/asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build/asan "sanitizers"
}

run_fuzzers() {
  CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENROW_FUZZ=ON \
    -DFENROW_BUILD_GUI=OFF
  cmake --build build/fuzz -j "$jobs"
  local status=0 fuzzer name corpus
  for fuzzer in build/fuzz/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    # New inputs go to a scratch folder; the committed seeds are only read.
    corpus=("$(mktemp -d -p "$scratch")")
    [ -d "fuzz/corpus/${name#fuzz_}" ] && corpus+=("fuzz/corpus/${name#fuzz_}")
    echo "-- $name"
    if "$fuzzer" -max_total_time="${FUZZ_SECONDS:-20}" "${corpus[@]}" > "build/fuzz/$name.out" 2>&1; then
      note "$name: clean"
    else
      tail -n 40 "build/fuzz/$name.out"
      note "$name: FAILED"
      status=1
    fi
  done
  return $status
}

run_stage packages "Debian packages" install_packages

# Rebuilds on the same machine reuse earlier compilations: ccache, where it
# is installed, keyed by paths below this folder so that any clone hits.
if command -v ccache > /dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d -p "$scratch")}"
jobs=$(nproc)

run_stage format "Format (clang-format)" check_format
run_stage main "Build and test" build_and_test_main
if [ -f "$scratch/main-built" ]; then
  run_stage deb "Debian package" check_package
else
  failed_stages+=("deb (not run: the main build failed)")
fi
run_stage windows "Windows (mingw-w64 cross build, tests under Wine)" build_and_test_windows
run_stage sanitizers "Sanitizers (AddressSanitizer, UndefinedBehaviorSanitizer)" build_and_test_sanitizers
run_stage fuzz "Fuzz targets (briefly)" run_fuzzers

echo "== Summary"
cat "$summary_file"
passed=0
failed=0
while IFS= read -r line; do
  total=$(echo "$line" | sed -n 's/.*out of \([0-9]*\).*/\1/p')
  failing=$(echo "$line" | sed -n 's/.* \([0-9]*\) tests failed.*/\1/p')
  passed=$((passed + ${total:-0} - ${failing:-0}))
  failed=$((failed + ${failing:-0}))
done < <(grep -E 'tests (passed|failed)' "$summary_file")
echo "tests: $passed passed, $failed failed"
if [ -s "$failed_tests_file" ]; then
  echo "failed tests:"
  sed 's/^/  /' "$failed_tests_file"
fi
echo "time per stage:"
printf '  %s\n' "${stage_times[@]}"
echo "  $(printf '%-12s %5d s' all "$SECONDS")"
if [ ${#failed_stages[@]} -gt 0 ]; then
  echo "failed stages: ${failed_stages[*]}"
  exit 1
fi
