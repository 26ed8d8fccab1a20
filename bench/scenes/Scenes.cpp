/*
 * Builds each measured level as a scene tree of its own and drives the game in it through calls by
 * name, beside counterparts that do comparable work on flat arrays or with bare engine calls. The
 * level constructors call loadLibrary first, because their nodes ask for scripts by name or path.
 * GridAStar copies its points from a level's finished graph, so that level must have been entered.
 * UnitsLevel and RawUnits share one pen layout and one set of starting places, which keeps the two
 * comparable. The path, call and map levels are each built on first use and then kept for the
 * whole process.
 */
#include "Scenes.hpp"

#include "core/PelkoNative.hpp"
#include "world/GameArea.hpp"

#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"
#include "runtime/resources/ResourceLoader.hpp"

#include <datapack/Services.hpp>
#include <scenes/MapScene.hpp>
#include <scenes/UnitScene.hpp>

#include "core/Entry.hpp"

#include <AStar.hpp>
#include <Dictionary.hpp>
#include <Image.hpp>
#include <ImageTexture.hpp>
#include <TileMap.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace bench {

namespace {

// A patrolling behaviour script: walks until a wall is ahead, then turns round.
class Patrol : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://bench/patrol.gd";
    // The wall is probed in the direction of travel only, and the turn is written back in the same
    // call, so a unit facing a wall to the right has direction -1 when this returns.
    void checkAI(eng::Object *unit, double) {
        if (!unit) return;
        double dir = double(unit->call("getDirection"));
        // A unit without a direction sets off to the right; with 0 it would stand still for good.
        if (dir == 0) dir = 1;
        bool blocked = dir > 0 ? !bool(unit->call("canMoveRight")) : !bool(unit->call("canMoveLeft"));
        if (blocked) dir = -dir;
        unit->call("setDirection", dir);
    }
};

// The units' area as they reach it by name.
class UnitsArea : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://bench/area.gd";
    eng::Variant player;
    eng::Variant getPlayer() { return player; }
    bool isDisableMiniMap() { return false; }
};

// The class must derive from Node2D, since the result of the cast is used unchecked. The position
// is set before the node joins its parent.
eng::Node2D *placed(eng::Node *parent, const char *cls, const std::string &name, float x, float y) {
    auto *n = dynamic_cast<eng::Node2D *>(node(cls, name.c_str()));
    n->set_position(godot::Vector2(x, y));
    parent->add_child(n);
    return n;
}

// The services under the root and the root object, readied.
datapack::Services addRootObject(eng::SceneTree &tree) {
    datapack::Services s = datapack::add_services(tree);
    eng::Node *rootObject = node("Node", "PelkoNative", "PelkoNative");
    tree.get_root()->add_child(rootObject);
    rootObject->call("onReady");
    return s;
}

// Pens of twelve cells, twenty to a row: a floor and a wall of three cells at each end.
template <class F> void forEachPenCell(int units, F &&cell) {
    for (int i = 0; i < units; ++i) {
        // The pen's left column and floor row. Unit 23 is fourth in the second row: cx = 3 * 12 =
        // 36 and cy = 8 + 6 = 14, with walls in columns 36 and 47 on rows 11 to 13. No cell is
        // given twice.
        int cx = (i % 20) * 12, cy = (i / 20) * 8 + 6;
        for (int x = 0; x < 12; ++x) cell(cx + x, cy);
        for (int y = 1; y <= 3; ++y) {
            cell(cx, cy - y);
            cell(cx + 11, cy - y);
        }
    }
}

// Where unit i starts, in the area's units: spread over its pen so that the units do not turn in step.
godot::Vector2 penStart(int i) {
    // The offset runs from 16 to 75 in a pen 96 wide with walls 8 thick, so a body 8 wide starts
    // clear of both. The centre lies 6 above the floor's top, which is half the height of a
    // RawUnits box before scaling: unit 0 starts at (16, 42) over a floor at 48.
    int cx = (i % 20) * 12, cy = (i / 20) * 8 + 6;
    return godot::Vector2(float(cx * 8 + 16 + (i * 7) % 60), float(cy * 8 - 6));
}

} // namespace

