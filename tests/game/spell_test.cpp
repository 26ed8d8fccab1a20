// Projectiles: the registered table, the velocity fixed in _ready from the caster's facing and the
// world scale, the fade beyond the range as the physics step carries the body, the caster and
// target they carry, and the turn that cast gives them in the callers' own order.

#include "UnitFixture.hpp"

#include "runtime/physics/Bodies.hpp"
#include "runtime/world/AnimationPlayer.hpp"
#include "units/SpellBasic.hpp"

#include <cmath>
#include <functional>

using namespace testing_support;

namespace {

// One sixty-fourth is a power of two, so frame times and their sums are exact in binary: a speed
// of 64 gives exactly one unit a frame, and the range rows can count whole units.
constexpr double kDt = 1.0 / 64;

// Runs one action inside its first physics frame: a caster's frame, in which the projectile is
// made, configured and added, so it misses the frame's snapshot as in the game.
class CasterScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://test/spell_caster.gd";
    // The engine creates the script instance, so a test cannot hand it a function directly. This
    // static, shared by all instances, is the way in.
    static std::function<void()> &action() {
        static std::function<void()> a;
        return a;
    }
    void physics(double) {
        // Taken out before it runs, so one action runs in one frame only. A moved-from
        // std::function has an unspecified value, which is why the explicit reset follows;
        // resetting before the call also lets an action install a successor without losing it.
        if (auto a = std::move(action())) {
            action() = nullptr;
            a();
        }
    }
};

// The parts a test can leave out of the projectile, and the fade's length in seconds: 0.25 is 16
// frames of kDt.
struct SpellKit {
    bool animPlayer = true;
    bool sprite = true;
    float fadeLength = 0.25f;
};

class SpellTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        static bool done = false;
        // SetUp runs before each test, but the script is registered once per process, so the flag
        // has to outlive the fixture.
        if (!done) {
            done = true;
            eng::HostScriptBuilder<CasterScript>(CasterScript::kPath, "Node")
                .method("_physics_process", &CasterScript::physics);
        }
        // Actions capture a test's locals by reference. One left behind by a test that ended
        // before its frame would run in the next test on dead stack variables.
        CasterScript::action() = nullptr;
    }

    // A projectile as the data pack's scenes build one: body, "AnimationPlayer" with "Fade"
    // (without the scene's freeing key, so a test can watch what follows its end) and "Sprite".
    eng::RigidBody2D *makeSpell(const SpellKit &kit = {}) {
        auto *b = dynamic_cast<eng::RigidBody2D *>(makeNode("RigidBody2D", "Spell", "SpellBasic"));
        // With neither gravity nor damping, and a mask of 0 so that it runs into nothing, the body
        // keeps exactly the velocity it was given. The distances expected below depend on that.
        b->set_gravity_scale(0);
        b->set_linear_damp(0);
        b->set_collision_layer(2);
        b->set_collision_mask(0);
        if (kit.animPlayer) {
            eng::Node *anim = makeNode("AnimationPlayer", "AnimationPlayer");
            // The animation gets a length and no tracks: playing it changes nothing by itself, so
            // any change in damage or mask during a fade comes from the projectile's script.
            eng::Object *fade = eng::ClassDB::instantiate("Animation");
            fade->call("set_length", kit.fadeLength);
            anim->call("add_animation", String("Fade"), eng::from_object(fade));
            b->add_child(anim);
        }
        if (kit.sprite) b->add_child(makeNode("Sprite", "Sprite"));
        return b;
    }
    static pelko::SpellBasic *spellOf(eng::Node *n) { return instanceOf<pelko::SpellBasic>(n); }
    static Vector2 spriteScale(eng::Node *spell) {
        // Needs a projectile built with its sprite; without one the cast yields null and is
        // dereferenced.
        return dynamic_cast<eng::Node2D *>(spell->get_node_or_null(NodePath("Sprite")))->get_scale();
    }
    static String currentAnimation(eng::Node *spell) {
        // Needs the animation player. An empty string means that nothing is playing.
        return String(spell->get_node_or_null(NodePath("AnimationPlayer"))->call("get_current_animation"));
    }
    void addCaster() { root()->add_child(makeNode("Node", "Caster", CasterScript::kPath)); }
};

