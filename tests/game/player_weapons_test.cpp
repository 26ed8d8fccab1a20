// The player's weapons and input events: sword grades, placing and removing swords, the sword-hit
// filter, enemy projectiles on the damage area, the shuriken throw, teleporting between save
// areas, and the events the data pack hands on, developer keys included.

#include "PlayerFixture.hpp"

#include "runtime/world/Canvas.hpp"
#include "runtime/world/Input.hpp"

using namespace testing_support;

namespace {

// Adds sword, target and input helpers to the player fixture. They look nodes up in the live tree
// on each call, so a result goes stale once a sword is placed or removed and has to be fetched
// again.
class PlayerWeapons : public PlayerTest {
protected:
    eng::Node *sprite() const { return player->get_node(NodePath("Sprite")); }
    // The sword instances under the sprite that are not on their way out.
    std::vector<eng::Node *> swords() const {
        std::vector<eng::Node *> out;
        // A queued node stays a child until the deletion runs, so counting plain children would
        // still show a sword right after it was disabled. Other children of the sprite, such as
        // the cast position, are passed over by class.
        for (eng::Node *c : sprite()->children())
            if (c->is_class("Area2D") && !c->is_queued_for_deletion()) out.push_back(c);
        return out;
    }
    // A unit-like recording double under the area, with a damage area child that a sword meets.
    eng::Node *target(const char *name, const char *group, bool damageAreaOn, Recorder **out) {
        eng::Node *u = makeRecorder("Node2D", name, out);
        // A null group leaves the metadata unset altogether, which is a different case from a
        // group of some other name.
        if (group) u->set_meta("group", String(group));
        (*out)->answer("isDamageAreaEnabled", damageAreaOn);
        u->add_child(makeNode("Area2D", "DamageArea"));
        area->add_child(u);
        // The caller gets the damage area and not the unit, because that area is what area_entered
        // hands to the sword. The sword has to find the unit as its parent, while the test watches
        // the unit through the recorder in out.
        return u->get_node(NodePath("DamageArea"));
    }
    static eng::Ref<eng::InputEventAction> press(const char *action) {
        eng::Ref<eng::InputEventAction> ev(new eng::InputEventAction());
        ev->set_action(action);
        ev->set_pressed(true);
        return ev;
    }
    // Goes straight to the player's handler and leaves the Input singleton's held state alone. The
    // temporary Ref lives to the end of the full expression, so the event stays alive for the
    // whole call.
    void send(const char *action) { player->call("event_input", eng::from_object(press(action).ptr())); }
    // A save area double where the area's lookups answer it.
    eng::Node2D *saveAreaAt(Vector2 at, Vector2 scale = Vector2(1, 1)) {
        auto *s = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "SaveArea"));
        s->set_position(at);
        s->set_scale(scale);
        area->add_child(s);
        // Both lookups answer with the same node, so a test can't tell the direction from where
        // the player lands. It has to compare how often getNextSaveArea and getPrevSaveArea were
        // called.
        areaRec->answer("getNextSaveArea", eng::from_object(s));
        areaRec->answer("getPrevSaveArea", eng::from_object(s));
        return s;
    }
};

struct GradeHasCase {
    bool scimitar, longSword, instaKill;
    const char *shape;
    float damage;
    const char *sheet;
};

// The scimitar decides the grade whenever it is owned: adding the long sword to it still gives
// Grade3 and damage 2. Insta-kill changes the damage alone, so its row keeps the shape and the
// sheet of the first grade.
const GradeHasCase kGradeHasRows[] = {
    {false, false, false, "Grade", 1, "01"},   {false, true, false, "Grade2", 1.5f, "02"},
    {true, false, false, "Grade3", 2, "03"},   {true, true, false, "Grade3", 2, "03"},
    {false, false, true, "Grade", 99999, "01"},
};

using GradeHasRows = RowTest<PlayerWeapons, GradeHasCase>;