void loadLibrary() {
    static bool loaded = false;
    if (loaded) return;
    // Set before the work starts, so a call that comes in during loading returns at once instead
    // of registering everything twice.
    loaded = true;
    datapack::register_scripts();
    eng::HostScriptBuilder<Patrol>(Patrol::kPath, "Node").method("checkAI", &Patrol::checkAI);
    eng::HostScriptBuilder<UnitsArea>(UnitsArea::kPath, "Node2D")
        .method("getPlayer", &UnitsArea::getPlayer)
        .method("isDisableMiniMap", &UnitsArea::isDisableMiniMap);
    scenes::registerMapDoubles();
    eng::load_linked_plugin("pelkonative (bench)", godot_gdnative_init, godot_nativescript_init,
                            godot_gdnative_terminate);
    eng::set_resource_root(PELKO_DATA_DIR);
}

eng::Node *node(const char *cls, const char *name, const char *script) { return scenes::node(cls, name, script); }

// ---- the path graph ----

bool PathLevel::solid(int x, int y, int height) {
    // The tests run in order and the first match decides. The border comes before the ground, so
    // the pits still have a solid bottom row, and the ground returns either way, so no platform or
    // wall reaches into a pit.
    if (x == 0 || y == 0 || x == kWidth - 1 || y == height - 1) return true;
    if (y >= height - 16) return (x % 100) >= 6;                         // ground, pits every 100 columns
    // The pattern moves 7 columns to the left with each platform row. On row 24 the shift is 14,
    // so columns 26 to 45 are solid, then 66 to 85.
    if (y % 12 == 0 && ((x + 7 * (y / 12)) % 40) < 20) return true;      // platforms, shifted per row
    // Walls stand in columns 64, 192, 320 and so on. Row 120 is also a platform row, so the gap's
    // top cell may be closed by the line above. At a height of 128 the ground starts at row 112,
    // and the gap does not appear.
    if (x % 128 == 64 && y >= 40 && !(y >= 120 && y < 130)) return true; // walls with a gap
    return false;
}

PathLevel::PathLevel(int height) {
    loadLibrary();
    area = dynamic_cast<eng::Node2D *>(node("Node2D", "Level", "GameArea"));
    auto *tiles = dynamic_cast<eng::TileMap *>(node("TileMap", "TileMap"));
    tiles->set_cell_size(godot::Vector2(8, 8));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (solid(x, y, height)) tiles->set_cell(x, y, 0);
    area->add_child(tiles);
}

void PathLevel::enter() { tree.get_root()->add_child(area); } // the area's _ready builds the graph

pelko::GameArea *PathLevel::game() const {
    // The cast goes through godot::Object and then down, so that any offset between base and
    // derived class is applied. It is unchecked: the area must carry the GameArea script.
    return static_cast<pelko::GameArea *>(static_cast<godot::Object *>(eng::script_userdata(area)));
}

// Reaches the engine's own object through the binding's _owner, and gives null when the area holds
// no graph.
eng::AStar *PathLevel::graph() const {
    godot::AStar *g = game()->pathGraphForTests();
    return g ? dynamic_cast<eng::AStar *>(reinterpret_cast<eng::Object *>(g->_owner)) : nullptr;
}

// The generator is seeded, so equal arguments give equal queries in every run. A pair with an end
// in a solid cell is dropped whole and four new numbers are drawn. Both ends are empty cells, but
// nothing here checks that a path joins them.
std::vector<std::pair<godot::Vector2, godot::Vector2>> PathLevel::queries(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::pair<godot::Vector2, godot::Vector2>> out;
    while (out.size() < count) {
        int x0 = int(rng() % kWidth), y0 = int(rng() % kHeight), x1 = int(rng() % kWidth), y1 = int(rng() % kHeight);
        if (solid(x0, y0) || solid(x1, y1)) continue;
        // Cell centres in cells of 8: column 10 becomes x = 84. The solid test above uses the
        // default height, so the queries fit only a level of that height.
        out.push_back({godot::Vector2(8.0f * x0 + 4, 8.0f * y0 + 4), godot::Vector2(8.0f * x1 + 4, 8.0f * y1 + 4)});
    }
    return out;
}

PathLevel &pathLevel() {
    // Kept through a pointer that is not deleted, so no destructor runs for the level when the
    // process ends.
    static PathLevel *l = [] {
        auto *lv = new PathLevel();
        lv->enter();
        return lv;
    }();
    return *l;
}

