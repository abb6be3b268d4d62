#!/usr/bin/env bash
# Checks the formatting, builds everything and runs every test: the normal
# build, a check of the Debian package installed on this machine, the
# Windows build of the core, the command-line tool and their tests under
# Wine, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of each fuzz target. Installs the Debian packages it needs
# when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's time goes into the summary.
stage_times=()
stage_name=""
stage_start=$SECONDS
end_stage() {
  if [ -n "$stage_name" ]; then
    stage_times+=("$(printf '%-12s %5d s' "$stage_name" $((SECONDS - stage_start)))")
  fi
  stage_name=""
}
stage() {
  end_stage
  stage_name=$1
  stage_start=$SECONDS
  echo "== $2"
}

stage packages "Debian packages"
scripts/install-deps.sh base gui fuzz desktop peer windows

# Rebuilds on the same machine reuse earlier compilations: ccache, where it
# is installed, keyed by paths below this folder so that any clone hits.
if command -v ccache > /dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
jobs=$(nproc)
summary=()
total_passed=0
total_failed=0

run_ctest() {
  local dir=$1 label=$2 output
  set +e
  output=$(cd "$dir" && ctest --output-on-failure -j"$jobs" 2>&1)
  local status=$?
  set -e
  echo "$output"
  local line total failed
  line=$(echo "$output" | grep -E 'tests passed|tests failed' | tail -n 1)
  summary+=("$label: $line")
  total=$(echo "$line" | sed -n 's/.*out of \([0-9]*\).*/\1/p')
  failed=$(echo "$line" | sed -n 's/.* \([0-9]*\) tests failed.*/\1/p')
  total_passed=$((total_passed + ${total:-0} - ${failed:-0}))
  total_failed=$((total_failed + ${failed:-0}))
  return $status
}

stage format "Format (clang-format)"
# Every tracked C++ file as .clang-format lays it out; the list names the
# files to run clang-format -i on.
unformatted=()
while IFS= read -r -d '' file; do
  clang-format --dry-run --Werror "$file" > /dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted (run clang-format -i on them):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
summary+=("format: clean")

stage main "Build and test"
cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/main
run_ctest build/main "main"

stage deb "Debian package"
scripts/check-deb.sh build/main
summary+=("debian package: installed and checked")

stage windows "Windows (mingw-w64 cross build, tests under Wine)"
scripts/test-windows.sh --no-tests build/windows
WINEDEBUG=-all run_ctest build/windows "windows (Wine)"

stage sanitizers "Sanitizers (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFENROW_SANITIZE=ON \
  -DFENROW_BUILD_GUI=OFF -DFENROW_BUILD_BENCH=OFF
cmake --build build/asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest build/asan "sanitizers"

stage fuzz "Fuzz targets (briefly)"
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENROW_FUZZ=ON \
  -DFENROW_BUILD_GUI=OFF
cmake --build build/fuzz
fuzz_status=0
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  # New inputs go to a scratch folder; the committed seeds are only read.
  corpus=("$(mktemp -d)")
  [ -d "fuzz/corpus/${name#fuzz_}" ] && corpus+=("fuzz/corpus/${name#fuzz_}")
  echo "-- $name"
  if "$fuzzer" -max_total_time="${FUZZ_SECONDS:-20}" "${corpus[@]}" > "build/fuzz/$name.out" 2>&1; then
    summary+=("$name: clean")
  else
    tail -n 40 "build/fuzz/$name.out"
    summary+=("$name: FAILED")
    fuzz_status=1
  fi
done

end_stage
echo "== Summary"
printf '%s\n' "${summary[@]}"
echo "tests: $total_passed passed, $total_failed failed"
echo "time per stage:"
printf '  %s\n' "${stage_times[@]}"
echo "  $(printf '%-12s %5d s' all "$SECONDS")"
exit $fuzz_status
