// Characters' verbs: what touches their damage area, what their sword touches, melee reach,
// the horizontal enemy rays, jumps and roaming with scripted draws, the spell cast in its
// callers' order, the behaviour script's damage filter, and verbs given nothing.

#include "NpcFixture.hpp"

#include "core/Calls.hpp"
#include "runtime/world/AnimationPlayer.hpp"

#include <cmath>
#include <limits>

using namespace testing_support;

namespace {

// A power of two, so sums of steps are exact: three steps are 0.046875 s and four are 0.0625 s, on
// either side of the 0.05 s roam interval used below.
constexpr double kDt = 1.0 / 64;

// The draw that follows the next one, so a test can tell how many draws a verb made.
int drawAfterNext(int next) {
    // Sets the generator to the wanted draw, reads past it, then sets it again, so the verb under
    // test starts from the same state. Afterwards a next draw equal to the returned value means
    // that the verb drew once; one equal to the argument means that it did not draw.
    nextDrawIs(next);
    pelko::Random::next();
    int second = pelko::Random::next();
    nextDrawIs(next);
    return second;
}

// The helpers here put nodes under the area, so a case has to build its world before it calls
// them.
class NpcVerbs : public NpcTest {
protected:
    // A recording node under the area with a "group", answering what the case sets.
    eng::Node2D *addThing(const char *name, const char *group, Vector2 position = {0, 0}, Recorder **out = nullptr) {
        // A null group leaves the node without the "group" entry at all, which is the "no group"
        // case of the tables. Once added, the node belongs to the area, and the position is
        // relative to it.
        eng::Node *n = makeRecorder("Node2D", name, out);
        if (group) n->set_meta("group", String(group));
        dynamic_cast<eng::Node2D *>(n)->set_position(position);
        area->add_child(n);
        return dynamic_cast<eng::Node2D *>(n);
    }
    // A floor of tiles under the row y 40..48, from cell x0 to x1.
    void floorCells(int x0, int x1) { addTiles(row(x0, x1, 5)); }
};

// The two spell effects differ only in the health lost: in both the spell hears onHit, but an
// invulnerable unit keeps its health.
enum Effect { kNothing, kPushesPlayer, kSpellHurts, kSpellToldOnly };
// The flag ownSpell decides who is named as the caster: the unit itself or some other node. The
// order of these rows is the order of the effects in the state table.
const struct ContactBody {
    const char *body;
    const char *group;
    bool ownSpell;
} kContactBodies[] = {{"player", "ally", false},    {"spell", "spell", false},
                      {"own spell", "spell", true}, {"enemy spell", "spellEnemy", false},
                      {"no group", nullptr, false}, {"unit", "enemy", false}};
// One expected effect for each body, by index. A body added above needs a longer array and a new
// column in each row; a column left out would silently read as kNothing, the enum's zero.
const struct ContactState {
    const char *state;
    Effect effects[6]; // by body
} kContactStates[] = {
    {"alive", {kPushesPlayer, kSpellHurts, kNothing, kNothing, kNothing, kNothing}},
    {"invulnerable", {kPushesPlayer, kSpellToldOnly, kNothing, kNothing, kNothing, kNothing}},
    {"dead", {kNothing, kNothing, kNothing, kNothing, kNothing, kNothing}},
    {"spawning", {kNothing, kNothing, kNothing, kNothing, kNothing, kNothing}},
    {"blinking", {kNothing, kNothing, kNothing, kNothing, kNothing, kNothing}},
};

// A state and a body by their places in the two tables.
using ContactRows = RowTest<NpcVerbs, std::tuple<size_t, size_t>>;

// Runs one state against one body in a fresh world, so no contact leaves a timer or lost health
// behind for the next.
TEST_P(ContactRows, ContactHandlerActsByStateAndBody) {
    const ContactState &s = kContactStates[std::get<0>(GetParam())];
    const ContactBody &thing = kContactBodies[std::get<1>(GetParam())];
    world();
    // With 10 health and a spell damage of 3, a hit that counts leaves exactly 7.
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"ally", true}, {"baseHP", 10.0}}));
    pelko::NPC *npc = npcOf(n);
    extraOf(n)->only({"checkAI"}); // no damage filter of its own
    Recorder *rec = nullptr;
    eng::Node2D *body = addThing("Body", thing.group, {0, 0}, &rec);
    rec->answer("isPlayer", std::string(thing.body) == "player");
    rec->answer("getDamage", 3.0);
    eng::Node *other = addThing("Other", "ally");
    // The own spell names the unit as its caster, and that alone sets it apart from the plain
    // "spell" row, which has the same group and damage.
    rec->answer("getCaster", eng::from_object(thing.ownSpell ? static_cast<eng::Node *>(n) : other));
    std::string st = s.state;
    if (st == "invulnerable") n->call("setInvulnerable", true);
    // Health is written directly, so the unit counts as dead without the calls and the drop that a
    // real death brings.
    if (st == "dead") npc->hp = 0;
    if (st == "spawning") n->call("setSpawning", true);
    if (st == "blinking") npc->hitTimer = 0.5f;
    // Read after the state is set, since the dead state has already changed it: there the expected
    // health is 0 both before and after.
    float hpBefore = npc->hp;

    n->call("_onDamageArea_bodyEnter", eng::from_object(body));
    Effect e = s.effects[std::get<1>(GetParam())];
    EXPECT_EQ(rec->count("hitThrowBackPos"), e == kPushesPlayer ? 1 : 0);
    if (e == kPushesPlayer) {
        // The first argument's type is checked before its value, because the conversion to int
        // would also accept a fraction. The push carries 1 and the unit's global position as its
        // source.
        const auto &args = rec->argsOf("hitThrowBackPos")[0];
        EXPECT_EQ(args[0].get_type(), Variant::INT);
        EXPECT_EQ(int(args[0]), 1);
        EXPECT_EQ(Vector2(args[1]), n->get_global_position());
    }
    bool told = e == kSpellHurts || e == kSpellToldOnly;
    EXPECT_EQ(rec->count("onHit"), told ? 1 : 0);
    if (told) EXPECT_EQ(eng::to_object(rec->argsOf("onHit")[0][0]), n);
    // The values are small whole numbers, exact as floats, so plain equality is enough.
    EXPECT_EQ(npc->hp, hpBefore - (e == kSpellHurts ? 3.0f : 0.0f));
}

