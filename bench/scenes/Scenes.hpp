#pragma once
// The levels the benchmarks measure, built once here for the Google Benchmark suite and the table
// alike, with the plain loops they are measured against.

#include <Object.hpp>

#include "runtime/Node.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/world/AStar.hpp"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace pelko {
class GameArea;
}

namespace bench {

// The data pack's scripts, the benchmarks' own scripts and the linked library, once.
void loadLibrary();
eng::Node *node(const char *cls, const char *name, const char *script = nullptr);

// ---- the path graph ----

// A platformer level of 1024 × `height` tiles: solid borders, a ground with pits, rows of short
// platforms, and tall walls with a gap half way up.
struct PathLevel {
    static constexpr int kWidth = 1024, kHeight = 256;
    static bool solid(int x, int y, int height = kHeight);

    eng::SceneTree tree;
    eng::Node2D *area = nullptr;
    explicit PathLevel(int height = kHeight); // not yet in the tree: entering builds the graph
    void enter();
    pelko::GameArea *game() const;
    eng::AStar *graph() const;
    // Queries between random empty cells, as positions of the area.
    static std::vector<std::pair<godot::Vector2, godot::Vector2>> queries(size_t count, uint32_t seed = 7);
};
PathLevel &pathLevel(); // the full level, entered

// A grid A* that knows the game's graph is a grid of points at half-tile steps, each joined to
// its present neighbours along the axes: a presence array, index arithmetic and a ring of
// buckets by whole f, each taken last in, first out, as the engine's does.
class GridAStar {
public:
    explicit GridAStar(const PathLevel &level); // read from the level's graph
    // The path's length in points, 0 when there is none; ids as the graph's.
    size_t search(int64_t from, int64_t to);
    int64_t pointId(godot::Vector2 position) const; // of the area's position, as the area finds it
    size_t expanded = 0;

private:
    int width_ = 0, height_ = 0, originX_ = 0, originY_ = 0;
    std::vector<uint8_t> present_;
    std::vector<int32_t> g_;
    std::vector<int32_t> parent_;
    std::vector<uint32_t> mark_;
    std::vector<std::vector<int32_t>> ring_;
    uint32_t generation_ = 0;
};

// ---- units ----

// Units in pens of twelve cells, twenty pens to a row, at world scale 2, each under a behaviour
// script that walks it from wall to wall; settled on the floors and walking.
struct UnitsLevel {
    eng::SceneTree tree;
    explicit UnitsLevel(int units);
};

// The same pens as a dense tile array and the same units as boxes: gravity, a wall probe ahead
// and a box move against the tiles, axis by axis, in a plain loop.
class RawUnits {
public:
    explicit RawUnits(int units);
    void frame(float delta);
    float checksum() const;

private:
    struct Box {
        float x, y, vx, vy, dir;
    };
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> solid_;
    std::vector<Box> boxes_;
    bool solidAt(float x, float y) const;
    bool overlaps(float x, float y) const;
};

// ---- calls by name ----

struct CallScene {
    eng::SceneTree tree;
    eng::Node *rootObject = nullptr;
    CallScene();
};
CallScene &callScene();

// The reference for a call by name: the same answer through a virtual call.
struct LoaderSource {
    virtual ~LoaderSource() = default;
    virtual godot::Object *getLoader() = 0;
};
struct LoaderHolder : LoaderSource {
    godot::Object *loader = nullptr;
    godot::Object *getLoader() override { return loader; }
};

// ---- the map ----

// A cave level of 2000 × 500 cells with 500 objects, its map helper set up and its layers drawn.
struct MapLevel {
    static constexpr int kWidth = 2000, kHeight = 500, kObjects = 500;
    eng::SceneTree tree;
    eng::Node *helper = nullptr;
    eng::Node2D *player = nullptr;
    eng::TileMap *tiles = nullptr;
    MapLevel();
    void backLayer();       // createTextureBack
    void updatePositions(); // the player moves every frame, so the fog is revealed and uploaded too
};
MapLevel &mapLevel();

// What the map's layers cannot do without, through the same bindings: for the back layer one
// engine `get_cell` and one `set_pixel` a cell; for `updatePositions` the two layer fills and the
// three uploads (moving things, static objects, fog).
class MapFloors {
public:
    explicit MapFloors(MapLevel &level);
    ~MapFloors();
    void backLayer();
    void updatePositions();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// ---- saving ----

// A game area holding `objects` arrow traps, each of which keeps a record.
struct SaveLevel {
    eng::SceneTree tree;
    eng::Node2D *area = nullptr;
    explicit SaveLevel(int objects);
    void save(); // the area's saveData, as a scene change saves it
};

// The same records as the arrow traps keep, filled into a dictionary by their save names.
class SaveFloor {
public:
    explicit SaveFloor(int objects);
    ~SaveFloor();
    void fill();
    int64_t size() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace bench
