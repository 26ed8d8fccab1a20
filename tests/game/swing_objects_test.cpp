// Moving platforms and spike traps: the sine path and its saved phase, carrying the player through
// the physics step, and the spikes that throw back the living units they touch.

#include "UnitFixture.hpp"

#include <cmath>
#include <limits>

using namespace testing_support;

namespace {

// With a cycle of 2 seconds a swing takes 128 frames, so the phase grows by pi / 64, about 0.049,
// a frame.
constexpr double kDt = 1.0 / 64;
constexpr int kUnitsLayer = 4; // the player's and the units' bodies
constexpr int kTriggerLayer = 32;

// Extents are half sizes: (12, 2) makes a box 24 wide and 4 high, centred on the offset. The
// caller adds the returned node to its body or area.
eng::Node *rect(const char *name, Vector2 extents, Vector2 offset = Vector2()) {
    eng::Node *shape = makeNode("CollisionShape2D", name);
    eng::Object *r = eng::ClassDB::instantiate("RectangleShape2D");
    r->call("set_extents", extents);
    shape->call("set_shape", eng::from_object(r));
    dynamic_cast<eng::Node2D *>(shape)->set_position(offset);
    return shape;
}

struct SwingKit {
    const char *cls = "Platform"; // or "SpikeTrap"
    const char *name = "Platform1";
    Vector2 position{100, 100};
    Vector2 motion{0, 32};
    float cycle = 2;
    bool setCycle = true; // false: the property keeps its default
    bool movingChild = true;
    bool area = true;
};

class SwingObjects : public UnitTest {
protected:
    void addWorld(double scale = 1.0) {
        UnitTest::addWorld(scale);
        // The area's name is the first half of the key a swing saves under: "cave" and the
        // object's name give "cave_Platform1".
        areaRec->answer("getAreaName", String("cave"));
    }