// Combine pairs each of the five states with each of the six bodies, 30 tests in all. The sizes
// come from the tables, so a new row is picked up here by itself.
INSTANTIATE_TEST_SUITE_P(NpcVerbs, ContactRows,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kContactStates)),
                                            ::testing::Range<size_t>(0, std::size(kContactBodies))),
                         [](const auto &info) {
                             // The name joins state and body, because either alone would repeat
                             // and test names must be unique within a suite.
                             return testName(std::string(kContactStates[std::get<0>(info.param)].state) + " " +
                                             kContactBodies[std::get<1>(info.param)].body);
                         });

// The handler is given the damage area, not the unit it belongs to, so the hit has to arrive at
// the area's parent.
TEST_F(NpcVerbs, SwordHitsOnlyUnitsOfTheOtherGroupWithTheirDamageAreaOn) {
    const struct {
        const char *name;
        const char *group;
        bool isUnit, damageOn, hits;
    } cases[] = {{"other group", "ally", true, true, true},
                 {"own group", "enemy", true, true, false},
                 {"damage area off", "ally", true, false, false},
                 {"no group", nullptr, true, true, false},
                 {"not a unit", "ally", false, true, false}};
    world();
    // Without the ally setting the unit's group is "enemy", which makes "ally" the other group.
    // The strength of 2.5 must come back as the damage passed to hit.
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"strength", 2.5}}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder *rec = nullptr;
        eng::Node2D *unit = addThing("Target", c.group, {50, 40}, &rec);
        // Leaving isUnit out of the answered methods is what makes a target something other than a
        // unit; the rest of that row would allow a hit.
        if (c.isUnit) rec->only({"isUnit", "isDamageAreaEnabled", "hit"});
        else rec->only({"isDamageAreaEnabled", "hit"});
        rec->answer("isDamageAreaEnabled", c.damageOn);
        eng::Node *damageArea = makeNode("Area2D", "DamageArea");
        unit->add_child(damageArea);
        n->call("_onWeaponArea", eng::from_object(damageArea));
        // An assertion rather than an expectation, since the lines after it read the first
        // recorded call and need it to exist.
        ASSERT_EQ(rec->count("hit"), c.hits ? 1 : 0);
        if (c.hits) {
            EXPECT_EQ(float(rec->argsOf("hit")[0][0]), 2.5f);
            EXPECT_EQ(eng::to_object(rec->argsOf("hit")[0][1]), n);
        }
        // The target goes before the next case adds its own, so that two nodes of the same name
        // never stand under the area together.
        unit->queue_free();
        step(1, kDt);
    }
}

TEST_F(NpcVerbs, SwordsPlacedAreAllTakenAway) {
    world();
    eng::Node2D *n = addNpc();
    eng::Node *sprite = n->get_node(NodePath("Sprite"));
    // The sprite may have children of its own, so swords are counted from this number on. New
    // children go to the end, which puts the two swords at the indices before and before + 1.
    int before = int(sprite->get_child_count());
    n->call("enableSword");
    n->call("enableSword");
    ASSERT_EQ(int(sprite->get_child_count()), before + 2);
    for (int i = before; i < before + 2; ++i)
        EXPECT_TRUE(sprite->get_child(i)->is_connected("area_entered", n, "_onWeaponArea"));
    // The children are counted again only after a step, so that a removal put off to the end of
    // the frame has been carried out.
    n->call("disableSword");
    step(1, kDt);
    EXPECT_EQ(int(sprite->get_child_count()), before) << "the second sword is gone too";
}

// What checkAttackerMelee should answer and leave behind. The column runs stands for a changed
// moveForce, and the direction is compared only in rows that do not run.
struct MeleeReachRow {
    const char *name;
    Vector2 target;
    bool player;
    float cooldown; // before the call
    bool answer, attacking;
    float direction;
    bool runs;
};

