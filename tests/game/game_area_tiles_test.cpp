// The level from its tiles: tile objects, the player's start, bounds, the path graph, the camera.

#include "WorldFixture.hpp"

#include <cmath>
#include <set>

using namespace testing_support;

namespace {

// Builds small levels from lists of tiles and checks what the area makes of them. A test adds the
// services, fills a LevelSpec and calls buildLevel, or makeLevel and then enterLevel when it has
// to add nodes in between. It then calls the area's methods by name and reads the outcome from
// return values, the tree or Recorder nodes. Where one test needs a second world it calls TearDown
// and SetUp itself, in that order, so the framework's own pair stays balanced.
class GameAreaTilesTest : public WorldTest {
protected:
    // Leaves out the cells in holes, so a walled room is drawn by listing its open cells: a 10 by
    // 6 block has 60 cells less the holes.
    std::vector<std::pair<Vector2, int>> rect(int w, int h, int id, std::set<std::pair<int, int>> holes = {}) {
        std::vector<std::pair<Vector2, int>> cells;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!holes.count({x, y})) cells.push_back({Vector2(float(x), float(y)), id});
        return cells;
    }
    eng::Node *statics(eng::Node2D *level) {
        // The container the area made right below Objects.
        eng::Node *objects = level->get_node(NodePath("Objects"));
        // The container is found by its place among the siblings, not by name; a node put between
        // it and Objects would be read instead.
        return level->get_child(objects->get_index() + 1);
    }
    godot::PoolVector2Array path(eng::Node2D *level, Vector2 from, Vector2 to) {
        return level->call("findPath", from, to);
    }
    // A valid path: starts and ends where asked, steps of one half tile along rows and columns, and
    // never through a tile.
    void expectValidPath(eng::Node2D *level, const godot::PoolVector2Array &p, Vector2 from, Vector2 to) {
        // On an empty path this leaves only the helper, before p[0] is read; the calling test goes
        // on.
        ASSERT_GT(p.size(), 0);
        EXPECT_EQ(p[0], from);
        EXPECT_EQ(p[p.size() - 1], to);
        for (int i = 1; i < p.size(); ++i) {
            Vector2 d = p[i] - p[i - 1];
            // A step of 4 pixels along one axis sums to 4; a half-tile diagonal (4, 4) would sum
            // to 8 and fail.
            EXPECT_FLOAT_EQ(std::fabs(d.x) + std::fabs(d.y), 4.0f) << i;
            // The half pixel makes a point on a border count for the tile to its left or above: x
            // = 16 gives 15.5 / 8, so column 1, the same as the centre x = 12.
            Vector2 cell((p[i].x - 0.5f) / 8, (p[i].y - 0.5f) / 8);
            EXPECT_EQ(int(level->call("getCell", Vector2(std::floor(cell.x), std::floor(cell.y)))), -1) << i;
        }
    }
};