GridAStar::GridAStar(const PathLevel &level) {
    godot::Vector2 tl = level.game()->getTopLeftTile(), br = level.game()->getBottomRightTile();
    originX_ = int(tl.x);
    originY_ = int(tl.y);
    // Points lie half a tile apart with one on each end, hence the doubling and the extra 1: a
    // span of 10 tiles has 21 points.
    width_ = int(2.0f * (br.x - tl.x)) + 1;
    height_ = int(2.0f * (br.y - tl.y)) + 1;
    size_t n = size_t(width_) * size_t(height_);
    present_.assign(n, 0);
    const eng::AStar *g = level.graph();
    // Relies on the graph numbering its points row by row, id = y * width + x. The array is a
    // copy, so later changes to the graph do not show in it.
    for (size_t i = 0; i < n; ++i) present_[i] = g->has_point(int64_t(i));
    g_.assign(n, 0);
    parent_.assign(n, -1);
    mark_.assign(n, 0);
    ring_.resize(4); // f grows by at most two steps of 1 above the f being expanded
}

int64_t GridAStar::pointId(godot::Vector2 p) const {
    // The factor 0.125 turns a position into tiles of 8, and the doubling turns tiles into
    // half-tile steps. With the origin at 0, x = 84 is 10.5 tiles and so column 21. The result is
    // not clamped to the grid.
    double a = std::round((double(p.x) * 0.125 - originX_) * 2.0), b = std::round((double(p.y) * 0.125 - originY_) * 2.0);
    return int64_t(a) + int64_t(b) * width_;
}

size_t GridAStar::search(int64_t from, int64_t to) {
    expanded = 0;
    // Each search has its own pair of marks, so those left by earlier searches read as unvisited
    // and mark_ need not be cleared. Generation 3 gives open = 6 and closed = 7; the first pair is
    // 2 and 3, clear of the initial 0.
    const uint32_t open = ++generation_ << 1, closed = open | 1;
    const int gx = int(to % width_), gy = int(to / width_);
    auto h = [&](int32_t i) { return std::abs(i % width_ - gx) + std::abs(i / width_ - gy); };
    const int32_t start = int32_t(from), goal = int32_t(to);
    g_[size_t(start)] = 0;
    parent_[size_t(start)] = -1;
    mark_[size_t(start)] = open;
    int32_t f = h(start);
    // A step adds 1 to g and changes h by 1 either way, so f stays the same or grows by 2. While f
    // = 10 is expanded, only 10 and 12 can be waiting, and they fall in buckets 2 and 0, so four
    // buckets never mix two values.
    ring_[size_t(f) & 3].push_back(start);
    size_t pending = 1, length = 0;
    // Counts the entries in all buckets, outdated ones included. Without it the walk over empty
    // buckets would never end when the goal cannot be reached.
    while (pending) {
        std::vector<int32_t> &bucket = ring_[size_t(f) & 3];
        if (bucket.empty()) {
            ++f;
            continue;
        }
        const int32_t c = bucket.back();
        bucket.pop_back();
        --pending;
        // A point pushed again with a shorter way leaves its older entry behind. The better entry
        // has the lower f and is taken first, so the older one finds the point closed.
        if (mark_[size_t(c)] == closed) continue;
        mark_[size_t(c)] = closed;
        ++expanded;
        if (c == goal) {
            // Both ends are counted, and the start's parent of -1 stops the walk. A search from a
            // point to itself gives 1.
            for (int32_t s = goal; s >= 0; s = parent_[size_t(s)]) ++length;
            break;
        }
        const int32_t a = c % width_;
        // The row ends need their own test, because c + 1 from the last column would be the first
        // point of the next row. Steps off the top or bottom are caught by the range check in the
        // loop below.
        const int32_t next[4] = {a + 1 < width_ ? c + 1 : -1, a > 0 ? c - 1 : -1, c + width_, c - width_};
        const int32_t cg = g_[size_t(c)] + 1;
        for (int32_t nb : next) {
            if (nb < 0 || size_t(nb) >= present_.size() || !present_[size_t(nb)]) continue;
            uint32_t &m = mark_[size_t(nb)];
            if (m == closed || (m == open && cg >= g_[size_t(nb)])) continue;
            m = open;
            g_[size_t(nb)] = cg;
            parent_[size_t(nb)] = c;
            ring_[size_t(cg + h(nb)) & 3].push_back(nb);
            ++pending;
        }
    }
    // Reaching the goal leaves entries waiting. They must go, or the next search would take them
    // for its own; clearing keeps the buckets' memory for reuse.
    for (auto &b : ring_) b.clear();
    return length;
}