TEST_P(GradeHasRows, EachGradeHasItsSceneDamageAndSheet) {
    const GradeHasCase &c = GetParam();
    world();
    spawn();
    // The upgrades come after spawning and before the sword is placed, so the sheet has to change
    // on a living player and the new sword has to pick up the grade.
    if (c.scimitar) player->call("addScimitar");
    if (c.longSword) player->call("addLongSword");
    pl()->instaKill = c.instaKill;
    auto *s = dynamic_cast<eng::Sprite *>(sprite());
    EXPECT_EQ(s->get_texture()->get_path().std_str(),
              std::string("res://images/MainCharacter_Spritesheet_") + c.sheet + ".png");
    player->call("enableSword");
    ASSERT_EQ(swords().size(), 1u);
    EXPECT_NE(swords()[0]->get_node_or_null(NodePath(c.shape)), nullptr);
    Recorder *enemy = nullptr;
    eng::Node *hurtbox = target("Enemy", "enemy", true, &enemy);
    // Emitting the signal by hand needs no physics frame or real overlap, and it also shows that
    // the placed sword is connected to the player's handler.
    swords()[0]->call("emit_signal", String("area_entered"), eng::from_object(hurtbox));
    ASSERT_EQ(enemy->count("hit"), 1);
    EXPECT_EQ(float(enemy->argsOf("hit")[0][0]), c.damage);
    // The second argument names the attacker. It has to be the player, not the sword instance that
    // met the damage area.
    EXPECT_EQ(eng::to_object(enemy->argsOf("hit")[0][1]), player);
}

INSTANTIATE_TEST_SUITE_P(PlayerWeapons, GradeHasRows, ::testing::ValuesIn(kGradeHasRows),
                         [](const ::testing::TestParamInfo<GradeHasCase> &info) {
                             const GradeHasCase &c = info.param;
                             // Grade3 stands in two rows and GoogleTest wants unique names within
                             // a suite, so the row index goes in front of the shape.
                             return testName(std::to_string(info.index) + " " + c.shape +
                                             (c.instaKill ? " insta" : ""));
                         });

TEST_F(PlayerWeapons, DisablingRemovesEverySwordPlacedNotOnlyTheFirst) {
    world();
    spawn();
    // Three calls without a disable in between stack up three swords. Removing a single remembered
    // instance would leave two of them behind.
    player->call("enableSword");
    player->call("enableSword");
    player->call("enableSword");
    EXPECT_EQ(swords().size(), 3u);
    player->call("disableSword");
    EXPECT_TRUE(swords().empty());
    // The check above passes as soon as the swords are queued for deletion. This frame carries the
    // deletion out, so the plain child count that follows shows they have really left the sprite.
    run(1);
    EXPECT_EQ(sprite()->get_child_count(), 1); // the cast position alone
    // An attack cut short by a forced animation takes its sword away too.
    run(1, {"attack"});
    player->call("enableSword");
    EXPECT_EQ(swords().size(), 1u);
    // The attack doesn't get to its own end here, so whatever normally takes the sword away then
    // can't be relied on. Changing the animation has to clear both the attacking flag and the
    // sword.
    player->call("playAnim", String("Teleport"));
    run(1);
    EXPECT_FALSE(pl()->attacking);
    EXPECT_TRUE(swords().empty());
}

// The first row is the one that hits. The others each change one condition of it, so a wrong count
// points at the check that failed.
struct SwordHitsCase {
    const char *what;
    const char *group;
    bool damageAreaOn;
    bool unit;
    bool playerDead;
    int hits;
};

const SwordHitsCase kSwordHitsRows[] = {
    {"enemy", "enemy", true, true, false, 1},         {"ally", "ally", true, true, false, 0},
    {"no group", nullptr, true, true, false, 0},      {"damage area off", "enemy", false, true, false, 0},
    {"not a unit", "enemy", true, false, false, 0},   {"dead player", "enemy", true, true, true, 0},
};

using SwordHitsRows = RowTest<PlayerWeapons, SwordHitsCase>;

