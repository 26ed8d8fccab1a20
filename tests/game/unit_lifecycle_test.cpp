// The unit base: its registered table, readiness and what a failed readiness leaves, the player
// lookup, the virtual operations as subclasses answer them, and the sprite-side accessors.

#include "UnitFixture.hpp"

#include "runtime/Script.hpp"

#include <cmath>

using namespace testing_support;

namespace {

// The hero of the tests: answers the virtual operations as the player class does.
class HeroUnit : public pelko::Unit {
public:
    // Static, so the count can still be read after the object itself has been destroyed.
    static inline int destroyed = 0;
    bool readyRan = false;
    ~HeroUnit() override { ++destroyed; }
    bool isPlayer() override { return true; }
    bool isNpc() override { return false; }
    godot::String getName() override { return "hero"; }
    // Runs the base readiness first and then sets the flag, so readyRan shows that the engine's
    // call reached this override. It does not show that the base got through all its steps, since
    // a base that stops early returns here as well.
    void _ready() override {
        pelko::Unit::_ready();
        readyRan = true;
    }
};

// Overrides just these two answers and leaves isPlayer to the base, so a guard also shows what the
// base says there.
class NpcUnit : public pelko::Unit {
public:
    bool isNpc() override { return true; }
    godot::String getName() override { return "Guard"; }
};

// Compared index by index with the registered table, so order counts as much as content. A method
// registered, removed or moved needs the same change at the same place here.
const char *const kMethods[] = {
    "_ready", "_physics_process", "getPlayer", "isUnit", "isPlayer", "isNpc", "isInvulnerable", "isFacingRight",
    "isOnGround", "isDead", "isAlive", "isJumping", "isOnBattle", "isKilledByPlayer", "getName", "canJump",
    "canAttack", "getArmor", "getBodySize", "getSpawnPos", "setInvulnerable", "setOnWater", "isOnWater",
    "setOnPlatform", "isOnPlatform", "setPlatform", "getPlatform", "isEnabled", "setEnabled", "getScale", "setScale",
    "getAreaScript", "getExtraScript", "setExtraScript", "isSpawning", "setSpawning", "disableDamageArea",
    "isDamageAreaEnabled", "getHealth", "setHealth", "decreaseHealth", "increaseHealth", "stopTalking", "isTalking",
    "speakPop", "speak", "updateAnimationSpeed", "getCurrentAnimation", "distanceTo", "setModulateColor", "playSfx",
    "onBattleStart", "onBattleEnd", "onCustomEvent", "setExtraOption", "onActivate", "canActivate", "onShurikenUsed",
    "getVelocityX", "getVelocityY", "setVelocity", "setVelocityY", "setMoveForce", "getMoveForce", "setMoveForceY",
    "getMoveForceY", "getGravity", "setMoveMode", "setMoveModeWalk", "setMoveModeRun", "setMoveModePlayer",
    "stopMoving", "stopMovingForced", "getSpeedModifier", "setSpeedModifier", "updateFacing", "setFacingRight",
    "faceTarget", "moveToPos", "moveToPosition", "moveToPosNoPathfinding", "moveToPositionNoPathfinding",
    "followUnit", "setDirection", "getDirection", "slowDownVelocityX", "canFlyWithVelocity", "canMoveDist",
    "canMoveRight", "canMoveLeft", "canMoveDown", "canMoveUp", "canJumpRight", "canJumpLeft", "hasFloorRight",
    "hasFloorLeft", "getMeleeReachRange", "getMeleeAttackPosForTarget", "canReachTargetMelee", "hit", "forceHit",
    "hitThrowBack", "hitThrowBackForced", "hitThrowBackPos", "resize",
    // Added to the unit's class by the player's table, after the unit's own.
    "getHealthPercent",
};

TEST(UnitRegistration, TableHoldsTheSettingsAndMethodsInOrder) {
    // This test has no fixture behind it, so it sets up the library itself before asking the
    // registry for the class.
    ensureLibrary();
    eng::ScriptClass *cls = eng::ScriptRegistry::find("Unit");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->base_name, "KinematicBody2D");