// ---- units ----

UnitsLevel::UnitsLevel(int units) {
    loadLibrary();
    datapack::Services s = scenes::addServices(tree, 2.0, "", [](const char *name) { return node("Node", name); }, nullptr);
    auto *area = dynamic_cast<eng::Node2D *>(node("Node2D", "Area", UnitsArea::kPath));
    scenes::addArea(tree, s, area, 2.0);
    eng::Node *player = node("Node2D", "Player");
    area->add_child(player);
    // Set before any unit joins the area, so getPlayer has an answer from a unit's first call on.
    eng::host_script<UnitsArea>(area)->player = eng::from_object(player);

    std::vector<std::pair<int, int>> cells;
    forEachPenCell(units, [&](int x, int y) { cells.emplace_back(x, y); });
    scenes::addTiles(area, cells);

    scenes::UnitKit kit;
    kit.extraScript = true;
    for (int i = 0; i < units; ++i) {
        eng::Node2D *u = scenes::makeUnit(("Unit" + std::to_string(i)).c_str(), kit, Patrol::kPath);
        u->set_position(penStart(i));
        area->add_child(u);
    }
    // Two seconds of simulated time, the same 120 steps that RawUnits runs in its constructor.
    tree.step(120, 1.0 / 60); // settled on the floors, walking
}

// World units throughout: the area's scale of 2 applied, cells of 16.
namespace {
// A box is thus 16 wide and 24 high, one cell by one and a half, and the probe reaches 32, or two
// cells, from its centre.
constexpr float kScale = 2, kCell = 16, kHalfW = 4 * kScale, kHalfH = 6 * kScale;
constexpr float kGravity = 500 * kScale, kSpeed = 24 * kScale, kProbe = 16 * kScale;
} // namespace

RawUnits::RawUnits(int units) {
    width_ = 20 * 12;
    // The rows of pens are rounded up, with eight more rows below: 21 units need two rows of pens,
    // so 2 * 8 + 8 = 24, and the last floor is row 14.
    height_ = ((units + 19) / 20) * 8 + 8;
    solid_.assign(size_t(width_) * size_t(height_), 0);
    forEachPenCell(units, [&](int x, int y) { solid_[size_t(y) * size_t(width_) + size_t(x)] = 1; });
    for (int i = 0; i < units; ++i) {
        godot::Vector2 p = penStart(i) * kScale;
        boxes_.push_back(Box{p.x, p.y, 0, 0, 1});
    }
    for (int i = 0; i < 120; ++i) frame(1.0f / 60);
}

bool RawUnits::solidAt(float x, float y) const {
    // Rounded down rather than cut towards zero, so that -0.5 falls in cell -1 and counts as
    // outside, not in cell 0. Everything outside the array is open.
    int cx = int(std::floor(x / kCell)), cy = int(std::floor(y / kCell));
    if (cx < 0 || cy < 0 || cx >= width_ || cy >= height_) return false;
    return solid_[size_t(cy) * size_t(width_) + size_t(cx)] != 0;
}

bool RawUnits::overlaps(float x, float y) const {
    // The far edges are drawn in by 0.001, so a box that just touches a cell does not overlap it.
    // Unit 0 rests at y = 84 with its lower edge at 96; 95.999 still falls in row 5, above the
    // floor in row 6. Without this a box at rest would count as stuck in the floor and could not
    // walk.
    int x0 = int(std::floor((x - kHalfW) / kCell)), x1 = int(std::floor((x + kHalfW - 0.001f) / kCell));
    int y0 = int(std::floor((y - kHalfH) / kCell)), y1 = int(std::floor((y + kHalfH - 0.001f) / kCell));
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx)
            if (cx >= 0 && cy >= 0 && cx < width_ && cy < height_ && solid_[size_t(cy) * size_t(width_) + size_t(cx)])
                return true;
    return false;
}