TEST_P(SwordHitsRows, ASwordHitsOnlyLivingEnemiesWithTheirDamageAreaOn) {
    const SwordHitsCase &c = GetParam();
    world();
    spawn();
    player->call("enableSword");
    Recorder *t = nullptr;
    eng::Node *hurtbox = target("Target", c.group, c.damageAreaOn, &t);
    // The list keeps hit itself, so a count of 0 in this row can't be put down to hit being left
    // out. The target has to be turned away because it lacks the other methods of a unit.
    if (!c.unit) t->only({"hit", "isDamageAreaEnabled"});
    // The sword is already out when health drops to 0, and no frame runs before the signal. That
    // keeps swords()[0] available and tests the moment in which a dead player's sword still
    // touches something.
    if (c.playerDead) player->call("setHealth", 0.0);
    swords()[0]->call("emit_signal", String("area_entered"), eng::from_object(hurtbox));
    EXPECT_EQ(t->count("hit"), c.hits);
}

INSTANTIATE_TEST_SUITE_P(PlayerWeapons, SwordHitsRows, ::testing::ValuesIn(kSwordHitsRows), ByWhat());

// Hostile arguments: nothing, or an area without a parent.
TEST_F(PlayerWeapons, ASwordHitOfNothingOrOfAnAreaWithoutAParentIsIgnored) {
    world();
    spawn();
    player->call("enableSword");
    // The handler is called directly because a signal from a real area would not carry a nil.
    // There is no expectation to check: the test passes when both calls return.
    player->call("_onSwordArea", Variant());
    eng::Node *orphan = makeNode("Area2D", "Orphan");
    player->call("_onSwordArea", eng::from_object(orphan));
    // The orphan never entered the tree, so nothing else frees it.
    eng::destroy(orphan);
}

TEST_F(PlayerWeapons, EnemyProjectilesHurtThroughTheDamageArea) {
    world(1.0, {{"mode", 1}});
    spawn();
    Recorder *arrow = nullptr;
    eng::Node *a = makeRecorder("Node2D", "Arrow", &arrow);
    arrow->answer("getDamage", 2.0);
    area->add_child(a);
    eng::Node *damage = player->get_node(NodePath("DamageArea"));
    // Projectiles arrive through body_entered, while swords use area_entered. The same node is
    // sent twice with the group as the one difference, so the drop from 3 to 1 has to come from
    // the group.
    damage->call("emit_signal", String("body_entered"), eng::from_object(a));
    EXPECT_EQ(float(player->call("getHealth")), 3.0f); // no group: not an enemy's projectile
    a->set_meta("group", String("spellEnemy"));
    damage->call("emit_signal", String("body_entered"), eng::from_object(a));
    EXPECT_EQ(float(player->call("getHealth")), 1.0f);
    EXPECT_TRUE(bool(player->call("isKilledByPlayer"))); // its own node is the attacker on record
    // Two contacts but one question about damage: the group is checked before the projectile is
    // asked for anything.
    EXPECT_EQ(arrow->count("getDamage"), 1);
}

struct ThrowSpendsCase {
    const char *what;
    float shurikens;
    float stones;
    bool facingLeft;
    bool boss;
};

// The stones set the damage: none gives 0 * 0.25 + 0.5 = 0.5, four give 4 * 0.25 + 0.5 = 1.5. The
// row with one shuriken checks that the last one can still be thrown and leaves 0.
const ThrowSpendsCase kThrowSpendsRows[] = {
    {"facing right", 10, 0, false, false}, {"facing left, four stones", 10, 4, true, false},
    {"the last one", 1, 0, false, false},  {"in a boss battle", 3, 0, false, true},
};

using ThrowSpendsRows = RowTest<PlayerWeapons, ThrowSpendsCase>;