TEST_F(SpellTest, TableHoldsTheSettingsAndMethodsInOrder) {
    ensureLibrary();
    eng::ScriptClass *cls = eng::ScriptRegistry::find("SpellBasic");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->base_name, "RigidBody2D");
    const std::pair<const char *, Variant> props[] = {
        {"damage", 1.0}, {"speedX", 150.0}, {"speedY", 0.0}, {"maxDist", 48.0}, {"useRot", false}};
    // An ASSERT, because the loop indexes the registered table by the expected table's size and
    // must not run past its end. The method table below is checked the same way.
    ASSERT_EQ(cls->properties.size(), std::size(props));
    for (size_t i = 0; i < std::size(props); ++i) {
        const eng::ScriptProperty &p = cls->properties.items()[i];
        EXPECT_EQ(p.name, props[i].first);
        EXPECT_TRUE(p.default_value == props[i].second) << p.name;
    }
    const char *const methods[] = {"_ready",   "_physics_process", "onHit",    "fade",        "setPosition",
                                   "setTarget", "setCaster",       "getCaster", "getDamage",  "getCooldown",
                                   "setDamage", "setMaxDist",      "setSpeed",  "cast"};
    ASSERT_EQ(cls->methods.size(), std::size(methods));
    for (size_t i = 0; i < std::size(methods); ++i) EXPECT_EQ(cls->methods.items()[i].name, methods[i]) << i;
}

// Speeds are in the area's units, the expected velocity in global ones: facing.x times speedX, and
// speedY, each times the world scale. For the last row that is -1 * 10 * 3 = -30 and 20 * 3 = 60.
struct VelocityFollowsRow {
    const char *name;
    double worldScale;
    Vector2 facing;
    float speedX, speedY;
    Vector2 velocity;
};

const VelocityFollowsRow kVelocityFollowsRows[] = {
    {"right", 1, {1, 1}, 150, 0, {150, 0}},
    {"left", 1, {-1, 1}, 150, 0, {-150, 0}},
    {"left, scale 2", 2, {-1, 1}, 200, 0, {-400, 0}},
    {"falling, scale 3", 3, {-1, 1}, 10, 20, {-30, 60}},
};

using VelocityFollowsRows = RowTest<SpellTest, VelocityFollowsRow>;

TEST_P(VelocityFollowsRows, VelocityFollowsFacingAndWorldScaleAndTheSpriteTakesTheFacing) {
    const auto &c = GetParam();
    // The world comes first and the speeds are set before add_child, because entering the tree
    // runs _ready, which fixes the velocity from both. The check right after add_child therefore
    // needs no frame.
    addWorld(c.worldScale);
    eng::RigidBody2D *spell = makeSpell();
    spell->set("speedX", c.speedX);
    spell->set("speedY", c.speedY);
    spell->call("setPosition", Vector2(40, 8));
    // The caller puts the facing on the body's own scale; the first frame moves it to the sprite
    // and leaves the body at (1, 1).
    spell->set_scale(c.facing);
    area->add_child(spell);
    EXPECT_EQ(spell->get_linear_velocity(), c.velocity);

    // What the frame does to the scales, read before the step writes the body back.
    spell->call("_physics_process", kDt);
    EXPECT_EQ(spell->get_scale(), Vector2(1, 1));
    EXPECT_EQ(spriteScale(spell), c.facing);
    step(8, kDt);
    EXPECT_EQ(spell->get_linear_velocity(), c.velocity) << "set once, never changed";
    // The position is local to the scaled area while the velocity is global, hence the factor. At
    // scale 2 to the left, -400 * 8 / 64 is -50 global units, which the body's position shows as
    // -25.
    Vector2 travelled = (spell->get_position() - Vector2(40, 8)) * float(c.worldScale);
    EXPECT_NEAR(travelled.x, c.velocity.x * 8 * kDt, 1e-3);
    EXPECT_NEAR(travelled.y, c.velocity.y * 8 * kDt, 1e-3);
    EXPECT_EQ(spriteScale(spell), c.facing);
}

