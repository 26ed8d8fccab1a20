// The area's path graph on a large generated level: building it, and path queries over it.

#include "world/GameArea.hpp"

#include "runtime/Node.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/world/AStar.hpp"

#include <datapack/Services.hpp>

#include "core/Entry.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

// At the full size the level has 1024 x 256 = 262144 cells; BM_FindPath draws its end points from
// this range.
constexpr int kWidth = 1024, kHeight = 256;

// A level of the full width and `height` rows (the build's cost against its size).

// A platformer level: solid borders, a ground with pits, rows of short platforms, and tall
// walls with a gap half way up.
bool solid(int x, int y, int height = kHeight) {
    // This test comes first, so the bottom row stays solid under the pits: with height 256 a pit
    // spans rows 240 to 254 and ends on row 255.
    if (x == 0 || y == 0 || x == kWidth - 1 || y == height - 1) return true;
    // Returns for every ground row, so the platform and wall rules below cannot put cells into a
    // pit.
    if (y >= height - 16) return (x % 100) >= 6;                         // ground, pits every 100 columns
    // In row 12 the shift is 7, so columns 0 to 12 and 33 to 52 are solid; row 24 shifts by 14.
    if (y % 12 == 0 && ((x + 7 * (y / 12)) % 40) < 20) return true;      // platforms, shifted per row
    // At height 128 the ground already starts at row 112, so the gap at rows 120 to 129 shows only
    // in taller levels.
    if (x % 128 == 64 && y >= 40 && !(y >= 120 && y < 130)) return true; // walls with a gap
    return false;
}

// The constructor leaves the area outside the tree. The caller adds it, and so picks the moment
// when the graph is built.
struct Level {
    eng::SceneTree tree;
    eng::Node2D *area = nullptr;
    explicit Level(int height = kHeight) {
        datapack::register_scripts();
        eng::load_linked_plugin("pelkonative (bench)", godot_gdnative_init, godot_nativescript_init,
                                godot_gdnative_terminate);
        area = dynamic_cast<eng::Node2D *>(eng::ClassDB::instantiate("Node2D"));
        area->set_name("Level");
        eng::attach_script(area, "GameArea");
        auto *tiles = dynamic_cast<eng::TileMap *>(eng::ClassDB::instantiate("TileMap"));
        tiles->set_name("TileMap");
        tiles->set_cell_size(godot::Vector2(8, 8));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (solid(x, y, height)) tiles->set_cell(x, y, 0);
        // The map is filled before the area enters the tree, so the area's _ready finds all the
        // cells.
        area->add_child(tiles);
    }
    // Neither static_cast checks the type, so the area must carry the GameArea script.
    pelko::GameArea *game() const {
        return static_cast<pelko::GameArea *>(static_cast<godot::Object *>(eng::script_userdata(area)));
    }
    // Null when the area has no graph or when the object behind it is not an eng::AStar.
    eng::AStar *graph() const {
        godot::AStar *g = game()->pathGraphForTests();
        return g ? dynamic_cast<eng::AStar *>(reinterpret_cast<eng::Object *>(g->_owner)) : nullptr;
    }
};

// Shared by every entry into BM_FindPath, so the graph is built once, on first use. The level is
// never deleted.
Level &level() {
    static Level *l = [] {
        auto *lv = new Level();
        lv->tree.get_root()->add_child(lv->area); // _ready builds the graph
        return lv;
    }();
    return *l;
}

void BM_BuildPathGraph(benchmark::State &state) {
    int height = int(state.range(0));
    for (auto _ : state) {
        // Creating and deleting the level stay off the clock; only the add_child between the two
        // pauses is timed.
        state.PauseTiming();
        auto *lv = new Level(height);
        state.ResumeTiming();
        lv->tree.get_root()->add_child(lv->area); // the area's _ready builds the graph
        state.PauseTiming();
        state.counters["points"] = double(lv->graph()->point_count());
        delete lv;
        state.ResumeTiming();
    }
    state.counters["cells"] = double(kWidth) * height;
}
BENCHMARK(BM_BuildPathGraph)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FindPath(benchmark::State &state) {
    Level &lv = level();
    // A fixed seed gives the same queries on every run, so results can be compared.
    std::mt19937 rng(7);
    std::vector<std::pair<godot::Vector2, godot::Vector2>> queries;
    while (queries.size() < 64) {
        int x0 = int(rng() % kWidth), y0 = int(rng() % kHeight), x1 = int(rng() % kWidth), y1 = int(rng() % kHeight);
        if (solid(x0, y0) || solid(x1, y1)) continue;
        // Cells are 8 units wide, so adding 4 aims at the centre: cell (3, 2) becomes the point
        // (28, 20).
        queries.push_back({godot::Vector2(8.0f * x0 + 4, 8.0f * y0 + 4), godot::Vector2(8.0f * x1 + 4, 8.0f * y1 + 4)});
    }
    double worst = 0, seconds = 0, expanded = 0;
    size_t found = 0;
    for (auto _ : state) {
        for (auto &q : queries) {
            auto t0 = std::chrono::steady_clock::now();
            godot::PoolVector2Array p = lv.area->call("findPath", q.first, q.second);
            double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, dt);
            seconds += dt;
            // Read after each query, since the count belongs to the latest search, and after dt is
            // taken, so it is not timed.
            expanded += double(lv.graph()->last_expanded());
            found += p.size() > 0;
        }
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["Mnodes_per_s"] = expanded / seconds / 1e6;
    // Two iterations over 64 queries divide by 128.
    state.counters["found_share"] = double(found) / double(queries.size() * state.iterations());
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
