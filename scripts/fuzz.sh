#!/usr/bin/env bash
# Builds the text scene fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for a bounded time. Usage: scripts/fuzz.sh [seconds]   (default 60)
# A crash, a leak, a time-out or a sanitizer report fails the run; the input that did it is left
# in build-fuzz/ as crash-*, leak-* or timeout-*. The compiler's output goes to build-fuzz/build.log
# and the fuzzer's to build-fuzz/fuzz.log; each is shown only when its step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
root="$PWD"
out="$root/build-fuzz"
mkdir -p "$out/obj" "$out/corpus"

# The runtime and the value types are compiled here directly, each source to its own object, with
# make tracking the headers each one includes.
sources=$(cd "$root" && { ls engine/src/values/*.cpp; find engine/src/runtime -name '*.cpp' | sort; echo tests/fuzz/scene_fuzz.cpp; })
{
  echo "CXX := ${CXX_FUZZ:-clang++}"
  echo "FLAGS := -std=c++17 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
  echo "FLAGS += -I$root/engine/include -I$root/engine/src -DPELKO_FUZZ_ROOT='\"$root/tests/fixtures\"'"
  objs=""
  for src in $sources; do
    obj="obj/$(echo "$src" | tr '/' '_' | sed 's/\.cpp$/.o/')"
    objs="$objs $obj"
    echo "$obj: $root/$src"
    printf '\t$(CXX) $(FLAGS) -MMD -MP -c $< -o $@\n'
  done
  echo "scene_fuzz:$objs"
  printf '\t$(CXX) -fsanitize=fuzzer,address,undefined $^ -o $@ -ldl -lpng\n'
  echo "-include \$(wildcard obj/*.d)"
} > "$out/Makefile"
if ! make -s -C "$out" -j8 scene_fuzz >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log"
  echo "fuzz: the fuzzer does not build (build-fuzz/build.log)"
  exit 1
fi

# New inputs go to build-fuzz/corpus; the kept corpus in tests/fuzz/corpus is only read.
if ! "$out/scene_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -dict="$root/tests/fuzz/scene.dict" -artifact_prefix="$out/" -print_final_stats=1 \
  "$out/corpus" "$root/tests/fuzz/corpus" >"$out/fuzz.log" 2>&1; then
  tail -n 80 "$out/fuzz.log"
  echo "fuzz: the scene fuzzer found a fault (build-fuzz/fuzz.log; the input is in build-fuzz/)"
  exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/fuzz.log" | tail -n 1)
echo "fuzz: no crash in ${seconds} s (${runs:-?} runs)"
