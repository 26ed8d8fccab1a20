#!/usr/bin/env bash
# Builds and runs every test: once plainly, once under AddressSanitizer and UndefinedBehaviorSanitizer
# (first report fatal), then a bounded fuzzing run of the scene loader (PELKO_FUZZ_SECONDS, default 60)
# and of each saved record the library reads (PELKO_RECORD_SECONDS each, default 12).
# One line per phase with its time and result; each phase's own output goes to the log file the line
# names, and is shown only when the phase fails.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
jobs=$(nproc)
passed=0
failed=0

# phase NAME LOG COMMAND...: runs the command with its output in LOG and prints the phase's line.
phase() {
  local name=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  local start=$SECONDS status=0
  "$@" >"$log" 2>&1 || status=$?
  local result="ok"
  if grep -q 'tests passed, .* tests failed out of' "$log"; then
    # ctest's closing line: "97% tests passed, 3 tests failed out of 100"
    local line total bad
    line=$(grep 'tests passed, .* tests failed out of' "$log" | tail -1)
    bad=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
    total=$(echo "$line" | sed -E 's/.* tests failed out of ([0-9]+).*/\1/')
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    result="$((total - bad)) passed, $bad failed"
  elif [ "$status" -ne 0 ]; then
    result="failed (exit status $status)"
  elif tail -n 1 "$log" | grep -q "^$name: "; then
    # A phase that sums itself up in its last line, as the fuzz run does.
    result=$(tail -n 1 "$log" | sed "s/^$name: //")
  fi
  printf '%-16s %-32s %4d s   %s\n' "$name" "$result" $((SECONDS - start)) "$log"
  if [ "$status" -ne 0 ]; then
    if grep -q 'tests passed, .* tests failed out of' "$log"; then
      # The failed tests' own output: from each "***Failed" line to the next test's line.
      echo "---- the failed tests, from $log ----"
      awk '/\*\*\*(Failed|Exception|Timeout)|Subprocess aborted|Not Run/ { on = 1 }
           on && /^ *Start +[0-9]+:|^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* Passed/ { on = 0 }
           /The following tests FAILED/ { rest = 1 }
           on || rest' "$log" | head -n 400
    else
      echo "---- the last lines of $log ----"
      tail -n 80 "$log"
    fi
    echo "tests: $passed passed, $((failed > 0 ? failed : 1)) failed"
    exit 1
  fi
}

configure_and_build() { # DIR CMAKE-ARGS...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j "$jobs"
}

phase "plain build" build/build.log configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
phase "plain tests" build/tests.log ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

phase "sanitizer build" build-asan/build.log \
  configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DPELKO_SANITIZE=ON -DPELKO_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase "sanitizer tests" build-asan/tests.log ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
unset ASAN_OPTIONS UBSAN_OPTIONS

if [ -x scripts/fuzz.sh ]; then
  phase "fuzz" build-fuzz/run.log scripts/fuzz.sh "${PELKO_FUZZ_SECONDS:-60}"
fi
echo "tests: $passed passed, $failed failed"
