// The unit's combat side: hits with armour, the hit window and its blink, knock-back, death,
// who made the last hit, melee geometry, the damage area, behaviour-script hooks, speech bubbles
// and the dialogue box, named sounds.

#include "UnitFixture.hpp"

#include "runtime/world/Audio.hpp"

#include <cmath>

using namespace testing_support;

namespace {

// Logs the health hooks that the subclasses fill in.
class WatchedUnit : public pelko::Unit {
public:
    // Both hooks write to the log that recorders share, so a test can check their order and not
    // merely that they ran.
    void onUpdateHealth() override { Recorder::log().push_back("Unit.onUpdateHealth"); }
    void onDied() override { Recorder::log().push_back("Unit.onDied"); }
};

class NamedUnit : public pelko::Unit {
public:
    // Gives the unit a name of its own, which speak() falls back on when the caller passes an
    // empty speaker.
    godot::String getName() override { return "guard captain"; }
};

// Builds one unit in a fresh world, with a recording player where the test needs one. Tests often
// set hitTimer to 0 by hand, because an open hit window would otherwise refuse the next ordinary
// hit.
class UnitHealth : public UnitTest {
protected:
    eng::Node2D *unit(const UnitKit &kit = {}, double scale = 1.0) {
        addWorld(scale);
        return addUnit("U", Vector2(50, -100), kit);
    }
    template <class T> eng::Node2D *unitOfKind(const UnitKit &kit = {}) {
        addWorld();
        // The scope has to live until addUnit has returned, since it decides which class the new
        // unit gets.
        auto scope = UnitKindScope::of<T>();
        return addUnit("U", Vector2(50, -100), kit);
    }
    static int played(eng::Node *unit, const char *sound) {
        auto *p = dynamic_cast<eng::AudioStreamPlayer2D *>(
            unit->get_node_or_null(eng::NodePath((std::string("SamplePlayer2D/") + sound).c_str())));
        // A missing sound gives -1, so it cannot be mistaken for a sound that exists and was not
        // played, which gives 0.
        return p ? p->voice().play_count : -1;
    }
    // A recording player the area hands out; it answers isPlayer.
    Recorder *player(bool isPlayer = true) {
        eng::Node2D *p = addPlayer(Vector2(0, 0));
        Recorder *r = recorderOf(p);
        r->answer("isPlayer", isPlayer);
        // With the dialogue box reported as closed, isTalking() depends on the bubble alone until
        // a test changes this answer.
        r->answer("dialogIsVisible", false);
        return r;
    }
    static eng::Node *playerNode(Recorder *r) { return r->owner_as<eng::Node>(); }
};

// The health taken is damage × (1 - armor) and does not go below 0. Armour 0.25 turns 4 into 3,
// armour -0.5 raises 4 to 6, and armour 1.5 takes nothing instead of healing.
struct ArmourTakesCase {
    float armor, damage, taken;
};

// Negative, zero and NaN damage belong to the table as well: all three take nothing, so NaN does
// not reach the health.
const ArmourTakesCase kArmourTakesRows[] = {
    {0.25f, 4, 3}, {1, 5, 0}, {1.5f, 5, 0}, {-0.5f, 4, 6}, {0, -3, 0}, {0, 0, 0}, {0, std::nanf(""), 0},
    // The share is worked out in double precision: in single precision 0.9 × 3 comes to 2.6999998.
    {0.1f, 0.3f, 0.27f}, {0.1f, 3, 2.7f}, {0.15f, 7, 5.9499998f},
};

using ArmourTakesRows = RowTest<UnitHealth, ArmourTakesCase>;

TEST_P(ArmourTakesRows, ArmourTakesItsShareOfEveryHit) {
    const ArmourTakesCase &c = GetParam();
    UnitKit kit;
    kit.properties = {{"armor", c.armor}};
    eng::Node2D *n = unit(kit);
    EXPECT_EQ(float(n->call("forceHit", c.damage, Variant())), c.taken);
    EXPECT_EQ(float(n->call("getHealth")), 100 - c.taken);
    // The hit window opens only for a hit that took something. A hit swallowed by armour leaves
    // the unit open to the next one.
    EXPECT_EQ(unitOf(n)->hitTimer > 0, c.taken > 0);
}

INSTANTIATE_TEST_SUITE_P(UnitHealth, ArmourTakesRows, ::testing::ValuesIn(kArmourTakesRows),
                         [](const ::testing::TestParamInfo<ArmourTakesCase> &info) {
                             const ArmourTakesCase &c = info.param;
                             return testName(std::to_string(c.armor) + " x " + std::to_string(c.damage));
                         });

using NoHitCases = RowTest<UnitHealth, const char *>;

TEST_P(NoHitCases, NoHitLandsOnAnInvulnerableSpawningOrDeadUnit) {
    const char *state = GetParam();
    eng::Node2D *n = unit();
    Recorder *p = player();
    // The player made the last hit; nothing below may overwrite that.
    n->call("forceHit", 1.0, eng::from_object(playerNode(p)));
    // Closes the window opened by the player's hit, so that the refusals below come from the state
    // under test and a timer started by mistake would show.
    unitOf(n)->hitTimer = 0;
    // Copied into a std::string so that == compares the text and not the pointers.
    std::string s = state;
    if (s == "invulnerable") n->call("setInvulnerable", true);
    if (s == "spawning") n->call("setSpawning", true);
    if (s == "dead") n->call("setHealth", 0.0);
    float before = float(n->call("getHealth"));
    EXPECT_EQ(float(n->call("forceHit", 10.0, Variant())), 0.0f);
    EXPECT_EQ(float(n->call("getHealth")), before);
    EXPECT_EQ(unitOf(n)->hitTimer, 0.0f);
    // This tells who hit last even while the unit lives. A hit that landed without an attacker
    // would have changed the answer to false.
    EXPECT_TRUE(bool(n->call("isKilledByPlayer")));
}

INSTANTIATE_TEST_SUITE_P(UnitHealth, NoHitCases, ::testing::Values("invulnerable", "spawning", "dead"),
                         [](const auto &info) { return testName(info.param); });

TEST_F(UnitHealth, TheHitWindowBlocksHitsAndBlinksTheSpriteUntilItEnds) {
    UnitKit kit;
    // 0.5 s are exactly 32 frames of 1/64 s, so the window closes on a whole frame with no
    // rounding.
    kit.properties = {{"hitTimerBase", 0.5}};
    eng::Node2D *n = unit(kit);
    pelko::Unit *u = unitOf(n);
    auto *sprite = dynamic_cast<eng::CanvasItem *>(n->get_node_or_null(eng::NodePath("Sprite")));
    n->call("setModulateColor", Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(float(n->call("hit", 10.0, Variant())), 10.0f);
    EXPECT_EQ(u->hitTimer, 0.5f);
    EXPECT_EQ(float(n->call("hit", 10.0, Variant())), 0.0f);
    EXPECT_EQ(u->getHealth(), 90.0f);
    // A forced hit lands all the same and starts the window again.
    EXPECT_EQ(float(n->call("forceHit", 10.0, Variant())), 10.0f);
    EXPECT_EQ(u->getHealth(), 80.0f);

    // The sprite toggles every 0.1 s (7 frames of 1/64) and the window ends at frame 32.
    for (int frame = 1; frame <= 32; ++frame) {
        step(1);
        SCOPED_TRACE(frame);
        // The switches at 7, 14, 21 and 28 show that the blink clock starts from 0 after each one.
        // If the remainder were carried over, the second switch would already come at frame 13.
        bool hidden = (frame >= 7 && frame < 14) || (frame >= 21 && frame < 28);
        EXPECT_EQ(sprite->get_modulate().a, hidden ? 0.0f : 1.0f);
        // One frame of 1/64 s is left at this point, and the window still refuses the hit.
        if (frame == 31) EXPECT_EQ(float(n->call("hit", 1.0, Variant())), 0.0f);
    }
    EXPECT_EQ(u->hitTimer, 0.0f);
    EXPECT_EQ(sprite->get_modulate(), Color(1, 1, 1, 1)); // the tint is white again
    EXPECT_EQ(float(n->call("hit", 1.0, Variant())), 1.0f);
}

TEST_F(UnitHealth, DeathComesOnceAndOnlyFromADecrease) {
    UnitKit kit;
    kit.damageArea = true;
    eng::Node2D *n = unitOfKind<WatchedUnit>(kit);
    auto *damage = dynamic_cast<eng::CollisionObject2D *>(n->get_node_or_null(eng::NodePath("DamageArea")));
    auto &log = Recorder::log();
    log.clear();

    n->call("hit", 30.0, Variant());
    EXPECT_EQ(log, (std::vector<std::string>{"Unit.onUpdateHealth"}));
    EXPECT_EQ(played(n, "Hit"), 1);

    // Brings the unit to the edge of death, so that the next hit of 1 kills. The log is cleared
    // after it because setHealth reports a change too.
    n->call("setHealth", 1.0);
    log.clear();
    unitOf(n)->hitTimer = 0;
    EXPECT_EQ(float(n->call("hit", 1.0, Variant())), 1.0f);
    // onDied runs before onUpdateHealth, so code in the second hook may already find the unit
    // dead.
    EXPECT_EQ(log, (std::vector<std::string>{"Unit.onDied", "Unit.onUpdateHealth"}));
    EXPECT_EQ(float(n->call("getHealth")), 0.0f);
    // With an empty mask the damage area of a dead unit no longer detects bodies or areas.
    EXPECT_EQ(damage->get_collision_mask(), 0);
    EXPECT_EQ(played(n, "Hit"), 1); // no hit sound for the killing blow
    EXPECT_EQ(unitOf(n)->hitTimer, 1.0f);
    EXPECT_TRUE(bool(n->call("isDead")));
    EXPECT_FALSE(bool(n->call("isAlive")));

    log.clear();
    // The health is already 0, so a further decrease must not announce death again or report a
    // change.
    n->call("decreaseHealth", 5.0);
    EXPECT_TRUE(log.empty());
    n->call("increaseHealth", 30.0);
    EXPECT_EQ(float(n->call("getHealth")), 30.0f);
    n->call("setHealth", 0.0);
    n->call("increaseHealth", 500.0);
    EXPECT_EQ(float(n->call("getHealth")), 100.0f);
    // The three entries come from the two increases and the setHealth(0) between them. That call
    // also brought the health to 0, yet there is no onDied: it belongs to a decrease.
    EXPECT_EQ(log, (std::vector<std::string>{"Unit.onUpdateHealth", "Unit.onUpdateHealth", "Unit.onUpdateHealth"}));
    // setHealth may go above the base of 100, whereas increaseHealth stopped there a moment ago.
    n->call("setHealth", 150.0);
    EXPECT_EQ(float(n->call("getHealth")), 150.0f);
    n->call("decreaseHealth", 20.0); // raw: no armour, no window
    EXPECT_EQ(float(n->call("getHealth")), 130.0f);

    // A base of 0 has to give 0 and not a division by zero. With a base of 200, the 130 left make
    // 0.65.
    unitOf(n)->baseHP = 0;
    EXPECT_EQ(unitOf(n)->getHealthPercent(), 0.0f);
    unitOf(n)->baseHP = 200;
    EXPECT_EQ(unitOf(n)->getHealthPercent(), 0.65f);
}

TEST_F(UnitHealth, KnockBackPushesAwayWithTheScaledForces) {
    eng::Node2D *n = unit({}, 2.0);
    pelko::Unit *u = unitOf(n);
    u->velocity = Vector2(5, 7);
    n->call("hitThrowBack", 10.0, Vector2(1, 0));
    EXPECT_EQ(u->velocity, Vector2(400, 7)); // S × 200, the zero component untouched
    // The second push falls into the window opened by the first, so neither velocity nor health
    // changes.
    n->call("hitThrowBack", 10.0, Vector2(-1, 0));
    EXPECT_EQ(u->velocity, Vector2(400, 7));
    EXPECT_EQ(u->getHealth(), 90.0f);
    n->call("hitThrowBackForced", 10.0, Vector2(0, -0.5));
    // The force follows the size of the direction, not just its sign: -0.5 × 400 is -200. The x of
    // the direction is 0, so the 400 from the earlier push stays.
    EXPECT_EQ(u->velocity, Vector2(400, -200));
    EXPECT_EQ(u->getHealth(), 80.0f);
    n->call("hitThrowBackPos", 10.0, Vector2(0, 0));
    EXPECT_EQ(u->getHealth(), 80.0f); // still in the window

    struct Case {
        Vector2 offset; // of the source from the unit's global position
        Vector2 velocity;
    };
    // The sign of the offset decides each axis and its length does not matter. Where the offset is
    // 0 the old 9 stays, as in the last two rows.
    const Case cases[] = {
        {Vector2(10, 10), Vector2(-240, -240)}, // S × the vertical jump speed, on both axes
        {Vector2(-3, -1), Vector2(240, 240)},
        {Vector2(0, -5), Vector2(9, 240)},
        {Vector2(4, 0), Vector2(-240, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(String(c.offset).utf8().get_data());
        // hitThrowBackPos respects the hit window, so without this reset the cases after the first
        // would be refused.
        u->hitTimer = 0;
        u->velocity = Vector2(9, 9);
        n->call("hitThrowBackPos", 1.0, globalPos(n) + c.offset);
        EXPECT_EQ(u->velocity, c.velocity);
    }
    // A hit that takes nothing pushes nothing.
    u->hitTimer = 0;
    // Full armour reduces the damage to 0, and the push depends on damage having been taken, even
    // for the forced variant.
    u->armor = 1;
    u->velocity = Vector2(9, 9);
    n->call("hitThrowBackForced", 10.0, Vector2(1, 1));
    n->call("hitThrowBackPos", 10.0, Vector2(0, 0));
    EXPECT_EQ(u->velocity, Vector2(9, 9));
}

struct OnlyHitCase {
    const char *what;
    int attacker; // 0 none, 1 the player, 2 another unit, 3 freed, 4 outside the tree
    bool throwBackAfter;
    bool killedByPlayer;
};

const OnlyHitCase kOnlyHitRows[] = {
    {"the player", 1, false, true},
    {"another unit", 2, false, false},
    {"no attacker", 0, false, false},
    {"a freed player", 3, false, false},
    {"a player outside the tree", 4, false, false},
    {"a throw-back after the player's hit", 1, true, false},
};

using OnlyHitRows = RowTest<UnitHealth, OnlyHitCase>;

TEST_P(OnlyHitRows, OnlyAHitByThePlayerCountsAsKilledByThePlayer) {
    const OnlyHitCase &c = GetParam();
    eng::Node2D *n = unit();
    Recorder *p = player();
    Recorder *other = nullptr;
    eng::Node *otherNode = makeRecorder("Node2D", "Other", &other);
    other->answer("isPlayer", false);
    area->add_child(otherNode);
    Variant attacker;
    if (c.attacker == 1 || c.attacker == 3) attacker = eng::from_object(playerNode(p));
    if (c.attacker == 2) attacker = eng::from_object(otherNode);
    eng::Node *loose = nullptr;
    if (c.attacker == 4) {
        loose = makeRecorder("Node2D", "Loose");
        // The loose node claims to be the player, so the row fails to count because it is outside
        // the tree, not because of its answer.
        recorderOf(loose)->answer("isPlayer", true);
        attacker = eng::from_object(loose);
    }
    // 200 damage against a health of 100 kills at once, so the last hitter and the killer are the
    // same here.
    n->call("forceHit", 200.0, attacker);
    // Destroyed after the hit, so the unit is left holding a reference to an attacker that no
    // longer exists and has to answer without touching it.
    if (c.attacker == 3) eng::destroy(playerNode(p));
    if (c.throwBackAfter) {
        // Revives the unit with 5 health, so that the throw-back of 10 kills it again. A
        // throw-back names no attacker, and that replaces the player as the last hitter.
        n->call("setHealth", 5.0);
        unitOf(n)->hitTimer = 0;
        n->call("hitThrowBackForced", 10.0, Vector2(1, 0));
    }
    EXPECT_TRUE(bool(n->call("isDead")));
    EXPECT_EQ(bool(n->call("isKilledByPlayer")), c.killedByPlayer);
    // The loose node has no parent to free it, so the test has to.
    if (loose) eng::destroy(loose);
}

INSTANTIATE_TEST_SUITE_P(UnitHealth, OnlyHitRows, ::testing::ValuesIn(kOnlyHitRows), ByWhat());

TEST_F(UnitHealth, AttackingWaitsForTheCooldownAndTheGround) {
    struct Case {
        float cooldown;
        bool jumping;
        float airTime;
        bool canAttack;
    };
    // A short time in the air still counts as standing: 0.19 s may attack and 0.2 s may not. A
    // cooldown below 0 is over just like 0, while jumping forbids the attack at once.
    const Case cases[] = {
        {0, false, 0, true}, {0.01f, false, 0, false}, {-1, false, 0.19f, true}, {0, true, 0, false}, {0, false, 0.2f, false},
    };
    eng::Node2D *n = unit();
    pelko::Unit *u = unitOf(n);
    for (const Case &c : cases) {
        u->attackCooldown = c.cooldown;
        u->jumping = c.jumping;
        u->onAirTime = c.airTime;
        EXPECT_EQ(bool(n->call("canAttack")), c.canAttack) << c.cooldown << " " << c.jumping << " " << c.airTime;
    }
    // The movement step counts the pause down to exactly 0.
    u->attackCooldown = 0.02f;
    // The first frame leaves 0.0044 s and the second would go below 0, so the exact 0 afterwards
    // shows that the countdown is clamped.
    step(2);
    EXPECT_EQ(u->attackCooldown, 0.0f);
}

TEST_F(UnitHealth, MeleeReachIsMeasuredBetweenTheBodies) {
    addWorld();
    UnitKit me;
    me.properties = {{"bodySize", 2.0}, {"meleeRange", 16.0}};
    eng::Node2D *n = addUnit("U", Vector2(50, 10), me);
    UnitKit them;
    them.properties = {{"bodySize", 3.0}};
    eng::Node2D *target = addUnit("T", Vector2(100, 10), them);
    // The reach is the unit's own body size plus its melee range, 2 + 16. The target's size is not
    // part of it.
    EXPECT_EQ(float(n->call("getMeleeReachRange")), 18.0f);

    // The place to attack from: beside the target on the unit's side, at the reach; a target level
    // with the unit counts as on its left.
    struct Place {
        Vector2 target, attackFrom;
    };
    // The y comes from the target. For a target at 100 the unit stands at 100 - 18 = 82, for one
    // at 20 at 20 + 18 = 38.
    for (const Place &c : {Place{Vector2(100, 10), Vector2(82, 10)}, Place{Vector2(20, 4), Vector2(38, 4)},
                           Place{Vector2(50, 4), Vector2(68, 4)}, Place{Vector2(50.5f, -3), Vector2(32.5f, -3)}}) {
        target->set_position(c.target);
        EXPECT_EQ(Vector2(n->call("getMeleeAttackPosForTarget", eng::from_object(target))), c.attackFrom)
            << String(Variant(c.target)).std_str();
    }

    // In reach when the gap between the bodies is from the unit's own size to its melee range.
    struct Case {
        float distance;
        bool reach;
    };
    // The gap is the distance less both body sizes, 2 + 3. A distance of 7 leaves 2, the unit's
    // own size, and 21 leaves 16, its melee range; both limits count as in reach, while 6.9 is too
    // close.
    for (const Case &c : {Case{6.9f, false}, Case{7, true}, Case{21, true}, Case{21.5f, false}}) {
        target->set_position(Vector2(50 + c.distance, 10));
        EXPECT_EQ(bool(n->call("canReachTargetMelee", eng::from_object(target))), c.reach) << c.distance;
    }
}

TEST_F(UnitHealth, TheDamageAreaIsSwitchedByMonitoring) {
    UnitKit kit;
    kit.damageArea = true;
    eng::Node2D *n = unit(kit);
    EXPECT_TRUE(bool(n->call("isDamageAreaEnabled")));
    // The argument says whether to disable, so true switches the area off and false switches it on
    // again.
    n->call("disableDamageArea", true);
    EXPECT_FALSE(bool(n->call("isDamageAreaEnabled")));
    EXPECT_FALSE(bool(n->get_node_or_null(eng::NodePath("DamageArea"))->call("is_monitoring")));
    n->call("disableDamageArea", false);
    EXPECT_TRUE(bool(n->call("isDamageAreaEnabled")));

    // Without a damage area the call does nothing, and the unit answers that none is enabled.
    eng::Node2D *bare = addUnit("Bare", Vector2(0, 0));
    bare->call("disableDamageArea", false);
    EXPECT_FALSE(bool(bare->call("isDamageAreaEnabled")));
}

TEST_F(UnitHealth, HooksReachTheBehaviourScriptWithTheirArguments) {
    UnitKit kit;
    kit.extraScript = true;
    eng::Node2D *n = unit(kit);
    Recorder *brain = extraOf(n);
    brain->answer("canActivate", true);
    EXPECT_TRUE(bool(n->call("canActivate", Vector2(1, 2))));
    n->call("onActivate");
    n->call("onShurikenUsed");
    n->call("onCustomEvent", 7);
    n->call("setExtraOption", String("boss"));
    // The script receives the unit as its first argument and the hook's own arguments after it.
    // setExtraOption is the exception below: it passes the option alone.
    EXPECT_EQ(eng::to_object(brain->argsOf("canActivate")[0][0]), n);
    EXPECT_EQ(Vector2(brain->argsOf("canActivate")[0][1]), Vector2(1, 2));
    EXPECT_EQ(brain->argsOf("onActivate")[0].size(), 1u);
    EXPECT_EQ(brain->argsOf("onShurikenUsed")[0].size(), 1u);
    EXPECT_EQ(int(brain->argsOf("onCustomEvent")[0][1]), 7);
    ASSERT_EQ(brain->argsOf("setExtraOption")[0].size(), 1u);
    EXPECT_EQ(String(brain->argsOf("setExtraOption")[0][0]), String("boss"));

    // A battle starts and ends once.
    n->call("onBattleEnd");
    n->call("onBattleStart");
    n->call("onBattleStart");
    EXPECT_TRUE(bool(n->call("isOnBattle")));
    n->call("onBattleEnd");
    n->call("onBattleEnd");
    EXPECT_FALSE(bool(n->call("isOnBattle")));
    EXPECT_EQ(brain->count("onBattleStart"), 1);
    EXPECT_EQ(brain->count("onBattleEnd"), 1);

    // A script without the hook, or none at all: nothing is called and the answer is false.
    brain->only({"checkAI"});
    EXPECT_FALSE(bool(n->call("canActivate", Vector2(1, 2))));
    // The one call is the earlier one; nothing was added after the hook went away.
    EXPECT_EQ(brain->count("canActivate"), 1);
    eng::Node2D *bare = addUnit("Bare", Vector2(0, 0));
    EXPECT_FALSE(bool(bare->call("canActivate", Vector2(1, 2))));
    // The unit keeps the battle state itself, so it changes even when there is no script to tell.
    bare->call("onBattleStart");
    EXPECT_TRUE(bool(bare->call("isOnBattle")));
}

TEST_F(UnitHealth, AUnitGivenAsItsOwnScriptDoesNotLoopForever) {
    eng::Node2D *n = unit();
    // The unit has methods with the same names as the script hooks, so forwarding to itself would
    // call the same method again without end.
    n->call("setExtraScript", eng::from_object(n));
    n->call("onActivate");
    n->call("onCustomEvent", 1);
    n->call("setExtraOption", String("x"));
    n->call("onShurikenUsed");
    EXPECT_FALSE(bool(n->call("canActivate", Vector2(0, 0))));
    MarkCapture marks;
    eng::Log::clear();
    step(1); // checkAI is no method of a unit: an engine error, not a crash
    EXPECT_EQ(marks.take(), "");
    EXPECT_EQ(eng::Log::lines().size(), 1u) << eng::Log::errors_text();
    EXPECT_EQ(eng::Log::count("Nonexistent function 'checkAI'"), 1); // once a frame, not again and again
    EXPECT_EQ(n->get_parent(), area);
}

TEST_F(UnitHealth, ABubbleAtATimeShowsTheUnitsSpeech) {
    eng::Node2D *n = unit();
    Recorder *p = player();
    n->call("speakPop", String("Hello"), 2.5);
    // The bubble becomes the first child, ahead of the shape, animation player and sprite, so the
    // tests can find it at index 0.
    eng::Node *bubble = n->get_child(0);
    ASSERT_EQ(bubble->get_name(), String("DialogPop"));
    EXPECT_EQ(dynamic_cast<eng::Node2D *>(bubble)->get_position(), Vector2(0, -8));
    Recorder *b = recorderOf(bubble);
    ASSERT_EQ(b->count("speakText"), 1);
    EXPECT_EQ(String(b->argsOf("speakText")[0][0]), String("Hello"));
    EXPECT_EQ(double(b->argsOf("speakText")[0][1]), 2.5);
    EXPECT_TRUE(bool(n->call("isTalking")));

    n->call("speakPop", String("Again"), 1.0);
    // The old bubble is still a child until the next step, merely marked for deletion, so the new
    // one has to be told apart by its place at the front.
    eng::Node *second = n->get_child(0);
    EXPECT_NE(second, bubble);
    EXPECT_TRUE(bubble->is_queued_for_deletion());
    step(1);
    int bubbles = 0;
    for (eng::Node *c : n->children()) bubbles += recorderOf(c) ? 1 : 0;
    EXPECT_EQ(bubbles, 1);

    // Removed by its own script: no longer shown, and the dialogue box is asked instead.
    second->queue_free();
    EXPECT_FALSE(bool(n->call("isTalking")));
    // The count of one shows that the earlier isTalking() was answered by the visible bubble,
    // without asking the player.
    EXPECT_EQ(p->count("dialogIsVisible"), 1);
    step(1);
    p->answer("dialogIsVisible", true);
    EXPECT_TRUE(bool(n->call("isTalking")));

    n->call("speakPop", String("Bye"), 1.0);
    n->call("stopTalking");
    // stopTalking() ends both forms of speech: it frees the bubble and tells the player's dialogue
    // box to stop.
    EXPECT_TRUE(n->get_child(0)->is_queued_for_deletion());
    EXPECT_EQ(p->count("dialogStop"), 1);
}

struct SpeakingGoesCase {
    const char *speaker;
    bool named;
    const char *sent;
};

// Just the first letter is raised, so "Old man" stays as it is. An empty speaker falls back on the
// unit's name, which is empty for a plain unit, and a first letter outside ASCII goes through
// unchanged.
const SpeakingGoesCase kSpeakingGoesRows[] = {
    {"guard", false, "Guard"},   {"Old man", false, "Old man"}, {"", false, ""},
    {"", true, "Guard captain"}, {"\xc3\xbcnter", false, "\xc3\xbcnter"},
};

using SpeakingGoesRows = RowTest<UnitHealth, SpeakingGoesCase>;

TEST_P(SpeakingGoesRows, SpeakingGoesToTheDialogueBoxWithTheSpeakerCapitalised) {
    const SpeakingGoesCase &c = GetParam();
    eng::set_translation("greeting", "Good day");
    eng::Node2D *n = c.named ? unitOfKind<NamedUnit>() : unit();
    Recorder *p = player();
    // A bubble is opened first, so that speak() has something to remove: the unit must not talk in
    // two places at once.
    n->call("speakPop", String("..."), 1.0);
    n->call("speak", String("greeting"), String(c.speaker), 3.0);
    EXPECT_TRUE(n->get_child(0)->is_queued_for_deletion());
    EXPECT_EQ(p->count("dialogStop"), 1);
    ASSERT_EQ(p->count("dialogSpeak"), 1);
    const auto &args = p->argsOf("dialogSpeak")[0];
    // The text sent is the translation, so speak() treats its first argument as a key. The table
    // is global, which is why it is cleared at the end.
    EXPECT_EQ(String(args[0]), String("Good day"));
    EXPECT_EQ(String(args[1]), String(c.sent));
    EXPECT_EQ(double(args[2]), 3.0);
    eng::clear_translations();
}

INSTANTIATE_TEST_SUITE_P(UnitHealth, SpeakingGoesRows, ::testing::ValuesIn(kSpeakingGoesRows),
                         [](const ::testing::TestParamInfo<SpeakingGoesCase> &info) {
                             // The index keeps the names apart and not empty, since two of the
                             // rows have an empty speaker.
                             return testName(std::to_string(info.index) + " " + info.param.speaker);
                         });

// Without a player only the bubble goes.
TEST_F(UnitHealth, WithoutAPlayerSpeakingOnlyFreesTheBubble) {
    eng::Node2D *n = unit();
    n->call("speakPop", String("..."), 1.0);
    // No player was added, so there is no dialogue box to receive the text, and the call has to
    // end quietly.
    n->call("speak", String("x"), String("y"), 1.0);
    EXPECT_TRUE(n->get_child(0)->is_queued_for_deletion());
    EXPECT_FALSE(bool(n->call("isTalking")));
}

TEST_F(UnitHealth, NamedSoundsPlayThroughTheSoundPlayer) {
    UnitKit kit;
    kit.sounds = {"Hit", "Jump"};
    eng::Node2D *n = unit(kit);
    n->call("playSfx", String("Jump"));
    n->call("playSfx", String("Jump"));
    EXPECT_EQ(played(n, "Jump"), 2);
    EXPECT_EQ(played(n, "Hit"), 0);
    eng::Log::clear();
    // An unknown name is reported in the log and otherwise ignored.
    n->call("playSfx", String("Sword"));
    EXPECT_TRUE(eng::Log::contains("SamplePlayer::play: Sword not found"));

    // A unit whose readiness stopped before its sound player plays nothing and goes on.
    UnitKit mute;
    mute.samplePlayer = false;
    MarkCapture marks;
    eng::Node2D *m = addUnit("Mute", Vector2(0, 0), mute);
    // Exactly one mark is expected: readiness stops at the missing sound player and does not go on
    // to leave others.
    EXPECT_EQ(marks.take(), "!samplePlayer");
    eng::Log::clear();
    m->call("playSfx", String("Hit"));
    m->call("speakPop", String("..."), 1.0);
    // The unit never finished getting ready, so speakPop adds no bubble, and neither call writes
    // to the log.
    EXPECT_EQ(m->get_child_count(), 3); // shape, animation player, sprite and nothing new
    EXPECT_TRUE(eng::Log::lines().empty());
}

} // namespace