TEST_P(ThrowSpendsRows, AThrowSpendsAShurikenAndHandsTheProjectileToTheArea) {
    const ThrowSpendsCase &c = GetParam();
    world();
    Recorder *boss = nullptr;
    if (c.boss) {
        area->add_child(makeRecorder("Node", "Boss", &boss));
        boss->answer("isOnBattle", true);
        areaRec->answer("getBoss", eng::from_object(boss->owner_as<eng::Node>()));
    }
    spawn(Vector2(100, kStandY));
    pl()->shurikens = c.shurikens;
    pl()->sacredStones = c.stones;
    if (c.facingLeft) player->call("setFacingRight", false);
    else player->call("setFacingRight", true);
    // Spawning and turning also make recorded calls. Clearing has to come after them and right
    // before the throw, or the order compared at the end would begin with calls from the setup.
    Recorder::log().clear();
    player->call("castSpell");
    EXPECT_EQ(pl()->shurikens, c.shurikens - 1);
    EXPECT_EQ(hud->argsOf("updateShurikens").back()[0], Variant(double(c.shurikens - 1)));
    EXPECT_EQ(sounds().back(), "Shuriken");
    ASSERT_EQ(areaRec->count("addSpell"), 1);
    // The projectile is taken from the argument given to the area, since the recording area does
    // not add it to the tree where it could be looked up.
    eng::Node2D *shuriken = eng::to_object_as<eng::Node2D>(areaRec->argsOf("addSpell")[0][0]);
    ASSERT_NE(shuriken, nullptr);
    Recorder *spell = recorderOf(shuriken);
    EXPECT_TRUE(shuriken->get_meta("group") == Variant(String("spell")));
    EXPECT_EQ(float(spell->argsOf("setDamage")[0][0]), float(c.stones * 0.25 + 0.5));
    Vector2 facing = c.facingLeft ? Vector2(-1, 1) : Vector2(1, 1);
    // The offset is mirrored with the facing: the projectile starts at x 106 when thrown to the
    // right and at 94 to the left, one unit above the player's position in both cases.
    EXPECT_EQ(Vector2(spell->argsOf("setPosition")[0][0]), Vector2(100, kStandY) + Vector2(6, -1) * facing);
    EXPECT_EQ(String(spell->argsOf("setCaster")[0][0]), String(player->get_path()));
    EXPECT_EQ(shuriken->get_scale(), facing);
    EXPECT_EQ(spell->count("cast"), 1);
    // The boss hears of it first, then the count drops; the projectile is set up, cast, handed over.
    std::vector<std::string> order;
    // The sound is left out of the comparison, so its place in the sequence may change without
    // failing this test. That it was played is checked above.
    for (const std::string &e : Recorder::log())
        if (e != "SamplePlayer2D.play") order.push_back(e);
    std::vector<std::string> expected = {"Area.getBoss"};
    // A boss is asked whether it is fighting before it is told of the throw. Without a boss the
    // lookup is still made, so Area.getBoss leads in all rows.
    if (c.boss) expected.insert(expected.end(), {"Boss.isOnBattle", "Boss.onShurikenUsed"});
    expected.insert(expected.end(), {"Hud.updateShurikens", "Shuriken.setDamage", "Shuriken.setPosition",
                                     "Shuriken.setCaster", "Shuriken.cast", "Area.addSpell"});
    EXPECT_EQ(order, expected);
    // The recording area took the call but not the node, so the test still has to destroy the
    // projectile.
    eng::destroy(shuriken);
}

INSTANTIATE_TEST_SUITE_P(PlayerWeapons, ThrowSpendsRows, ::testing::ValuesIn(kThrowSpendsRows), ByWhat());

TEST_F(PlayerWeapons, NoThrowWithoutShurikens) {
    world();
    spawn();
    pl()->shurikens = 0;
    player->call("castSpell");
    EXPECT_EQ(pl()->shurikens, 0);
    EXPECT_TRUE(sounds().empty());
    // The empty count stops the throw before the boss lookup, so a boss can't react to a shuriken
    // that was not thrown.
    EXPECT_EQ(areaRec->count("getBoss"), 0);
}