// The height decides the last two rows: 40 - 36.1 = 3.9 still counts as the same level and the
// unit runs, 40 - 36 = 4 does not. A player out of reach gives false even at the same height. In
// reach, a cooldown keeps the unit from attacking, but it still stops and the answer stays true.
const MeleeReachRow kMeleeReachRows[] = {
    {"in reach", {50, 40}, false, 0, true, true, 0, false},
    {"in reach while cooling down", {50, 40}, false, 0.5f, true, false, 0, false},
    {"player out of reach", {90, 40}, true, 0, false, false, 1, false},
    {"unit out of reach, 3.9 higher", {90, 36.1f}, false, 0, true, false, 1, true},
    {"unit out of reach, 4 higher", {90, 36}, false, 0, false, false, 1, false},
};

using MeleeReachRows = RowTest<NpcVerbs, MeleeReachRow>;

TEST_P(MeleeReachRows, MeleeReachAttacksOrRunsAlongTheLevel) {
    const auto &c = GetParam();
    world();
    eng::Node2D *n = addNpc();
    pelko::NPC *npc = npcOf(n);
    Recorder *rec = nullptr;
    eng::Node2D *target = addThing("Target", "ally", c.target, &rec);
    rec->answer("isPlayer", c.player);
    rec->answer("getBodySize", 1.0);
    // Starting at 1 separates the outcomes: 0 afterwards means that the unit was stopped, 1 that
    // its direction was left alone.
    npc->direction = 1;
    npc->attackCooldown = c.cooldown;
    // Kept from before the call, because a change of this value is the only sign of the run mode
    // that is looked at here.
    float force = npc->moveForce;
    EXPECT_EQ(bool(n->call("checkAttackerMelee", eng::from_object(target))), c.answer);
    EXPECT_EQ(npc->attacking, c.attacking);
    if (c.attacking) {
        // The draw is not fixed in this test, so only the bounds of the cooldown are known, from
        // 0.8 to 1.2 at a speed modifier of 1.
        EXPECT_GE(npc->attackCooldown, 0.8f);
        EXPECT_LE(npc->attackCooldown, 1.2f);
        EXPECT_TRUE(npc->facingRight);
    }
    if (!c.runs) EXPECT_EQ(npc->direction, c.direction);
    EXPECT_EQ(npc->moveForce != force, c.runs) << "the run move mode";
}

INSTANTIATE_TEST_SUITE_P(NpcVerbs, MeleeReachRows, ::testing::ValuesIn(kMeleeReachRows), ByName());

// The cases fit a cooldown of (0.8 + r × 0.4) × modifier with r = draw / 32767: draw 0 gives 0.8,
// draw 32767 gives 1.2, and a modifier of 2 doubles that to 2.4.
TEST_F(NpcVerbs, AttackDrawsItsCooldownOncePerSuccessfulCall) {
    world();
    eng::Node2D *n = addNpc();
    pelko::NPC *npc = npcOf(n);
    eng::Node2D *target = addThing("Target", "ally", {20, 40});
    const struct {
        int draw;
        float modifier, cooldown;
    } cases[] = {{0, 1, 0.8f}, {32767, 1, 1.2f}, {32767, 2, 2.4f}};
    for (const auto &c : cases) {
        // Without this reset the cooldown of the case before would make the next attack a refused
        // one.
        npc->attackCooldown = 0;
        npc->speedModifier = c.modifier;
        int second = drawAfterNext(c.draw);
        n->call("attack", eng::from_object(target));
        EXPECT_FLOAT_EQ(npc->attackCooldown, c.cooldown);
        EXPECT_FALSE(npc->facingRight) << "faces the target on its left";
        EXPECT_EQ(pelko::Random::next(), second) << "one draw";
    }
    // Cooling down: no draw, no facing, no stop.
    npc->direction = 1;
    // The loop left the unit attacking and with a cooldown of 2.4. Only the flag is cleared, so
    // the next call is refused, and a flag set again would show.
    npc->attacking = false;
    int second = drawAfterNext(5);
    n->call("attack", eng::from_object(target));
    EXPECT_EQ(npc->direction, 1.0f);
    EXPECT_FALSE(npc->attacking);
    EXPECT_EQ(pelko::Random::next(), 5) << "no draw";
    (void)second;
}

// A row holds up to two boxes; a null name marks an unused one. The range goes to the first query,
// while the second uses the unit's own melee range.
struct HorizontalRaysRow {
    const char *name;
    bool ally;
    double scale;
    float range;
    struct Box {
        const char *name;
        float x;
        int layer;
        const char *group;
    } boxes[2];
    const char *found;  // by getEnemyInHorizontalRange; null: none
    const char *target; // by getEnemyTarget (range = meleeRange 16)
};