    struct Prop {
        const char *name;
        Variant value;
    };
    // The literals fix the type as well as the value: 1.0 is a real and false a bool, so a default
    // registered as the integer 1 does not match.
    const Prop props[] = {{"bodySize", 1.0},   {"baseHP", 100.0},      {"armor", 0.0},     {"strength", 1.0},
                          {"meleeRange", 16.0}, {"hitTimerBase", 1.0}, {"canSleep", false}, {"showMode", false}};
    // Fatal on a mismatch, because the loop below indexes the registered table by the length of
    // this list and would read past the end of a shorter one.
    ASSERT_EQ(cls->properties.size(), std::size(props));
    for (size_t i = 0; i < std::size(props); ++i) {
        const eng::ScriptProperty &p = cls->properties.items()[i];
        EXPECT_EQ(p.name, props[i].name);
        // The type is compared apart from the value, so the test does not depend on how equality
        // treats an integer against a real.
        EXPECT_EQ(p.default_value.get_type(), props[i].value.get_type()) << p.name;
        EXPECT_TRUE(p.default_value == props[i].value) << p.name;
    }

    ASSERT_EQ(cls->methods.size(), std::size(kMethods));
    for (size_t i = 0; i < std::size(kMethods); ++i) EXPECT_EQ(cls->methods.items()[i].name, kMethods[i]) << i;
}

class UnitReady : public UnitTest {};

// One way to leave readiness incomplete. An empty skipService leaves the services whole, a null
// trim leaves the kit as it is, and noRoot replaces the whole world setup, so skipService is not
// read in that row.
struct MissingPieceCase {
    const char *what;
    std::string skipService;
    bool noRoot;
    void (*trim)(UnitKit &);
    bool noBubbleScene;
    const char *mark; // the sound player's, readied first, then the unit's
};

// The marks show who stopped where. Without the loader both the sound player and the unit stop at
// it, giving "!loader!loader"; without a root the sound player stops at the loader but the unit
// already at achievements_core. The other rows hold one mark, the unit's.
const MissingPieceCase kMissingPieceRows[] = {
    {"no root object yet", "", true, nullptr, false, "!loader!achievements_core"},
    {"achievements_core", "achievements_core", false, nullptr, false, "!achievements_core"},
    {"data", "data", false, nullptr, false, "!data"},
    {"loader", "loader", false, nullptr, false, "!loader!loader"},
    {"current area", "area", false, nullptr, false, "!area"},
    {"sound player", "", false, [](UnitKit &s) { s.samplePlayer = false; }, false, "!samplePlayer"},
    {"animation player", "", false, [](UnitKit &s) { s.animPlayer = false; }, false, "!animPlayer"},
    {"sprite", "", false, [](UnitKit &s) { s.sprite = false; }, false, "!sprite"},
    {"speech-bubble scene", "", false, nullptr, true, "!dialogPop.is_valid()"},
};

using MissingPieceRows = RowTest<UnitReady, MissingPieceCase>;

TEST_P(MissingPieceRows, EachMissingPieceStopsReadinessWithItsMark) {
    const MissingPieceCase &c = GetParam();
    if (c.noRoot) {
        // With no world built, the area is made by hand so that the unit still has a parent to be
        // added to.
        area = dynamic_cast<eng::Node2D *>(makeRecorder("Node2D", "Area", &areaRec));
        root()->add_child(area);
    } else {
        addWorld(1.0, c.skipService);
    }
    // Moved after the world is built and before the unit is added, so the unit's readiness is what
    // meets the changed root.
    if (c.noBubbleScene) eng::set_resource_root(std::string(PELKO_TEST_FIXTURES) + "/world");
    UnitKit kit;
    // Each setting would leave a trace if readiness went on: baseHP 40 would replace the health of
    // 100, "Walk" would set hasWalk and "Spawn" would set isSpawning.
    kit.animations = {"Walk", "Spawn"};
    kit.extraScript = true;
    kit.properties = {{"baseHP", 40.0}};
    if (c.trim) c.trim(kit);
    // Must be in place before addUnit, since readiness runs as the unit enters the tree.
    MarkCapture marks;
    eng::Node2D *n = addUnit("U", Vector2(10, 10), kit);
    // The whole string is compared, so a second mark from a later step fails the row too.
    EXPECT_EQ(marks.take(), c.mark);
    pelko::Unit *u = unitOf(n);
    ASSERT_NE(u, nullptr);
    // The later steps never ran: no health from the scene, no animations seen, no hooks.
    EXPECT_EQ(u->getHealth(), 100.0f);
    EXPECT_FALSE(u->hasWalk);
    EXPECT_FALSE(u->isSpawning());
    EXPECT_EQ(extraOf(n)->count("onNpcReady"), 0);
    // The node stays and its frame step keeps running on what it has.
    MarkCapture stepMarks;
    step(3);
    EXPECT_EQ(n->get_parent(), area);
    // Marks raised while stepping are collected but not compared, as the frames may raise some for
    // the missing piece.
    stepMarks.take();
}