TEST_F(GameAreaTilesTest, TileIdsBecomeObjectsAtTheirCells) {
    addServices();
    LevelSpec spec;
    // Id 7 here, id 2 among the animated tiles and id 2 among the destructible ones make no
    // object, so 12 cells give 9 objects.
    spec.tiles = {{Vector2(1, 2), 13}, {Vector2(2, 2), 14}, {Vector2(3, 2), 5}, {Vector2(4, 2), 6}, {Vector2(5, 2), 7}};
    spec.animTiles = {{Vector2(2, 3), 1}, {Vector2(3, 3), 2}};
    // Id 20 stands before 19 to tell map order from id order: Center at x = 16 must come before
    // Left at x = 24.
    spec.destructibleTiles = {{Vector2(0, 1), 1}, {Vector2(1, 1), 2}, {Vector2(2, 1), 20}, {Vector2(3, 1), 19}, {Vector2(4, 1), 21}};
    eng::Node2D *level = buildLevel(spec);
    struct Expect {
        const char *name;
        Vector2 at;
    };
    // Spikes by id in the order 13, 14, 5, 6; then lava; then destructibles in the map's cell order.
    const Expect expected[] = {
        {"SpikeBottom", Vector2(8, 16)}, {"SpikeTop", Vector2(16, 16)}, {"SpikeLeft", Vector2(24, 16)},
        {"SpikeRight", Vector2(32, 16)}, {"Lava", Vector2(16, 24)}, {"DestructibleMainTop", Vector2(0, 8)},
        {"DestructibleCenter", Vector2(16, 8)}, {"DestructibleLeft", Vector2(24, 8)}, {"DestructibleRight", Vector2(32, 8)},
    };
    eng::Node *s = statics(level);
    ASSERT_EQ(s->get_child_count(), int(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        auto *n = dynamic_cast<eng::Node2D *>(s->get_child(int(i)));
        EXPECT_TRUE(n->get_name().begins_with(expected[i].name)) << n->get_name().std_str();
        EXPECT_EQ(n->get_position(), expected[i].at) << expected[i].name;
    }
    EXPECT_EQ(int(level->call("getCell", Vector2(1, 2))), 13); // spikes stay in the tile map
    // A queued node stays in the tree until the frame ends, so the map is still found here and is
    // gone only after step().
    EXPECT_TRUE(level->get_node(NodePath("DestructibleMap"))->is_queued_for_deletion());
    step();
    EXPECT_FALSE(level->has_node(NodePath("DestructibleMap")));
    EXPECT_NE(level->get_node_or_null(NodePath("AnimMap")), nullptr);
}

struct StartPositionMarker {
    const char *level;
    const char *extra;
    Vector2 at;
};

struct StartPositionRow {
    const char *what;
    const char *oldLevel;
    const char *toLevelExtra;
    bool startingPosition;
    Vector2 expected;
    const char *debugLine;
    double scale = 2.0;
};

const StartPositionRow kStartPositionRows[] = {
    {"extra picks the second marker", "forest", "a", true, Vector2(80, 20), "80, 20"},
    {"without extra the first wins", "forest", nullptr, true, Vector2(40, 20), "40, 20"},
    {"no marker for the level", "desert", nullptr, true, Vector2(100, 50),
     "getStartingPosition: fallback StartingPosition"},
    {"no old level", nullptr, nullptr, true, Vector2(100, 50), "getStartingPosition: fallback StartingPosition"},
    {"nothing at all", nullptr, nullptr, false, Vector2(0, 0), "getStartingPosition: Position not found!"},
    // The area shrinks to nothing and takes its markers with it; the division takes the scale
    // as one, so the start is that point rather than NaN.
    {"a world scale of 0", "forest", nullptr, true, Vector2(0, 0), "0, 0", 0.0},
};

using StartPositionRows = RowTest<GameAreaTilesTest, StartPositionRow>;

TEST_P(StartPositionRows, TheStartPositionComesFromMarkersThenStartingPositionThenNothing) {
    const StartPositionMarker markers[] = {{"forest", "b", Vector2(40, 20)}, {"forest", "a", Vector2(80, 20)}};
    const StartPositionRow &r = GetParam();
    addServices();
    services.loader->call("setScale", r.scale);
    if (r.oldLevel) services.data->call("setGameData", "oldLevel", r.oldLevel);
    if (r.toLevelExtra) services.data->call("setGameData", "toLevelExtra", r.toLevelExtra);
    eng::Node2D *level = makeLevel(LevelSpec());
    for (const StartPositionMarker &m : markers) {
        Recorder *rec = nullptr;
        eng::Node *marker = makeRecorder("Node2D", "StartPositionMarker", &rec);
        rec->answer("isAreaChange", true);
        rec->answer("getToLevel", m.level);
        rec->answer("getToLevelExtra", m.extra);
        auto *pos = dynamic_cast<eng::Node2D *>(makeNode("Position2D", "Position2D"));
        pos->set_position(m.at);
        marker->add_child(pos);
        level->get_node(NodePath("Areas"))->add_child(marker);
    }
    if (r.startingPosition) {
        auto *sp = dynamic_cast<eng::Node2D *>(makeNode("Position2D", "StartingPosition"));
        sp->set_position(Vector2(100, 50));
        level->add_child(sp);
    }
    enterLevel(level);
    // The marker's global position divided by the world scale: its place in area units.
    auto *player = dynamic_cast<eng::Node2D *>(level->get_node(NodePath("Player")));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->get_position(), r.expected);
    EXPECT_EQ(Vector2(level->call("getStartingPosition")), r.expected);
    Recorder *hud = recorderOf(root()->get_node(NodePath("Root/Hud")));
    EXPECT_EQ(String(hud->argsOf("printDebug").back()[0]), String(r.debugLine));
}

INSTANTIATE_TEST_SUITE_P(GameAreaTilesTest, StartPositionRows, ::testing::ValuesIn(kStartPositionRows), ByWhat());

