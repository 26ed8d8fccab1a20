// The unit's ray probes against tile maps and bodies, at world scale 2: the area node is scaled
// by 2, so a probe of 16 area units is a ray of 32 in global space.

#include "UnitFixture.hpp"

using namespace testing_support;

namespace {

// What stands in the way: cells of 8 × 8 (x, y), as tiles or as one static body per cell.
enum class Kind { Tiles, Body };

struct ProbeCase {
    const char *what;
    std::vector<std::pair<int, int>> cells;
    Kind kind;
    // Run on the unit after the world is built, so a row can carry its own method and arguments.
    std::function<bool(eng::Node2D *unit)> probe;
    bool expected;
};

// For probes without arguments; the others need their own lambda.
bool callBool(eng::Node2D *n, const char *method) { return bool(n->call(method)); }

class UnitProbes : public UnitTest {
protected:
    // The unit's body spans x 40..48 and y 14..26 (local), centred at (44, 20).
    eng::Node2D *world(const std::vector<std::pair<int, int>> &cells, Kind kind) {
        addWorld(2.0);
        // Both kinds fill the same space: cell (7, 2) as a body is centred at (60, 20) with half
        // size 4, which is x 56 to 64 and y 16 to 24, just like the tile.
        if (kind == Kind::Tiles) addTiles(cells);
        else
            for (auto &c : cells) addBox("Wall", Vector2(c.first * 8 + 4, c.second * 8 + 4), Vector2(4, 4));
        UnitKit kit;
        kit.animations = {"Fly"}; // stays where it is put
        return addUnit("U", Vector2(44, 20), kit);
    }
};

// One probe case on its own world.
class ProbeRows : public UnitProbes, public ::testing::WithParamInterface<ProbeCase> {
protected:
    // The shared body of the three probe suites below. The world has to be built here, per test,
    // because the rows only describe it.
    void check() {
        const ProbeCase &c = GetParam();
        eng::Node2D *n = world(c.cells, c.kind);
        EXPECT_EQ(c.probe(n), c.expected);
    }
};

// Most rows appear once per kind under the same text, and test names must be unique, so the kind
// is added to the name.
std::string probeName(const ::testing::TestParamInfo<ProbeCase> &info) {
    return testName(std::string(info.param.what) + (info.param.kind == Kind::Tiles ? " tiles" : " body"));
}

std::vector<ProbeCase> movingProbeCases() {
    std::vector<ProbeCase> cases;
    // Every row is made for tiles and again for bodies, since the moving probes must treat them
    // alike.
    for (Kind k : {Kind::Tiles, Kind::Body}) {
        auto right = [](eng::Node2D *n) { return callBool(n, "canMoveRight"); };
        auto left = [](eng::Node2D *n) { return callBool(n, "canMoveLeft"); };
        auto down = [](eng::Node2D *n) { return callBool(n, "canMoveDown"); };
        auto up = [](eng::Node2D *n) { return callBool(n, "canMoveUp"); };
        cases.push_back({"open space (the unit's own body is no wall)", {}, k, right, true});
        // The ray runs from the centre at x 44 to 60: it meets a wall that starts at 56 and stops
        // short of one at 64.
        cases.push_back({"wall at 56", {{7, 2}}, k, right, false});
        cases.push_back({"wall at 64 is beyond reach", {{8, 2}}, k, right, true});
        // To the left the ray ends at x 28, inside cell 3, which covers 24 to 32.
        cases.push_back({"wall at 32 on the left", {{3, 2}}, k, left, false});
        cases.push_back({"floor at 32", {{5, 4}}, k, down, false});
        cases.push_back({"ceiling at 8", {{5, 0}}, k, up, false});
        // From the centre at y 20 a distance of 13 ends at 33, past the floor at 32; the 11 of the
        // next row ends at 31, just short of it.
        cases.push_back({"floor 13 down", {{5, 4}}, k, [](eng::Node2D *n) { return bool(n->call("canMoveDist", 0, 13)); }, false});
        cases.push_back({"floor 11 down", {{5, 4}}, k, [](eng::Node2D *n) { return bool(n->call("canMoveDist", 0, 11)); }, true});
    }
    return cases;
}

using MovingProbes = ProbeRows;
// The three suites share one fixture type and differ in the alias. The alias given here must be
// the one used in the instantiation, or the rows are not tied to the test.
TEST_P(MovingProbes, MovingProbesLookSixteenUnitsAhead) { check(); }
INSTANTIATE_TEST_SUITE_P(UnitProbes, MovingProbes, ::testing::ValuesIn(movingProbeCases()), probeName);

std::vector<ProbeCase> floorProbeCases() {
    std::vector<ProbeCase> cases;
    for (Kind k : {Kind::Tiles, Kind::Body}) {
        // The argument true asks for the short ray. From y 20 it reaches a floor at 24 but not one
        // at 32; the long ray reaches 32.
        auto rightShort = [](eng::Node2D *n) { return bool(n->call("hasFloorRight", true)); };
        auto rightLong = [](eng::Node2D *n) { return bool(n->call("hasFloorRight", false)); };
        auto leftShort = [](eng::Node2D *n) { return bool(n->call("hasFloorLeft", true)); };
        auto leftLong = [](eng::Node2D *n) { return bool(n->call("hasFloorLeft", false)); };
        // The rays go down at x 46 and x 42, two either side of the centre, so cell 5, covering 40
        // to 48, serves both sides.
        cases.push_back({"no floor", {}, k, rightLong, false});
        cases.push_back({"floor at 32, long ray", {{5, 4}}, k, rightLong, true});
        cases.push_back({"floor at 32, short ray", {{5, 4}}, k, rightShort, false});
        cases.push_back({"floor at 24, short ray", {{5, 3}}, k, rightShort, true});
        cases.push_back({"floor at 32 on the left, long ray", {{5, 4}}, k, leftLong, true});
        cases.push_back({"floor at 32 on the left, short ray", {{5, 4}}, k, leftShort, false});
        // Two units beside the centre: a floor ending under the centre is not beside it.
        cases.push_back({"floor only left of x 44", {{4, 4}}, k, rightLong, false});
    }
    return cases;
}

using FloorProbes = ProbeRows;
TEST_P(FloorProbes, FloorProbesLookDownBesideTheUnit) { check(); }
INSTANTIATE_TEST_SUITE_P(UnitProbes, FloorProbes, ::testing::ValuesIn(floorProbeCases()), probeName);

std::vector<ProbeCase> jumpProbeCases() {
    // The argument is a share of the full 40 units: 1.0 looks for ground at x 84 or x 4, in cells
    // 10 and 0, and 0.25 looks at x 54, in cell 6.
    auto right = [](eng::Node2D *n) { return bool(n->call("canJumpRight", 1.0)); };
    auto left = [](eng::Node2D *n) { return bool(n->call("canJumpLeft", 1.0)); };
    auto rightQuarter = [](eng::Node2D *n) { return bool(n->call("canJumpRight", 0.25)); };
    return {
        {"ground 40 ahead", {{10, 4}}, Kind::Tiles, right, true},
        {"a body 40 ahead", {{10, 4}}, Kind::Body, right, false},
        {"nothing 40 ahead", {{5, 4}}, Kind::Tiles, right, false},
        {"ground 40 behind", {{0, 4}}, Kind::Tiles, left, true},
        {"ground 10 ahead", {{6, 4}}, Kind::Tiles, rightQuarter, true},
    };
}

using JumpProbes = ProbeRows;
// A body in the landing place gives false where a tile gives true, so unlike the moving and floor
// probes this one does not run each row for both kinds.
TEST_P(JumpProbes, JumpProbesLandOnlyOnTiles) { check(); }
INSTANTIATE_TEST_SUITE_P(UnitProbes, JumpProbes, ::testing::ValuesIn(jumpProbeCases()), probeName);

struct FlyerChecksCase {
    const char *what;
    float direction;
    float vy;
    bool thinBodyBelow;
    std::vector<std::pair<int, int>> tiles;
    bool expected;
};

// The post rows differ in the sign of vy alone: sinking, the second ray points down and hits it;
// climbing, it points up and misses. With no direction and no vertical speed the post does not
// matter.
const FlyerChecksCase kFlyerChecksRows[] = {
    {"open space", 1, 5, false, {}, true},
    {"tile on the slanted ray", 1, 5, false, {{6, 3}}, false},
    {"post straight below", 1, 5, true, {}, false},
    {"post below while climbing", 1, -5, true, {}, true},
    {"standing still", 0, 0, true, {}, true},
};

using FlyerChecksRows = RowTest<UnitProbes, FlyerChecksCase>;

TEST_P(FlyerChecksRows, AFlyerChecksItsPathThenStraightAlongItsVerticalMotion) {
    const FlyerChecksCase &c = GetParam();
    eng::Node2D *n = world(c.tiles, Kind::Tiles);
    // A post at x 43.5..44.5, y 28..32: under the centre, clear of the slanted ray.
    if (c.thinBodyBelow) addBox("Post", Vector2(44, 30), Vector2(0.5f, 2));
    pelko::Unit *u = unitOf(n);
    u->setDirection(c.direction);
    // No frame is stepped, so the probe reads exactly this direction and vertical speed.
    u->velocity.y = c.vy;
    EXPECT_EQ(bool(n->call("canFlyWithVelocity")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(UnitProbes, FlyerChecksRows, ::testing::ValuesIn(kFlyerChecksRows), ByWhat());

TEST_F(UnitProbes, RaysSeeOnlyTheirMaskAndNeverTheUnitItself) {
    eng::Node2D *n = world({}, Kind::Tiles);
    pelko::Unit *u = unitOf(n);
    // It covers x 56 to 64, the place where the moving probe reports a wall in the rows above, so
    // the free way below is due to its layer.
    eng::Node2D *wall = addBox("Wall", Vector2(60, 20), Vector2(4, 4));
    wall->call("set_collision_layer", 4); // the enemies' layer
    EXPECT_TRUE(bool(n->call("canMoveRight")));
    Vector2 g = globalPos(n);
    // An offset of 32 in global space is 16 area units, the same reach as canMoveRight; the mask
    // is the difference.
    Dictionary hit = u->intersectRayFromSelf(g + Vector2(32, 0), u->enemyRayMask);
    ASSERT_FALSE(hit.empty());
    EXPECT_EQ(eng::to_object(hit[Variant("collider")]), wall);
    EXPECT_TRUE(u->intersectRayFromSelf(g + Vector2(32, 0), u->allyRayMask).empty());
    // A ray that starts in the unit's own body does not stop there.
    EXPECT_TRUE(u->intersectRay(g - Vector2(4, 0), g + Vector2(4, 0), 0x7FFFFFFF).empty());
}

} // namespace