// Without an area the count drops and the sound plays, and the instance is freed at once.
TEST_F(PlayerWeapons, WithoutAnAreaAThrowSpendsAShurikenAndFreesTheProjectileAtOnce) {
    world();
    services.loader->call("setCurrentArea", Variant());
    MarkCapture marks;
    spawn();
    marks.take();
    // Counted after spawning, so the difference covers the throw alone.
    size_t before = eng::ObjectDB::count();
    player->call("castSpell");
    EXPECT_EQ(pl()->shurikens, 9);
    // The step leaves room for a queued deletion to finish. An equal count then means that neither
    // the projectile nor a child of it is still alive.
    step(1);
    EXPECT_EQ(eng::ObjectDB::count(), before);
}

TEST_F(PlayerWeapons, ATeleportTargetMustBeFartherThan32) {
    world();
    spawn(Vector2(100, kStandY));
    EXPECT_FALSE(bool(player->call("canTeleport")));
    // 132 - 100 is exactly 32, which is still too near. At 132.01 below the answer turns to true,
    // so the comparison is strict.
    eng::Node2D *s = saveAreaAt(Vector2(132, kStandY));
    EXPECT_FALSE(bool(player->call("canTeleport")));
    // Before any teleport the previous one is looked up.
    EXPECT_EQ(areaRec->count("getPrevSaveArea"), 2);
    EXPECT_EQ(areaRec->count("getNextSaveArea"), 0);
    s->set_position(Vector2(132.01f, kStandY));
    EXPECT_TRUE(bool(player->call("canTeleport")));
    // The direction is remembered: canTeleport asked for the previous save area until now and asks
    // for the next one from here on.
    player->call("teleportNext");
    EXPECT_TRUE(bool(player->call("canTeleport")));
    EXPECT_EQ(areaRec->count("getNextSaveArea"), 1);
    EXPECT_EQ(String(player->call("getCurrentAnimation")), String("Teleport"));
}

TEST_F(PlayerWeapons, ATeleportMovesAboveTheSaveAreaAndEndsWithItsAnimation) {
    world();
    spawn(Vector2(100, kStandY));
    saveAreaAt(Vector2(300, 100), Vector2(2, 3));
    player->call("teleportPrev");
    run(5, {"move_right", "jump"});
    EXPECT_EQ(pos(player).x, 100); // the actions read as released
    // teleportPrev only started the move, and the player stood still through five frames. This
    // separate call does the jump, so the position changes here and not at the start.
    player->call("teleport");
    // The save area stands at y 100 with a vertical scale of 3. The player lands 6 above it, at
    // 94, and the controller is told 88, another 6 up.
    EXPECT_EQ(pos(player), Vector2(300, 94));
    EXPECT_EQ(Vector2(ctrl->argsOf("setPos").back()[0]), Vector2(300, 88));
    run(40);
    EXPECT_FALSE(pl()->teleporting);
    // The "use" event is ignored while teleporting.
    player->call("teleportNext");
    send("use");
    EXPECT_EQ(areaRec->count("onActivateNear"), 0);
}

