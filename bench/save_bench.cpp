// Saving an area of a thousand objects that keep records, against filling a dictionary with the
// same records.

#include "scenes/Scenes.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr int kObjects = 1000;

void BM_SaveArea(benchmark::State &state) {
    bench::SaveLevel level(kObjects);
    for (auto _ : state) level.save();
}
BENCHMARK(BM_SaveArea)->Unit(benchmark::kMicrosecond);

void BM_SaveAreaFloor(benchmark::State &state) {
    bench::SaveFloor floor(kObjects);
    for (auto _ : state) floor.fill();
    state.counters["records"] = double(floor.size());
}
BENCHMARK(BM_SaveAreaFloor)->Unit(benchmark::kMicrosecond);

} // namespace