TEST_F(GameAreaTilesTest, BoundsAndCameraLimitsReachThePlayer) {
    addServices();
    LevelSpec spec;
    spec.tiles = {{Vector2(-2, 1), 0}, {Vector2(10, 5), 0}, {Vector2(3, -4), 0}};
    eng::Node2D *level = makeLevel(spec);
    Recorder *player = nullptr;
    level->add_child(makeRecorder("KinematicBody2D", "Player", &player));
    enterLevel(level);
    EXPECT_EQ(Vector2(level->call("getTopLeftTile")), Vector2(-2, -4));
    EXPECT_EQ(Vector2(level->call("getBottomRightTile")), Vector2(10, 5));
    EXPECT_EQ(Rect2(level->call("getCameraLimits")), Rect2(-16, -32, 80, 40));
    ASSERT_EQ(player->count("cameraSetLimits"), 1);
    auto &args = player->argsOf("cameraSetLimits")[0];
    EXPECT_EQ(std::vector<double>({double(args[0]), double(args[1]), double(args[2]), double(args[3])}),
              std::vector<double>({-16, -32, 80, 40}));
}

TEST_F(GameAreaTilesTest, AnEmptyLevelHasOpenCameraLimitsAndNoPath) {
    addServices();
    eng::Node2D *empty = buildLevel(LevelSpec());
    EXPECT_EQ(Rect2(empty->call("getCameraLimits")), Rect2(9999, 9999, -9999, -9999));
    EXPECT_EQ(path(empty, Vector2(4, 4), Vector2(4, 4)).size(), 0);
}

TEST_F(GameAreaTilesTest, PathsOverAMapOpenAtItsEdges) {
    // Only the corners are solid: the bounding rectangle is open along every edge, where a row
    // stride one column too narrow would join the last column to the next row.
    addServices();
    LevelSpec spec;
    spec.tiles = {{Vector2(0, 0), 0}, {Vector2(10, 0), 0}, {Vector2(0, 5), 0}, {Vector2(10, 5), 0}};
    eng::Node2D *level = buildLevel(spec);
    struct Row {
        Vector2 from, to;
        int points; // 0: no path
    };
    const Row rows[] = {
        {Vector2(12, 12), Vector2(12, 12), 1},
        {Vector2(12, 4), Vector2(76, 4), 17},   // along the top row, which touches the last column
        {Vector2(76, 4), Vector2(4, 12), 21},
        {Vector2(4, 12), Vector2(76, 36), 25},
        {Vector2(4, 4), Vector2(12, 12), 0},    // inside a solid corner tile
        {Vector2(-40, 12), Vector2(12, 12), 0}, // outside the grid
        {Vector2(12, 12), Vector2(80, 16), 19}, // to the last column, which a stride without it would drop
        {Vector2(80, 16), Vector2(12, 12), 19}, // and from it
        {Vector2(80, 8), Vector2(80, 32), 9},   // between two of its points, round through the column before
        {Vector2(16, 40), Vector2(12, 12), 9},  // from the last row
        {Vector2(12, 12), Vector2(84, 12), 0},  // past the last column: no point, whatever the stride
        {Vector2(12, 12), Vector2(12, 400), 0},
        {Vector2(NAN, 12), Vector2(12, 12), 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(String(Variant(r.from)).std_str() + " -> " + String(Variant(r.to)).std_str());
        godot::PoolVector2Array p = path(level, r.from, r.to);
        EXPECT_EQ(p.size(), r.points);
        if (r.points > 0) expectValidPath(level, p, r.from, r.to);
    }
}

TEST_F(GameAreaTilesTest, PathsInAWalledLevelGoRoundThroughTheGap) {
    addServices();
    LevelSpec spec;
    // A 10 × 6 box with a wall at column 5 that has a gap in row 1 only.
    std::set<std::pair<int, int>> holes;
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 9; ++x)
            if (x != 5 || y == 1) holes.insert({x, y});
    spec.tiles = rect(10, 6, 0, holes);
    eng::Node2D *level = buildLevel(spec);
    Vector2 from(12, 36), to(68, 36);
    godot::PoolVector2Array p = path(level, from, to);
    expectValidPath(level, p, from, to);
    // Shortest: up to the gap at row 1, through, and down again, in half-tile steps.
    EXPECT_EQ(p.size(), 1 + (68 - 12) / 4 + 2 * (36 - 12) / 4);
}

TEST_F(GameAreaTilesTest, PathsFindNoWayThroughAWallWithoutAGap) {
    addServices();
    LevelSpec spec;
    const Vector2 from(12, 36), to(68, 36);
    std::set<std::pair<int, int>> sealed;
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 9; ++x)
            if (x != 5) sealed.insert({x, y});
    spec.tiles = rect(10, 6, 0, sealed);
    EXPECT_EQ(path(buildLevel(spec), from, to).size(), 0);
}