TEST_F(PlayerWeapons, InputEventsReachTheDisplayTheAreaAndTheDeveloperKeys) {
    world();
    spawn(Vector2(100, kStandY));
    hud->answer("dialogIsVisible", true);
    // Held states are the Input singleton's, the press is the event's own.
    Recorder::log().clear();
    player->call("event_input", Variant());
    EXPECT_TRUE(hudCalls().empty());
    // The event names jump while accept is the action held, so dialogContinue can't have come from
    // the event's own action.
    hold({"accept"});
    send("jump");
    EXPECT_EQ(hud->count("dialogContinue"), 1);
    // Two events with cancel still held ask for the menu twice, so holding the action does not
    // silence the events after the first.
    hold({"cancel"});
    send("jump");
    send("jump");
    EXPECT_EQ(hud->count("showMenu"), 2);
    hold({});
    // Frames with nothing held come first, so that an idle timer of zero afterwards says something
    // about the event.
    run(3);
    send("use");
    EXPECT_EQ(float(player->call("getIdleTimer")), 0.0f);
    ASSERT_EQ(areaRec->count("onActivateNear"), 1);
    EXPECT_EQ(Vector2(areaRec->argsOf("onActivateNear")[0][0]), pos(player));

    // The table is a sequence, not a set: dev_f5 and dev_f6 stand in it twice because the second
    // press undoes the first. The loop below checks the flags by index, so moving a row means
    // changing those indices too.
    struct Key {
        const char *action;
        const char *message;
    } keys[] = {{"dev_f4", "ADDED GOLD"},   {"dev_f5", "GODMODE ON"},   {"dev_f5", "GODMODE OFF"},
                {"dev_f6", "INSTAKILL ON"}, {"dev_f6", "INSTAKILL OFF"}};
    // Not a developer build: nothing.
    for (const Key &k : keys) send(k.action);
    send("zoom_out");
    EXPECT_EQ(pl()->gold, 0);
    EXPECT_EQ(hud->count("showMessage"), 0);
    EXPECT_EQ(camera->get_zoom(), Vector2(1, 1));

    // The player was spawned before this switch and still obeys it, so the setting is read when an
    // event arrives and is not kept from the start.
    services.loader->call("setDev", true);
    for (size_t i = 0; i < std::size(keys); ++i) {
        send(keys[i].action);
        EXPECT_EQ(String(hud->argsOf("showMessage").back()[0]), String(keys[i].message));
        // The flags are looked at in the middle of the sequence, since the next press of the same
        // key turns them off again.
        if (i == 1) EXPECT_TRUE(pl()->godMode);
        if (i == 3) EXPECT_TRUE(pl()->instaKill);
    }
    EXPECT_EQ(pl()->gold, 100);
    EXPECT_FALSE(pl()->godMode);
    // A zoom of 1 is the lower end, so zooming in changes nothing here. Two steps out then give 4
    // and one step back gives 2: the steps double and halve.
    send("zoom_in");
    EXPECT_EQ(camera->get_zoom(), Vector2(1, 1));
    send("zoom_out");
    send("zoom_out");
    EXPECT_EQ(camera->get_zoom(), Vector2(4, 4));
    send("zoom_in");
    EXPECT_EQ(camera->get_zoom(), Vector2(2, 2));

    // Places: the next lever, the next door by its turn, the area's developer position.
    auto *lever = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Lever"));
    lever->set_position(Vector2(50, 60));
    area->add_child(lever);
    areaRec->answer("getNextLever", eng::from_object(lever));
    // The player is put 8 above the lever: 60 - 8 = 52.
    send("dev_f1");
    EXPECT_EQ(pos(player), Vector2(50, 52));
    auto *door = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Door"));
    door->set_position(Vector2(200, 100));
    door->set_scale(Vector2(-1, 1));
    area->add_child(door);
    areaRec->answer("getNextDoor", eng::from_object(door));
    // The mirrored door puts the player 24 to its right and 8 up: 200 + 24 = 224 and 100 - 8 = 92.
    // Turned by 90 degrees, the 24 goes upwards instead: x stays 200 and y is 100 - 24 = 76.
    send("dev_f2");
    EXPECT_EQ(pos(player), Vector2(224, 92));
    door->set_rotation_degrees(90);
    send("dev_f2");
    EXPECT_EQ(pos(player), Vector2(200, 76));
    // The area has no DevPosition child yet, so the key leaves the player where the door put it.
    // Once the child exists, its position is taken as it is, with no offset.
    send("dev_f3");
    EXPECT_EQ(pos(player), Vector2(200, 76));
    auto *dev = dynamic_cast<eng::Node2D *>(makeNode("Position2D", "DevPosition"));
    dev->set_position(Vector2(10, -20));
    area->add_child(dev);
    send("dev_f3");
    EXPECT_EQ(pos(player), Vector2(10, -20));
}

} // namespace