INSTANTIATE_TEST_SUITE_P(SpellTest, VelocityFollowsRows, ::testing::ValuesIn(kVelocityFollowsRows), ByName());

TEST_F(SpellTest, WithoutALoaderTheSceneVelocityStays) {
    // The second argument leaves the loader out, and with it the source of the world scale. A
    // computed velocity would be (-300, 0), so the odd (5, -3) set below shows that _ready wrote
    // nothing. The facing still reaches the sprite.
    addWorld(2, "loader");
    eng::RigidBody2D *spell = makeSpell();
    spell->set_linear_velocity(Vector2(5, -3));
    spell->set_scale(Vector2(-1, 1));
    area->add_child(spell);
    EXPECT_EQ(spell->get_linear_velocity(), Vector2(5, -3));
    step(1, kDt);
    EXPECT_EQ(spriteScale(spell), Vector2(-1, 1));
}

// Under world scale 2 the step moves the body 2 global units a frame, 1 in the area's units, and
// the range counts in the area's units: 48 travelled is still in range, 49 is beyond.
struct FadesOnlyRow {
    const char *name;
    Vector2 facing;
    float speedX, speedY;
};

const FadesOnlyRow kFadesOnlyRows[] = {{"right", {1, 1}, 64, 0}, {"left", {-1, 1}, 64, 0}, {"down", {1, 1}, 0, 64}};

using FadesOnlyRows = RowTest<SpellTest, FadesOnlyRow>;

TEST_P(FadesOnlyRows, FadesOnlyBeyondItsRangeInTheAreasUnits) {
    const auto &c = GetParam();
    addWorld(2);
    eng::RigidBody2D *spell = makeSpell();
    spell->set("speedX", c.speedX);
    spell->set("speedY", c.speedY);
    // Damage 3 and mask 6 differ both from the defaults and from the zeros a fade sets, so the
    // checks below can tell an untouched value from a cleared one. maxDist stays at its default of
    // 48.
    spell->set("damage", 3.0);
    spell->set_collision_mask(6);
    spell->call("setPosition", Vector2(100, 20));
    spell->set_scale(c.facing);
    area->add_child(spell);

    // A frame's script sees the position left by the previous step, and the body moves afterwards.
    // After 49 steps the body is at 49, but the script has last measured 48.
    step(49, kDt); // the 49th frame found 48 travelled
    EXPECT_NEAR(spell->get_position().distance_to(Vector2(100, 20)), 49, 1e-4);
    EXPECT_EQ(currentAnimation(spell), String());
    EXPECT_EQ(float(spell->call("getDamage")), 3.0f);
    EXPECT_EQ(spell->get_collision_mask(), 6);
    step(1, kDt); // and the 50th 49
    EXPECT_EQ(currentAnimation(spell), String("Fade"));
    // A fading projectile is harmless: the frame that starts the animation also brings the damage
    // and the collision mask to zero.
    EXPECT_EQ(float(spell->call("getDamage")), 0.0f);
    EXPECT_EQ(spell->get_collision_mask(), 0);
}

INSTANTIATE_TEST_SUITE_P(SpellTest, FadesOnlyRows, ::testing::ValuesIn(kFadesOnlyRows), ByName());

// A "Fade" that has ended without freeing the projectile starts again on the next frame while the
// projectile is still beyond its range; in between it deals its damage.
struct FadeRestartsRow {
    const char *name;
    bool animPlayer;
    bool backInRange;
    bool restarts;
};

const FadeRestartsRow kFadeRestartsRows[] = {
    {"beyond range", true, false, true},
    {"back in range", true, true, false},
    {"no animation player", false, false, false},
};

using FadeRestartsRows = RowTest<SpellTest, FadeRestartsRow>;