INSTANTIATE_TEST_SUITE_P(UnitReady, MissingPieceRows, ::testing::ValuesIn(kMissingPieceRows), ByWhat());

TEST_F(UnitReady, AReadyUnitTakesItsSettingsAnimationsAndServices) {
    addWorld(2.0);
    UnitKit kit;
    // "Jump" is left out so that hasJump has a false case beside the true ones, and "Spawn" is
    // what starts the unit off spawning.
    kit.animations = {"Walk", "Fly", "Spawn"};
    kit.extraScript = true;
    kit.damageArea = true;
    kit.properties = {{"baseHP", 40.0}};
    eng::Node2D *n = addUnit("U", Vector2(12, 34), kit);
    pelko::Unit *u = unitOf(n);
    EXPECT_EQ(u->getHealth(), 40.0f);
    // A fraction, not a figure out of a hundred: health 40 of baseHP 40 gives 1.0.
    EXPECT_EQ(u->getHealthPercent(), 1.0f);
    EXPECT_EQ(u->moveForce, 24.0f);
    EXPECT_EQ(u->throwBackForce, 400.0f); // S × 200
    EXPECT_EQ(u->getSpawnPos(), Vector2(12, 34));
    EXPECT_TRUE(u->hasWalk);
    EXPECT_FALSE(u->hasJump);
    EXPECT_TRUE(u->hasFly);
    EXPECT_TRUE(u->isSpawning());
    EXPECT_TRUE(u->isDamageAreaEnabled());
    EXPECT_EQ(eng::to_object(n->call("getAreaScript")), area);

    Recorder *brain = extraOf(n);
    // Fatal, because the next line indexes the first recorded call and its first argument.
    ASSERT_EQ(brain->count("onNpcReady"), 1);
    EXPECT_EQ(eng::to_object(brain->argsOf("onNpcReady")[0][0]), n);

    // A spawning unit neither runs its behaviour step nor moves.
    step(2);
    EXPECT_EQ(brain->count("checkAI"), 0);
    EXPECT_EQ(pos(n), Vector2(12, 34));
    // Once spawning is cleared, one frame gives exactly one checkAI, so the zero above came from
    // the spawning state and not from a script that was never attached.
    n->call("setSpawning", false);
    step(1);
    EXPECT_EQ(brain->count("checkAI"), 1);

    // A new window size reaches the unit through the loader's signal.
    services.loader->call("setScale", 3.0);
    // The same factor at the new scale: 3 × 200 = 600, up from 400 at scale 2.
    EXPECT_EQ(u->throwBackForce, 600.0f);
    // Running readiness again by name does not connect the signal twice.
    eng::Log::clear();
    n->call("_ready");
    EXPECT_FALSE(eng::Log::contains("already connected")) << eng::Log::errors_text();
}

TEST_F(UnitReady, ShowModeSilencesTheUnitsOwnScriptButNotOneHandedOver) {
    addWorld();
    UnitKit kit;
    kit.extraScript = true;
    kit.properties = {{"showMode", true}};
    eng::Node2D *n = addUnit("U", Vector2(10, 10), kit);
    step(2);
    EXPECT_EQ(extraOf(n)->count("onNpcReady"), 0);
    EXPECT_EQ(extraOf(n)->count("checkAI"), 0);
    // The unit's own script is not even taken up, rather than held and left uncalled.
    EXPECT_EQ(n->call("getExtraScript").get_type(), Variant::NIL);

    Recorder *given = nullptr;
    eng::Node *script = makeRecorder("Node", "Brain", &given);
    root()->add_child(script);
    eng::Node2D *m = makeUnit("V", kit);
    // Handed over before add_child, so the script is already there when readiness runs and can
    // receive onNpcReady. The kit still has showMode on, which leaves the handover as the
    // difference from the first unit.
    m->call("setExtraScript", eng::from_object(script));
    area->add_child(m);
    step(1);
    EXPECT_EQ(given->count("onNpcReady"), 1);
    EXPECT_EQ(given->count("checkAI"), 1);
}