// The unit stands at x 40, so a box at 52 is 12 away and within 16, while one at 60 is 20 away and
// out. The rows use layer 4 for allies and 8 for enemies. The crate shows how the two queries
// differ: the first returns whatever the right ray meets, the second gives nothing for a body
// without the other group and does not try the left.
const HorizontalRaysRow kHorizontalRaysRows[] = {
    {"enemy sees an ally on its right", false, 1, 16, {{"Ally", 52, 4, "ally"}, {nullptr, 0, 0, nullptr}}, "Ally", "Ally"},
    {"the left when the right is clear", false, 1, 16, {{"Ally", 28, 4, "ally"}, {nullptr, 0, 0, nullptr}}, "Ally", "Ally"},
    {"fellows are not in the mask", false, 1, 16, {{"Fellow", 52, 8, "enemy"}, {nullptr, 0, 0, nullptr}}, nullptr, nullptr},
    {"anything on the right hides the left", false, 1, 16,
     {{"Crate", 52, 4, nullptr}, {"Ally", 28, 4, "ally"}}, "Crate", nullptr},
    {"an ally looks for enemies", true, 1, 16, {{"Foe", 28, 8, "enemy"}, {nullptr, 0, 0, nullptr}}, "Foe", "Foe"},
    {"out of range", false, 1, 16, {{"Ally", 60, 4, "ally"}, {nullptr, 0, 0, nullptr}}, nullptr, nullptr},
    {"the range scales with the world", false, 2, 12, {{"Ally", 49, 4, "ally"}, {nullptr, 0, 0, nullptr}}, "Ally", "Ally"},
    {"a body named DamageArea stands for its owner", false, 1, 16,
     {{"DamageArea", 52, 4, nullptr}, {nullptr, 0, 0, nullptr}}, "Owner", "Owner"},
};

using HorizontalRaysRows = RowTest<NpcVerbs, HorizontalRaysRow>;

TEST_P(HorizontalRaysRows, HorizontalRaysProbeRightFirstWithTheGroupsMask) {
    const auto &c = GetParam();
    world(c.scale);
    UnitKit kit = npcKit({{"ally", c.ally}});
    kit.body = false; // the unit's own layer is no part of the case
    eng::Node2D *n = addNpc("Npc", {40, 40}, kit);
    for (const auto &b : c.boxes) {
        if (!b.name) continue;
        eng::Node2D *box;
        // The area itself carries no group here; its owner does. The expected answer is therefore
        // the owner, found through the tree.
        if (std::string(b.name) == "DamageArea") {
            auto *owner = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Owner"));
            owner->set_meta("group", String("ally"));
            area->add_child(owner);
            box = addBox(b.name, {b.x, 40}, {2, 2});
            // A node can have one parent only, so the box must leave its old one before the owner
            // takes it. The owner keeps its default position, which leaves the box where the row
            // puts it.
            box->get_parent()->remove_child(box);
            owner->add_child(box);
        } else {
            box = addBox(b.name, {b.x, 40}, {2, 2});
            if (b.group) box->set_meta("group", String(b.group));
        }
        box->call("set_collision_layer", b.layer ? b.layer : 4);
    }
    // The rays ask the physics space, so a step lets the new boxes and their changed layers reach
    // it first.
    step(1, kDt);
    Variant found = n->call("getEnemyInHorizontalRange", c.range);
    // An empty answer becomes a null pointer here, and the cast passes null through; it is then
    // compared as "none".
    auto *f = dynamic_cast<eng::Node *>(eng::to_object(found));
    EXPECT_EQ(f ? f->get_name().std_str() : std::string("none"), c.found ? c.found : "none");
    // At scale 1 the rows use a range of 16, the same as the melee range, so both queries look
    // equally far. The scaled row uses 12 and is left out.
    if (c.scale == 1) {
        auto *t = dynamic_cast<eng::Node *>(eng::to_object(n->call("getEnemyTarget")));
        EXPECT_EQ(t ? t->get_name().std_str() : std::string("none"), c.target ? c.target : "none");
    }
}

INSTANTIATE_TEST_SUITE_P(NpcVerbs, HorizontalRaysRows, ::testing::ValuesIn(kHorizontalRaysRows), ByName());

// A landing place is a tile under the probe 40 × force ahead; the force is 0.6 + r × 0.4.
struct TryJumpRow {
    // The column after is the direction once the call is over, whether or not a jump was asked
    // for.
    const char *name;
    float direction;
    int draw;
    int landRight, landLeft; // the landing tile's distance from the unit; 0 none
    bool jumps;
    float after;
};

// Draw 0 gives the force 0.6 and a probe at 24, draw 32767 gives 1.0 and a probe at 40. A tile at
// 40 is thus missed by the weak draw and met by the strong one. With no landing on either side the
// unit ends up facing right, even if it came from the left.
const TryJumpRow kTryJumpRows[] = {
    {"right, landing right", 1, 0, 24, 0, true, 1},
    {"right, no landing", 1, 0, 0, 0, false, 1},
    {"right, landing left", 1, 0, 0, 24, true, -1},
    {"left, no landing", -1, 0, 0, 0, false, 1},
    {"left, landing left", -1, 32767, 0, 40, true, -1},
    {"far landing, weak draw", 1, 0, 40, 0, false, 1},
    {"far landing, strong draw", 1, 32767, 40, 0, true, 1},
    {"standing", 0, 0, 24, 24, false, 0},
};