TEST_P(FadeRestartsRows, FadeRestartsBeyondRange) {
    const auto &c = GetParam();
    addWorld(1);
    SpellKit kit;
    kit.animPlayer = c.animPlayer;
    eng::RigidBody2D *spell = makeSpell(kit);
    spell->set("maxDist", 4.0);
    spell->set("damage", 2.0);
    spell->call("setPosition", Vector2(0, 0));
    area->add_child(spell);
    // Moved after add_child, so the start stays at (0, 0) and the first frame already measures 10
    // against a range of 4, without waiting for the flight.
    spell->set_position(Vector2(10, 0));
    step(1, kDt);
    if (!c.animPlayer) {
        EXPECT_EQ(float(spell->call("getDamage")), 2.0f) << "never fades";
        // Well past the 16 frames a fade would last, so neither a late start nor a late end goes
        // unnoticed.
        step(40, kDt);
        EXPECT_EQ(float(spell->call("getDamage")), 2.0f);
        return;
    }
    ASSERT_EQ(currentAnimation(spell), String("Fade"));
    int frames = 0;
    // The cap turns a fade that never ends into a failed assertion instead of a hanging test; 0.25
    // seconds should need about 16 frames.
    while (currentAnimation(spell) == String("Fade") && frames < 64) {
        step(1, kDt);
        ++frames;
    }
    ASSERT_LT(frames, 64) << "the fade never ended";
    EXPECT_EQ(float(spell->call("getDamage")), 2.0f) << "between the end and the restart";
    // One unit from the start is within the range of 4, so the next frame has no reason to fade
    // again and the damage stays at 2.
    if (c.backInRange) spell->set_position(Vector2(1, 0));
    step(1, kDt);
    EXPECT_EQ(currentAnimation(spell) == String("Fade"), c.restarts);
    EXPECT_EQ(float(spell->call("getDamage")), c.restarts ? 0.0f : 2.0f);
}

INSTANTIATE_TEST_SUITE_P(SpellTest, FadeRestartsRows, ::testing::ValuesIn(kFadeRestartsRows), ByName());

// The casters' own order: the projectile is configured and turned outside the tree, then added
// inside the caster's frame, so the step writes it back before its own first frame.
struct CastTurnsRow {
    const char *name;
    Vector2 facing;
    bool useRot;
    const char *target; // under the area; null: no node at the target path
    bool loader;
    bool turns;
};

// Turning needs useRot, a target node and the loader together. Each of the last three rows takes
// away one of them and expects the rotation to stay 0.
const CastTurnsRow kCastTurnsRows[] = {
    {"facing right", {1, 1}, true, "Target", true, true},
    {"facing left", {-1, 1}, true, "Target", true, true},
    {"without useRot", {-1, 1}, false, "Target", true, false},
    {"target missing", {1, 1}, true, nullptr, true, false},
    {"no loader", {-1, 1}, true, "Target", false, false},
};

using CastTurnsRows = RowTest<SpellTest, CastTurnsRow>;