    // As the data pack's scenes build them: the object, its moving child (a kinematic rigid body on
    // the platforms' layer) and, under that, the child area.
    eng::Node2D *addSwing(const SwingKit &kit) {
        auto *obj = dynamic_cast<eng::Node2D *>(makeNode("Node2D", kit.name, kit.cls));
        obj->set_position(kit.position);
        obj->set("motion", kit.motion);
        if (kit.setCycle) obj->set("cycle", kit.cycle);
        // The class decides what the moving child and its area are called, and which shape the
        // area gets.
        bool platform = std::string(kit.cls) == "Platform";
        if (kit.movingChild) {
            eng::Node *child = makeNode("RigidBody2D", platform ? "Platform" : "SpikeTrap");
            child->set("mode", 3);
            child->set("gravity_scale", 0.0);
            child->set("collision_layer", 1);
            child->set("collision_mask", 0);
            child->add_child(rect("Shape", Vector2(12, 2)));
            if (kit.area) {
                eng::Node *a = makeNode("Area2D", platform ? "Area2D" : "DamageArea");
                a->set("collision_layer", kTriggerLayer);
                // Detection runs from the area to the bodies: it looks for the units' layer, while
                // nothing built here has the area's own layer in its mask.
                a->set("collision_mask", kUnitsLayer);
                // The platform's area spans y -6 to 0 around the part, whose top is at -2, so it
                // reaches 4 above the surface and overlaps whoever stands there; it is 1 narrower
                // on each side. The spikes' area sticks out 2 above and 2 below the body.
                a->add_child(platform ? rect("Shape", Vector2(11, 3), Vector2(0, -3)) : rect("Shape", Vector2(12, 4)));
                child->add_child(a);
            }
            obj->add_child(child);
        }
        // Added last, with its children in place, because the object looks for its moving part and
        // restores the saved record as it enters the tree.
        area->add_child(obj);
        return obj;
    }
    // Spike traps call their moving part "SpikeTrap", so tests that need it pass that name.
    static eng::Node2D *moving(eng::Node *obj, const char *name = "Platform") {
        return dynamic_cast<eng::Node2D *>(obj->get_node(NodePath(name)));
    }
    // A unit with the player's body: its feet 8 below its origin, on the units' layer.
    eng::Node2D *addBody(const char *name, Vector2 position) {
        UnitKit kit;
        kit.extents = Vector2(3, 8);
        eng::Node2D *u = makeUnit(name, kit);
        u->set("collision_layer", kUnitsLayer);
        u->set("collision_mask", 1);
        u->set_position(position);
        area->add_child(u);
        return u;
    }
    Variant record(const char *key) { return services.data->call("getGameData", key); }
    void step(int frames = 1, double delta = kDt) { tree->step(frames, delta); }
};

// The expected offset is motion * sin(2 * pi * time / cycle). 96 frames are 1.5 seconds, three
// quarters of a 2 second cycle, where the sine is -1 and (0, 32) becomes (0, -32). With setCycle
// false the row's cycle is not used.
struct MovingPartCase {
    const char *what;
    Vector2 motion;
    float cycle;
    bool setCycle;
    int frames;
    Vector2 expected;
};

const MovingPartCase kMovingPartRows[] = {
    {"a quarter swing", Vector2(0, 32), 2, true, 32, Vector2(0, 32)},
    {"three quarters", Vector2(0, 32), 2, true, 96, Vector2(0, -32)},
    {"a whole swing", Vector2(0, 32), 2, true, 128, Vector2(0, 0)},
    {"the default cycle is a second", Vector2(20, 0), 0, false, 16, Vector2(20, 0)},
    {"a negative cycle swings the other way", Vector2(20, 0), -1, true, 16, Vector2(-20, 0)},
    {"no motion", Vector2(0, 0), 2, true, 32, Vector2(0, 0)},
};

using MovingPartRows = RowTest<SwingObjects, MovingPartCase>;

TEST_P(MovingPartRows, TheMovingPartSwingsOnTheSinePathOneSwingEveryCycle) {
    const MovingPartCase &c = GetParam();
    addWorld();
    SwingKit kit;
    kit.motion = c.motion;
    kit.cycle = c.cycle;
    kit.setCycle = c.setCycle;
    eng::Node2D *p = addSwing(kit);
    eng::Node2D *child = moving(p);
    child->set_rotation(1); // the swing owns the whole transform
    child->set_scale(Vector2(2, 2));
    step(c.frames);
    EXPECT_NEAR(child->get_position().x, c.expected.x, 1e-3);
    EXPECT_NEAR(child->get_position().y, c.expected.y, 1e-3);
    EXPECT_EQ(child->get_rotation(), 0);
    EXPECT_EQ(child->get_scale(), Vector2(1, 1));
    // getPosition answers in the area's units: the object's own position plus the moving part's
    // offset.
    EXPECT_EQ(Vector2(p->call("getPosition")), Vector2(100, 100) + child->get_position());
}

INSTANTIATE_TEST_SUITE_P(SwingObjects, MovingPartRows, ::testing::ValuesIn(kMovingPartRows), ByWhat());

const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();

using CycleOfCases = RowTest<SwingObjects, float>;

TEST_P(CycleOfCases, ACycleOfNothingOrNotANumberLeavesThePartAndTheRecordAlone) {
    float cycle = GetParam();
    addWorld();
    SwingKit kit;
    kit.cycle = cycle;
    eng::Node2D *p = addSwing(kit);
    eng::Node2D *child = moving(p);
    // A place off the path, so that any write by the swing would show.
    child->set_position(Vector2(3, 4));
    step(8);
    EXPECT_EQ(child->get_position(), Vector2(3, 4));
    // Saving still works with such a cycle. The phase must be stored as 0: a NaN in the record
    // would spoil the swing for the next visit.
    p->call("saveData");
    Dictionary saved = record("cave_Platform1");
    EXPECT_EQ(double(saved["position_x"]), 3);
    EXPECT_EQ(double(saved["position_y"]), 4);
    EXPECT_EQ(double(saved["accum"]), 0);
    // Neither does a delta that is not a number; a sound cycle then swings from where it was.
    p->call("setCycle", 2.0);
    p->call("_physics_process", double(kNaN));
    p->call("_physics_process", double(kInf));
    EXPECT_EQ(child->get_position(), Vector2(3, 4));
    // 32 frames are a quarter of the new cycle, so y reaches the full 32 only if the phase still
    // stood at 0. Had a bad delta entered the sum, no later frame could bring it back to a number.
    step(32);
    EXPECT_NEAR(child->get_position().y, 32, 1e-3);
}

// Both zeros would divide by zero, and NaN compares unequal even to itself, so a plain comparison
// with 0 does not catch it.
INSTANTIATE_TEST_SUITE_P(SwingObjects, CycleOfCases, ::testing::Values(0.0f, -0.0f, kNaN, kInf, -kInf),
                         [](const auto &info) { return testName(info.param); });

TEST_F(SwingObjects, TheSwingGoesOnFromTheSavedPhaseWhenTheAreaIsBuiltAgain) {
    addWorld();
    eng::Node2D *p = addSwing(SwingKit{});
    // 24 frames bring the phase to about 1.178 and y to 32 * sin(1.178), about 29.56, well away
    // from the rest position a forgotten record would give.
    step(24);
    p->call("saveData");
    Dictionary saved = record("cave_Platform1");
    EXPECT_EQ(saved.keys().size(), 3);
    float phase = float(double(saved["accum"]));
    EXPECT_NEAR(phase, 24 * kDt * M_PI, 1e-5); // cycle 2: π per second
    EXPECT_EQ(double(saved["position_y"]), double(moving(p)->get_position().y));
    // The old platform has to be gone before the new one is added: siblings cannot share a name,
    // and the name is part of the record's key.
    p->queue_free();
    step();

    eng::Node2D *again = addSwing(SwingKit{});
    // Read before any frame, so the position can only come from the record; the frame after it
    // then continues at 1.178 + 0.049, where y is about 30.13.
    EXPECT_EQ(moving(again)->get_position(), Vector2(0, float(double(saved["position_y"]))));
    step();
    EXPECT_NEAR(moving(again)->get_position().y, 32 * std::sin(phase + kDt * M_PI), 1e-3);
    EXPECT_EQ(String(again->get_meta("type")), String("platform"));
}

// A swing's saved record.
Variant rec(Variant x, Variant y, Variant accum) {
    // Plain Variants go in unchecked, so the rows can store strings, integers or NaN where numbers
    // belong.
    Dictionary d;
    d["position_x"] = x;
    d["position_y"] = y;
    d["accum"] = accum;
    return Variant(d);
}

struct RecordOfCase {
    const char *what;
    Variant stored;
    Vector2 position; // before the first frame; the scene put the part at (5, 6)
    float phase;
};

// A usable record sets both place and phase: from 1.2 the first frame gives 32 * sin(1.249), about
// 30.4. A rejected one leaves the scene's (5, 6) and phase 0, and the first frame gives about
// 1.57.
const RecordOfCase kRecordOfRows[] = {
    {"saved at phase 1.2", rec(1.5, -2.0, 1.2), Vector2(1.5, -2), 1.2f},
    {"whole numbers", rec(int64_t(7), int64_t(8), int64_t(1)), Vector2(7, 8), 1},
    {"not a dictionary", Variant("1.2"), Vector2(5, 6), 0},
    {"strings for numbers", rec("1", "2", "1.2"), Vector2(5, 6), 0},
    {"not numbers", rec(std::nan(""), INFINITY, std::nan("")), Vector2(5, 6), 0},
    {"keys missing", Variant(Dictionary()), Vector2(5, 6), 0},
};

using RecordOfRows = RowTest<SwingObjects, RecordOfCase>;

TEST_P(RecordOfRows, ARecordOfTheWrongShapeIsReadOnlyWhereItHoldsFiniteNumbers) {
    const RecordOfCase &c = GetParam();
    addWorld();
    // Stored before the object exists, because the record is read when the object enters the tree.
    services.data->call("setGameData", "cave_Platform1", c.stored);
    // Built by hand, since addSwing gives no chance to place the part at (5, 6) before it enters
    // the tree.
    auto *obj = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Platform1", "Platform"));
    obj->set("motion", Vector2(0, 32));
    obj->set("cycle", 2.0);
    auto *child = dynamic_cast<eng::Node2D *>(makeNode("RigidBody2D", "Platform"));
    child->set("mode", 3);
    child->set_position(Vector2(5, 6));
    obj->add_child(child);
    area->add_child(obj);
    // Checked between add_child and the first frame, which overwrites the position from the phase.
    EXPECT_EQ(child->get_position(), c.position);
    step();
    EXPECT_NEAR(child->get_position().y, 32 * std::sin(c.phase + kDt * M_PI), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(SwingObjects, RecordOfRows, ::testing::ValuesIn(kRecordOfRows), ByWhat());

using WithoutMovingCases = RowTest<SwingObjects, const char *>;

TEST_P(WithoutMovingCases, WithoutItsMovingPartTheObjectIsInertAndSilent) {
    const char *cls = GetParam();
    addWorld();
    // Opened before the object is built, so that anything reported while it enters the tree counts
    // too.
    MarkCapture marks;
    SwingKit kit;
    kit.cls = cls;
    kit.movingChild = false;
    eng::Node2D *p = addSwing(kit);
    step(8);
    EXPECT_EQ(Vector2(p->call("getPosition")), Vector2(100, 100));
    p->call("saveData");
    // With no part there is no position to save, so no record may appear. The trap uses the same
    // key, as the kit keeps its default name.
    EXPECT_FALSE(bool(services.data->call("hasGameData", "cave_Platform1")));
    EXPECT_EQ(marks.take(), "") << cls;
}

INSTANTIATE_TEST_SUITE_P(SwingObjects, WithoutMovingCases, ::testing::Values("Platform", "SpikeTrap"),
                         [](const auto &info) { return testName(info.param); });

using PlayerIsCases = RowTest<SwingObjects, double>;

TEST_P(PlayerIsCases, ThePlayerIsCarriedAlongThePathThroughThePhysicsStep) {
    double scale = GetParam();
    addWorld(scale);
    SwingKit kit;
    kit.motion = Vector2(40, 0);
    kit.cycle = 4;
    eng::Node2D *p = addSwing(kit);
    // The platform's top is at 98 and the feet are 8 below the origin, so the fall from 80 ends at
    // 90. The 40 frames below leave time to land before the carry is measured.
    eng::Node2D *player = addBody("Player", Vector2(100, 80)); // falls onto the platform
    areaRec->answer("getPlayer", eng::from_object(player));
    step(40);
    ASSERT_TRUE(bool(player->call("isOnPlatform")));
    EXPECT_EQ(eng::to_object(player->call("getPlatform")), moving(p));
    // The body moves by the platform's velocity of the last step: each frame it makes the move
    // the platform made the frame before.
    float platformX = float(Vector2(p->call("getPosition")).x), lastMove = NAN;
    // 256 frames are the whole 4 second cycle, so both directions and both turning points are
    // covered.
    for (int frame = 0; frame < 256; ++frame) {
        float playerX = pos(player).x;
        step();
        Vector2 at = p->call("getPosition");
        ASSERT_NEAR(pos(player).y, at.y - 10, 1e-3) << "frame " << frame;
        // The first frame is left out because lastMove is still NaN, and a comparison with NaN
        // would fail.
        if (frame > 0) ASSERT_NEAR(pos(player).x - playerX, lastMove, 1e-3) << "frame " << frame;
        lastMove = at.x - platformX;
        platformX = at.x;
    }
    // Off the platform's area (a teleport sideways), the carry ends and the player falls.
    player->set_position(Vector2(300, 90));
    step(3);
    EXPECT_FALSE(bool(player->call("isOnPlatform")));
    EXPECT_GT(pos(player).y, 90);
}

INSTANTIATE_TEST_SUITE_P(SwingObjects, PlayerIsCases, ::testing::Values(1.0, 2.0),
                         [](const auto &info) { return testName(info.param); });

TEST_F(SwingObjects, OnlyTheBodyNamedPlayerIsCarriedAndAnyExitEndsTheCarry) {
    addWorld();
    SwingKit a, b;
    b.name = "Platform2";
    b.position = Vector2(200, 100);
    eng::Node2D *pa = addSwing(a), *pb = addSwing(b);
    Recorder *player = nullptr;
    eng::Node *playerNode = makeRecorder("KinematicBody2D", "Player", &player);
    root()->add_child(playerNode);

    // A real unit with the same platform methods, so only its name keeps it from being carried.
    eng::Node *walker = addBody("Walker", Vector2(100, 80));
    eng::Node *stale = makeRecorder("KinematicBody2D", "Player");
    root()->add_child(stale);
    Variant staleV = eng::from_object(stale);
    // Destroyed while staleV still refers to it: the handlers must cope with a reference whose
    // object is gone.
    eng::destroy(stale);
    eng::Object *notANode = eng::ClassDB::instantiate("Animation");
    // Drops whatever was recorded during the setup, so that the log holds only what the handlers
    // call.
    Recorder::log().clear();
    for (const Variant &v :
         {eng::from_object(walker), Variant(), Variant("Player"), eng::from_object(notANode), staleV}) {
        pa->call("_onBodyEnter", v);
        pa->call("_onBodyExit", v);
    }
    EXPECT_FALSE(bool(walker->call("isOnPlatform")));
    EXPECT_TRUE(Recorder::callsTo("Player").empty());

    // Kept as the game has it: stepping from one platform's area onto the next and then leaving
    // the first clears the carry, though the player stands on the second.
    pa->call("_onBodyEnter", eng::from_object(playerNode));
    pb->call("_onBodyEnter", eng::from_object(playerNode));
    pa->call("_onBodyExit", eng::from_object(playerNode));
    // An enter makes two calls, an exit only setOnPlatform, which gives five in all. The exit does
    // not say which platform was left, so it also ends the carry the second platform began.
    EXPECT_EQ(Recorder::callsTo("Player"), (std::vector<std::string>{"setOnPlatform", "setPlatform", "setOnPlatform",
                                                                     "setPlatform", "setOnPlatform"}));
    const auto &on = player->argsOf("setOnPlatform");
    EXPECT_TRUE(bool(on[0][0]));
    EXPECT_FALSE(bool(on[2][0]));
    // The exit leaves the stored platform alone: the last one set is still the second platform's
    // moving part.
    EXPECT_EQ(eng::to_object(player->argsOf("setPlatform")[1][0]), moving(pb));
}

struct SpikesThrowCase {
    const char *what;
    bool hasIsUnit;
    Variant isUnit, isAlive;
    bool hit;
};

const SpikesThrowCase kSpikesThrowRows[] = {
    {"a living unit", true, true, true, true},
    {"a dead unit", true, true, false, false},
    {"not a unit", true, false, true, false},
    {"no isUnit at all", false, true, true, false},
    {"answers of the wrong kind", true, Variant(), Variant(), false},
};

using SpikesThrowRows = RowTest<SwingObjects, SpikesThrowCase>;

TEST_P(SpikesThrowRows, SpikesThrowBackOnlyLivingUnitsJudgedByName) {
    const SpikesThrowCase &c = GetParam();
    addWorld();
    SwingKit kit;
    kit.cls = "SpikeTrap";
    kit.name = "Trap";
    // Without motion the part stays put, so its global position can be compared exactly at the
    // end.
    kit.motion = Vector2(0, 0);
    eng::Node2D *trap = addSwing(kit);
    Recorder *body = nullptr;
    eng::Node *b = makeRecorder("KinematicBody2D", "Guard", &body);
    // Limits the recorder to the two named methods, so isUnit does not exist on it, which is
    // different from answering false. isAlive still answers true in that row, and that alone must
    // not be enough for a hit.
    if (!c.hasIsUnit) body->only({"isAlive", "hitThrowBackPos"});
    body->answer("isUnit", c.isUnit);
    body->answer("isAlive", c.isAlive);
    root()->add_child(b);
    trap->call("_onDamageArea_bodyEnter", eng::from_object(b));
    // An ASSERT, since the arguments of the first call are read below and exist only if there was
    // one.
    ASSERT_EQ(body->count("hitThrowBackPos"), c.hit ? 1 : 0);
    if (!c.hit) return;
    const auto &args = body->argsOf("hitThrowBackPos")[0];
    EXPECT_EQ(args[0].get_type(), Variant::INT);
    EXPECT_EQ(int(args[0]), 1);
    // The throw is measured from the moving spikes, not from the trap object that holds them.
    EXPECT_EQ(Vector2(args[1]), moving(trap, "SpikeTrap")->get_global_position());
}

INSTANTIATE_TEST_SUITE_P(SwingObjects, SpikesThrowRows, ::testing::ValuesIn(kSpikesThrowRows), ByWhat());

TEST_F(SwingObjects, SwingingSpikesHitAUnitTheyReachThroughThePhysicsStep) {
    addWorld(2.0);
    addTiles(row(0, 40, 16)); // floor top at y 128
    SwingKit kit;
    kit.cls = "SpikeTrap";
    kit.name = "Trap";
    // The spikes' area covers y 106 to 114 and its left edge starts at 88. The guard, 3 wide to
    // each side and 8 high each way, reaches from about 111 down to the floor with its right edge
    // at 63, so 25 units must be covered: 40 * sin(phase) passes that in the 14th frame.
    kit.position = Vector2(100, 110);
    kit.motion = Vector2(-40, 0);
    addSwing(kit);
    eng::Node2D *guard = addBody("Guard", Vector2(60, 119)); // the spikes reach it after 14 frames
    step(8);
    EXPECT_EQ(float(guard->call("getHealth")), 100) << "not reached yet";
    float x = pos(guard).x;
    // This ends at frame 32, the far point of the swing, with the part at x 60 where the guard
    // first stood. The contact lasts many frames, yet only one point of health may go.
    step(24);
    EXPECT_EQ(float(guard->call("getHealth")), 99) << "hit once: the hit window covers the rest";
    EXPECT_LT(pos(guard).x, x - 1) << "thrown away from the spikes";
}

} // namespace