using TryJumpRows = RowTest<NpcVerbs, TryJumpRow>;

TEST_P(TryJumpRows, TryJumpTriesRightThenLeftWithItsDrawnForce) {
    const auto &c = GetParam();
    world();
    // The unit's own floor cell, and a landing cell beside it at the case's distance.
    std::vector<std::pair<int, int>> cells{{12, 5}};
    // Tiles are 8 wide. A landing at 24 to the right is (100 + 24) / 8 = 15 after truncation, the
    // cell from 120 to 128, with the probe at 124 in its middle. At 40 to the left it is 60 / 8 =
    // 7, the cell from 56 to 64.
    if (c.landRight) cells.emplace_back((100 + c.landRight) / 8, 5);
    if (c.landLeft) cells.emplace_back((100 - c.landLeft) / 8, 5);
    addTiles(cells);
    eng::Node2D *n = addNpc("Npc", {100, 36}, npcKit());
    pelko::NPC *npc = npcOf(n);
    step(1, kDt);
    // The step may have moved the unit, and the landing cells are computed from x 100, so it is
    // put back before the probes.
    n->set_position({100, 36});
    npc->direction = c.direction;
    npc->jumpRequested = false;
    int second = drawAfterNext(c.draw);
    n->call("tryJump");
    // This holds for the standing row and for the rows without a landing too, so the draw comes
    // before any of these reasons to give up.
    EXPECT_EQ(pelko::Random::next(), second) << "one draw a call";
    EXPECT_EQ(npc->jumpRequested, c.jumps);
    EXPECT_EQ(npc->direction, c.after);
    // The table uses just the two extreme draws, so a draw other than 0 means the full force of
    // 1.0.
    if (c.jumps) EXPECT_FLOAT_EQ(npc->jumpFactor.x, c.draw ? 1.0f : 0.6f);
}

INSTANTIATE_TEST_SUITE_P(NpcVerbs, TryJumpRows, ::testing::ValuesIn(kTryJumpRows), ByName());

// The direction starts at 1 in each case, so -1 means reversed. The draws include the one that a
// tried jump makes for its own force.
struct RoamDecidesRow {
    const char *name;
    bool walker;
    float randomSwitch;
    int draw;    // r = draw / 32767, d = r × 100
    float after; // direction, from 1
    int draws;   // made by the call
    bool jumpTried;
};

// In numbers, draw 1000 gives d = 3.05, 3000 gives 9.16, 10000 gives 30.5 and 20000 gives 61.0.
// The jumper at 30.5 draws twice, once to decide and once for the jump. With the switch off there
// is no deciding draw: a walker makes none, a jumper just the one for its jump.
const RoamDecidesRow kRoamDecidesRows[] = {
    {"d below 5 reverses", true, 1, 1000, -1, 1, false},
    {"d below 10 stops, then walks on where it can", true, 1, 3000, 1, 1, false},
    {"d below 50 tries a jump (not a walker)", false, 1, 10000, 1, 2, true},
    {"d below 50 on a walker", true, 1, 10000, 1, 1, false},
    {"d 50 or more changes nothing", true, 1, 20000, 1, 1, false},
    {"switch off: a walker only turns", true, 0, 1000, 1, 0, false},
    {"switch off: a jumper tries every time", false, 0, 1000, 1, 1, true},
};

using RoamDecidesRows = RowTest<NpcVerbs, RoamDecidesRow>;

TEST_P(RoamDecidesRows, RoamDecidesWithOneDrawWhenItsSwitchIsOn) {
    const auto &c = GetParam();
    world();
    // Floor from x 0 to 248, wide enough for a landing place at either probe distance and without
    // a ledge near the unit that could turn it.
    addTiles(row(0, 30, 5));
    UnitKit kit = npcKit();
    // Leaving "Walk" out of the animations is what makes the unit a jumper instead of a walker.
    if (!c.walker) kit.animations = {"Idle", "Jump", "Death"};
    eng::Node2D *n = addNpc("Npc", {100, 36}, kit);
    pelko::NPC *npc = npcOf(n);
    step(4, kDt); // on the floor: it can jump
    npc->direction = 1;
    npc->jumpRequested = false;
    nextDrawIs(c.draw);
    std::vector<int> seq;
    // Three values are enough, since the table expects at most two draws: seq[n] is what the
    // generator gives after n of them.
    for (int i = 0; i < 3; ++i) seq.push_back(pelko::Random::next());
    nextDrawIs(c.draw);
    // An interval of 0 makes the decision due at once, so a single call is the whole case.
    n->call("doRoam", 0.0, c.randomSwitch);
    EXPECT_EQ(npc->direction, c.after);
    EXPECT_EQ(pelko::Random::next(), seq[size_t(c.draws)]) << "draws made";
    EXPECT_EQ(npc->jumpRequested, c.jumpTried) << "a landing place is everywhere";
}

INSTANTIATE_TEST_SUITE_P(NpcVerbs, RoamDecidesRows, ::testing::ValuesIn(kRoamDecidesRows), ByName());

