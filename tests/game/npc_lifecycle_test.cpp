// Characters: the registered table, start-up, the animation chosen every frame, death with its
// calls and drop, the removal of the node, despawning, respawning and the saved record.

#include "NpcFixture.hpp"

#include "runtime/world/AnimationPlayer.hpp"

using namespace testing_support;

namespace {

// Forty of these steps make 0.625 s, the time within which the tests below expect the "Death" and
// "Jump" animations to have ended.
constexpr double kDt = 1.0 / 64;

// Compared index by index with the registered table, so a new method has to be added at the place
// where it is registered, not merely at the end.
const char *const kNpcMethods[] = {
    "_onWeaponArea", "_onDamageArea_bodyEnter", "isEnemy", "isBoss", "isMinion", "isCasting", "isFirstKill",
    "getSpawnedBy", "setSpawnedBy", "setFirstKill", "setController", "killGivesScore", "setGivesScore",
    "setSpellSpeedY", "castSpell", "startCasting", "stopCasting", "canCastSpell", "enableSword", "disableSword",
    "startAttacking", "attack", "getEnemyInHorizontalRange", "getEnemyTarget", "checkAttackerMelee", "onHit",
    "changeDirection", "doJump", "doJumpVec", "findNearEnemy", "distanceToTarget", "moveDirectionCheck",
    "followTarget", "doMoveSimple", "doPatrol", "tryJump", "doRoam", "standInPlaceFor", "playAnimation",
    "playerAction", "checkDrops", "setIdleAnimation", "setWalkAnimation", "setFlyAnimation", "deSpawn",
    "despawnMinions", "reSpawn", "saveData", "loadData", "animFinished",
};

// Gives null for a unit built without an animation player, so a case that uses such a kit must not
// follow the pointer.
eng::AnimationPlayer *animOf(eng::Node *n) {
    return dynamic_cast<eng::AnimationPlayer *>(n->get_node_or_null(NodePath("AnimationPlayer")));
}

// The library has to be set up before the class can be found. Both sizes are asserted ahead of the
// loops, because these index the registered table by the length of the expected one.
TEST(NpcRegistration, TableHoldsTheSettingsAndMethodsInOrder) {
    ensureLibrary();
    eng::ScriptClass *cls = eng::ScriptRegistry::find("NPC");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->base_name, "Unit");
    const std::pair<const char *, Variant> props[] = {{"flagBoss", false}, {"ally", false},  {"ability", String()},
                                                      {"npcName", String()}, {"dropItem", String()}, {"sightReach", 128.0}};
    ASSERT_EQ(cls->properties.size(), std::size(props));
    for (size_t i = 0; i < std::size(props); ++i) {
        const eng::ScriptProperty &p = cls->properties.items()[i];
        EXPECT_EQ(p.name, props[i].first);
        // The type is compared as well as the value, since a comparison of values alone may treat
        // a whole number and a fraction as equal.
        EXPECT_EQ(p.default_value.get_type(), props[i].second.get_type()) << p.name;
        EXPECT_TRUE(p.default_value == props[i].second) << p.name;
    }
    ASSERT_EQ(cls->methods.size(), std::size(kNpcMethods));
    for (size_t i = 0; i < std::size(kNpcMethods); ++i) EXPECT_EQ(cls->methods.items()[i].name, kNpcMethods[i]) << i;
}

// The calls go by name through the node, as the engine and scripts make them, not through the C++
// object.
TEST_F(NpcTest, VirtualOperationsAnswerThroughTheUnitsTable) {
    world();
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"npcName", String("ogre")}}));
    EXPECT_TRUE(bool(n->call("isNpc")));
    EXPECT_FALSE(bool(n->call("isPlayer")));
    EXPECT_EQ(String(n->call("getName")), String("ogre"));
    // Reached by name through the override: the behaviour script filters the damage.
    extraOf(n)->answer("onHit", 0.25);
    // The damage of 5 goes in and the script's 0.25 comes out: the answer is the new damage
    // itself, not a factor.
    EXPECT_EQ(float(n->call("onHit", 5.0, Variant())), 0.25f);
    // A modifier of 2 turns the jump asked for with 1 into 1 / 2 = 0.5 on both axes.
    n->call("setSpeedModifier", 2.0);
    n->call("doJump", 1.0);
    EXPECT_EQ(npcOf(n)->jumpFactor, Vector2(0.5f, 0.5f));
    EXPECT_TRUE(npcOf(n)->jumpRequested);
}

