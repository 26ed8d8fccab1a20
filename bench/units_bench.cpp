// One physics frame of an area full of walking units: the library's frame step, its calls by
// name (the behaviour script's, the loader's scale) and the stand-in's slide moves and rays,
// against the same units as boxes in a plain loop over a dense tile array.

#include "scenes/Scenes.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_UnitsPhysicsFrame(benchmark::State &state) {
    bench::UnitsLevel level(int(state.range(0)));
    for (auto _ : state) level.tree.iteration(1.0 / 60);
    state.counters["units"] = double(state.range(0));
    state.counters["per_unit"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnitsPhysicsFrame)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_RawUnitsFrame(benchmark::State &state) {
    bench::RawUnits units(int(state.range(0)));
    for (auto _ : state) {
        units.frame(1.0f / 60);
        benchmark::DoNotOptimize(units.checksum());
    }
}
BENCHMARK(BM_RawUnitsFrame)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