TEST_F(NpcVerbs, RoamWaitsForItsIntervalAndFliersRoamVertically) {
    world();
    UnitKit kit = npcKit();
    // "Fly" without "Walk" makes the unit a flier, which also roams up and down.
    kit.animations = {"Idle", "Fly", "Death"};
    eng::Node2D *n = addNpc("Npc", {100, 36}, kit);
    pelko::NPC *npc = npcOf(n);
    step(1, kDt); // lastDelta is the frame's
    npc->direction = 1;
    // Draw 100 gives d = 0.3. The second draw is kept to show later that the three waiting calls
    // drew nothing and the decision drew once.
    int first = drawAfterNext(100); // so a decision would reverse: d < 5
    nextDrawIs(100);
    for (int i = 0; i < 3; ++i) n->call("doRoam", 0.05, 1.0); // 3/64 s: not yet
    EXPECT_EQ(npc->direction, 1.0f);
    EXPECT_EQ(npc->roamVertical, 1.0f) << "the first call starts it downwards";
    n->call("doRoam", 0.05, 1.0); // 4/64 s
    EXPECT_EQ(npc->direction, -1.0f);
    EXPECT_EQ(pelko::Random::next(), first);
    EXPECT_EQ(npc->roamTimer, 0.0f);
    float vy = npc->velocity.y;
    // An interval of 10 s is far from over, so no decision is made here; the vertical push is
    // added all the same.
    n->call("doRoam", 10.0, 1.0);
    EXPECT_FLOAT_EQ(npc->velocity.y, vy + 20) << "free below: down by 20 × S";
}

struct CastSpellRow {
    const char *name;
    bool ally, facingLeft, withArea;
    const char *group;
    Vector2 offset; // of the start from the unit: the cast position mirrored with the facing
};

// The cast position is (6, -2) under the sprite. A unit facing left mirrors it to (-6, -2), and
// the group follows the caster's side.
const CastSpellRow kCastSpellRows[] = {
    {"enemy facing left", false, true, true, "spellEnemy", {-6, -2}},
    {"ally facing right", true, false, true, "spell", {6, -2}},
    {"no area", false, true, false, "spellEnemy", {-6, -2}},
};

using CastSpellRows = RowTest<NpcVerbs, CastSpellRow>;

TEST_P(CastSpellRows, CastSpellHandsTheSpellOverInTheCallersOrder) {
    const auto &c = GetParam();
    addWorld(1, c.withArea ? "" : "area", true);
    // Built by hand instead of with addNpc, so that the cast position is already under the sprite
    // when the unit enters the tree and starts up.
    eng::Node2D *n = makeUnit("Npc", npcKit({{"ally", c.ally}, {"ability", String("res://scenes/spells/bolt.tscn")}}));
    auto *at = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "SpellCastPosition"));
    at->set_position({6, -2});
    n->get_node(NodePath("Sprite"))->add_child(at);
    n->set_position({40, 40});
    area->add_child(n);
    // The unit stands at x 40, so a target at 10 makes it turn left and one at 70 right.
    eng::Node2D *target = addThing("Target", "ally", {c.facingLeft ? 10.0f : 70.0f, 40});
    n->call("startCasting", eng::from_object(target));
    // Set before the cast, because the spell gets this value as its first call, ahead of its
    // position, target and caster.
    n->call("setSpellSpeedY", 7.0);
    step(1, kDt);
    // Drops what start-up and the step recorded, which leaves only the calls of the cast itself to
    // compare.
    Recorder::log().clear();
    size_t objects = eng::ObjectDB::count();
    // Read after the step, which may have moved the unit; the spell's start is measured from here.
    Vector2 from = n->get_position();
    n->call("castSpell");
    // The spell has to know its speed, start, target and caster before cast runs. The area takes
    // it after that, and the cooldown is asked for last, with or without an area.
    std::vector<std::string> expected{"Bolt.setSpellSpeedY", "Bolt.setPosition", "Bolt.setTarget",
                                      "Bolt.setCaster",      "Bolt.cast"};
    if (c.withArea) expected.push_back("Area.addSpell");
    expected.push_back("Bolt.getCooldown");
    EXPECT_EQ(logOf({"Bolt", "Area"}), expected);
    EXPECT_EQ(npcOf(n)->facingRight, !c.facingLeft) << "turned to its target";
    Recorder *bolt = nullptr;
    if (c.withArea) {
        eng::Object *handed = eng::to_object(areaRec->argsOf("addSpell").at(0)[0]);
        auto *spell = dynamic_cast<eng::Node2D *>(handed);
        ASSERT_NE(spell, nullptr);
        bolt = recorderOf(spell);
        EXPECT_EQ(String(spell->get_meta("group")), String(c.group));
        EXPECT_EQ(spell->get_scale(), Vector2(c.facingLeft ? -1 : 1, 1));
        EXPECT_EQ(Vector2(bolt->argsOf("setPosition")[0][0]), from + c.offset);
        // Target and caster are handed over as node paths, not as objects, so these are compared
        // as text.
        EXPECT_EQ(String(bolt->argsOf("setTarget")[0][0]), String("/root/Area/Target"));
        EXPECT_EQ(String(bolt->argsOf("setCaster")[0][0]), String("/root/Area/Npc"));
        EXPECT_EQ(float(bolt->argsOf("setSpellSpeedY")[0][0]), 7.0f);
    }
    // The double area did not take it, and without an area nothing can: left outside the
    // tree, the instance is freed.
    step(1, kDt);
    EXPECT_EQ(eng::ObjectDB::count(), objects);
}

