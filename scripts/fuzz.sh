#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each target for a bounded time: the text scene reader for the given seconds, then each saved
# record the game library reads (tests/fuzz/record_fuzz.cpp) for PELKO_RECORD_SECONDS (default 12).
# Usage: scripts/fuzz.sh [seconds]   (default 60)
# A crash, a leak, a time-out or a sanitizer report fails the run; the input that did it is left
# in build-fuzz/ as crash-*, leak-* or timeout-*. The compiler's output goes to build-fuzz/build.log
# and each fuzzer's to build-fuzz/<target>.log; each is shown only when its step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
record_seconds="${PELKO_RECORD_SECONDS:-12}"
records="coin platform spikeTrap arrowTrap seaMine enemyController pickupController npc player fog achievements"
root="$PWD"
out="$root/build-fuzz"
mkdir -p "$out/obj" "$out/corpus"

# Each source is compiled here directly to its own object, with make tracking the headers each one
# includes: the runtime and the value types for the scene fuzzer; the game library, its bindings
# and the data pack's scripts as well for the record fuzzer.
engine=$(cd "$root" && { ls engine/src/values/*.cpp; find engine/src/runtime -name '*.cpp' | sort; })
library=$(cd "$root" && { find engine/src/bindings src datapack -name '*.cpp' | sort; })
objects() { for src in "$@"; do echo "obj/$(echo "$src" | tr '/' '_' | sed 's/\.cpp$/.o/')"; done | tr '\n' ' '; }
{
  echo "CXX := ${CXX_FUZZ:-clang++}"
  echo "FLAGS := -std=c++17 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
  echo "FLAGS += -I$root/engine/include -I$root/engine/src -I$root/engine/src/bindings -I$root/src -I$root/datapack -I$root"
  echo "FLAGS += -DPELKO_FUZZ_ROOT='\"$root/tests/fixtures\"' -DPELKO_DATA_DIR='\"$root/datapack/res\"'"
  for src in $engine $library tests/fuzz/scene_fuzz.cpp tests/fuzz/record_fuzz.cpp; do
    echo "$(objects "$src"): $root/$src"
    printf '\t$(CXX) $(FLAGS) -MMD -MP -c $< -o $@\n'
  done
  echo "ENGINE := $(objects $engine)"
  echo "LIBRARY := $(objects $library)"
  echo "scene_fuzz: \$(ENGINE) $(objects tests/fuzz/scene_fuzz.cpp)"
  printf '\t$(CXX) -fsanitize=fuzzer,address,undefined $^ -o $@ -ldl -lpng\n'
  echo "record_fuzz: \$(ENGINE) \$(LIBRARY) $(objects tests/fuzz/record_fuzz.cpp)"
  printf '\t$(CXX) -fsanitize=fuzzer,address,undefined $^ -o $@ -ldl -lpng\n'
  echo "-include \$(wildcard obj/*.d)"
} > "$out/Makefile"
if ! make -s -C "$out" -j"${PELKO_FUZZ_JOBS:-6}" scene_fuzz record_fuzz >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log"
  echo "fuzz: the fuzzers do not build (build-fuzz/build.log)"
  exit 1
fi

# run TARGET LOG SECONDS KEPT-CORPUS ARGS...: new inputs go to build-fuzz/corpus/<name>; the kept
# corpus under tests/fuzz/ is only read. Prints the count of inputs run.
run() {
  local target=$1 log=$2 time=$3 kept=$4
  shift 4
  local name
  name=$(basename "$log" .log)
  mkdir -p "$out/corpus/$name" "$kept"
  if ! "$out/$target" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/$name-" \
    -print_final_stats=1 "$@" "$out/corpus/$name" "$kept" >"$log" 2>&1; then
    tail -n 80 "$log" >&2
    echo "fuzz: $name found a fault ($log; the input is in build-fuzz/)" >&2
    exit 1
  fi
  sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1
}

summary="scene $(run scene_fuzz "$out/scene.log" "$seconds" "$root/tests/fuzz/corpus" -max_len=16384 \
  -dict="$root/tests/fuzz/scene.dict")"
# The record fuzzer keeps one game running across inputs, so an input's allocations outlive it by
# design: its per-input leak check is off (the demo's build-and-free cycles run under LeakSanitizer
# in the test suite).
for record in $records; do
  summary="$summary, $record $(PELKO_RECORD=$record run record_fuzz "$out/record-$record.log" "$record_seconds" \
    "$root/tests/fuzz/records/$record" -max_len=4096 -len_control=0 -detect_leaks=0)"
done
echo "fuzz: no crash (runs: $summary)"
