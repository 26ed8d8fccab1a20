// The area's path graph on a large generated level: building it, and path queries over it against
// a grid A* on the same graph.

#include "scenes/Scenes.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using bench::PathLevel;

// Only enter() runs under the timer. Constructing the level and deleting it happen while the timer
// is paused, so the time covers entering the tree and building the graph.
void BM_BuildPathGraph(benchmark::State &state) {
    int height = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto *lv = new PathLevel(height);
        state.ResumeTiming();
        lv->enter();
        state.PauseTiming();
        state.counters["points"] = double(lv->graph()->point_count());
        delete lv;
        state.ResumeTiming();
    }
    state.counters["cells"] = double(PathLevel::kWidth) * height;
}
BENCHMARK(BM_BuildPathGraph)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FindPath(benchmark::State &state) {
    PathLevel &lv = bench::pathLevel();
    auto queries = PathLevel::queries(64);
    // These totals run over all queries of all iterations. The worst time is that of a single
    // query, while the benchmark's own time is for a whole round of 64.
    double worst = 0, seconds = 0, expanded = 0;
    size_t found = 0;
    for (auto _ : state) {
        for (auto &q : queries) {
            auto t0 = std::chrono::steady_clock::now();
            godot::PoolVector2Array p = lv.area->call("findPath", q.first, q.second);
            double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, dt);
            seconds += dt;
            expanded += double(lv.graph()->last_expanded());
            found += p.size() > 0;
        }
    }
    state.counters["worst_ms"] = worst * 1e3;
    // The divisor is the time measured around the call, so the rate also carries the call by name
    // and the handing back of the path array.
    state.counters["Mnodes_per_s"] = expanded / seconds / 1e6;
    state.counters["found_share"] = double(found) / double(queries.size() * state.iterations());
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same queries' point ids through the grid A*.
void BM_GridAStar(benchmark::State &state) {
    PathLevel &lv = bench::pathLevel();
    // Static, so that the presence array is read from the graph once, outside the timed loop, even
    // if the library runs this function again.
    static bench::GridAStar grid(lv);
    auto queries = PathLevel::queries(64);
    double expanded = 0, seconds = 0;
    for (auto _ : state) {
        for (auto &q : queries) {
            // The ids are worked out before the clock is read, so the summed seconds hold the
            // searches alone.
            int64_t a = grid.pointId(q.first), b = grid.pointId(q.second);
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(grid.search(a, b));
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            expanded += double(grid.expanded);
        }
    }
    state.counters["Mnodes_per_s"] = expanded / seconds / 1e6;
}
BENCHMARK(BM_GridAStar)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