// The mark is the text expected from the failed check during start-up; an empty one means that no
// check failed.
struct StartUpRow {
    const char *name;
    bool ally;
    const char *ability;
    bool spell, weapon;
    const char *mark;
};

// An empty ability is no failure: it leaves no mark and no spell, and the sword is still loaded. A
// path that does not load leaves the unit without either.
const StartUpRow kStartUpRows[] = {
    {"enemy without ability", false, "", false, true, ""},
    {"ally with ability", true, "res://scenes/spells/bolt.tscn", true, true, ""},
    // A failed ability ends the set-up before the sword is loaded.
    {"ability that fails", false, "res://scenes/nothing.tscn", false, false, "!spell.is_valid()"},
};

using StartUpRows = RowTest<NpcTest, StartUpRow>;

TEST_P(StartUpRows, StartUpSetsGroupConnectionsAndLoadsItsScenes) {
    const auto &c = GetParam();
    world();
    // In place before the unit is made, because start-up runs while it is added and its marks
    // would otherwise be missed.
    MarkCapture marks;
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"ally", c.ally}, {"ability", String(c.ability)}}));
    EXPECT_EQ(marks.take(), c.mark);
    pelko::NPC *npc = npcOf(n);
    // Set even in the row whose ability fails, so the group and the connections checked below do
    // not depend on the scenes having loaded.
    EXPECT_EQ(String(n->get_meta("group")), String(c.ally ? "ally" : "enemy"));
    EXPECT_EQ(bool(n->call("isEnemy")), !c.ally);
    EXPECT_EQ(npc->spell.is_valid(), c.spell);
    EXPECT_EQ(npc->weapon.is_valid(), c.weapon);
    EXPECT_TRUE(n->get_node(NodePath("DamageArea"))->is_connected("body_entered", n, "_onDamageArea_bodyEnter"));
    EXPECT_TRUE(animOf(n)->is_connected("animation_finished", n, "animFinished"));
    // Hidden until the first frame step writes the tint.
    auto *sprite = dynamic_cast<eng::Node2D *>(n->get_node(NodePath("Sprite")));
    EXPECT_EQ(sprite->get_modulate().a, 0.0f);
    step(1, kDt);
    EXPECT_EQ(sprite->get_modulate().a, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(NpcTest, StartUpRows, ::testing::ValuesIn(kStartUpRows), ByName());

// A row also switches on states of lower rank where it can, so a wrong order would show another
// name. Spawning comes first, then despawning or dead, attacking, casting and jumping, and
// movement last. An animation asked for by name stands above attacking.
TEST_F(NpcTest, AnimationFollowsTheStatesByPriority) {
    world();
    eng::Node2D *n = addNpc();
    pelko::NPC *npc = npcOf(n);
    // The defaults describe a living walker that stands on the ground and does nothing, so a case
    // names only what differs.
    struct State {
        bool spawning = false, despawning = false, dead = false, attacking = false, casting = false, jumping = false;
        Vector2 velocity;
        float onAirTime = 0;
        bool hasWalk = true, hasFly = false, override_ = false;
    };
    // Fills in a State from its defaults through a small function, which keeps each row of the
    // table to one expression.
    auto with = [](auto f) {
        State s;
        f(s);
        return s;
    };
    // Walking starts above a speed of 0.1 and ignores the sign: 0.1 stands, -0.2 walks. A flier
    // shows "Fly" only while it also moves vertically; at (1, 0) it falls back to the standing
    // animation.
    const struct {
        const char *name;
        State s;
        const char *shown;
    } cases[] = {
        {"spawning over all", with([](State &s) { s.spawning = s.despawning = s.dead = s.attacking = true; }), "Spawn"},
        {"despawning", with([](State &s) { s.despawning = s.attacking = true; }), "Death"},
        {"dead", with([](State &s) { s.dead = s.attacking = s.casting = true; }), "Death"},
        {"attacking over casting", with([](State &s) { s.attacking = s.casting = s.jumping = true; }), "Attack"},
        {"casting over jumping", with([](State &s) { s.casting = s.jumping = true; }), "Cast"},
        {"jumping", with([](State &s) { s.jumping = true; s.velocity = {30, 0}; }), "Jump"},
        {"standing at 0.1", with([](State &s) { s.velocity = {0.1f, 0}; }), "Stand"},
        {"walking", with([](State &s) { s.velocity = {-0.2f, 0}; }), "Walk"},
        {"flying", with([](State &s) { s.velocity = {1, 1}; s.onAirTime = 0.1f; s.hasWalk = false; s.hasFly = true; }), "Fly"},
        {"flying level", with([](State &s) { s.velocity = {1, 0}; s.onAirTime = 0.1f; s.hasWalk = false; s.hasFly = true; }), "Stand"},
        {"neither", with([](State &s) { s.velocity = {1, 1}; s.onAirTime = 0.1f; s.hasWalk = false; }), "Stand"},
        {"override kept", with([](State &s) { s.attacking = true; s.override_ = true; }), "Jump"},
    };
    // A name of its own for standing, so the rows also prove that the setting is used and not the
    // default "Idle".
    n->call("setIdleAnimation", String("Stand"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        npc->spawning = c.s.spawning;
        npc->despawning = c.s.despawning;
        npc->hp = c.s.dead ? 0 : 10;
        npc->attacking = c.s.attacking;
        npc->casting = c.s.casting;
        npc->jumping = c.s.jumping;
        npc->velocity = c.s.velocity;
        npc->onAirTime = c.s.onAirTime;
        npc->hasWalk = c.s.hasWalk;
        npc->hasFly = c.s.hasFly;
        // Cleared before the row's own request, because an override stays in force until its
        // animation ends and would hide the later rows.
        npc->animationOverride = false;
        if (c.s.override_) n->call("playAnimation", String("Jump"));
        // Called directly, so the choice is made from the values just written and not from what a
        // physics step made of them.
        npc->frameUpdate(float(kDt));
        EXPECT_EQ(npc->currentAnimation, String(c.shown));
    }
    // What is chosen is played; the spell cooldown counts down to 0 and no further.
    npc->animationOverride = false;
    npc->spawning = npc->despawning = npc->attacking = npc->casting = npc->jumping = false;
    npc->hp = 10;
    npc->velocity = {};
    n->call("setIdleAnimation", String("Idle"));
    npc->spellCooldown = 0.01f;
    // The step of 0.25 s is longer than the 0.01 s left, which would give -0.24 if the countdown
    // did not stop at 0.
    npc->frameUpdate(0.25f);
    EXPECT_EQ(String(animOf(n)->get_current_animation()), String("Idle"));
    EXPECT_EQ(npc->spellCooldown, 0.0f);
}

// An end is taken by one branch: "Attack" and "Cast" clear their own flags, and the end of another
// override clears the override and is reported to the script.
TEST_F(NpcTest, AnimationEndsClearTheirStates) {
    world();
    eng::Node2D *n = addNpc();
    pelko::NPC *npc = npcOf(n);
    Recorder *script = extraOf(n);
    const struct {
        const char *name;
        const char *requested; // with playAnimation; null: the state's own animation
        const char *ended;
        bool overrideAfter;
        bool hook;
    } cases[] = {
        {"attack", nullptr, "Attack", false, false},
        {"cast", nullptr, "Cast", false, false},
        {"override", "Jump", "Jump", false, true},
        // These take their own branch and never clear the override.
        {"override of attack", "Attack", "Attack", true, false},
        {"override of cast", "Cast", "Cast", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        npc->animationOverride = false;
        // Both flags are on in each row, so an end that does not clear its own flag is seen.
        npc->attacking = npc->casting = true;
        if (c.requested) n->call("playAnimation", String(c.requested));
        // The recorder keeps counting over the whole test, so a row compares with the number
        // before its own call.
        int hooks = script->count("onAnimFinished");
        n->call("animFinished", String(c.ended));
        EXPECT_EQ(npc->animationOverride, c.overrideAfter);
        EXPECT_EQ(script->count("onAnimFinished"), hooks + (c.hook ? 1 : 0));
        if (std::string(c.ended) == "Attack") EXPECT_FALSE(npc->attacking);
        if (std::string(c.ended) == "Cast") EXPECT_FALSE(npc->casting);
    }
    // A whole override, played through: shown while standing, its end reported with the node.
    npc->animationOverride = false;
    npc->attacking = npc->casting = false;
    n->call("playAnimation", String("Jump"));
    // Two steps are enough for the override to be chosen and played while its end is still ahead.
    step(2, kDt);
    EXPECT_EQ(String(animOf(n)->get_current_animation()), String("Jump"));
    step(40, kDt);
    ASSERT_GE(script->count("onAnimFinished"), 1);
    // The last call is the one wanted, since the override row of the table has already left an
    // earlier one.
    const auto &args = script->argsOf("onAnimFinished").back();
    EXPECT_EQ(eng::to_object(args[0]), n);
    EXPECT_EQ(String(args[1]), String("Jump"));
    EXPECT_FALSE(npc->animationOverride);
    EXPECT_EQ(String(animOf(n)->get_current_animation()), String("Idle"));

    // The end of "Spawn" lets the unit act; without a "Spawn" it stays spawning.
    n->call("setSpawning", true);
    // Counted after the unit is set spawning. Four steps must then add nothing, while the single
    // step after the end of "Spawn" adds exactly one.
    int thinks = script->count("checkAI");
    step(4, kDt);
    EXPECT_EQ(script->count("checkAI"), thinks) << "a spawning unit is not driven";
    n->call("animFinished", String("Spawn"));
    step(1, kDt);
    EXPECT_EQ(script->count("checkAI"), thinks + 1);
}

struct DeathCallsRow {
    const char *name;
    bool boss, ally;
    const char *sound;
    std::vector<std::string> calls;
};

// The order is part of what is tested. The drop comes before the script hears of the death, and
// the boss display is updated last. The ally has a drop set as well, yet no spawnPickup is
// expected for it.
const DeathCallsRow kDeathCallsRows[] = {
    {"enemy boss", true, false, "ExplosionBoss",
     {"achievements_core.onKill", "Area.spawnPickup", "ExtraScript.onDeath", "ExtraScript.onBattleEnd",
      "Hud.updateBoss"}},
    {"ally", false, true, "Explosion", {"achievements_core.onKill", "ExtraScript.onDeath", "ExtraScript.onBattleEnd"}},
};

using DeathCallsRows = RowTest<NpcTest, DeathCallsRow>;

// The controller is among the names looked for in the log but not among the expected calls: it is
// not told at the moment of death, only when the node is removed.
TEST_P(DeathCallsRows, DeathCallsInOrderAndDropsOnlyForEnemies) {
    const auto &c = GetParam();
    world();
    eng::Node *ctl = addRecorder("Ctl");
    eng::Node2D *n = addNpc("Npc", {40, 40},
                            npcKit({{"flagBoss", c.boss}, {"ally", c.ally}, {"npcName", String("ogre")},
                                    {"baseHP", 3.0}, {"dropItem", String("res://scenes/pickups/gem.tscn")}}));
    n->call("setController", eng::from_object(ctl));
    // The battle has to be on first, as the end of one is among the calls expected from the death.
    n->call("onBattleStart");
    ASSERT_TRUE(bool(n->call("isOnBattle")));
    // Starting the battle made calls of its own; without this they would stand in front of the
    // death's.
    Recorder::log().clear();
    n->call("decreaseHealth", 3.0);
    EXPECT_EQ(logOf({"achievements_core", "Area", "ExtraScript", "Hud", "Ctl"}), c.calls);
    EXPECT_EQ(played(n, c.sound), 1);
    // The blow that kills plays the explosion and not the sound of an ordinary hit.
    EXPECT_EQ(played(n, "Hit"), 0);
    // The battle ends with the boss, so a player dying now finds no battle to restart.
    EXPECT_FALSE(bool(n->call("isOnBattle")));
    Recorder *ach = recorderOf(root()->get_node(NodePath("achievements_core")));
    ASSERT_EQ(ach->count("onKill"), 1);
    EXPECT_EQ(String(ach->argsOf("onKill")[0][0]), String("ogre"));
    EXPECT_EQ(String(ach->argsOf("onKill")[0][1]), String("Ctl"));
    if (!c.ally) {
        // The drop appears 2 above the unit's position of (40, 40). The boss display gets 0, the
        // health that is left.
        const auto &drop = areaRec->argsOf("spawnPickup").at(0);
        EXPECT_EQ(Vector2(drop[0]), Vector2(40, 38));
        EXPECT_NE(eng::to_object(drop[1]), nullptr);
        EXPECT_EQ(double(recorderOf(root()->get_node(NodePath("Root/Hud")))->argsOf("updateBoss")[0][0]), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(NpcTest, DeathCallsRows, ::testing::ValuesIn(kDeathCallsRows), ByName());

// The missing pickup ends only the drop: the check leaves its mark, nothing reaches the area, and
// the script still hears of the death once.
TEST_F(NpcTest, ADropThatDoesNotLoadIsMarkedAndDeathGoesOn) {
    world();
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"dropItem", String("res://scenes/broken.tscn")}, {"baseHP", 1.0}}));
    MarkCapture marks;
    n->call("decreaseHealth", 5.0);
    EXPECT_EQ(marks.take(), "!res.is_valid()");
    EXPECT_EQ(areaRec->count("spawnPickup"), 0);
    EXPECT_EQ(extraOf(n)->count("onDeath"), 1);
}

// When the node goes: at the first frame step at which its animation player no longer plays.
struct DeadAreRow {
    // The flag stopAtDeath halts the player by hand right after the blow, so that nothing plays at
    // the next frame step.
    const char *name;
    bool animPlayer, looping, stopAtDeath;
    int removedBy; // frames after the death; 0 never
};

// The 40 is a bound, not an exact frame: the unit must still be there after 30 and be gone after
// 40. A looping "Death" does not end, so that unit is still there after 200.
const DeadAreRow kDeadAreRows[] = {
    {"non-looping Death", true, false, false, 40},
    {"nothing playing", true, false, true, 1},
    {"looping Death", true, true, false, 0},
    {"no animation player", false, false, false, 1},
};

using DeadAreRows = RowTest<NpcTest, DeadAreRow>;

TEST_P(DeadAreRows, TheDeadAreRemovedWhenTheirAnimationStops) {
    const auto &c = GetParam();
    world();
    MarkCapture marks; // a unit without its animation player marks its start-up
    Recorder *ctl = nullptr;
    eng::Node *ctlNode = addRecorder("Ctl", &ctl);
    UnitKit kit = npcKit({{"baseHP", 2.0}});
    kit.animPlayer = c.animPlayer;
    eng::Node2D *n = addNpc("Npc", {40, 40}, kit);
    if (c.looping) animOf(n)->get_animation("Death")->set_loop(true);
    n->call("setController", eng::from_object(ctlNode));
    step(2, kDt);
    // The id is taken while the unit lives, because the pointer must not be used once the node has
    // been removed.
    uint64_t id = n->get_instance_id();
    n->call("decreaseHealth", 1000.0);
    if (c.stopAtDeath) animOf(n)->stop(true);
    if (c.removedBy > 1) {
        // Runs to 10 frames before the bound, which shows that the removal waits for the animation
        // and does not come at once.
        step(c.removedBy - 10, kDt);
        ASSERT_TRUE(alive(id)) << "still dying";
        EXPECT_EQ(String(animOf(n)->get_current_animation()), String("Death"));
    }
    // The steps still to go: 10 after the 30 above, 1 where the node must go at once, and 200 to
    // show that a looping unit stays.
    step(c.removedBy ? (c.removedBy > 1 ? 10 : 1) : 200, kDt);
    EXPECT_EQ(alive(id), c.removedBy == 0);
    // The controller is told once, with the removal. A unit that keeps dying without end is never
    // reported, although its health is 0.
    EXPECT_EQ(ctl->count("onKilled"), c.removedBy ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(NpcTest, DeadAreRows, ::testing::ValuesIn(kDeadAreRows), ByName());

using DetachedOrCases = RowTest<NpcTest, bool>;

// The controller is lost in two ways, by being freed or by being set to nothing, and the unit must
// then behave as if it had never had one.
TEST_P(DetachedOrCases, ADetachedOrFreedControllerHearsNothing) {
    bool freed = GetParam();
    world();
    Recorder *ctl = nullptr;
    eng::Node *ctlNode = addRecorder("Ctl", &ctl);
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"baseHP", 1.0}}));
    n->call("setController", eng::from_object(ctlNode));
    if (freed) {
        // The unit still holds its link while the node behind it goes, so this case depends on the
        // unit noticing that.
        ctlNode->queue_free();
        step(1, kDt);
    } else {
        n->call("setController", Variant());
    }
    uint64_t id = n->get_instance_id();
    // The first death is undone by the respawn, which gives back the full health of 1. The second
    // is left to run its course, so that the removal is tried without a controller too.
    n->call("decreaseHealth", 1.0);
    n->call("reSpawn"); // without a controller: back in place
    EXPECT_EQ(float(n->call("getHealth")), 1.0f);
    n->call("decreaseHealth", 1.0);
    step(60, kDt);
    EXPECT_FALSE(alive(id));
    // A freed controller takes its recorder with it, so the pointer may be read only in the
    // detached case.
    if (!freed) EXPECT_EQ(ctl->count("onKilled") + ctl->count("reSpawn"), 0);
    Recorder *ach = recorderOf(root()->get_node(NodePath("achievements_core")));
    // The last call belongs to the second death; the first one left a record of its own.
    EXPECT_EQ(String(ach->argsOf("onKill").back()[1]), String()) << "no controller, no name";
}