TEST_F(UnitReady, APlainUnitAsksTheAreaForThePlayerUntilItAnswers) {
    addWorld();
    eng::Node2D *n = addUnit("U", Vector2(10, 10));
    EXPECT_EQ(n->call("getPlayer").get_type(), Variant::NIL);
    EXPECT_EQ(n->call("getPlayer").get_type(), Variant::NIL);
    // A nil answer is not remembered: two calls, two questions to the area.
    EXPECT_EQ(areaRec->count("getPlayer"), 2);
    eng::Node2D *player = addPlayer(Vector2(0, 0));
    EXPECT_EQ(eng::to_object(n->call("getPlayer")), player);
    EXPECT_EQ(eng::to_object(n->call("getPlayer")), player);
    // The third question brings the player and the fourth call is answered from what the unit
    // kept, so the count stops at 3.
    EXPECT_EQ(areaRec->count("getPlayer"), 3);
    // A player the scene has freed counts as none and is asked for again.
    areaRec->answer("getPlayer", Variant());
    // The area's answer is set to nil first, so it cannot hand back the freed node when the unit
    // asks again.
    eng::destroy(player);
    EXPECT_EQ(n->call("getPlayer").get_type(), Variant::NIL);
    EXPECT_EQ(areaRec->count("getPlayer"), 4);
}

TEST_F(UnitReady, SubclassesAnswerTheUnitsTableThroughTheirOverrides) {
    addWorld();
    // Reset here because the static count would carry over if the test ran again in the same
    // process.
    HeroUnit::destroyed = 0;
    eng::Node2D *hero = nullptr;
    eng::Node2D *guard = nullptr;
    {
        // The scope decides which class addUnit builds and ends with its block, so the hero's kind
        // does not reach the guard.
        auto scope = UnitKindScope::of<HeroUnit>();
        hero = addUnit("Hero", Vector2(10, 10));
    }
    {
        auto scope = UnitKindScope::of<NpcUnit>();
        guard = addUnit("Guard", Vector2(30, 10));
    }
    // An unchecked cast, valid because this unit was built inside the HeroUnit scope.
    auto *h = static_cast<HeroUnit *>(unitOf(hero));
    EXPECT_TRUE(h->readyRan);
    EXPECT_TRUE(bool(hero->call("isPlayer")));
    EXPECT_FALSE(bool(hero->call("isNpc")));
    EXPECT_EQ(String(hero->call("getName")), String("hero"));
    EXPECT_FALSE(bool(guard->call("isPlayer")));
    EXPECT_TRUE(bool(guard->call("isNpc")));
    EXPECT_EQ(String(guard->call("getName")), String("Guard"));
    // The player moves at its own speed and is its own player, without asking the area.
    EXPECT_EQ(h->moveForce, 80.0f);
    EXPECT_EQ(unitOf(guard)->moveForce, 24.0f);
    EXPECT_EQ(eng::to_object(hero->call("getPlayer")), hero);
    EXPECT_EQ(areaRec->count("getPlayer"), 0);
    // Destroyed through the virtual destructor, so the subclass's own destructor runs too.
    eng::destroy(hero);
    // Read through the class, since h no longer points to a live object.
    EXPECT_EQ(HeroUnit::destroyed, 1);
}

TEST_F(UnitReady, ScaleAndAnimationAreTheSpritesAndThePlayersNotTheBodys) {
    addWorld();
    eng::Node2D *n = addUnit("U", Vector2(10, 10));
    auto *sprite = dynamic_cast<eng::Node2D *>(n->get_node_or_null(eng::NodePath("Sprite")));
    n->call("setScale", Vector2(2, 3));
    EXPECT_EQ(sprite->get_scale(), Vector2(2, 3));
    // The body keeps its own scale of 1, so code that needs the visible size has to ask the unit's
    // getScale and not the node's get_scale.
    EXPECT_EQ(n->get_scale(), Vector2(1, 1));
    EXPECT_EQ(Vector2(n->call("getScale")), Vector2(2, 3));

    EXPECT_EQ(String(n->call("getCurrentAnimation")), String(""));
    n->get_node_or_null(eng::NodePath("AnimationPlayer"))->call("play", String("Walk"));
    EXPECT_EQ(String(n->call("getCurrentAnimation")), String("Walk"));
    // The field did not follow the animation started directly on the player, whereas
    // getCurrentAnimation did. The two can differ, so one cannot stand in for the other.
    EXPECT_EQ(unitOf(n)->currentAnimation, String("Idle"));
}

} // namespace