TEST_F(GameAreaTilesTest, CameraForwardersReachTheControllerAndItsCamera) {
    addServices();
    eng::Node2D *level = buildLevel(LevelSpec());
    eng::Node *ctrl = eng::to_object_as<eng::Node>(level->call("cameraGetCtrl"));
    eng::Node *cam = eng::to_object_as<eng::Node>(level->call("cameraGet"));
    ASSERT_NE(ctrl, nullptr);
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(bool(cam->call("is_current")));
    Recorder *rec = recorderOf(ctrl);
    level->call("cameraSetSpeed", 2.5);
    level->call("cameraMoveAbsolute", Vector2(10, 20));
    dynamic_cast<eng::Node2D *>(ctrl)->set_position(Vector2(5, 5));
    level->call("cameraMoveRelative", Vector2(1, 2));
    level->call("cameraSetZoom", Vector2(2, 2));
    // Each forwarder one call, and the controller moves only when its own script says so.
    EXPECT_EQ(rec->count("setSpeed"), 1);
    EXPECT_EQ(rec->count("moveTo"), 2);
    EXPECT_EQ(rec->count("setZoom"), 1);
    EXPECT_EQ(dynamic_cast<eng::Node2D *>(ctrl)->get_position(), Vector2(5, 5));
    EXPECT_DOUBLE_EQ(double(rec->argsOf("setSpeed")[0][0]), 2.5);
    EXPECT_EQ(Vector2(rec->argsOf("moveTo")[0][0]), Vector2(10, 20));
    EXPECT_EQ(Vector2(rec->argsOf("moveTo")[1][0]), Vector2(6, 7));
    EXPECT_EQ(Vector2(rec->argsOf("setZoom")[0][0]), Vector2(2, 2));
    level->call("cameraEnableDrag");
    EXPECT_TRUE(bool(cam->call("is_h_drag_enabled")) && bool(cam->call("is_v_drag_enabled")));
    level->call("cameraDisableDrag");
    EXPECT_FALSE(bool(cam->call("is_h_drag_enabled")) || bool(cam->call("is_v_drag_enabled")));
    level->call("cameraCustomDrag", Rect2(0.1f, 0.2f, 0.3f, 0.4f));
    const float margins[] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int m = 0; m < 4; ++m) EXPECT_FLOAT_EQ(float(cam->call("get_drag_margin", m)), margins[m]) << m;
}

TEST_F(GameAreaTilesTest, MissingScenesGiveNoPlayerAndNoCameraButNoCrash) {
    eng::set_resource_root(std::string(PELKO_TEST_FIXTURES) + "/empty");
    addServices();
    MarkCapture marks;
    eng::Node2D *level = buildLevel(LevelSpec());
    EXPECT_EQ(level->get_node_or_null(NodePath("Player")), nullptr);
    EXPECT_EQ(eng::to_object(level->call("cameraGet")), nullptr);
    for (const char *m : {"cameraEnableDrag", "cameraDisableDrag"}) level->call(m);
    level->call("cameraCustomDrag", Rect2());
    level->call("cameraMoveRelative", Vector2(1, 1));
    level->call("spawnPlayer");
    EXPECT_EQ(eng::to_object(level->call("spawnEnemy", Vector2(), Variant())), nullptr);
    step(2);
    // Nothing was made by the calls either: the level's own children and the area's two containers.
    EXPECT_EQ(marks.take(), "");
    EXPECT_EQ(level->get_node_or_null(NodePath("Player")), nullptr);
    EXPECT_EQ(eng::to_object(level->call("cameraGet")), nullptr);
    EXPECT_EQ(eng::to_object(level->call("cameraGetCtrl")), nullptr);
    EXPECT_EQ(level->get_child_count(), 7 + 2);
}

TEST_F(GameAreaTilesTest, TileScenesWhoseRootIsNoNode2DArePlacedNowhereAndFreed) {
    eng::set_resource_root(std::string(PELKO_TEST_FIXTURES) + "/plain_roots");
    addServices();
    LevelSpec spec;
    spec.tiles = {{Vector2(1, 2), 13}, {Vector2(2, 2), 13}, {Vector2(3, 2), 13}};
    spec.animTiles = {{Vector2(2, 3), 1}, {Vector2(3, 3), 1}};
    // Build and leave the level twice: what one round leaves behind shows as a growth in the second.
    size_t alive[2] = {0, 0};
    for (size_t &count : alive) {
        eng::Node2D *level = buildLevel(spec);
        EXPECT_EQ(statics(level)->get_child_count(), 0);
        step();
        level->queue_free();
        step();
        count = eng::ObjectDB::count();
    }
    EXPECT_EQ(alive[1], alive[0]);
}

} // namespace
