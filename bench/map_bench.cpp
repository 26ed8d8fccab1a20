// The map textures of a large area (2000 x 500 cells, 500 objects), each next to its floor measured
// in the same run: the back layer against a loop of the `get_cell` and `set_pixel` engine calls it
// cannot do without, and one `updatePositions` against the fills and texture uploads it must do.

#include "scenes/Scenes.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench::MapLevel;
constexpr int kWidth = MapLevel::kWidth;
constexpr int kHeight = MapLevel::kHeight;

MapLevel &level() { return bench::mapLevel(); }

void BM_MapBackLayer(benchmark::State &state) {
    MapLevel &l = level();
    for (auto _ : state) l.backLayer();
    state.counters["cells"] = double(kWidth) * kHeight;
}
BENCHMARK(BM_MapBackLayer)->Unit(benchmark::kMillisecond);

// The floor: one engine `get_cell` and one `set_pixel` per cell, through the same bindings.
void BM_MapBackLayerFloor(benchmark::State &state) {
    bench::MapFloors floors(level());
    for (auto _ : state) floors.backLayer();
    state.counters["cells"] = double(kWidth) * kHeight;
}
BENCHMARK(BM_MapBackLayerFloor)->Unit(benchmark::kMillisecond);

// The player moves every frame, so the fog is revealed and uploaded too.
void BM_MapUpdatePositions(benchmark::State &state) {
    MapLevel &l = level();
    for (auto _ : state) l.updatePositions();
}
BENCHMARK(BM_MapUpdatePositions)->Unit(benchmark::kMillisecond);

// The floor: the two layer fills and the three uploads (moving things, static objects, fog).
void BM_MapUpdatePositionsFloor(benchmark::State &state) {
    bench::MapFloors floors(level());
    for (auto _ : state) floors.updatePositions();
}
BENCHMARK(BM_MapUpdatePositionsFloor)->Unit(benchmark::kMillisecond);

} // namespace