INSTANTIATE_TEST_SUITE_P(NpcTest, DetachedOrCases, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             bool freed = info.param;
                             return testName(freed ? "freed" : "detached");
                         });

// The unit goes by the same route as a dead one, with "Death" played to its end, but its health
// stays at 100 and neither the sounds nor the calls of a death are made.
TEST_F(NpcTest, DeSpawnRemovesALivingUnitWithoutDeathHandling) {
    world();
    Recorder *ctl = nullptr;
    eng::Node *ctlNode = addRecorder("Ctl", &ctl);
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"dropItem", String("res://scenes/pickups/gem.tscn")}}));
    n->call("setController", eng::from_object(ctlNode));
    uint64_t id = n->get_instance_id();
    step(1, kDt); // standing, "Idle" playing
    // Cleared after the first step, so the empty log at the end speaks for the whole of the
    // despawn.
    Recorder::log().clear();
    n->call("deSpawn");
    step(2, kDt);
    EXPECT_EQ(String(animOf(n)->get_current_animation()), String("Death"));
    EXPECT_EQ(float(n->call("getHealth")), 100.0f);
    // With the two steps above this makes 30, when the animation still runs; the 12 further on
    // make 42, when it is over.
    step(28, kDt);
    ASSERT_TRUE(alive(id));
    EXPECT_EQ(played(n, "Explosion") + played(n, "ExplosionBoss"), 0);
    EXPECT_EQ(extraOf(n)->count("onDeath"), 0);
    step(12, kDt);
    EXPECT_FALSE(alive(id));
    EXPECT_EQ(logOf({"achievements_core", "Area", "Ctl", "Hud"}), std::vector<std::string>{});
}

