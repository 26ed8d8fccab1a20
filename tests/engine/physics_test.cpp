// The stand-in's 2D physics: sliding bodies on tiles, moving platforms, rays, areas and their
// event timing, rigid integration, and tile map storage.

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/Script.hpp"
#include "runtime/physics/Area.hpp"
#include "runtime/physics/Bodies.hpp"
#include "runtime/physics/Box.hpp"
#include "runtime/physics/Grid.hpp"
#include "runtime/physics/Shapes.hpp"
#include "runtime/physics/Space.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/physics/World.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace eng;

namespace {

// One sixty-fourth is exact in binary, so 64 steps add up to exactly one second and a speed of 64
// units per second moves a body 1 unit per frame.
constexpr double DT = 1.0 / 64;
// Up is negative y, so y grows downwards: a floor's top is its smallest y, and a body resting on
// it has its centre at the top minus its half height.
const Vector2 UP(0, -1);

// Shared by all Listener instances, because the tests compare one ordered list of events. The
// fixture's SetUp empties it, so entries do not leak from one test into the next.
std::vector<std::string> g_log;

// A null pointer and an object that is not a Node both fail the cast and give "?", so a wrong
// signal argument shows up in the log comparison instead of crashing.
std::string name_of(Object *o) {
    auto *n = dynamic_cast<Node *>(o);
    return n ? n->get_name().std_str() : "?";
}

// Connected to an area's signals; with _physics_process, it also shows when they arrive.
class Listener : public HostScript {
public:
    void physics(double) { g_log.push_back("physics"); }
    void entered(Object *o) { g_log.push_back("entered:" + name_of(o)); }
    void exited(Object *o) { g_log.push_back("exited:" + name_of(o)); }
};

// Walks and falls the way the game's units do: gravity every frame, move_and_slide with the
// floor up, the returned velocity kept.
class Walker : public HostScript {
public:
    Vector2 velocity;
    // Zero means that the script leaves velocity.x alone, so whatever move_and_slide returned is
    // kept. Any other value overwrites x before each move, even after a wall has set it to 0.
    real_t walk = 0;
    // One entry per physics frame, in order, so index 0 is the first frame. The tests skip the
    // early entries, in which the body is still falling.
    std::vector<bool> on_floor;
    void physics(double delta) {
        auto *body = owner_as<KinematicBody2D>();
        if (walk != 0) velocity.x = walk;
        velocity.y += real_t(400 * delta);
        // Keeping the result stops gravity from piling up while the body rests: the floor takes
        // the y part away, and the next frame starts again with 400 / 64 = 6.25 downwards. That
        // small push also makes the next move touch the floor again.
        velocity = body->move_and_slide(velocity, UP, false, 4, 0.785398f, true);
        // Must come after the move, since the floor state belongs to the latest move_and_slide.
        on_floor.push_back(body->is_on_floor());
    }
};

// Moves its node by a fixed step each frame through the engine method, as the game's platform does.
class Mover : public HostScript {
public:
    Vector2 step;
    int frames = -1; // how many frames it moves; -1: for ever
    void physics(double) {
        // Zero ends the motion. A negative count passes both tests without being decremented, so
        // it never runs out.
        if (frames == 0) return;
        if (frames > 0) --frames;
        auto *n = owner_as<Node2D>();
        n->call(String("set_position"), n->get_position() + step);
    }
};

// Every test's SetUp calls this, but the scripts need registering once per process, hence the
// static flag. It has to run before a test attaches a script by its path.
void register_scripts() {
    static bool done = false;
    if (done) return;
    done = true;
    // The Listener class is registered under two paths. This one has no _physics_process, so its
    // log holds signals alone; the other also logs "physics" each frame and so shows the order of
    // signals and frames.
    HostScriptBuilder<Listener>("res://test/listener.gd", "Node")
        .method("entered", &Listener::entered)
        .method("exited", &Listener::exited);
    HostScriptBuilder<Listener>("res://test/physics_listener.gd", "Node")
        .method("_physics_process", &Listener::physics)
        .method("entered", &Listener::entered)
        .method("exited", &Listener::exited);
    HostScriptBuilder<Walker>("res://test/walker.gd", "KinematicBody2D").method("_physics_process", &Walker::physics);
    HostScriptBuilder<Mover>("res://test/mover.gd", "Node2D").method("_physics_process", &Mover::physics);
}

// Extents are half sizes: Vector2(4, 6) makes a box 8 wide and 12 high. The tests rely on this
// when they add 4 or 6 to a body's centre to find its edge.
Ref<Shape2D> rect(Vector2 extents) {
    auto *r = new RectangleShape2D();
    r->set_extents(extents);
    return Ref<Shape2D>(r);
}

// The offset is in the space of the body that the shape is added to, so a scale or mirror on an
// ancestor applies to it as well.
CollisionShape2D *shape(Vector2 extents, Vector2 offset = Vector2()) {
    auto *cs = new CollisionShape2D();
    cs->set_shape(rect(extents));
    cs->set_position(offset);
    return cs;
}

// Builds a body with one centred box. Layer, mask, shape and script are all set before add_child,
// so the body enters the tree complete. The position is local to the parent, which matters below
// scaled nodes. The returned pointer serves for later access, for example through host_script.
template <class T>
T *body(Node *parent, const char *name, Vector2 pos, Vector2 extents, int64_t layer = 1, int64_t mask = 1,
        const char *script = nullptr) {
    T *b = new T();
    b->set_name(name);
    b->set_position(pos);
    b->set_collision_layer(layer);
    b->set_collision_mask(mask);
    b->add_child(shape(extents));
    if (script) attach_script(b, script);
    parent->add_child(b);
    return b;
}

// Cells x0..x1 × y0..y1 of an 8×8 tile map.
void fill(TileMap *map, int x0, int y0, int x1, int y1, int id = 0) {
    // Both ends are included: fill(map, 0, 10, 19, 10) sets 20 cells, covering x 0 to 160 and y 80
    // to 88. An id of -1 would clear cells instead.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) map->set_cell(x, y, id, false, false, false);
}

// The map joins the tree while still empty and the tests fill it afterwards. With 8 by 8 cells,
// cell (x, y) covers 8x to 8x + 8 across and 8y to 8y + 8 down.
TileMap *tiles(Node *parent, const char *name = "TileMap") {
    auto *map = new TileMap();
    map->set_name(name);
    map->set_cell_size(Vector2(8, 8));
    parent->add_child(map);
    return map;
}

// Each test gets its own fixture object and so its own SceneTree. The event log, the engine log
// and the script registry outlive a test, which is why SetUp deals with them.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_scripts();
        g_log.clear();
        Log::clear();
    }
    void step(int frames = 1) { tree.step(frames, DT); }
    Node *root() { return tree.get_root(); }
    // Body and area signals go to the same two handlers, so the log tells who came or left but not
    // which kind of signal said so. The script is attached before the connections, because these
    // name methods that the script provides.
    Node *listener(Area2D *area, const char *script = "res://test/listener.gd") {
        Node *n = new Node();
        n->set_name("Listener");
        attach_script(n, script);
        root()->add_child(n);
        area->connect("body_entered", n, "entered");
        area->connect("body_exited", n, "exited");
        area->connect("area_entered", n, "entered");
        area->connect("area_exited", n, "exited");
        return n;
    }
    SceneTree tree;
};