TEST_P(CastTurnsRows, CastTurnsTowardsTheTargetInTheCallersOrder) {
    const Vector2 start(40, 40), targetPos(10, 20);
    // The target lies 30 to the left and 20 above, so the angle is atan2(-20, -30), about -2.554.
    // One turn more makes the 3.730 that cast is expected to leave on the body, for either facing.
    const double angle = std::atan2(double(targetPos.y - start.y), double(targetPos.x - start.x));
    const auto &c = GetParam();
    addWorld(2, c.loader ? "" : "loader");
    auto *target = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Target"));
    target->set_position(targetPos);
    area->add_child(target);
    eng::Node *caster = makeNode("Node2D", "Npc");
    area->add_child(caster);
    addCaster();
    eng::RigidBody2D *spell = makeSpell();
    spell->set("useRot", c.useRot);
    // Only stored here; it runs inside step below, while the locals it captures by reference are
    // still alive.
    CasterScript::action() = [&] {
        spell->call("setPosition", start);
        spell->call("setTarget", String(c.target ? "/root/Area/Target" : "/root/Area/Nobody"));
        spell->call("setCaster", String("/root/Area/Npc"));
        spell->set_scale(c.facing);
        spell->call("cast");
        float expected = c.turns ? float(angle + 2 * M_PI) : 0.0f;
        EXPECT_FLOAT_EQ(spell->get_rotation(), expected) << "one turn above, before the tree";
        area->add_child(spell);
        EXPECT_EQ(float(spell->call("getCooldown")), 2.0f);
    };
    // The first frame runs the action and adds the projectile, too late for that frame's snapshot;
    // the second is the projectile's own first frame, which moves the facing to the sprite.
    step(2, kDt);
    ASSERT_TRUE(spell->is_inside_tree());
    EXPECT_EQ(spell->call("getCaster"), eng::from_object(caster));
    if (c.turns) {
        // The sprite, which carries the facing, points at the target whichever way the caster faced.
        auto *sprite = dynamic_cast<eng::Node2D *>(spell->get_node_or_null(NodePath("Sprite")));
        // The first column is the sprite's x axis in global space, normalised to remove the world
        // scale. Comparing cosine and sine instead of angles makes whole turns irrelevant.
        Vector2 axis = sprite->get_global_transform().elements[0].normalized();
        EXPECT_NEAR(axis.x, std::cos(angle), 1e-4);
        EXPECT_NEAR(axis.y, std::sin(angle), 1e-4);
    }
    EXPECT_GT(spell->get_rotation(), -M_PI - 1e-6) << "the step normalised the turn";
    EXPECT_LE(spell->get_rotation(), M_PI + 1e-6);
    if (c.loader) EXPECT_EQ(spell->get_linear_velocity(), Vector2(300 * c.facing.x, 0)) << "the turn leaves the velocity alone";
}

INSTANTIATE_TEST_SUITE_P(SpellTest, CastTurnsRows, ::testing::ValuesIn(kCastTurnsRows), ByName());

TEST_F(SpellTest, CasterIsTheLiveNodeAtItsPathOrNone) {
    addWorld(1);
    eng::Node *caster = makeNode("Node2D", "Npc");
    area->add_child(caster);
    eng::RigidBody2D *spell = makeSpell();
    EXPECT_EQ(spell->call("getCaster"), Variant()) << "outside the tree";
    spell->call("setCaster", String("/root/Area/Npc"));
    // A path is resolved only when getCaster is called, so one set outside the tree finds nothing
    // yet, and starts to work once the projectile has been added.
    EXPECT_EQ(spell->call("getCaster"), Variant()) << "an absolute path outside the tree";
    area->add_child(spell);

    const struct {
        const char *name;
        const char *path;
        bool found;
    } cases[] = {{"absolute", "/root/Area/Npc", true}, {"relative", "../Npc", true},
                 {"empty names no one, not the projectile", "", false}, {"unknown", "/root/Area/Nobody", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        spell->call("setCaster", String(c.path));
        EXPECT_EQ(spell->call("getCaster"), c.found ? eng::from_object(caster) : Variant());
    }
    spell->call("setCaster", String("/root/Area/Npc"));
    // Deletion is deferred to the end of the frame, hence the step. The path still names the old
    // node, and the lookup must answer null, not a dangling object.
    caster->queue_free();
    step(1, kDt);
    EXPECT_EQ(spell->call("getCaster"), Variant()) << "a freed caster";
}

TEST_F(SpellTest, LateSettingsAndHits) {
    addWorld(1);
    eng::RigidBody2D *spell = makeSpell();
    spell->call("setPosition", Vector2(0, 0));
    area->add_child(spell);
    Vector2 v = spell->get_linear_velocity();
    spell->call("setSpeed", 5.0, 7.0);
    spell->call("setDamage", 9.0);
    step(1, kDt);
    EXPECT_EQ(spell->get_linear_velocity(), v) << "the speed counted only in _ready";
    EXPECT_EQ(float(spell->call("getDamage")), 9.0f);
    // The id is taken while the node is alive: after the step the pointer must not be touched,
    // whereas an id can still be looked up.
    uint64_t id = spell->get_instance_id();
    spell->call("onHit", String("whatever"));
    step(1, kDt);
    EXPECT_EQ(eng::ObjectDB::get(id), nullptr) << "onHit frees it";
}

} // namespace