TEST_F(NpcTest, DespawnMinionsNamesItsOwnName) {
    world();
    eng::Node2D *named = addNpc("Boss", {40, 40}, npcKit({{"npcName", String("ogre")}}));
    eng::Node2D *nameless = addNpc("Nameless", {80, 40}, npcKit());
    named->call("despawnMinions");
    // An empty name would match every unit that nobody spawned.
    nameless->call("despawnMinions");
    // Two units made the request and just one call arrived, so the nameless one was turned away
    // before it reached the area.
    ASSERT_EQ(areaRec->count("despawnSpawnedBy"), 1);
    EXPECT_EQ(String(areaRec->argsOf("despawnSpawnedBy")[0][0]), String("ogre"));
}

using ReSpawnCases = RowTest<NpcTest, bool>;

// With a controller the request is only passed on, and the dead unit stays as it is. Without one
// the unit restores itself: full health, the place where it was spawned, and no direction.
TEST_P(ReSpawnCases, ReSpawnInPlaceOrThroughTheController) {
    bool withController = GetParam();
    world();
    Recorder *ctl = nullptr;
    eng::Node *ctlNode = addRecorder("Ctl", &ctl);
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"baseHP", 4.0}}));
    auto *anim = animOf(n);
    anim->get_animation("Death")->set_loop(true); // kept in the area while dead
    if (withController) n->call("setController", eng::from_object(ctlNode));
    // Moved away from (40, 40) and given a direction, so that a return to the spawn point can be
    // told from having stayed there.
    n->set_position(Vector2(70, 30));
    n->call("setDirection", 1.0);
    n->call("decreaseHealth", 4.0);
    n->call("reSpawn");
    auto *damage = dynamic_cast<eng::CollisionObject2D *>(n->get_node(NodePath("DamageArea")));
    if (withController) {
        EXPECT_EQ(ctl->count("reSpawn"), 1);
        EXPECT_EQ(float(n->call("getHealth")), 0.0f);
        EXPECT_EQ(n->get_position(), Vector2(70, 30));
    } else {
        EXPECT_EQ(float(n->call("getHealth")), 4.0f);
        EXPECT_EQ(n->get_position(), Vector2(40, 40));
        EXPECT_EQ(float(n->call("getDirection")), 0.0f);
        // As death left it: only a controller's fresh unit has its damage area back.
        EXPECT_EQ(damage->get_collision_mask(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(NpcTest, ReSpawnCases, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             bool withController = info.param;
                             return testName(withController ? "controller" : "in place");
                         });

// Four conditions must hold together for a score. The column spawnedBy holds the name of the unit
// that made this one, and an empty name means that it is no minion.
struct KillGivesRow {
    const char *name;
    bool firstKill, byPlayer;
    const char *spawnedBy;
    bool givesScore, expected;
};

// The first row meets all the conditions and each of the others breaks exactly one, so a failing
// row points to the condition that is not checked.
const KillGivesRow kKillGivesRows[] = {
    {"first kill by the player", true, true, "", true, true},
    {"minion", true, true, "ogre", true, false},
    {"killed before", false, true, "", true, false},
    {"no score", true, true, "", false, false},
    {"other attacker", true, false, "", true, false},
};

using KillGivesRows = RowTest<NpcTest, KillGivesRow>;

TEST_P(KillGivesRows, KillGivesScoreOnlyForAFirstPlayerKillOfANonMinion) {
    const auto &c = GetParam();
    world();
    eng::Node2D *player = addPlayer({0, 40});
    // Whether an attacker counts as the player depends on its answer to isPlayer, so the other
    // attacker answers no explicitly.
    recorderOf(player)->answer("isPlayer", true);
    eng::Node *other = addRecorder("Other");
    recorderOf(other)->answer("isPlayer", false);
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"baseHP", 1.0}}));
    n->call("setFirstKill", c.firstKill);
    n->call("setSpawnedBy", String(c.spawnedBy));
    n->call("setGivesScore", c.givesScore);
    // The damage of 5 kills the unit with its health of 1, and the attacker passed here is the one
    // the score is judged by.
    n->call("hit", 5.0, eng::from_object(c.byPlayer ? static_cast<eng::Node *>(player) : other));
    EXPECT_EQ(bool(n->call("isMinion")), std::string(c.spawnedBy) != "");
    EXPECT_EQ(bool(n->call("killGivesScore")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(NpcTest, KillGivesRows, ::testing::ValuesIn(kKillGivesRows), ByName());

// The position, the spawn point and the two velocity parts all have different values, so a record
// that mixed up two of its keys would not pass. The fractions are exact in binary, which allows
// plain equality.
TEST_F(NpcTest, SavedRecordRoundTripsAndPartialRecordsChangeOnlyTheirKeys) {
    world();
    eng::Node2D *a = addNpc("A", {12, 34}, npcKit());
    pelko::NPC *na = npcOf(a);
    na->hp = 42;
    a->set_position(Vector2(15.5f, 30));
    na->spawnPos = {8, 9};
    na->direction = -1;
    na->attacking = true;
    na->casting = false;
    na->jumping = true;
    na->spellCooldown = 1.25f;
    na->onAirTime = 0.5f;
    na->velocity = {3, -4};
    Dictionary rec = a->call("saveData");
    const char *keys[] = {"hp", "position_x", "position_y", "spawnPos_x", "spawnPos_y", "direction", "attacking",
                          "casting", "jumping", "spellCooldown", "on_air_time", "velocity_x", "velocity_y"};
    Array k = rec.keys();
    ASSERT_EQ(k.size(), int(std::size(keys)));
    // The order of the keys is checked as well as their names, so a key added to the record has to
    // be added here at the same place.
    for (int i = 0; i < k.size(); ++i) EXPECT_EQ(String(k[i]), String(keys[i]));

    // Starts somewhere else with other values, so an equal record afterwards can come only from
    // the load.
    eng::Node2D *b = addNpc("B", {100, 100}, npcKit());
    b->call("loadData", rec);
    EXPECT_TRUE(Dictionary(b->call("saveData")) == rec);

    // A key that is absent, of the wrong kind or not finite leaves its field as it was, while the
    // other keys still count. The whole number 77 is accepted for a position, so kinds need not
    // match exactly between numbers.
    const struct {
        const char *name;
        Dictionary record;
        Vector2 position;
        float hp;
        bool attacking;
    } partial[] = {
        {"empty", Dictionary(), {100, 100}, 100, false},
        {"x only", [] { Dictionary d; d["position_x"] = 77; return d; }(), {77, 100}, 100, false},
        {"wrong kinds", [] {
             // Text is not read as a number, even "5", and 1 is not taken for true, so not one of
             // these four entries changes the unit.
             Dictionary d;
             d["hp"] = "abc";
             d["position_y"] = "5";
             d["attacking"] = 1;
             d["position_x"] = Vector2(1, 1);
             return d;
         }(), {100, 100}, 100, false},
        {"not finite", [] { Dictionary d; d["position_x"] = INFINITY; d["hp"] = NAN; return d; }(), {100, 100}, 100, false},
    };
    for (const auto &c : partial) {
        SCOPED_TRACE(c.name);
        // A new unit for each record, so that nothing loaded by one case can pass for the
        // untouched value of the next.
        eng::Node2D *fresh = addNpc("C", {100, 100}, npcKit());
        fresh->call("loadData", c.record);
        EXPECT_EQ(fresh->get_position(), c.position);
        EXPECT_EQ(float(fresh->call("getHealth")), c.hp);
        EXPECT_EQ(npcOf(fresh)->attacking, c.attacking);
        fresh->queue_free();
        step(1, kDt);
    }
}

} // namespace