void RawUnits::frame(float delta) {
    for (Box &b : boxes_) {
        // Gravity is added even to a box at rest. The move below then runs into the floor and sets
        // the speed back to 0.
        b.vy += kGravity * delta;
        // The probe: the cells along a ray ahead, a sample every half cell.
        bool blocked = false;
        // Samples at 8, 16, 24 and 32 from the centre, ending at the first solid one.
        for (float d = kCell / 2; d <= kProbe && !blocked; d += kCell / 2) blocked = solidAt(b.x + b.dir * d, b.y);
        if (blocked) b.dir = -b.dir;
        // Closes a tenth of the gap to the wanted speed each frame, whatever delta is: from rest
        // 4.8, then 9.12, towards 48.
        b.vx += (b.dir * kSpeed - b.vx) * 0.1f;
        // The box move, an axis at a time, stopped at the first solid cell.
        float nx = b.x + b.vx * delta;
        if (overlaps(nx, b.y)) {
            // Puts the leading edge on the boundary of the cell it entered. Moving right with that
            // edge at 181, floor(181 / 16) * 16 = 176, so the centre goes to 168.
            nx = b.vx > 0 ? std::floor((nx + kHalfW) / kCell) * kCell - kHalfW : std::ceil((nx - kHalfW) / kCell) * kCell + kHalfW;
            b.vx = 0;
        }
        // The new x is stored first, so the vertical test is made in the column the box has really
        // reached.
        b.x = nx;
        float ny = b.y + b.vy * delta;
        if (overlaps(b.x, ny)) {
            // At rest on the floor, a frame of 1/60 moves unit 0 from 84 to about 84.28; its lower
            // edge at 96.28 snaps back to 96, and y is 84 again.
            ny = b.vy > 0 ? std::floor((ny + kHalfH) / kCell) * kCell - kHalfH : std::ceil((ny - kHalfH) / kCell) * kCell + kHalfH;
            b.vy = 0;
        }
        b.y = ny;
    }
}

// Depends on the position of every box, so a caller that uses the sum keeps the frames from being
// optimised away.
float RawUnits::checksum() const {
    float s = 0;
    for (const Box &b : boxes_) s += b.x + b.y;
    return s;
}

// ---- calls by name ----

CallScene::CallScene() {
    loadLibrary();
    // Only placed in the tree here; onReady is not called, unlike in the map and save levels.
    rootObject = node("Node", "PelkoNative", "PelkoNative");
    tree.get_root()->add_child(rootObject);
}

CallScene &callScene() {
    static CallScene s;
    return s;
}

// ---- the map ----