using Log_ = std::vector<std::string>;

// ---- sliding on tiles ----

struct ScaleCase {
    // Doubles as the suffix of the generated test name, so it may hold letters, digits and
    // underscores but no spaces, and must be unique within its suite.
    const char *name;
    Vector2 scale;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the raw bytes of the struct.
void PrintTo(const ScaleCase &c, std::ostream *os) { *os << c.name; }

class LandingTest : public PhysicsTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(LandingTest, AFallingBoxLandsOnTheTilesAndStaysOnTheFloor) {
    // The whole level sits under a scaled node, as levels sit under the world scale.
    Vector2 s = GetParam().scale;
    auto *world = new Node2D();
    world->set_scale(s);
    root()->add_child(world);
    fill(tiles(world), 0, 10, 19, 10); // floor top at local y 80
    // The body's mask 1 meets the tiles' layer, while its own layer 4 keeps it apart from them.
    // Its bottom starts at local y 46, 34 above the floor.
    auto *b = body<KinematicBody2D>(world, "Unit", Vector2(40, 40), Vector2(4, 6), 4, 1, "res://test/walker.gd");
    // Two seconds leave ample time to land. Unscaled, the fall after n frames is 6.25 / 64 * n(n +
    // 1) / 2, which passes the 34 units at n = 26 with about 34.3.
    step(128);