INSTANTIATE_TEST_SUITE_P(NpcVerbs, CastSpellRows, ::testing::ValuesIn(kCastSpellRows), ByName());

// The hook's answer replaces the damage of 2: an answer of 1 takes 10 to 9, an answer of 0 leaves
// 10 and starts no blinking, and without a hook the full 2 gives 8.
struct ScriptFiltersRow {
    const char *name;
    bool hasHook;
    double answer;
    float hp;
    bool blinking;
};

const ScriptFiltersRow kScriptFiltersRows[] = {
    {"halved", true, 1.0, 9, true}, {"nothing", true, 0.0, 10, false}, {"no hook", false, 0, 8, true}};

using ScriptFiltersRows = RowTest<NpcVerbs, ScriptFiltersRow>;

TEST_P(ScriptFiltersRows, TheScriptFiltersTheDamage) {
    const auto &c = GetParam();
    world();
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"baseHP", 10.0}}));
    Recorder *script = extraOf(n);
    if (c.hasHook) script->answer("onHit", c.answer);
    else script->only({"checkAI"});
    n->call("hit", 2.0, Variant());
    EXPECT_EQ(float(n->call("getHealth")), c.hp);
    EXPECT_EQ(npcOf(n)->hitTimer > 0, c.blinking);
    if (c.hasHook) {
        const auto &args = script->argsOf("onHit").at(0);
        ASSERT_EQ(args.size(), 2u) << "the attacker is not passed on";
        EXPECT_EQ(eng::to_object(args[0]), n);
        EXPECT_EQ(float(args[1]), 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(NpcVerbs, ScriptFiltersRows, ::testing::ValuesIn(kScriptFiltersRows), ByName());

// The factor asked for is divided by the speed modifier, so 1 / 2 gives 0.5. A modifier of 0, NaN
// or infinity gives no usable quotient: no jump is asked for and the old factor stays.
TEST_F(NpcVerbs, JumpsAskedWithAUsableModifierOnly) {
    const struct {
        const char *name;
        float modifier;
        bool asked;
        float factor;
    } cases[] = {{"modifier 2", 2, true, 0.5f},
                 {"modifier 0", 0, false, 1},
                 {"modifier NaN", std::nanf(""), false, 1},
                 {"modifier infinite", INFINITY, false, 1}};
    world();
    eng::Node2D *n = addNpc();
    pelko::NPC *npc = npcOf(n);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are put back for each case, or a refused jump would still show what the one
        // before it asked for.
        npc->jumpRequested = false;
        npc->jumpFactor = {1, 1};
        npc->speedModifier = c.modifier;
        n->call("doJump", 1.0);
        EXPECT_EQ(npc->jumpRequested, c.asked);
        EXPECT_EQ(npc->jumpFactor, Vector2(c.factor, c.factor));
    }
    npc->speedModifier = 1;
    // The vector form keeps its two parts apart, and at a modifier of 1 they are stored as given.
    n->call("doJumpVec", Vector2(0.25f, 2));
    EXPECT_TRUE(npc->jumpRequested);
    EXPECT_EQ(npc->jumpFactor, Vector2(0.25f, 2));
}

TEST_F(NpcVerbs, VerbsGivenNothingDoNothing) {
    world();
    eng::Node2D *n = addNpc();
    pelko::NPC *npc = npcOf(n);
    npc->direction = 1;
    n->call("attack", Variant());
    EXPECT_FALSE(npc->attacking);
    EXPECT_EQ(npc->attackCooldown, 0.0f);
    EXPECT_FALSE(bool(n->call("checkAttackerMelee", Variant())));
    n->call("followTarget", Variant());
    EXPECT_EQ(npc->direction, 1.0f);
    // The largest float puts a missing target beyond any range, so a caller that compares
    // distances needs no check of its own.
    EXPECT_EQ(float(n->call("distanceToTarget", Variant())), std::numeric_limits<float>::max());
    // Without a target the cast aims nowhere and the spell gets an empty target.
    n->call("startCasting", Variant());
    EXPECT_TRUE(bool(n->call("isCasting")));
    EXPECT_EQ(npc->spellTarget, String());
    EXPECT_EQ(npc->direction, 1.0f);
    // A standing unit stays standing when turned.
    npc->direction = 0;
    // Turning flips the sign, and zero has none to flip.
    n->call("changeDirection");
    EXPECT_EQ(npc->direction, 0.0f);
}

TEST_F(NpcVerbs, PatrolAndFollowTurnAtLedgesAndWalls) {
    world();
    addTiles(row(5, 20, 5)); // a floor from x 40 to 168
    addBox("Wall", {160, 30}, {2, 8});
    eng::Node2D *n = addNpc("Npc", {100, 36}, npcKit());
    pelko::NPC *npc = npcOf(n);
    step(4, kDt);
    // The spawn point is x 100 and the range is measured from it: 150 is 50 away, beyond 20 but
    // within 100. With the larger range it is therefore the wall that turns the unit, and at 41 it
    // is the edge of the floor at 40.
    const struct {
        const char *name;
        Vector2 at;
        bool facingRight;
        float range;
        float after;
    } patrol[] = {
        {"within range keeps its facing", {100, 36}, true, 48, 1},
        {"beyond range heads back", {150, 36}, true, 20, -1},
        {"at a wall", {150, 36}, true, 100, -1},
        {"at a ledge", {41, 36}, false, 100, 1},
    };
    for (const auto &c : patrol) {
        SCOPED_TRACE(c.name);
        n->set_position(c.at);
        npc->facingRight = c.facingRight;
        // Written for each case, so that the distance patrolled depends on the row alone.
        npc->spawnPos = {100, 36};
        n->call("doPatrol", c.range);
        EXPECT_EQ(npc->direction, c.after);
    }
    n->set_position({100, 36});
    eng::Node2D *target = addThing("Target", "ally", {60, 36});
    n->call("followTarget", eng::from_object(target));
    EXPECT_EQ(npc->direction, -1.0f);
    // A time of 0 does not stop the unit, while 0.5 does, so the two calls have to come in this
    // order to show the difference.
    n->call("standInPlaceFor", 0.0);
    EXPECT_EQ(npc->direction, -1.0f);
    n->call("standInPlaceFor", 0.5);
    EXPECT_EQ(npc->direction, 0.0f);
    int second = drawAfterNext(0); // r 0: left
    n->call("doMoveSimple", false);
    EXPECT_EQ(npc->direction, -1.0f);
    EXPECT_EQ(pelko::Random::next(), second);
}

// The time in the air may reach 0.1 but not 0.2 for a unit that does not fly. A flier may stay up
// for any of the times tried, yet a jump under way still keeps it from casting.
TEST_F(NpcVerbs, CanCastSpellOnlyCooledDownAndOnTheGroundOrFlying) {
    const struct {
        const char *name;
        float cooldown;
        bool jumping;
        float onAirTime;
        bool flies, can;
    } cases[] = {{"ready", 0, false, 0.1f, false, true},       {"cooling down", 0.01f, false, 0, false, false},
                 {"jumping", 0, true, 0, false, false},         {"in the air too long", 0, false, 0.2f, false, false},
                 {"a flier in the air", 0, false, 5, true, true}, {"a flier jumping", 0, true, 5, true, false}};
    world();
    eng::Node2D *n = addNpc();
    pelko::NPC *npc = npcOf(n);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        npc->spellCooldown = c.cooldown;
        npc->jumping = c.jumping;
        npc->onAirTime = c.onAirTime;
        npc->hasFly = c.flies;
        EXPECT_EQ(bool(n->call("canCastSpell")), c.can);
    }
}