MapLevel::MapLevel() {
    loadLibrary();
    datapack::Services s = datapack::add_services(tree);
    eng::Node *root = tree.get_root();
    eng::Node *rootObject = node("Node", "PelkoNative", "PelkoNative");
    root->add_child(rootObject);
    rootObject->call("onReady");
    eng::Node *layer = node("CanvasLayer", "ScreenLayer", scenes::ToneLayer::kPath);
    root->add_child(layer);
    s.loader->call("setScreenLayer", eng::from_object(layer));

    auto *area = dynamic_cast<eng::Node2D *>(node("Node2D", "Area", scenes::MapArea::kPath));
    eng::host_script<scenes::MapArea>(area)->areaName = "bench";
    tiles = dynamic_cast<eng::TileMap *>(node("TileMap", "TileMap"));
    auto *secret = dynamic_cast<eng::TileMap *>(node("TileMap", "SecretMap"));
    auto *anim = dynamic_cast<eng::TileMap *>(node("TileMap", "AnimMap"));
    for (eng::TileMap *m : {tiles, secret, anim}) {
        m->set_cell_size(godot::Vector2(8, 8));
        area->add_child(m);
    }
    // Solid rock with winding tunnels, lava pools on the tunnel floors, a few secret passages.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Each band of 25 rows is open on rows 8 to 19, except where a block of 40 columns
            // closes it, one block in five and shifted per band. In band 1, rows 33 to 44 are open
            // and columns 160 to 199 are closed, then 360 to 399.
            bool tunnel = (y % 25) >= 8 && (y % 25) < 20 && ((x / 40 + y / 25) % 5) != 0;
            if (!tunnel) tiles->set_cell(x, y, (x + y) % 7 == 0 ? 5 : 0);
            else if ((y % 25) == 19 && (x % 60) < 6) anim->set_cell(x, y, 1);
            else if ((y % 25) == 8 && (x % 200) < 10) secret->set_cell(x, y, 0);
        }
    const char *containers[] = {"Enemies", "Npcs", "Pickups", "Objects"};
    eng::Node *c[4];
    // The order of the names fixes the indices used below: c[0] takes enemies, c[1] characters,
    // c[2] pickups and c[3] static objects.
    for (int i = 0; i < 4; ++i) area->add_child(c[i] = node("Node2D", containers[i]));
    const char *kinds[] = {"platform", "door", "lever", "portal", "savearea", "seaMine", "spikeTrap", "spike"};
    // 350 static objects of every drawn kind, 75 enemies, 25 characters, 50 pickups.
    for (int i = 0; i < kObjects; ++i) {
        // As 37 and 2000 share no factor, the 500 objects get 500 different columns. The row is 18
        // of a band, just above the lava row. Object 60 is in column 2220 % 2000 = 220, at x =
        // 1764 and y = 144.
        float x = float((i * 37) % kWidth) * 8 + 4, y = float((i % 20) * 25 + 18) * 8;
        if (i < 350) {
            placed(c[3], "Node2D", "Object" + std::to_string(i), x, y)->set_meta("type", godot::String(kinds[i % 8]));
        } else if (i < 425) {
            placed(c[0], "Node2D", "Enemy" + std::to_string(i), x, y);
        } else if (i < 450) {
            placed(c[1], "Node2D", "Npc" + std::to_string(i), x, y);
        } else {
            placed(c[2], "Node2D", "Pickup" + std::to_string(i), x, y);
        }
    }
    player = placed(area, "Node2D", "Player", 800, 120);
    root->add_child(area);
    s.loader->call("setCurrentArea", eng::from_object(area));

    eng::Node *map = node("CanvasLayer", "Map");
    for (const char *side : {"MiniMap", "FullMap"}) {
        eng::Node *frame = node("Control", side);
        for (const char *sprite : {"Back", "Static", "Anim", "Fog"}) frame->add_child(node("Sprite", sprite));
        frame->add_child(node("Polygon2D", "Borders"));
        map->add_child(frame);
    }
    helper = node("Node", "MapHelper", "MapHelper");
    map->add_child(helper);
    root->add_child(map);
    helper->call("init", eng::from_object(map));
    helper->call("reset", 0, 0, kWidth, kHeight);
    // Every layer is drawn once here, so the timed calls repeat a drawing rather than make the
    // first one.
    for (const char *b : {"createTextureBack", "createTextureStatic", "createTextureAnim", "createTextureFog"})
        helper->call(b);
}

void MapLevel::backLayer() { helper->call("createTextureBack"); }

void MapLevel::updatePositions() {
    godot::Vector2 p = player->get_position();
    // Steps between 800 and 801, so the player moves on every call yet never drifts away. Both are
    // whole numbers that a float holds exactly, so the comparison is reliable.
    player->set_position(godot::Vector2(p.x == 800 ? 801 : 800, 120));
    helper->call("updatePositions");
}

MapLevel &mapLevel() {
    static std::unique_ptr<MapLevel> l(new MapLevel());
    return *l;
}

// Gives the binding's object for an engine object by way of a variant, or null when the object is
// not a T.
template <class T> T *wrapper(eng::Object *o) {
    return godot::Object::cast_to<T>(godot::Object::___get_from_variant(eng::from_object(o)));
}

struct MapFloors::Parts {
    // Borrowed from the level, which must outlive the floors; the images and textures are held by
    // reference count.
    godot::TileMap *tiles = nullptr;
    godot::Ref<godot::Image> back;
    godot::Ref<godot::Image> images[3];
    godot::Ref<godot::ImageTexture> textures[3];
};