    auto *w = host_script<Walker>(b);
    EXPECT_TRUE(b->is_on_floor());
    // Asking must not use up the answer: the state has to stay until the next move.
    EXPECT_TRUE(b->is_on_floor()) << "asked twice";
    EXPECT_FALSE(b->is_on_wall());
    EXPECT_EQ(w->velocity.y, 0) << "the blocked component is removed";
    // Starts long after the landing, so a single frame in which the resting body loses the floor
    // fails the test. This catches a floor state that flickers.
    for (size_t i = 96; i < w->on_floor.size(); ++i) EXPECT_TRUE(w->on_floor[i]) << "resting frame " << i;
    // The half height of 6 is scaled like the position. In the mirrored case x is negative but s.y
    // is still 2, so the floor top is at 160 in both scaled cases.
    double bottom = b->get_global_position().y + 6 * s.y, floor_top = 80 * s.y;
    EXPECT_LE(bottom, floor_top + 1e-3);
    // The two bounds differ on purpose: the body may hover up to 0.2 above the floor, but may sink
    // in by no more than rounding.
    EXPECT_GE(bottom, floor_top - 0.2);
    EXPECT_NEAR(b->get_global_position().x, 40 * s.x, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Scales, LandingTest,
                         ::testing::Values(ScaleCase{"plain", Vector2(1, 1)}, ScaleCase{"scaled", Vector2(2, 2)},
                                           ScaleCase{"mirrored", Vector2(-2, 2)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AWallStopsHorizontalMotionAndSetsOnWall) {
    auto *map = tiles(root());
    fill(map, 0, 10, 39, 10); // floor, top at y 80
    fill(map, 20, 0, 20, 9);  // wall, face at x 160
    // The bottom starts at 79.9, just above the floor, so the body lands at once and meets the
    // wall while walking.
    auto *b = body<KinematicBody2D>(root(), "Unit", Vector2(120, 73.9f), Vector2(4, 6), 4, 1, "res://test/walker.gd");
    auto *w = host_script<Walker>(b);
    w->walk = 300;
    // At 300 / 64 = 4.6875 units per frame, the 36 units from the right edge at 124 to the wall
    // are used up in the eighth frame. The rest of the run pushes against the wall.
    step(32);

    EXPECT_TRUE(b->is_on_wall());
    EXPECT_TRUE(b->is_on_floor());
    // The script sets x to 300 before every move, so a zero here can come only from the result of
    // the last one.
    EXPECT_EQ(w->velocity.x, 0);
    double right = b->get_global_position().x + 4;
    EXPECT_LE(right, 160 + 1e-3);
    EXPECT_GE(right, 160 - 0.2);

    w->walk = -300; // and it leaves the wall again
    // One frame back is 4.6875 units, which puts the right edge at about 155.3 or less. The bound
    // of 156 fails if the wall holds the body for even part of the step.
    step();
    EXPECT_FALSE(b->is_on_wall());
    EXPECT_LT(b->get_global_position().x + 4, 160 - 4);
}

struct OverlapCase {
    const char *name;
    float overlap; // how far the start sinks into the floor
};
void PrintTo(const OverlapCase &c, std::ostream *os) { *os << c.name; }

class DepenetrationTest : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(DepenetrationTest, AStartOverlappingTheFloorIsPushedOutAndWalksOn) {
    fill(tiles(root()), 0, 10, 39, 10);
    // Over the seam between two floor tiles, reaching 0.25 into the left one: pushing it out of
    // that tile sideways would be shorter, but leads into the next tile.
    const float x = 83.75f;
    // The bottom starts at 80 plus the overlap. In the "fraction" case the way up is 0.5 but the
    // way out of the left tile is 0.25, so picking the shortest push tile by tile would go
    // sideways.
    auto *b = body<KinematicBody2D>(root(), "Unit", Vector2(x, 74 + GetParam().overlap), Vector2(4, 6), 4, 1,
                                    "res://test/walker.gd");
    host_script<Walker>(b)->walk = -100; // away from the wrong push, which the walk would hide
    step();
    EXPECT_TRUE(b->is_on_floor());
    double bottom = b->get_global_position().y + 6;
    EXPECT_LE(bottom, 80 + 1e-3);
    EXPECT_GE(bottom, 80 - 0.2);
    // One frame of walking is 100 / 64 = 1.5625 units. The tolerance of 0.01 is far below the 0.25
    // of a sideways push, so such a push cannot hide in it.
    EXPECT_NEAR(b->get_global_position().x, x - 100 * DT, 0.01) << "not stuck, not shifted";
    step(8);
    // Nine frames in all, 14.0625 units, taking the body over further tile seams. Catching on one
    // of them would leave it short of this.
    EXPECT_NEAR(b->get_global_position().x, x - 9 * 100 * DT, 0.05);
    EXPECT_TRUE(b->is_on_floor());
}

INSTANTIATE_TEST_SUITE_P(Overlaps, DepenetrationTest,
                         ::testing::Values(OverlapCase{"touching", 0}, OverlapCase{"rounding", 0.0005f},
                                           OverlapCase{"fraction", 0.5f}, OverlapCase{"deep", 3}),
                         [](const auto &info) { return std::string(info.param.name); });

struct PlatformCase {
    const char *name;
    Vector2 step; // per frame
};
void PrintTo(const PlatformCase &c, std::ostream *os) { *os << c.name; }

class PlatformTest : public PhysicsTest, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(PlatformTest, ABodyOnAMovingKinematicPlatformIsCarried) {
    // The platform moves first in the pass, the unit's move_and_slide follows in the same pass.
    auto *platform = new RigidBody2D();
    platform->set_name("Platform");
    platform->set_mode(RigidBody2D::MODE_KINEMATIC);
    platform->set_position(Vector2(100, 100));
    platform->add_child(shape(Vector2(32, 4))); // top at y 96
    attach_script(platform, "res://test/mover.gd");
    // The step is set on the script instance, which exists only once the script has been attached.
    host_script<Mover>(platform)->step = GetParam().step;
    root()->add_child(platform);
    auto *b = body<KinematicBody2D>(root(), "Unit", Vector2(100, 89.9f), Vector2(4, 6), 4, 1, "res://test/walker.gd");
    Vector2 start = b->get_global_position();

    step(64);
    Vector2 carried = b->get_global_position() - start;
    // The platform makes 64 moves. The tolerance of 3 below covers the start, before the unit has
    // touched down: sideways, it is carried from the third frame on and so ends about 2 units
    // behind.
    Vector2 expected = GetParam().step * 64;
    EXPECT_NEAR(carried.x, expected.x, 3);
    EXPECT_NEAR(carried.y, expected.y, 3);
    // For the sinking platform, the unit needs 11 frames to reach 64 units per second and catches
    // up in about frame 20, having fallen 20.5 against 20 plus the gap of 0.1. Checking from index
    // 32 leaves room for that.
    auto &floor = host_script<Walker>(b)->on_floor;
    // A platform sinking faster than the unit falls leaves it for a moment; after that it stays on.
    for (size_t i = 32; i < floor.size(); ++i) EXPECT_TRUE(floor[i]) << "frame " << i;
    // A step of 1 unit in 1/64 second is 64 units per second.
    EXPECT_NEAR(platform->get_linear_velocity().x, GetParam().step.x * 64, 1e-2);
    EXPECT_NEAR(platform->get_linear_velocity().y, GetParam().step.y * 64, 1e-2);
    EXPECT_NEAR(b->get_floor_velocity().x, GetParam().step.x * 64, 1e-2);
    double bottom = b->get_global_position().y + 6, top = platform->get_global_position().y - 4;
    EXPECT_LE(bottom, top + 1e-3) << "not sunk into the platform";
    EXPECT_GE(bottom, top - 0.2);
}

INSTANTIATE_TEST_SUITE_P(Directions, PlatformTest,
                         ::testing::Values(PlatformCase{"sideways", Vector2(1, 0)}, PlatformCase{"up", Vector2(0, -1)},
                                           PlatformCase{"down", Vector2(0, 1)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, TheCarryTakesThePlatformsVelocityOfTheLastStepNotOfTheLastMove) {
    // A platform that stops (or turns) must not drag the body a frame further than itself.
    auto *platform = new RigidBody2D();
    platform->set_mode(RigidBody2D::MODE_KINEMATIC);
    platform->set_position(Vector2(100, 100));
    platform->add_child(shape(Vector2(32, 4)));
    attach_script(platform, "res://test/mover.gd");
    host_script<Mover>(platform)->step = Vector2(1, 0);
    host_script<Mover>(platform)->frames = 16;
    root()->add_child(platform);
    auto *b = body<KinematicBody2D>(root(), "Unit", Vector2(100, 89.9f), Vector2(4, 6), 4, 1, "res://test/walker.gd");
    // The platform makes 16 moves and stops at x 116. In frame 17 it stands still, but the unit is
    // still carried by the velocity from frame 16, which makes up for the frame it lagged behind.
    step(17); // the platform's last move is in frame 16; the step after it derives its stop
    double x = b->get_global_position().x;
    EXPECT_NEAR(x - 100, 15, 1e-3); // frames 3 to 17: the body met the platform during frame 2
    for (int frame = 18; frame <= 20; ++frame) {
        step();
        // Compared without a tolerance, since any leftover carry, however small, would add up over
        // the frames.
        EXPECT_DOUBLE_EQ(b->get_global_position().x, x) << "frame " << frame;
    }
    EXPECT_TRUE(b->is_on_floor());

    // A floor freed under the body leaves it the velocity it last had for its next move.
    host_script<Mover>(platform)->frames = -1;
    // Gets the platform moving again, so that the floor under the body has a speed of 64 when it
    // is destroyed between two steps.
    step(4);
    destroy(platform);
    x = b->get_global_position().x;
    step();
    // 64 units per second for one frame is 1 unit. The walker's own x velocity does not supply it,
    // as its walk is 0.
    EXPECT_NEAR(b->get_global_position().x - x, 1, 1e-3);
    EXPECT_FALSE(b->is_on_floor());
}

TEST_F(PhysicsTest, HostileMotionIsAnEngineErrorAndNoMove) {
    fill(tiles(root()), 0, 10, 19, 10);
    // No script is attached, so no gravity acts and the body must stay at exactly (40, 40) through
    // all the calls.
    auto *b = body<KinematicBody2D>(root(), "Unit", Vector2(40, 40), Vector2(4, 6));
    step();
    const float nan = std::nanf(""), inf = INFINITY;
    for (Vector2 v : {Vector2(nan, 0), Vector2(0, inf), Vector2(-inf, nan)}) {
        // Cleared on each round, so that every bad vector has to report its own error and cannot
        // pass on the message of the one before.
        Log::clear();
        // The result is a zero vector and not the bad input. A script that keeps the returned
        // velocity, as Walker does, is then not left with a NaN.
        EXPECT_EQ(b->move_and_slide(v, UP, false, 4, 0.785398f, true), Vector2());
        EXPECT_EQ(b->get_position(), Vector2(40, 40));
        EXPECT_TRUE(Log::contains("move_and_slide")) << Log::errors_text();
    }
    auto *outside = new KinematicBody2D();
    Log::clear();
    EXPECT_EQ(outside->move_and_slide(Vector2(1, 1), UP, false, 4, 0.785398f, true), Vector2());
    EXPECT_TRUE(Log::contains("not inside the tree"));
    // This node was never added to the tree, so the test has to destroy it itself.
    destroy(outside);
}

// A body placed nowhere real (a NaN or an infinity from a saved game) or too far out for cells is
// kept out of the grid's cells, and no bound of its box is turned into a cell number.
TEST(PhysicsGrid, BoxesOfNoRealPlaceOrTooFarOutAreListedApart) {
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        const char *name;
        phys::Box box;
    };
    // Gives an 8 by 8 box around a point, narrowed to float as node transforms are.
    auto at = [](double x, double y) {
        return phys::Box::of_rect(godot::Transform2D(0, godot::Vector2(float(x), float(y))), -4, -4, 4, 4);
    };
    // The first three cases must stay in front, because the loop over finite() below picks them by
    // index. The others are made of finite numbers and are set apart for being too far out or for
    // having a lower bound above the upper one, such as 300 against 10.
    const Case cases[] = {
        {"NaN origin", at(nan, 10)},
        {"infinite origin", at(10, -inf)},
        {"NaN scale", phys::Box::of_rect(godot::Transform2D(nan, 0, 0, 1, 0, 0), -4, -4, 4, 4)},
        {"far out", at(1e30, 0)},
        {"empty box", phys::Box{1e300, 1e300, -1e300, -1e300}},
        {"turned box", phys::Box{300, 0, 10, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Grid::span_of(c.box).oversize);
    }
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(cases[i].box.finite()) << cases[i].name; // no real place, no box
    EXPECT_FALSE(Grid::span_of(at(10, 10)).oversize); // an ordinary box has its cells
}

// ---- rays ----

enum Exclude { NONE, MAP, CRATE, CRATE_RID };

struct RayCase {
    const char *name;
    Vector2 from, to;
    Exclude exclude;
    // A ray looks at the layers of what it meets. The crate on layer 2 is skipped with mask 1, and
    // the tiles are skipped with mask 2.
    int64_t mask;
    const char *collider; // nullptr: no hit
    Vector2 position;
};
void PrintTo(const RayCase &c, std::ostream *os) { *os << c.name; }

class RayTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {
protected:
    // The base SetUp runs first, since it registers the scripts and clears the logs. The scene
    // built here is the same for every ray case, so the numbers in the cases depend on these
    // positions.
    void SetUp() override {
        PhysicsTest::SetUp();
        map = tiles(root());
        fill(map, 10, 0, 10, 9); // a wall, face at x 80
        auto *deco = tiles(root(), "Deco");
        deco->set_collision_enabled(false);
        fill(deco, 5, 0, 5, 9); // decoration in front of the wall: never hit
        // Spans x 45 to 55 and y 15 to 25. Its own mask of 0 does not hide it from rays, because
        // it is its layer that counts for them.
        crate = body<StaticBody2D>(root(), "Crate", Vector2(50, 20), Vector2(5, 5), 2, 0);
        // A mirrored holder: the shape at local +30 sits at global -30.
        auto *holder = new Node2D();
        holder->set_position(Vector2(0, 200));
        holder->set_scale(Vector2(-1, 1));
        root()->add_child(holder);
        auto *mirrored = new StaticBody2D();
        mirrored->set_name("Mirrored");
        mirrored->add_child(shape(Vector2(5, 5), Vector2(30, 0)));
        holder->add_child(mirrored);
        step();
    }
    // Goes through call() with method names, as a script would, so the argument conversion is
    // tested too. The crate can be excluded as an object or by its instance id, and both must have
    // the same effect.
    Dictionary cast(const RayCase &c) {
        auto *world = to_object_as<World2D>(map->call(String("get_world_2d")));
        if (!world) return Dictionary();
        Array exclude;
        if (c.exclude == MAP) exclude.append(from_object(map));
        if (c.exclude == CRATE) exclude.append(from_object(crate));
        if (c.exclude == CRATE_RID) exclude.append(Variant(crate->get_instance_id()));
        return Dictionary(world->get_direct_space_state()->call(String("intersect_ray"), c.from, c.to, exclude, c.mask));
    }
    TileMap *map = nullptr;
    StaticBody2D *crate = nullptr;
};

TEST_P(RayTest, HitsTheNearestShapeItMayCollideWith) {
    const RayCase &c = GetParam();
    Dictionary hit = cast(c);
    if (!c.collider) {
        EXPECT_TRUE(hit.empty()) << String(Variant(hit)).std_str();
        return;
    }
    ASSERT_FALSE(hit.empty());
    Object *collider = to_object(hit["collider"]);
    // An assertion and not an expectation, since the pointer is used right after it.
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(name_of(collider), c.collider);
    EXPECT_EQ(uint64_t(hit["collider_id"]), collider->get_instance_id());
    Vector2 p = hit["position"];
    EXPECT_NEAR(p.x, c.position.x, 1e-3);
    EXPECT_NEAR(p.y, c.position.y, 1e-3);
}

// The rays at y 20 pass the decoration at x 40, then meet the crate at 45 and the wall at 80. A
// ray starting inside a shape reports its own start point, but one without length hits nothing.
// The mirrored shape covers global x -35 to -25, so a ray going left from 0 meets -25.
INSTANTIATE_TEST_SUITE_P(
    Rays, RayTest,
    ::testing::Values(RayCase{"tile_wall", Vector2(0, 50), Vector2(200, 50), NONE, 0x7FFFFFFF, "TileMap", Vector2(80, 50)},
                      RayCase{"body_before_wall", Vector2(0, 20), Vector2(200, 20), NONE, 0x7FFFFFFF, "Crate", Vector2(45, 20)},
                      RayCase{"body_masked_out", Vector2(0, 20), Vector2(200, 20), NONE, 1, "TileMap", Vector2(80, 20)},
                      RayCase{"body_excluded", Vector2(0, 20), Vector2(200, 20), CRATE, 0x7FFFFFFF, "TileMap", Vector2(80, 20)},
                      RayCase{"body_excluded_by_rid", Vector2(0, 20), Vector2(200, 20), CRATE_RID, 0x7FFFFFFF, "TileMap", Vector2(80, 20)},
                      RayCase{"tiles_excluded", Vector2(0, 50), Vector2(200, 50), MAP, 0x7FFFFFFF, nullptr, Vector2()},
                      RayCase{"tiles_masked_out", Vector2(0, 50), Vector2(200, 50), NONE, 2, nullptr, Vector2()},
                      RayCase{"short_of_the_wall", Vector2(0, 50), Vector2(79, 50), NONE, 0x7FFFFFFF, nullptr, Vector2()},
                      RayCase{"start_inside_a_tile", Vector2(84, 50), Vector2(200, 50), NONE, 0x7FFFFFFF, "TileMap", Vector2(84, 50)},
                      RayCase{"start_inside_a_body", Vector2(50, 20), Vector2(0, 20), NONE, 0x7FFFFFFF, "Crate", Vector2(50, 20)},
                      RayCase{"zero_length", Vector2(84, 50), Vector2(84, 50), NONE, 0x7FFFFFFF, nullptr, Vector2()},
                      RayCase{"mirrored_shape", Vector2(0, 200), Vector2(-100, 200), NONE, 0x7FFFFFFF, "Mirrored", Vector2(-25, 200)},
                      RayCase{"upwards_into_tiles", Vector2(84, 120), Vector2(84, -40), NONE, 0x7FFFFFFF, "TileMap", Vector2(84, 80)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ARayWithNonFiniteEndsHitsNothing) {
    fill(tiles(root()), 0, 0, 3, 3);
    step();
    // The tile map is the first node added to the root, hence child 0.
    auto *world = to_object_as<World2D>(root()->get_child(0)->call(String("get_world_2d")));
    ASSERT_NE(world, nullptr);
    // With a real start this ray would run through the filled row 0, so the empty result is due to
    // the NaN and not to a lack of targets.
    Dictionary hit = world->get_direct_space_state()->intersect_ray(Vector2(std::nanf(""), 4), Vector2(40, 4), Array(),
                                                                   0x7FFFFFFF, true, false);
    EXPECT_TRUE(hit.empty());
    EXPECT_TRUE(Log::contains("finite"));
}

TEST_F(PhysicsTest, ALongRayOverASparseMapCostsNoMoreThanItsCells) {
    auto *map = tiles(root());
    map->set_cell(0, 0, 1, false, false, false);
    // The cell starts at x 2000000000 * 8 = 1.6e10. A walk over the cells in between would
    // practically never finish, so the test needs no timer.
    map->set_cell(2000000000, 0, 1, false, false, false); // two billion cells of nothing between
    step();
    RayQuery q;
    // Starts beyond the first tile, which ends at x 8, so the far tile is the one left to hit.
    q.from = Vector2(100, 4);
    q.to = Vector2(1.7e10f, 4);
    Dictionary hit = tree.stage<PhysicsSpace>()->intersect_ray(q);
    ASSERT_FALSE(hit.empty());
    // Floats near 1.6e10 are 1024 apart, which is why the tolerance is as wide as 1e4.
    EXPECT_NEAR(Vector2(hit["position"]).x, 1.6e10, 1e4);
}

// ---- areas ----

enum Other { BODY, AREA };

struct PairCase {
    const char *name;
    int64_t area_layer, area_mask, other_layer, other_mask;
    Other other;
    bool detected;
};
void PrintTo(const PairCase &c, std::ostream *os) { *os << c.name; }

class AreaPairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// A pair counts if either side's mask holds a layer of the other. In "sword_area" the area's mask
// 2 misses layer 0, but the other's mask 16 meets the area's layer 16. In "unrelated_layers" 4
// misses 8 and 1 misses 32.
TEST_P(AreaPairTest, EntersAndExitsOnceEachUnderTheSymmetricLayerRule) {
    const PairCase &c = GetParam();
    auto *area = body<Area2D>(root(), "Area", Vector2(0, 0), Vector2(10, 10), c.area_layer, c.area_mask);
    // Only this area has a listener, so when the other node is an area too, its own signals stay
    // out of the log.
    listener(area);
    // The cast gives both branches a common type, without which a KinematicBody2D pointer and an
    // Area2D pointer cannot share a conditional expression.
    CollisionObject2D *other =
        c.other == BODY ? static_cast<CollisionObject2D *>(
                              body<KinematicBody2D>(root(), "Other", Vector2(100, 0), Vector2(2, 2), c.other_layer, c.other_mask))
                        : body<Area2D>(root(), "Other", Vector2(100, 0), Vector2(2, 2), c.other_layer, c.other_mask);
    step(2);
    EXPECT_EQ(g_log, Log_{});

    // The 4 by 4 box now covers x 1 to 5, well inside the area's -10 to 10.
    other->set_position(Vector2(3, 0));
    step();
    EXPECT_EQ(g_log, Log_{}) << "found in the step, not yet delivered";
    // Further frames with the overlap unchanged must not repeat the event.
    step(4);
    Log_ entered = c.detected ? Log_{"entered:Other"} : Log_{};
    EXPECT_EQ(g_log, entered);

    other->set_position(Vector2(100, 0));
    step(4);
    Log_ both = c.detected ? Log_{"entered:Other", "exited:Other"} : Log_{};
    EXPECT_EQ(g_log, both);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, AreaPairTest,
    ::testing::Values(PairCase{"projectile_without_mask", 16, 2, 2, 0, BODY, true},
                      PairCase{"area_mask_zero", 16, 0, 4, 1, BODY, false},
                      PairCase{"body_mask_has_area_layer", 16, 0, 4, 16, BODY, true},
                      PairCase{"unrelated_layers", 32, 4, 8, 1, BODY, false},
                      PairCase{"sword_area", 16, 2, 0, 16, AREA, true},
                      PairCase{"area_not_paired", 16, 2, 32, 4, AREA, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AnAreaReportsATileMapAsABody) {
    auto *map = tiles(root());
    fill(map, 0, 0, 0, 0);
    // Covers 36 to 44 on both axes. Cell (0, 0) is out of reach, and cell (5, 5), which covers 40
    // to 48, overlaps it by 4 units each way.
    auto *area = body<Area2D>(root(), "Area", Vector2(40, 40), Vector2(4, 4), 32, 1);
    listener(area);
    step(2);
    // Neither node moves here: the overlap has to be noticed from the change of a cell alone. The
    // map then counts as one body, whatever the number of its tiles.
    map->set_cell(5, 5, 3, false, false, false); // under the area
    step(2);
    map->set_cell(5, 5, -1, false, false, false);
    step(2);
    EXPECT_EQ(g_log, (Log_{"entered:TileMap", "exited:TileMap"}));
}

struct LeaveCase {
    const char *name;
    // A plain function pointer is enough, since the lambdas in the cases capture nothing.
    void (*act)(Area2D *area, KinematicBody2D *other);
    bool immediate; // the exit comes inside the call, not at a later frame
};
void PrintTo(const LeaveCase &c, std::ostream *os) { *os << c.name; }

class AreaLeaveTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(AreaLeaveTest, EndsTheOverlapWithOneExit) {
    auto *area = body<Area2D>(root(), "Area", Vector2(0, 0), Vector2(10, 10), 16, 2);
    listener(area);
    auto *other = body<KinematicBody2D>(root(), "Other", Vector2(0, 0), Vector2(2, 2), 2, 0);
    // The first step finds the overlap and the second delivers it.
    step(2);
    ASSERT_EQ(g_log, Log_{"entered:Other"});
    EXPECT_EQ(area->get_overlapping_bodies().size(), 1);

    GetParam().act(area, other);
    // Compared before any further step, so an exit that is merely queued fails here. The same
    // comparison after four more frames catches an exit that is sent twice.
    if (GetParam().immediate) EXPECT_EQ(g_log, (Log_{"entered:Other", "exited:Other"}));
    step(4);
    EXPECT_EQ(g_log, (Log_{"entered:Other", "exited:Other"}));
    EXPECT_EQ(area->get_overlapping_bodies().size(), 0);
    // In the "area_removed" case the area has left the tree and nothing else in the test frees it.
    if (!area->get_parent()) destroy(area);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AreaLeaveTest,
    ::testing::Values(
        LeaveCase{"body_freed", [](Area2D *, KinematicBody2D *o) { o->queue_free(); }, false},
        LeaveCase{"body_removed", [](Area2D *, KinematicBody2D *o) {
                      o->get_parent()->remove_child(o);
                      o->queue_free();
                  }, true},
        LeaveCase{"area_removed", [](Area2D *a, KinematicBody2D *) { a->get_parent()->remove_child(a); }, true},
        LeaveCase{"monitoring_off", [](Area2D *a, KinematicBody2D *) { a->set_monitoring(false); }, true},
        LeaveCase{"mask_to_zero", [](Area2D *a, KinematicBody2D *) { a->set_collision_mask(0); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

// An overlap found in one step is delivered at the start of the next frame. The first frame
// therefore logs "physics" alone, and the second logs the entry before its own "physics".
TEST_F(PhysicsTest, AreaEventsArriveBeforeTheNextFramesPhysicsProcess) {
    auto *area = body<Area2D>(root(), "Area", Vector2(0, 0), Vector2(10, 10), 16, 2);
    listener(area, "res://test/physics_listener.gd");
    body<KinematicBody2D>(root(), "Other", Vector2(0, 0), Vector2(2, 2), 2, 0); // there from the start
    step();
    EXPECT_EQ(g_log, Log_{"physics"});
    step();
    EXPECT_EQ(g_log, (Log_{"physics", "entered:Other", "physics"}));
}

// ---- rigid bodies ----

TEST_F(PhysicsTest, RigidBodiesIntegrateInGlobalSpace) {
    auto *world = new Node2D();
    world->set_scale(Vector2(2, 2));
    root()->add_child(world);
    auto *shot = body<RigidBody2D>(world, "Shot", Vector2(10, 10), Vector2(1, 1), 2, 1);
    // With neither gravity nor damping the velocity has to stay exactly (128, 0), which lets the
    // test compare it without a tolerance.
    shot->set_gravity_scale(0);
    shot->set_linear_damp(0);
    shot->set_linear_velocity(Vector2(128, 0));
    // This body and the static one start in the same place. Their mask 1 does not hold their layer
    // 2, so they do not push each other.
    auto *falling = body<RigidBody2D>(world, "Falling", Vector2(0, 0), Vector2(1, 1), 2, 1);
    auto *fixed = body<RigidBody2D>(world, "Fixed", Vector2(0, 0), Vector2(1, 1), 2, 1);
    fixed->set_mode(RigidBody2D::MODE_STATIC);
    // The static body is not counted, and the two others are counted before any step has run.
    EXPECT_EQ(physics_active_objects(&tree), 2);

    step(64);
    EXPECT_EQ(shot->get_linear_velocity(), Vector2(128, 0));
    // Local (10, 10) under scale 2 is global 20. One second at 128 leads to 148, which is local
    // 74: the velocity is global and is not scaled by the parent.
    EXPECT_NEAR(shot->get_global_position().x, 20 + 128, 1e-2);
    EXPECT_NEAR(shot->get_position().x, 10 + 64, 1e-2) << "global motion under a parent scaled by 2";
    float vy = falling->get_linear_velocity().y; // 98 down per second, less the default damping
    EXPECT_GT(vy, 90);
    EXPECT_LT(vy, 98);
    EXPECT_EQ(fixed->get_position(), Vector2(0, 0));
}

// After each step a moving rigid body carries the step's transform: the angle of its x axis
// (normalised), no scale of its own in global space, whatever was set on it before.
TEST_F(PhysicsTest, RigidBodiesTakeTheStepsUnscaledTransformBack) {
    const double turn = 2 * M_PI;
    // The expected values follow from rebuilding the transform from the x axis. A mirrored x axis
    // points to (-1, 0), which reads as a turn of pi with scale 1. Under a parent scaled by 2, a
    // global scale of 1 is a local 0.5.
    struct Case {
        const char *name;
        Vector2 parentScale;
        int64_t mode;
        real_t rotation;
        Vector2 scale;
        real_t wantRotation;
        Vector2 wantScale; // local
    } cases[] = {
        {"full turn dropped", {1, 1}, RigidBody2D::MODE_RIGID, real_t(0.5 + turn), {1, 1}, 0.5f, {1, 1}},
        {"own scale dropped", {1, 1}, RigidBody2D::MODE_RIGID, 0, {3, 3}, 0, {1, 1}},
        {"mirror becomes a half turn", {1, 1}, RigidBody2D::MODE_RIGID, 0, {-1, 1}, real_t(M_PI), {1, 1}},
        {"scaled parent", {2, 2}, RigidBody2D::MODE_RIGID, 0, {1, 1}, 0, {0.5f, 0.5f}},
        {"character mode", {1, 1}, RigidBody2D::MODE_CHARACTER, real_t(-0.25 - turn), {2, 2}, -0.25f, {1, 1}},
        {"static mode untouched", {1, 1}, RigidBody2D::MODE_STATIC, real_t(0.5 + turn), {3, 3}, real_t(0.5 + turn), {3, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *parent = new Node2D();
        parent->set_scale(c.parentScale);
        root()->add_child(parent);
        auto *b = body<RigidBody2D>(parent, "Body", Vector2(10, 10), Vector2(1, 1), 2, 0);
        b->set_mode(c.mode);
        b->set_gravity_scale(0);
        b->set_linear_damp(0);
        b->set_linear_velocity(Vector2(64, 0));
        // Rotation and scale are set after the body has entered the tree and just before the step,
        // so the step has to take them from the node and then write its own version back.
        b->set_rotation(c.rotation);
        b->set_scale(c.scale);
        step();
        EXPECT_NEAR(b->get_rotation(), c.wantRotation, 1e-5);
        EXPECT_NEAR(b->get_scale().x, c.wantScale.x, 1e-5);
        EXPECT_NEAR(b->get_scale().y, c.wantScale.y, 1e-5);
        if (c.mode != RigidBody2D::MODE_STATIC) {
            // One frame at 64 is 1 global unit: the body under the scaled parent goes from 20 to
            // 21, not to 22.
            EXPECT_NEAR(b->get_global_position().x, 10 * c.parentScale.x + 1, 1e-4) << "moved by v * delta";
        }
        // The cases share one tree, so the old body has to go first. queue_free is deferred, and
        // the step after it carries it out.
        parent->queue_free();
        step();
    }
}

// ---- tile map storage ----

TEST_F(PhysicsTest, TileMapCellsAreKeptAndListedRowByRow) {
    auto *map = tiles(root());
    // Written in mixed order, with negative and far cells, so that the sorted lists below cannot
    // come from the order of insertion. The order is by y first, then by x.
    const int cells[][3] = {{3, 1, 7}, {-2, 1, 5}, {0, -4, 7}, {100, 0, 2}, {-300, 200, 7}};
    for (auto &c : cells) map->set_cell(c[0], c[1], c[2], false, false, false);
    EXPECT_EQ(map->get_cell(3, 1), 7);
    EXPECT_EQ(map->get_cellv(Vector2(-2, 1)), 5);
    EXPECT_EQ(map->get_cell(4, 1), TileMap::INVALID_CELL);
    Array used = map->get_used_cells();
    Array order = Array::make(Vector2(0, -4), Vector2(100, 0), Vector2(-2, 1), Vector2(3, 1), Vector2(-300, 200));
    EXPECT_EQ(used, order);
    EXPECT_EQ(map->get_used_cells_by_id(7), Array::make(Vector2(0, -4), Vector2(3, 1), Vector2(-300, 200)));
    // The size counts both end cells: x from -300 to 100 is 401 wide, and y from -4 to 200 is 205
    // high.
    EXPECT_EQ(map->get_used_rect(), Rect2(-300, -4, 401, 205));

    map->set_cell(-300, 200, -1, false, false, false);
    EXPECT_EQ(map->get_cell(-300, 200), TileMap::INVALID_CELL);
    // Erasing the outermost cell has to shrink the rectangle: x from -2 to 100 is 103 wide, y from
    // -4 to 1 is 6 high.
    EXPECT_EQ(map->get_used_rect(), Rect2(-2, -4, 103, 6));
    // Rounds down and not towards zero: -0.5 / 8 belongs to cell -1, and 15.9 / 8 to cell 1.
    EXPECT_EQ(map->world_to_map(Vector2(-0.5f, 15.9f)), Vector2(-1, 1));
    EXPECT_EQ(map->map_to_world(Vector2(-1, 2), false), Vector2(-8, 16));
}

// Cells are read through a flat index of the chunks, rebuilt after chunks come and go; far-flung
// cells keep to the hash. Every read after every kind of change answers what was written.
TEST_F(PhysicsTest, TileMapReadsFollowEveryChange) {
    auto *map = tiles(root());
    // The model that the map is compared with, keyed by (x, y). An erased cell is taken out of it,
    // so its absence stands for INVALID_CELL.
    std::map<std::pair<int64_t, int64_t>, int64_t> want;
    // Reads every cell of the model, then samples positions around the origin that should be
    // empty. The calls between the changes matter: they make the map answer reads before the next
    // change, so anything kept from those reads must be renewed. A failed assertion leaves just
    // this lambda, and the label tells which change came before.
    auto check = [&](const char *after) {
        for (auto &w : want) ASSERT_EQ(map->get_cell(w.first.first, w.first.second), w.second) << after;
        for (int64_t y = -40; y <= 40; y += 7)
            for (int64_t x = -40; x <= 40; x += 5)
                if (!want.count({x, y})) ASSERT_EQ(map->get_cell(x, y), TileMap::INVALID_CELL) << after << " " << x << "," << y;
    };
    // Changes the map and the model together. Calling set_cell directly would let the two drift
    // apart.
    auto set = [&](int64_t x, int64_t y, int64_t id) {
        map->set_cell(x, y, id, false, false, false);
        if (id < 0) want.erase({x, y});
        else want[{x, y}] = id;
    };
    set(3, 1, 7);
    set(-17, -33, 2);
    check("first cells");
    set(35, 40, 4); // a chunk beyond the indexed range
    set(-40, 20, 1);
    check("chunks added");
    set(-17, -33, -1); // the chunk empties
    check("a chunk erased");
    set(-17, -33, 6); // and comes back
    set(3, 1, 9);     // an overwrite in a stored chunk
    check("chunk back, cell overwritten");
    set(2000000000, -2000000000, 3); // far out: the index would be huge, the hash answers
    set(-35, -35, 8);
    check("a far cell");
    set(2000000000, -2000000000, -1);
    check("the far cell erased");
    // Clearing has to affect reads as well: with the model empty, every sampled position must
    // answer INVALID_CELL. The cell set afterwards shows that the map is still usable.
    map->clear();
    want.clear();
    check("cleared");
    set(-1, -1, 5);
    check("after the clear");
}

TEST_F(PhysicsTest, NonSolidTilesDoNotCollide) {
    auto *set = new TileSet();
    set->set_tile_solid(13, false);
    auto *map = tiles(root());
    map->set_tileset(Ref<TileSet>(set));
    fill(map, 0, 10, 9, 10, 13); // a floor of non-solid tiles
    auto *b = body<KinematicBody2D>(root(), "Unit", Vector2(40, 70), Vector2(4, 6), 4, 1, "res://test/walker.gd");
    // Sixteen frames fall 6.25 / 64 * 136, about 13.3 units, taking the centre from 70 to 83.3. A
    // solid floor with its top at 80 would have held it near 74.
    step(16);
    EXPECT_FALSE(b->is_on_floor());
    EXPECT_GT(b->get_global_position().y, 80) << "fell through";
}

} // namespace
