// The unit's frame step and movement: the step's order and the sleep rule, gravity and landing,
// steering, facing, jumps (also over gaps), move modes, going to points and along found paths,
// platform carry, the walking animation's pace.

#include "UnitFixture.hpp"

#include <cmath>
#include <limits>

using namespace testing_support;

namespace {

constexpr double kFrame = 1.0 / 64;

// Records what the frame step had done when its two virtual steps ran.
class TracingUnit : public pelko::Unit {
public:
    // Frame i of the run is entry i of each vector, so a test reads entry 0 for the first step and
    // takes the size as the number of frames in which the hook ran.
    std::vector<float> preVelocityY, frameVelocityY, frameHitTimer;
    std::vector<bool> frameWasOnWater;
    void preFrameUpdate(float) override {
        Recorder::log().push_back("Unit.preFrameUpdate");
        preVelocityY.push_back(velocity.y);
    }
    void frameUpdate(float) override {
        Recorder::log().push_back("Unit.frameUpdate");
        frameVelocityY.push_back(velocity.y);
        frameHitTimer.push_back(hitTimer);
        frameWasOnWater.push_back(wasOnWater);
        // Set in the later of the two hooks, so a sprite that shows this colour after one step
        // proves the tint is written after frameUpdate.
        modulate = godot::Color(0.5f, 0.25f, 1, 1);
    }
};

// Asks for a jump the way the non-player characters do: it starts when the unit can.
class JumperUnit : public pelko::Unit {
public:
    // Counts requests, not jumps that started; the override replaces the base method, so a call
    // does nothing but count and raise the flag.
    int jumps = 0;
    void doJump(float) override {
        ++jumps;
        jumpRequested = true;
    }
};

class UnitMovement : public UnitTest {
protected:
    // A floor of cells 0..30 on row 4: its top is at local y 32, where a unit of the default
    // body rests at y 26.
    void floor(double scale = 1.0) {
        addWorld(scale);
        // Cells are 8 wide, so 0 to 30 spans x 0 to 248. Tests that walk or drop a unit must keep
        // it inside that range.
        addTiles(row(0, 30, 4));
    }
    eng::Node2D *standing(const char *name, float x, const UnitKit &kit = {}) {
        eng::Node2D *n = addUnit(name, Vector2(x, 26), kit);
        step(2);
        return n;
    }
    // The animation names decide what the unit can do: the cases below rely on Walk making a
    // walker, Fly a flyer, Jump allowing jumps, and Idle alone giving neither.
    static UnitKit withAnimations(std::vector<std::string> names) {
        UnitKit s;
        s.animations = std::move(names);
        return s;
    }
};

TEST_F(UnitMovement, TheFrameStepRunsItsPartsInOrder) {
    addWorld();
    eng::Node2D *n = nullptr;
    {
        // The cast to TracingUnit further down is valid only because the unit is made while this
        // scope is alive; the braces end it before other nodes are made.
        auto scope = UnitKindScope::of<TracingUnit>();
        n = makeUnit("U");
    }
    // The behaviour child is attached before the unit joins the area, so it is already there when
    // the unit enters the scene.
    eng::Node *brain = makeNode("Node", "ExtraScript", UnitBrain::kPath);
    n->add_child(brain);
    // There is no floor in this world, so the unit falls and one frame of gravity shows up in its
    // speed.
    n->set_position(Vector2(20, -200));
    area->add_child(n);
    auto *u = static_cast<TracingUnit *>(unitOf(n));
    u->hitTimer = 0.5f;
    u->setOnWater(true);
    // Drops whatever setting up has logged, since the comparison below is with the whole log and
    // not with its tail.
    Recorder::log().clear();
    step(1);

    EXPECT_EQ(Recorder::log(), (std::vector<std::string>{"Unit.preFrameUpdate", "Unit.frameUpdate"}));
    // The behaviour step saw the unit before it moved; the second virtual step after.
    ASSERT_EQ(UnitBrain::seenVelocityY().size(), 1u);
    EXPECT_EQ(u->preVelocityY[0], 0.0f);
    EXPECT_EQ(UnitBrain::seenVelocityY()[0], 0.0f);
    // One frame of gravity at scale 1 is 500 / 64 = 7.8125, so a non-zero value here and zero in
    // the two earlier probes places the movement between them.
    EXPECT_FLOAT_EQ(u->frameVelocityY[0], 500.0f / 64);
    // The hit window was counted down before it; the tint and the water flag are written after.
    EXPECT_FLOAT_EQ(u->frameHitTimer[0], 0.5f - 1.0f / 64);
    // The flag was raised before the step, yet the hook still sees the old wasOnWater. After the
    // step it is true, so the copy happens behind the hook.
    EXPECT_FALSE(u->frameWasOnWater[0]);
    EXPECT_TRUE(u->wasOnWater);
    auto *sprite = dynamic_cast<eng::CanvasItem *>(n->get_node_or_null(eng::NodePath("Sprite")));
    EXPECT_EQ(sprite->get_modulate(), Color(0.5f, 0.25f, 1, 1));
}

struct SleepingUnitCase {
    const char *what;
    bool canSleep;
    bool player;
    float playerX; // the unit stands at x 100, level with the player
    // Also the expected answer of every "nothing changed" comparison in the test, so one column
    // drives both outcomes.
    bool asleep;
};

// The limit is a distance of 256 and belongs to the waking side: 356 - 100 = 256 stays awake,
// 356.5 - 100 = 256.5 sleeps. Without a player there is no distance to judge by, and the unit
// stays awake.
const SleepingUnitCase kSleepingUnitRows[] = {
    {"cannot sleep", false, true, 1100, false},
    {"at the sleep distance", true, true, 356, false},
    {"just beyond it", true, true, 356.5f, true},
    {"far, without a player", true, false, 1100, false},
};

using SleepingUnitRows = RowTest<UnitMovement, SleepingUnitCase>;

TEST_P(SleepingUnitRows, ASleepingUnitFarFromThePlayerDoesNothingAtAll) {
    const SleepingUnitCase &c = GetParam();
    floor();
    // Null in the row without a player. The waking part at the end may use it because the one row
    // that expects sleep has a player.
    eng::Node2D *player = c.player ? addPlayer(Vector2(c.playerX, 26)) : nullptr;
    UnitKit kit;
    kit.extraScript = true;
    kit.properties = {{"canSleep", c.canSleep}};
    eng::Node2D *n = nullptr;
    {
        auto scope = UnitKindScope::of<TracingUnit>();
        n = addUnit("U", Vector2(100, 26), kit);
    }
    auto *u = static_cast<TracingUnit *>(unitOf(n));
    auto *sprite = dynamic_cast<eng::CanvasItem *>(n->get_node_or_null(eng::NodePath("Sprite")));
    // A start value for the countdown: three awake frames leave 0.5 - 3/64, a sleeping unit leaves
    // exactly 0.5.
    u->hitTimer = 0.5f;
    u->velocity.x = 50; // toward the player: an awake unit only comes nearer
    sprite->set_modulate(Color(1, 0, 0, 1));
    step(3);
    int ran = c.asleep ? 0 : 3;
    EXPECT_EQ(extraOf(n)->count("checkAI"), ran);
    EXPECT_EQ(int(u->preVelocityY.size()), ran);
    EXPECT_EQ(int(u->frameVelocityY.size()), ran);
    // Comparing the equality itself with asleep checks both ways: a sleeping unit must keep the
    // value and an awake one must have changed it.
    EXPECT_EQ(u->hitTimer == 0.5f, c.asleep);
    EXPECT_EQ(pos(n) == Vector2(100, 26), c.asleep);
    // No direction is set, so an awake unit's steering eases the 50 toward 0; asleep, even the
    // speed is kept for later.
    EXPECT_EQ(u->getVelocityX() == 50, c.asleep);
    EXPECT_EQ(sprite->get_modulate() == Color(1, 0, 0, 1), c.asleep); // the unit's tint is not written
    if (c.asleep) {
        // It wakes in the first frame the player is near enough.
        player->set_position(Vector2(300, 26));
        // The player is now 200 away, inside 256. The count of 1 covers all four frames, so the
        // three sleeping ones added nothing.
        step(1);
        EXPECT_EQ(extraOf(n)->count("checkAI"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(UnitMovement, SleepingUnitRows, ::testing::ValuesIn(kSleepingUnitRows), ByWhat());

TEST_F(UnitMovement, ADeadUnitNoLongerMovesButStillRunsItsOtherSteps) {
    addWorld();
    UnitKit kit;
    kit.extraScript = true;
    eng::Node2D *n = nullptr;
    {
        auto scope = UnitKindScope::of<TracingUnit>();
        n = addUnit("U", Vector2(0, -100), kit);
    }
    // The health is emptied in mid-air and before the first step, so no frame of falling comes
    // ahead of the death.
    n->call("setHealth", 0.0);
    step(2);
    // With no floor under it a living unit would have dropped in these two frames; the counts
    // below show the steps ran all the same.
    EXPECT_EQ(pos(n), Vector2(0, -100));
    EXPECT_EQ(extraOf(n)->count("checkAI"), 2);
    EXPECT_EQ(static_cast<TracingUnit *>(unitOf(n))->frameVelocityY.size(), 2u);
}

using GravityPullsCases = RowTest<UnitMovement, double>;

TEST_P(GravityPullsCases, GravityPullsTheUnitDownUntilItLandsOnWholeUnits) {
    const double scale = GetParam();
    floor(scale);
    // Starts 16 above the resting height, far enough that the first frame cannot land it.
    eng::Node2D *n = addUnit("U", Vector2(20, 10));
    pelko::Unit *u = unitOf(n);
    step(1);
    // Velocity is kept in scaled units, so the same frame gives 7.8125 at scale 1 and 15.625 at
    // scale 2.
    EXPECT_FLOAT_EQ(u->getVelocityY(), float(scale) * 500 / 64);
    EXPECT_FLOAT_EQ(u->onAirTime, 1.0f / 64);
    EXPECT_FALSE(u->isOnGround());
    EXPECT_GT(pos(n).y, 10);
    int frames = 1;
    // The limit of 200 frames turns a unit that never lands into a failed assertion instead of an
    // endless loop.
    while (!u->isOnGround() && frames < 200) {
        step(1);
        ++frames;
    }
    ASSERT_TRUE(u->isOnGround());
    EXPECT_EQ(u->onAirTime, 0.0f);
    // Compared exactly on purpose: a landed unit must sit on the whole number, not a fraction
    // above or below it.
    EXPECT_EQ(pos(n).y, 26.0f);
    // Gravity goes on acting on a standing unit, so ten more frames would show any creeping or
    // bouncing off the floor.
    step(10);
    EXPECT_EQ(pos(n).y, 26.0f);
    EXPECT_TRUE(u->isOnGround());
}

INSTANTIATE_TEST_SUITE_P(UnitMovement, GravityPullsCases, ::testing::Values(1.0, 2.0),
                         [](const auto &info) { return testName(info.param); });

struct SteeringEasesCase {
    const char *what;
    std::vector<std::string> animations;
    bool onFloor;
    double scale;
    float direction;
    float vx;
    float expected; // from vx toward direction × 24 × S: a tenth of the way on the floor, a fiftieth in the air
};

// Worked through: walking from 0 toward 24 gives 24 / 10 = 2.4 on the floor and 24 / 50 = 0.48 in
// the air, and stopping from 10 gives 9. A unit that neither walks nor flies has target 0 whatever
// its direction: on the floor it stops at once, in the air it loses a fiftieth, 50 to 49.
const SteeringEasesCase kSteeringEasesRows[] = {
    {"walker on the floor", {"Walk"}, true, 1, 1, 0, 2.4f},
    {"walker on the floor, scale 2", {"Walk"}, true, 2, 1, 0, 4.8f},
    {"walker stopping on the floor", {"Walk"}, true, 1, 0, 10, 9},
    {"walker with half a direction", {"Walk"}, true, 1, 0.5f, 0, 1.2f},
    {"walker in the air", {"Walk"}, false, 1, 1, 0, 0.48f},
    {"flyer in the air", {"Fly"}, false, 1, -1, 0, -0.48f},
    {"neither walks nor flies, on the floor", {"Idle"}, true, 1, 1, 50, 0},
    {"neither walks nor flies, in the air", {"Idle"}, false, 1, 1, 50, 49},
};

using SteeringEasesRows = RowTest<UnitMovement, SteeringEasesCase>;

TEST_P(SteeringEasesRows, SteeringEasesTowardTheTargetSpeedByStateAndKind) {
    const SteeringEasesCase &c = GetParam();
    floor(c.scale);
    // At y -300 the unit is still far above the floor after the three frames used here, so it
    // counts as airborne throughout.
    eng::Node2D *n = addUnit("U", Vector2(40, c.onFloor ? 26 : -300), withAnimations(c.animations));
    pelko::Unit *u = unitOf(n);
    // These frames let the ground state settle. Direction and speed are set afterwards, so that
    // exactly one steering step acts on them.
    step(2);
    ASSERT_EQ(u->isOnGround(), c.onFloor);
    u->setDirection(c.direction);
    u->velocity.x = c.vx;
    step(1);
    EXPECT_FLOAT_EQ(u->getVelocityX(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(UnitMovement, SteeringEasesRows, ::testing::ValuesIn(kSteeringEasesRows), ByWhat());

TEST_F(UnitMovement, FacingFollowsAWholeDirectionAndFlipsOnlyAPlainSprite) {
    struct Case {
        const char *what;
        float direction;
        bool facingRight;
        Vector2 scale;
        bool expectRight;
        Vector2 expectScale;
    };
    // Half a direction moves the unit without turning it. The last two rows show what counts as
    // plain: a sprite of (2, 2) keeps its scale although the facing changes, while (1, 3) is
    // replaced as a whole and loses its height of 3.
    const Case cases[] = {
        {"left", -1, true, Vector2(1, 1), false, Vector2(-1, 1)},
        {"right", 1, false, Vector2(-1, 1), true, Vector2(1, 1)},
        {"half right keeps the facing", 0.5f, false, Vector2(-1, 1), false, Vector2(-1, 1)},
        {"standing keeps the facing", 0, true, Vector2(1, 1), true, Vector2(1, 1)},
        {"a scaled sprite is left alone", 1, false, Vector2(2, 2), true, Vector2(2, 2)},
        {"a flip resets the height", -1, true, Vector2(1, 3), false, Vector2(-1, 1)},
    };
    floor();
    eng::Node2D *n = addUnit("U", Vector2(40, -300));
    pelko::Unit *u = unitOf(n);
    auto *sprite = dynamic_cast<eng::Node2D *>(n->get_node_or_null(eng::NodePath("Sprite")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One unit serves all the cases, so facing and sprite scale are put back before each;
        // otherwise a row would start from the result of the one before.
        u->facingRight = c.facingRight;
        sprite->set_scale(c.scale);
        u->setDirection(c.direction);
        step(1);
        EXPECT_EQ(u->isFacingRight(), c.expectRight);
        EXPECT_EQ(sprite->get_scale(), c.expectScale);
    }
    u->setFacingRight(false);
    sprite->set_scale(Vector2(1, 1));
    // Applies the facing to the sprite at once, without a frame step in between.
    u->updateFacing();
    EXPECT_EQ(sprite->get_scale(), Vector2(-1, 1));
}

TEST_F(UnitMovement, AJumpAskedForInTheAirStartsInTheFrameTheUnitLands) {
    floor(2.0);
    UnitKit kit;
    kit.extraScript = true;
    eng::Node2D *n = addUnit("U", Vector2(40, -40), kit);
    pelko::Unit *u = unitOf(n);
    // Twenty frames are 0.3125 seconds, against a grace time of 0.2. Inside the grace time the
    // jump could start in mid-air and the landing would not be tested.
    step(20); // well past the grace time
    ASSERT_FALSE(u->isOnGround());
    ASSERT_GT(u->onAirTime, u->jumpGraceTime);
    u->jumpRequested = true;
    // The direction at take-off gives the jump its sideways speed, checked below as 2 × 80.
    u->setDirection(1);
    int frames = 0;
    while (!u->isJumping() && frames < 200) {
        // Must be read before the step. It catches a frame that began on the ground and still did
        // not start the waiting jump.
        bool wasInAir = !u->isOnGround();
        step(1);
        ++frames;
        if (!u->isJumping()) {
            // The request has to outlast every frame in the air; it is cleared when the jump
            // starts.
            EXPECT_TRUE(u->jumpRequested);
            EXPECT_TRUE(wasInAir);
        }
    }
    ASSERT_TRUE(u->isJumping());
    EXPECT_TRUE(u->isOnGround()); // it started in the landing frame
    EXPECT_FALSE(u->jumpRequested);
    // Both speeds are set outright and scaled by 2: 240 upward, which is negative because y grows
    // downward, and 160 to the right instead of an eased fraction.
    EXPECT_FLOAT_EQ(u->getVelocityY(), -2.0f * 120);
    EXPECT_FLOAT_EQ(u->getVelocityX(), 2.0f * 80);
    EXPECT_EQ(extraOf(n)->count("onJump"), 1);
    EXPECT_FALSE(u->canJump());
    // Airborne again; the jump ends when it lands.
    step(1);
    EXPECT_FALSE(u->isOnGround());
    // The frame counter runs on from the first loop, so 400 is the limit for the fall and the jump
    // together.
    while (u->isJumping() && frames < 400) {
        step(1);
        ++frames;
    }
    EXPECT_TRUE(u->isOnGround());
    EXPECT_TRUE(u->canJump());
}

TEST_F(UnitMovement, AJumpNeedsItsAnimationTheGroundAndNoJumpUnderWay) {
    struct Case {
        const char *what;
        bool jumpAnimation;
        bool jumping;
        float airTime;
        bool canJump;
    };
    // The grace time of 0.2 is an open limit: 0.19 seconds in the air still allows a jump, 0.2
    // does not. A jump under way forbids another even with no air time.
    const Case cases[] = {
        {"on the ground", true, false, 0, true},
        {"just inside the grace time", true, false, 0.19f, true},
        {"at the grace time", true, false, 0.2f, false},
        {"already jumping", true, true, 0, false},
        {"no Jump animation", false, false, 0, false},
    };
    addWorld();
    // Both units hang in the air and no frame is stepped, so canJump answers from the air time and
    // jump flag written by hand, not from a real floor.
    eng::Node2D *jumper = addUnit("Jumper", Vector2(40, -100), withAnimations({"Walk", "Jump"}));
    eng::Node2D *walker = addUnit("Walker", Vector2(80, -100), withAnimations({"Walk"}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        eng::Node2D *n = c.jumpAnimation ? jumper : walker;
        pelko::Unit *u = unitOf(n);
        u->jumping = c.jumping;
        u->onAirTime = c.airTime;
        EXPECT_EQ(bool(n->call("canJump")), c.canJump);
    }
}

using WalkerWithCases = RowTest<UnitMovement, bool>;

TEST_P(WalkerWithCases, AWalkerWithAJumpCrossesAGapAndOneWithoutFallsIn) {
    const bool canJump = GetParam();
    addWorld();
    // Cells 11 to 13 (x 88 to 112) are missing.
    auto cells = row(0, 10, 4);
    // The far side starts at cell 14, x 112, which leaves a gap 24 wide, and goes on well past the
    // finish at x 140.
    auto far = row(14, 40, 4);
    cells.insert(cells.end(), far.begin(), far.end());
    addTiles(cells);
    eng::Node2D *n = nullptr;
    {
        auto scope = UnitKindScope::of<JumperUnit>();
        n = addUnit("U", Vector2(60, 26), withAnimations(canJump ? std::vector<std::string>{"Walk", "Jump"}
                                                                 : std::vector<std::string>{"Walk"}));
    }
    auto *u = static_cast<JumperUnit *>(unitOf(n));
    step(2);
    // The largest y reached; since y grows downward, that is the deepest point of the walk.
    float lowest = 0;
    // Six seconds at most. A walker that falls into the gap need not reach x 140, so the frame
    // limit is what ends its run.
    for (int i = 0; i < 64 * 6 && pos(n).x < 140; ++i) {
        // Asked again before every frame, because the call steers for the moment and is where the
        // unit gets its chance to ask for a jump.
        u->moveToPosNoPathfinding(Vector2(300, 26));
        step(1);
        lowest = std::max(lowest, pos(n).y);
    }
    if (canJump) {
        EXPECT_GE(u->jumps, 1);
        EXPECT_GE(pos(n).x, 140);
        // The resting height is 26, so half a unit of slack means the jumper did not dip into the
        // gap.
        EXPECT_LE(lowest, 26.5f);
        EXPECT_TRUE(u->isOnGround());
    } else {
        // Without a Jump animation doJump is not even called, and a depth beyond 40, over 14 below
        // the floor's resting height, shows the unit went down the gap.
        EXPECT_EQ(u->jumps, 0);
        EXPECT_GT(lowest, 40);
    }
}

INSTANTIATE_TEST_SUITE_P(UnitMovement, WalkerWithCases, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             const bool &canJump = info.param;
                             return testName(canJump ? "jumper" : "walker");
                         });

TEST_F(UnitMovement, MoveModesSetTheSpeedAndTheGettersScaleIt) {
    floor(2.0);
    eng::Node2D *n = addUnit("U", Vector2(40, 26));
    pelko::Unit *u = unitOf(n);
    struct Case {
        const char *call;
        int mode;
        float speed;
    };
    // Modes outside 0 to 4 fall back to 80, the player's speed. Mode 5 comes straight after 24, so
    // its 80 must have been set and cannot be left over. The three named methods match modes 0, 1
    // and 2.
    const Case cases[] = {
        {"setMoveMode", 1, 64}, {"setMoveMode", 2, 80}, {"setMoveMode", 3, 18},  {"setMoveMode", 4, 12},
        {"setMoveMode", 0, 24}, {"setMoveMode", 5, 80}, {"setMoveMode", 6, 80},  {"setMoveMode", -1, 80},
        {"setMoveModeWalk", 0, 24}, {"setMoveModeRun", 0, 64}, {"setMoveModePlayer", 0, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.mode));
        // The named methods take no argument, so the mode column does not matter for their rows.
        if (std::string(c.call) == "setMoveMode") n->call(c.call, c.mode);
        else n->call(c.call);
        // The field keeps the unscaled speed and the getter multiplies by the world scale: mode 3
        // stores 18 and answers 36.
        EXPECT_EQ(u->moveForce, c.speed);
        EXPECT_FLOAT_EQ(float(n->call("getMoveForce")), 2 * c.speed);
    }
    EXPECT_FLOAT_EQ(float(n->call("getMoveForceY")), 20);
    EXPECT_FLOAT_EQ(float(n->call("getGravity")), 1000);

    u->setVelocity(Vector2(30, -5));
    u->setDirection(1);
    // The factor applies to x alone: 30 becomes 15 and the fall speed of -5 stays.
    n->call("slowDownVelocityX", 0.5);
    EXPECT_EQ(u->velocity, Vector2(15, -5));
    // Clears the direction and leaves the speed to ease out by itself; the forced form below also
    // zeroes both parts of the velocity.
    n->call("stopMoving");
    EXPECT_EQ(u->getDirection(), 0.0f);
    EXPECT_EQ(u->velocity, Vector2(15, -5));
    u->setDirection(-1);
    n->call("stopMovingForced");
    EXPECT_EQ(u->getDirection(), 0.0f);
    EXPECT_EQ(u->velocity, Vector2(0, 0));
}

TEST_F(UnitMovement, GoingToAPointStopsAnsweringFalseWithinFour) {
    struct Case {
        const char *method;
        Vector2 target;
        bool arrived;
        float direction; // the direction before is 1
    };
    // Arrival needs a distance below 4: 3.9 counts, exactly 4 does not. On arrival the old
    // direction stays, so the caller must stop the unit itself. When x is nearly level but y is
    // not, as at (101.5, 36), the answer is false and the direction becomes 0.
    const Case cases[] = {
        {"moveToPosition", Vector2(103, 26), true, 1},
        {"moveToPosition", Vector2(100, 29.9f), true, 1},
        {"moveToPosition", Vector2(96, 26), false, -1},
        {"moveToPosition", Vector2(101.5f, 36), false, 0},
        {"moveToPositionNoPathfinding", Vector2(120, 26), false, 1},
        {"moveToPositionNoPathfinding", Vector2(98, 26), true, 1},
        {"moveToPositionNoPathfinding", Vector2(98.1f, 10), false, 0},
    };
    floor();
    eng::Node2D *n = addUnit("U", Vector2(100, 26));
    pelko::Unit *u = unitOf(n);
    step(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::string(String(c.target).utf8().get_data()));
        // Place and direction are reset and no frame runs, so each answer depends on its own
        // target and not on the earlier rows.
        n->set_position(Vector2(100, 26));
        u->setDirection(1);
        EXPECT_EQ(bool(n->call(c.method, c.target)), c.arrived);
        EXPECT_EQ(u->getDirection(), c.direction);
    }
    // A walker goes straight, without asking for a path.
    EXPECT_EQ(areaRec->count("findPath"), 0);
}

TEST_F(UnitMovement, AFlyerFollowsTheFirstPathPointItHasNotReached) {
    struct Case {
        const char *what;
        Variant path;
        float direction;
        float vy; // from 0
    };
    // Wraps the points in the pooled array type, so the rows can compare it with the plain Array
    // built below.
    auto pool = [](std::vector<Vector2> pts) {
        godot::PoolVector2Array a;
        for (auto &p : pts) a.append(p);
        return Variant(a);
    };
    Array points;
    points.append(Vector2(100, 50));
    points.append(Vector2(90, 70));
    // The unit stands at (100, 50). In the first row (104, 50) is 4 away and passed over, while
    // (110, 40) is about 14 away and becomes the target: right and up. With every point within 8,
    // the last one is taken. A path of fewer than two points, or no path at all, means flying
    // straight to the goal.
    const Case cases[] = {
        {"first point beyond 8", pool({{100, 50}, {104, 50}, {110, 40}, {200, 50}}), 1, -20},
        {"none beyond 8: the last", pool({{100, 50}, {103, 52}, {105, 55}}), 1, 20},
        {"one point: the goal", pool({{100, 50}}), 1, 0},
        {"no points: the goal", pool({}), 1, 0},
        {"an array of points", Variant(points), -1, 20},
        {"not a path: the goal", Variant("north"), 1, 0},
    };
    addWorld(2.0);
    eng::Node2D *n = addUnit("U", Vector2(100, 50), withAnimations({"Fly"}));
    pelko::Unit *u = unitOf(n);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The area's reply is scripted, so the row tests how a path is followed and not how one is
        // found.
        areaRec->answer("findPath", c.path);
        n->set_position(Vector2(100, 50));
        u->velocity = Vector2();
        u->setDirection(0);
        n->call("moveToPos", Vector2(200, 50));
        EXPECT_EQ(u->getDirection(), c.direction);
        EXPECT_EQ(u->getVelocityY(), c.vy);
        const auto &args = areaRec->argsOf("findPath").back();
        // Start and goal are passed in area units: at world scale 2 they are still the plain local
        // positions.
        EXPECT_EQ(Vector2(args[0]), Vector2(100, 50));
        EXPECT_EQ(Vector2(args[1]), Vector2(200, 50));
    }
    int asked = areaRec->count("findPath");
    // A jumping unit leaves moveToPos before a path is asked for, so the count must not move.
    u->jumping = true;
    n->call("moveToPos", Vector2(0, 0));
    EXPECT_EQ(areaRec->count("findPath"), asked);
}

TEST_F(UnitMovement, FollowingAUnitSteersAFlyerAndWalksAWalker) {
    // The target stands at (100, 50) and the world scale is 2: a flyer heads for 16 to the right
    // of it and levels off within 4 either way; a walker goes to 8 to the right of it.
    struct Case {
        const char *kind;
        Vector2 from;
        float direction;
        float vy; // from 0
    };
    // The limit of 4 is open here too. From x 112 or 120 the flyer is exactly 4 from its goal at
    // 116 and still steers; from 113 it is 3 away and stops. In height, 46 and 54 still correct
    // while 48 is level.
    const Case cases[] = {
        {"Fly", Vector2(50, 80), 1, -20},    {"Fly", Vector2(113, 48), 0, 0},  {"Fly", Vector2(130, 20), -1, 20},
        {"Fly", Vector2(120, 50), -1, 0},    {"Fly", Vector2(112, 50), 1, 0},  {"Fly", Vector2(116, 54), 0, -20},
        {"Fly", Vector2(116, 46), 0, 20},    {"Walk", Vector2(150, 50), -1, 0}, {"Walk", Vector2(107, 50), 0, 0},
        {"Walk", Vector2(60, 50), 1, 0},
    };
    addWorld(2.0);
    eng::Node2D *target = addUnit("Target", Vector2(100, 50), withAnimations({"Idle"}));
    eng::Node2D *flyer = addUnit("Flyer", Vector2(0, 0), withAnimations({"Fly"}));
    eng::Node2D *walker = addUnit("Walker", Vector2(0, 0), withAnimations({"Walk"}));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " from " + String(Variant(c.from)).std_str());
        eng::Node2D *n = std::string(c.kind) == "Fly" ? flyer : walker;
        pelko::Unit *u = unitOf(n);
        n->set_position(c.from);
        u->velocity = Vector2();
        // Half a direction is not among the expected results, so a call that left the direction
        // alone would fail the row.
        u->setDirection(0.5f);
        n->call("followUnit", eng::from_object(target));
        EXPECT_EQ(u->getDirection(), c.direction);
        EXPECT_EQ(u->getVelocityY(), c.vy);
    }
}

// Carried means placed at the platform's height, Falls means gravity acts as if there were no
// platform, and Stays means neither moves the unit.
enum PlatformCarriesOutcome { Carried, Falls, Stays };

struct PlatformCarriesCase {
    const char *what;
    float platformY; // local; the area is scaled by 2
    bool jumping;
    double scaleAfterReady; // the loader's scale from the first frame on
    PlatformCarriesOutcome outcome;
};

// The unit starts at y 45. A platform at 50.25 lifts it to 40.25 and one at 45.5 to 35.5, and the
// fraction is kept, unlike a landing on the floor. A platform at 30 lies above the unit and is
// ignored.
const PlatformCarriesCase kPlatformCarriesRows[] = {
    {"platform below", 50.25f, false, 2, Carried},
    {"platform just below", 45.5f, false, 2, Carried},
    {"platform above", 30, false, 2, Falls},
    {"while jumping", 50.25f, true, 2, Falls},
    // No gravity, and no way back from the platform's global place to area units.
    {"at a world scale of nothing", 60, false, 0, Stays},
};

using PlatformCarriesRows = RowTest<UnitMovement, PlatformCarriesCase>;

TEST_P(PlatformCarriesRows, APlatformCarriesTheUnitOnlyFromBelowAndNeverSnapsIt) {
    const PlatformCarriesCase &c = GetParam();
    addWorld(2.0);
    // A bare node without a collision body, so nothing but the platform rule can hold the unit up.
    auto *platform = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Platform"));
    platform->set_position(Vector2(40, c.platformY));
    area->add_child(platform);
    eng::Node2D *n = addUnit("U", Vector2(40, 45));
    pelko::Unit *u = unitOf(n);
    n->call("setOnPlatform", true);
    n->call("setPlatform", eng::from_object(platform));
    EXPECT_EQ(eng::to_object(n->call("getPlatform")), platform);
    u->jumping = c.jumping;
    // Changed after the unit has been added, so it was set up at scale 2 and meets the zero in its
    // frame step.
    if (c.scaleAfterReady != 2) services.loader->call("setScale", c.scaleAfterReady);
    step(1);
    switch (c.outcome) {
    case Carried:
        EXPECT_EQ(pos(n), Vector2(40, c.platformY - 10));
        // Being carried does not count as standing on the ground.
        EXPECT_FALSE(u->isOnGround());
        break;
    case Falls: EXPECT_GT(pos(n).y, 45); break;
    case Stays: EXPECT_EQ(pos(n), Vector2(40, 45)); break;
    }
    // Only the jumping row goes on to the freed platform; its unit was already falling past a
    // platform that is still set.
    if (!c.jumping) return;
    // A platform the scene freed counts as none.
    u->jumping = false;
    // The jump flag is cleared first, so the jump can no longer be the reason for falling; what
    // remains is the platform being gone.
    eng::destroy(platform);
    float y = pos(n).y;
    step(1);
    EXPECT_EQ(n->call("getPlatform").get_type(), Variant::NIL);
    EXPECT_GT(pos(n).y, y);
}

INSTANTIATE_TEST_SUITE_P(UnitMovement, PlatformCarriesRows, ::testing::ValuesIn(kPlatformCarriesRows), ByWhat());

struct WalkingAnimationCase {
    const char *animation;
    float vx;
    float moveForce;
    double scale;
    double speed;
};

// The pace is the speed without its sign over moveForce × scale, held between 0.4 and 2: 36 / 24 =
// 1.5, 24 / 48 = 0.5, 6 / 24 = 0.25 raised to 0.4, and 100 / 24 cut to 2. A moveForce of 0 would
// divide by zero and gives 1, as does an animation other than Walk.
const WalkingAnimationCase kWalkingAnimationRows[] = {
    {"Walk", 12, 24, 1, 0.5},  {"Walk", -36, 24, 1, 1.5}, {"Walk", 24, 24, 2, 0.5}, {"Walk", 6, 24, 1, 0.4},
    {"Walk", 100, 24, 1, 2},   {"Walk", 5, 0, 1, 1},      {"Idle", 12, 24, 1, 1},
};

using WalkingAnimationRows = RowTest<UnitMovement, WalkingAnimationCase>;

TEST_P(WalkingAnimationRows, TheWalkingAnimationKeepsPaceWithTheUnit) {
    const WalkingAnimationCase &c = GetParam();
    addWorld(c.scale);
    eng::Node2D *n = addUnit("U", Vector2(40, 26));
    pelko::Unit *u = unitOf(n);
    // Written directly and followed by no frame step, so the values are still the row's own when
    // the pace is worked out.
    u->currentAnimation = c.animation;
    u->velocity.x = c.vx;
    u->setMoveForce(c.moveForce);
    n->call("updateAnimationSpeed");
    EXPECT_FLOAT_EQ(float(n->get_node_or_null(eng::NodePath("AnimationPlayer"))->call("get_speed_scale")),
                    float(c.speed));
}

INSTANTIATE_TEST_SUITE_P(UnitMovement, WalkingAnimationRows, ::testing::ValuesIn(kWalkingAnimationRows),
                         [](const ::testing::TestParamInfo<WalkingAnimationCase> &info) {
                             const WalkingAnimationCase &c = info.param;
                             // Test names must be unique within a suite. The scale is not part of
                             // the name, so a new row needs to differ in animation, speed or
                             // moveForce.
                             return testName(std::string(c.animation) + " " + std::to_string(c.vx) + " " +
                                             std::to_string(c.moveForce));
                         });

TEST_F(UnitMovement, EmptyTargetsFromScriptsGiveNeutralAnswers) {
    addWorld();
    eng::Node2D *n = addUnit("U", Vector2(40, 26));
    eng::Node2D *other = addUnit("Other", Vector2(43, 30));
    pelko::Unit *u = unitOf(n);
    // An object that is not a node, and so has no position to measure to.
    eng::Object *notANode = eng::ClassDB::instantiate("Animation");
    Variant resource = eng::from_object(notANode);
    eng::Node *gone = makeNode("Node2D", "Gone");
    area->add_child(gone);
    // The Variant is taken while the node is alive and kept past its destruction, which is how a
    // script ends up holding a freed target.
    Variant freed = eng::from_object(gone);
    eng::destroy(gone);

    // The offset is (3, 4), so the distance is 5, whether the target is given as a point or as a
    // unit.
    EXPECT_FLOAT_EQ(float(n->call("distanceTo", Vector2(43, 30))), 5);
    EXPECT_FLOAT_EQ(float(n->call("distanceTo", eng::from_object(other))), 5);
    for (const Variant &empty : {Variant(), resource, freed, Variant(3)}) {
        SCOPED_TRACE(String(empty).utf8().get_data());
        // The largest float keeps a missing target out of any "nearer than" test, where 0 would
        // look like a hit.
        EXPECT_EQ(float(n->call("distanceTo", empty)), std::numeric_limits<float>::max());
        u->facingRight = true;
        u->setDirection(1);
        n->call("faceTarget", empty);
        n->call("followUnit", empty);
        // Facing and direction keep the values set above: an empty target changes nothing instead
        // of turning or stopping the unit.
        EXPECT_TRUE(u->isFacingRight());
        EXPECT_EQ(u->getDirection(), 1.0f);
        EXPECT_FALSE(bool(n->call("canReachTargetMelee", empty)));
        // With no target the place to attack from is the unit's own, so walking there goes
        // nowhere.
        EXPECT_EQ(Vector2(n->call("getMeleeAttackPosForTarget", empty)), Vector2(40, 26));
    }
    n->call("faceTarget", eng::from_object(other));
    EXPECT_TRUE(u->isFacingRight());
    other->set_position(Vector2(40, 30));
    n->call("faceTarget", eng::from_object(other)); // level gives false
    EXPECT_FALSE(u->isFacingRight());
}

TEST_F(UnitMovement, TintMultipliesAndMakesTheUnitOpaque) {
    addWorld();
    eng::Node2D *n = addUnit("U", Vector2(40, -300));
    pelko::Unit *u = unitOf(n);
    u->modulate = Color(0.5f, 1, 1, 0);
    n->call("setModulateColor", Color(0.5f, 0.5f, 2, 0.3f));
    // Channel by channel: 0.5 × 0.5 = 0.25, 1 × 0.5 = 0.5, and 1 × 2 = 2, which is not cut to 1.
    // Alpha is not multiplied but set to 1, even from 0.
    EXPECT_EQ(u->modulate, Color(0.25f, 0.5f, 2, 1));
    step(1);
    auto *sprite = dynamic_cast<eng::CanvasItem *>(n->get_node_or_null(eng::NodePath("Sprite")));
    EXPECT_EQ(sprite->get_modulate(), Color(0.25f, 0.5f, 2, 1));
}

} // namespace