MapFloors::MapFloors(MapLevel &level) : parts_(new Parts) {
    parts_->tiles = wrapper<godot::TileMap>(level.tiles);
    parts_->back = godot::Ref<godot::Image>(godot::Image::_new());
    parts_->back->create(MapLevel::kWidth, MapLevel::kHeight, false, godot::Image::FORMAT_RGBA8);
    for (int i = 0; i < 3; ++i) {
        parts_->images[i] = godot::Ref<godot::Image>(godot::Image::_new());
        parts_->images[i]->create(MapLevel::kWidth, MapLevel::kHeight, false, godot::Image::FORMAT_RGBA8);
        parts_->textures[i] = godot::Ref<godot::ImageTexture>(godot::ImageTexture::_new());
        // The textures get their size and format here, so updatePositions only has to upload new
        // data.
        parts_->textures[i]->create_from_image(parts_->images[i], 0);
    }
}

// Defined here, where Parts is complete, because unique_ptr needs the full type to delete it.
MapFloors::~MapFloors() = default;

void MapFloors::backLayer() {
    const godot::Color solid(0.4f, 0.4f, 0.4f, 1), air(0.8f, 0.8f, 0.8f, 1);
    godot::Image *image = parts_->back.ptr();
    godot::TileMap *tiles = parts_->tiles;
    // Godot's Image takes set_pixel only between lock and unlock, so one lock spans the whole
    // loop. In it, get_cell gives -1 for an empty cell.
    image->lock();
    for (int y = 0; y < MapLevel::kHeight; ++y)
        for (int x = 0; x < MapLevel::kWidth; ++x) image->set_pixel(x, y, tiles->get_cell(x, y) != -1 ? solid : air);
    image->unlock();
}

void MapFloors::updatePositions() {
    const godot::Color clear(0, 0, 0, 0);
    // Only two images are filled, but all three are uploaded: the third stands for the fog, whose
    // upload alone is counted.
    parts_->images[0]->fill(clear);
    parts_->images[1]->fill(clear);
    for (int i = 0; i < 3; ++i) parts_->textures[i]->set_data(parts_->images[i]);
}

// ---- saving ----

SaveLevel::SaveLevel(int objects) {
    loadLibrary();
    datapack::Services s = addRootObject(tree);
    area = dynamic_cast<eng::Node2D *>(node("Node2D", "Level", "GameArea"));
    area->set("areaName", godot::String("bench"));
    eng::Node *tiles = node("TileMap", "TileMap");
    tiles->call("set_cell_size", godot::Vector2(8, 8));
    tiles->call("set_cell", 0, 0, 0);
    area->add_child(tiles);
    for (const char *c : {"Areas", "Controllers", "Enemies", "Objects", "Npcs", "Pickups"}) area->add_child(node("Node2D", c));
    eng::Node *container = area->get_node(eng::NodePath("Objects"));
    for (int i = 0; i < objects; ++i) {
        // With the area named bench, these names match the bench_Trap0, bench_Trap1 and so on that
        // SaveFloor uses as keys.
        eng::Node *trap = node("Node2D", ("Trap" + std::to_string(i)).c_str(), "ArrowTrap");
        trap->set("startEnabled", false);
        trap->add_child(node("Node2D", "SpellCastPosition"));
        trap->add_child(node("AudioStreamPlayer2D", "SamplePlayer2D"));
        container->add_child(trap);
    }
    s.loader->call("setCurrentArea", eng::from_object(area));
    // The stage is loaded once all the traps are in place, and before the area enters the tree.
    area->call("loadStage");
    tree.get_root()->add_child(area);
}

void SaveLevel::save() { area->call("saveData", false); }

struct SaveFloor::Parts {
    std::vector<godot::String> names;
    godot::Dictionary store;
};

SaveFloor::SaveFloor(int objects) : parts_(new Parts) {
    // The keys are built once here, so that fill does not spend time on making strings.
    for (int i = 0; i < objects; ++i) parts_->names.push_back(godot::String(("bench_Trap" + std::to_string(i)).c_str()));
}

SaveFloor::~SaveFloor() = default;

void SaveFloor::fill() {
    for (const godot::String &name : parts_->names) {
        // A new dictionary for each name is needed: a Godot dictionary is shared when assigned, so
        // a single one reused would leave every key pointing at the same record.
        godot::Dictionary record;
        record["cycle"] = 0.0f;
        record["castTimer"] = 0.0f;
        record["castCount"] = 0;
        parts_->store[name] = record;
    }
}

// 0 before the first fill and the number of objects after it, since later fills replace the
// records under the same keys.
int64_t SaveFloor::size() const { return parts_->store.size(); }

} // namespace bench