using PlayersActionCases = RowTest<NpcVerbs, bool>;

// With the script's hook present the talk is left alone, and without it the player is told once to
// stop. One action thus never does both.
TEST_P(PlayersActionCases, ThePlayersActionGoesToTheScriptOrEndsATalk) {
    bool hook = GetParam();
    world();
    eng::Node2D *player = addPlayer({0, 40});
    Recorder *p = recorderOf(player);
    p->answer("dialogIsVisible", true); // a talk is on
    eng::Node2D *n = addNpc();
    Recorder *script = extraOf(n);
    if (!hook) script->only({"checkAI"});
    n->call("playerAction", eng::from_object(player));
    if (hook) {
        ASSERT_EQ(script->count("onPlayerAction"), 1);
        EXPECT_EQ(eng::to_object(script->argsOf("onPlayerAction")[0][0]), n);
        EXPECT_EQ(eng::to_object(script->argsOf("onPlayerAction")[0][1]), player);
    }
    EXPECT_EQ(p->count("dialogStop"), hook ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(NpcVerbs, PlayersActionCases, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             bool hook = info.param;
                             return testName(hook ? "script hook" : "no hook");
                         });

// The unit does no search of its own: it passes its position and its sight to the area and returns
// what the area answers.
TEST_F(NpcVerbs, FindNearEnemyAsksTheAreaWithItsSight) {
    world();
    eng::Node2D *n = addNpc("Npc", {40, 40}, npcKit({{"sightReach", 96.0}}));
    eng::Node2D *foe = addThing("Foe", "ally", {60, 40});
    areaRec->answer("getEnemyNear", eng::from_object(foe));
    EXPECT_EQ(eng::to_object(n->call("findNearEnemy")), foe);
    const auto &args = areaRec->argsOf("getEnemyNear").at(0);
    EXPECT_EQ(Vector2(args[0]), Vector2(40, 40));
    EXPECT_EQ(float(args[1]), 96.0f);
    // Attacking ends a cast.
    n->call("startCasting", Variant());
    n->call("startAttacking");
    EXPECT_TRUE(npcOf(n)->attacking);
    EXPECT_FALSE(bool(n->call("isCasting")));
}

} // namespace
