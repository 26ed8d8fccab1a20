// Hearts, lava, spikes, portals and doors: who they act on, what they call, and what a door reads
// from the saved game on its first frame.

#include "WorldFixture.hpp"

using namespace testing_support;

namespace {

// The tests call _onBodyEnter directly instead of moving bodies through physics, and connected()
// checks separately that the signal is hooked up. Properties such as throwVector or leverString
// are set before levelWith(), because the objects become ready inside it.
class HeartsHazardsDoorsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        addServices();
    }
    // A level whose Objects hold the given world objects; entered (and so readied) at once.
    eng::Node2D *levelWith(std::vector<eng::Node2D *> objects) {
        // The objects are hung below Objects while the level is still outside the tree, so they
        // all become ready together in enterLevel(). Marks and log entries made on ready therefore
        // fall inside this call.
        eng::Node2D *level = makeLevel(LevelSpec());
        for (eng::Node2D *o : objects) level->get_node(NodePath("Objects"))->add_child(o);
        return enterLevel(level);
    }
    // The last argument leaves out the Area2D, so a door here has at most an AnimationPlayer. That
    // player gets a clip under both names the tests look for, since a player can only play an
    // animation it holds.
    eng::Node2D *door(const char *name, bool withAnimPlayer = true) {
        eng::Node2D *d = makeObject("Door", name, withAnimPlayer, false);
        if (withAnimPlayer) {
            eng::Node *anim = d->get_node(NodePath("AnimationPlayer"));
            for (const char *a : {"Open", "Close"}) {
                eng::Object *res = eng::ClassDB::instantiate("Animation");
                res->call("set_length", 0.5);
                anim->call("add_animation", a, eng::from_object(res));
            }
        }
        return d;
    }
    // A body that answers the unit questions as the row says.
    eng::Node *body(const char *name, Recorder **rec) {
        // The body goes below the root and not into the level, so the level's Objects hold just
        // what the test put there. The caller gets the recorder through rec to set answers and
        // read the arguments of calls.
        eng::Node *b = makeRecorder("KinematicBody2D", name, rec);
        root()->add_child(b);
        return b;
    }
    // False has two meanings here: there is no Area2D at all, or there is one whose body_entered
    // signal does not lead to _onBodyEnter.
    bool connected(eng::Node *obj) {
        eng::Node *area = obj->get_node_or_null(NodePath("Area2D"));
        return area && bool(area->call("is_connected", "body_entered", eng::from_object(obj), "_onBodyEnter"));
    }
    // The object must have an AnimationPlayer, as the node is used without a null check. The
    // result is empty while nothing plays.
    static std::string animationOf(eng::Node *obj) {
        return String(obj->get_node(NodePath("AnimationPlayer"))->call("get_current_animation")).std_str();
    }
};

// One combination of the two flags and the controller. Entries in calls have the form
// "node.method", as in the shared log, so the order between the body and the controller is checked
// too.
struct HeartHealsRow {
    bool first;
    bool givesScore;
    bool withController;
    std::vector<std::string> calls; // on the body and the controller, in order
};

// The score needs both flags: the second row lacks givesScore and the third lacks first, and
// neither expects addScore. onTaken comes last, after the player's own calls.
const HeartHealsRow kHeartHealsRows[] = {
    {true, true, true, {"Player.increaseHealth", "Player.addScore", "Player.playSfx", "Ctrl.onTaken"}},
    {true, false, true, {"Player.increaseHealth", "Player.playSfx", "Ctrl.onTaken"}},
    {false, true, true, {"Player.increaseHealth", "Player.playSfx", "Ctrl.onTaken"}},
    {false, true, false, {"Player.increaseHealth", "Player.playSfx"}}, // placed in the scene
};

using HeartHealsRows = RowTest<HeartsHazardsDoorsTest, HeartHealsRow>;

TEST_P(HeartHealsRows, AHeartHealsThePlayerOnceAndGivesScoreOnlyAsAControllersFirst) {
    const HeartHealsRow &row = GetParam();
    eng::Node2D *heart = makeObject("Life", "Heart");
    levelWith({heart});
    EXPECT_TRUE(connected(heart));
    EXPECT_EQ(String(heart->get_meta("type")), String("heart"));
    // The controller exists in each row, even where the heart is not told of it, so a missing
    // "Ctrl.onTaken" means that the heart had no controller and not that the node was absent.
    eng::Node *ctrl = makeRecorder("Node2D", "Ctrl");
    root()->add_child(ctrl);
    if (row.withController) heart->call("setController", eng::from_object(ctrl));
    heart->call("setFirst", row.first);
    heart->call("setGivesScore", row.givesScore);
    Recorder *p = nullptr;
    eng::Node *player = body("Player", &p);

    // Whatever was recorded while the level was set up is dropped, since the whole log is compared
    // with the row below.
    Recorder::log().clear();
    heart->call("_onBodyEnter", eng::from_object(player));
    heart->call("_onBodyEnter", eng::from_object(player)); // while it fades: already taken
    EXPECT_EQ(Recorder::log(), row.calls);
    // The type is checked before the value because int() would also accept a real 1.0.
    EXPECT_EQ(p->argsOf("increaseHealth")[0][0].get_type(), Variant::INT);
    EXPECT_EQ(int(p->argsOf("increaseHealth")[0][0]), 1);
    // Without a call there is no first entry in argsOf to read, so the amount is checked only
    // where addScore was called.
    if (p->count("addScore")) EXPECT_EQ(int(p->argsOf("addScore")[0][0]), 5);
    EXPECT_EQ(String(p->argsOf("playSfx")[0][0]), String("Life"));
    EXPECT_EQ(animationOf(heart), "Fade");
    EXPECT_TRUE(bool(heart->get_meta("used")));
    // The bonus goes with the first take: a second first heart needs the controller to say so.
    heart->call("setUsed", false);
    Recorder::log().clear();
    heart->call("_onBodyEnter", eng::from_object(player));
    // Clearing the log does not reset the recorder's counts, so this is the total over both takes.
    // For the row with both flags set, 1 means one from the first take and none from the second.
    EXPECT_EQ(p->count("addScore"), (row.first && row.givesScore) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(HeartsHazardsDoorsTest, HeartHealsRows, ::testing::ValuesIn(kHeartHealsRows),
                         [](const ::testing::TestParamInfo<HeartHealsRow> &info) {
                             const HeartHealsRow &row = info.param;
                             // The three flags become digits, giving 111, 101, 011 and 010 for the
                             // rows. GoogleTest needs these names to be unique, so a new row must
                             // differ in at least one flag.
                             return testName(std::to_string(row.first) + std::to_string(row.givesScore) +
                                             std::to_string(row.withController));
                         });

TEST_F(HeartsHazardsDoorsTest, AHeartIgnoresOtherBodiesAndWithoutItsAreaIsNeverTaken) {
    eng::Node2D *heart = makeObject("Life", "Heart");
    eng::Node2D *bare = makeObject("Life", "Bare", true, false);
    // The capture has to start before the level is entered, because the bare heart leaves its mark
    // as it becomes ready. The complete heart adds none, so the expected text is a single mark.
    MarkCapture marks;
    levelWith({heart, bare});
    EXPECT_EQ(marks.take(), "!area2d");
    EXPECT_FALSE(connected(bare));
    Recorder::log().clear();
    Recorder *r = nullptr;
    // The names differ from "Player" by case, by a suffix or entirely, so only an exact match may
    // take the heart. The two calls after the loop pass a string and a nil where a body is
    // expected.
    for (const char *name : {"player", "Player2", "Enemy"})
        heart->call("_onBodyEnter", eng::from_object(body(name, &r)));
    heart->call("_onBodyEnter", Variant("Player"));
    heart->call("_onBodyEnter", Variant());
    EXPECT_FALSE(bool(heart->call("isUsed")));
    EXPECT_TRUE(Recorder::log().empty());
}

TEST_F(HeartsHazardsDoorsTest, LavaAndSpikesJudgeTheEnteringBodyByName) {
    struct Row {
        const char *what;
        bool hasIsUnit;
        bool isUnit;
        double health;
        bool alive;
        bool isPlayer;
        bool lavaHits;
        bool spikeHits;
    };
    // Lava goes by getHealth and spikes by isAlive, which is why the last two rows split them. The
    // player's health of 0.5 must still count as alive for lava: cut down to an integer it would
    // be 0 and the hit would be lost.
    const Row rows[] = {
        {"a projectile", false, true, 5, true, false, false, false},
        {"not a unit", true, false, 5, true, false, false, false},
        {"an enemy", true, true, 5, true, false, true, true},
        {"the player", true, true, 0.5, true, true, true, true},
        {"a dead unit", true, true, 0, false, false, false, false},
        {"dying", true, true, -1, true, false, false, true},   // alive by its own word, no health left
        {"a ghost", true, true, 3, false, false, true, false}, // health left, not alive
    };
    eng::Node2D *lava = makeObject("Lava", "Lava", false);
    eng::Node2D *spike = makeObject("Spike", "Spike", false);
    spike->set("throwVector", Vector2(0, -300));
    levelWith({lava, spike});
    ASSERT_TRUE(connected(lava));
    ASSERT_TRUE(connected(spike));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Recorder *b = nullptr;
        eng::Node *unit = body(row.what, &b);
        b->answer("isUnit", row.isUnit);
        b->answer("getHealth", row.health);
        b->answer("isAlive", row.alive);
        b->answer("isPlayer", row.isPlayer);
        // The body then offers only these methods. The row still answers isUnit with true, so a
        // missing hit shows that a body without the method is taken as no unit.
        if (!row.hasIsUnit) b->only({"getHealth", "isAlive", "isPlayer", "forceHit", "hitThrowBackForced"});
        Recorder::log().clear();
        lava->call("_onBodyEnter", eng::from_object(unit));
        std::vector<std::string> expected;
        // The achievement is reported before the hit, and only for the player; an enemy in lava
        // gives forceHit alone.
        if (row.lavaHits && row.isPlayer) expected.push_back("achievements_core.onLavaDeath");
        if (row.lavaHits) expected.push_back(std::string(row.what) + ".forceHit");
        std::vector<std::string> lavaCalls;
        // Only these two calls are compared, so the test does not depend on which questions the
        // lava asks the body, or how often.
        for (const std::string &e : Recorder::log())
            if (e.find(".onLavaDeath") != std::string::npos || e.find(".forceHit") != std::string::npos)
                lavaCalls.push_back(e);
        EXPECT_EQ(lavaCalls, expected);
        if (row.lavaHits) {
            // Lava passes a damage of 100 and no attacker object, while spikes deal 1 and hand on
            // their own throwVector.
            EXPECT_EQ(int(b->argsOf("forceHit")[0][0]), 100);
            EXPECT_EQ(eng::to_object(b->argsOf("forceHit")[0][1]), nullptr);
        }
        spike->call("_onBodyEnter", eng::from_object(unit));
        // This stops the test on a wrong count, since the lines below read the first recorded
        // call.
        ASSERT_EQ(b->count("hitThrowBackForced"), row.spikeHits ? 1 : 0);
        if (row.spikeHits) {
            EXPECT_EQ(int(b->argsOf("hitThrowBackForced")[0][0]), 1);
            EXPECT_EQ(Vector2(b->argsOf("hitThrowBackForced")[0][1]), Vector2(0, -300));
        }
    }
    // Neither nil nor a number is a body. No expectation follows, as the calls only have to
    // return.
    for (eng::Node *hazard : {static_cast<eng::Node *>(lava), static_cast<eng::Node *>(spike)}) {
        hazard->call("_onBodyEnter", Variant());
        hazard->call("_onBodyEnter", Variant(3));
    }
}

struct LavaWithoutRow {
    const char *cls;
    bool withAchievements;
    bool withArea;
    const char *marks;
};

// Lava without the tracker stays unconnected even though its area is there, and it leaves a mark
// for either missing part. Spikes without their area leave no mark.
const LavaWithoutRow kLavaWithoutRows[] = {
    {"Lava", false, true, "!achievements_core"},
    {"Lava", true, false, "!area2d"},
    {"Spike", true, false, ""},
};

using LavaWithoutRows = RowTest<HeartsHazardsDoorsTest, LavaWithoutRow>;

TEST_P(LavaWithoutRows, LavaWithoutTheTrackerOrItsAreaAndSpikesWithoutTheirAreaHurtNothing) {
    const LavaWithoutRow &row = GetParam();
    if (!row.withAchievements) {
        // The tracker must be gone before the level is entered, since lava looks for it as it
        // becomes ready. The pointer is cleared along with it so that nothing uses the destroyed
        // object later.
        eng::destroy(achievements);
        achievements = nullptr;
    }
    eng::Node2D *hazard = makeObject(row.cls, "Hazard", false, row.withArea);
    MarkCapture marks;
    levelWith({hazard});
    EXPECT_EQ(marks.take(), row.marks);
    // Without an area connected() is false in any case, so the check says something only where the
    // area exists.
    if (row.withArea) EXPECT_FALSE(connected(hazard));
}

INSTANTIATE_TEST_SUITE_P(HeartsHazardsDoorsTest, LavaWithoutRows, ::testing::ValuesIn(kLavaWithoutRows),
                         [](const ::testing::TestParamInfo<LavaWithoutRow> &info) {
                             const LavaWithoutRow &row = info.param;
                             // The class alone would give two rows the same name, so the marks are
                             // added to tell the lava rows apart.
                             return testName(std::string(row.cls) + row.marks);
                         });

TEST_F(HeartsHazardsDoorsTest, APortalIsAWorldObjectOfItsOwnType) {
    eng::Node2D *portal = makeObject("Portal", "Portal", false, false);
    eng::Node2D *level = levelWith({portal});
    EXPECT_EQ(String(portal->call("getType")), String("portal"));
    EXPECT_EQ(String(portal->get_meta("type")), String("portal"));
    // The save name puts a "cave_" prefix before the node's name, the same form as the keys the
    // door rows use, such as "cave_Guard".
    EXPECT_EQ(String(portal->call("getSaveName")), String("cave_Portal"));
    EXPECT_EQ(eng::to_object(level->call("getObjectByType", "portal")), portal);
}

// A guard's kill record while it lives, and once killed.
Dictionary aliveRecord() {
    Dictionary d;
    d["firstKill"] = true;
    return d;
}
Dictionary killedRecord() {
    Dictionary d;
    d["firstKill"] = false;
    d["timer"] = 3.0;
    return d;
}

// The stored pairs are written to the saved game before the level is entered, and open is the
// state expected after one frame.
struct DoorReadsRow {
    const char *what;
    const char *enemy;
    const char *lever;
    std::vector<std::pair<const char *, Variant>> stored;
    bool open;
};

// Either key is enough to open the door: a pulled lever does it while the guard lives, and a
// killed guard does it with the lever untouched. A missing record keeps the door closed, but an
// empty one opens it, because its absent "firstKill" reads as false, just as after a kill.
const DoorReadsRow kDoorReadsRows[] = {
    {"no keys", "", "", {}, true},
    {"enemy not killed yet", "cave_Guard", "", {{"cave_Guard", aliveRecord()}}, false},
    {"enemy killed", "cave_Guard", "", {{"cave_Guard", killedRecord()}}, true},
    {"record without firstKill", "cave_Guard", "", {{"cave_Guard", Dictionary()}}, true},
    {"no record", "cave_Guard", "", {}, false},
    // Not a record: read as one without "firstKill", which reads false.
    {"record of another shape", "cave_Guard", "", {{"cave_Guard", Variant(true)}}, true},
    {"lever absent", "", "cave_lever", {}, false},
    {"lever pulled", "", "cave_lever", {{"cave_lever", Variant(true)}}, true},
    {"lever false", "", "cave_lever", {{"cave_lever", Variant(false)}}, false},
    {"guard alive, lever pulled",
     "cave_Guard",
     "cave_lever",
     {{"cave_Guard", aliveRecord()}, {"cave_lever", Variant(true)}},
     true},
    {"guard killed, lever not", "cave_Guard", "cave_lever", {{"cave_Guard", killedRecord()}}, true},
};

using DoorReadsRows = RowTest<HeartsHazardsDoorsTest, DoorReadsRow>;

TEST_P(DoorReadsRows, ADoorReadsItsEnemyAndLeverKeysOnItsFirstFrame) {
    const DoorReadsRow &row = GetParam();
    for (const auto &kv : row.stored) services.data->call("setGameData", kv.first, kv.second);
    eng::Node2D *d = door("Door");
    d->set("enemyString", row.enemy);
    d->set("leverString", row.lever);
    levelWith({d});
    // Entering the level does not read the keys yet, so even a door that is about to open is still
    // closed here. The step below runs the first frame.
    EXPECT_TRUE(bool(d->call("isClosed")));
    step();
    EXPECT_EQ(bool(d->call("isOpen")), row.open);
    EXPECT_NE(bool(d->call("isClosed")), bool(d->call("isOpen")));
    // A door that stays closed plays nothing at all, not "Close".
    EXPECT_EQ(animationOf(d), row.open ? "Open" : "");
    // Read once: a key that changes later leaves the door as it is.
    if (row.lever[0]) services.data->call("setGameData", row.lever, !row.open);
    // The new value is the one that would give the opposite result: for "enemy killed" the door is
    // open, so a living guard's record is stored, and the door must still be open two frames
    // later.
    if (row.enemy[0]) services.data->call("setGameData", row.enemy, row.open ? aliveRecord() : killedRecord());
    step(2);
    EXPECT_EQ(bool(d->call("isOpen")), row.open);
}

INSTANTIATE_TEST_SUITE_P(HeartsHazardsDoorsTest, DoorReadsRows, ::testing::ValuesIn(kDoorReadsRows), ByWhat());

TEST_F(HeartsHazardsDoorsTest, ADoorOpensAndClosesByNameAndAHiddenOneIsFreed) {
    eng::Node2D *d = door("Door");
    // The key has no stored value, which keeps this door closed through its first frame. With no
    // key set it would open by itself, as in the "no keys" row.
    d->set("leverString", "cave_lever");
    eng::Node2D *hidden = door("Hidden");
    dynamic_cast<eng::CanvasItem *>(hidden)->hide();
    // The id is taken while the door still exists, because the pointer must not be used once the
    // step has freed it. Looking up the id of a freed object gives null.
    uint64_t hiddenId = hidden->get_instance_id();
    levelWith({d, hidden});
    step();
    EXPECT_EQ(eng::ObjectDB::get(hiddenId), nullptr);
    ASSERT_TRUE(bool(d->call("isClosed")));
    d->call("close"); // closing a closed door plays "Close" again
    EXPECT_EQ(animationOf(d), "Close");
    d->call("open");
    EXPECT_TRUE(bool(d->call("isOpen")));
    EXPECT_EQ(animationOf(d), "Open");
    d->call("close");
    EXPECT_TRUE(bool(d->call("isClosed")));
    EXPECT_EQ(animationOf(d), "Close");
}

TEST_F(HeartsHazardsDoorsTest, ADoorWithoutItsAnimationPlayerStaysHiddenButStillReadsItsKeys) {
    services.data->call("setGameData", "cave_lever", true);
    eng::Node2D *d = door("Door", false);
    d->set("leverString", "cave_lever");
    // The same hiding gets a door with an AnimationPlayer freed on its first frame. Here the
    // missing player is what keeps it alive.
    dynamic_cast<eng::CanvasItem *>(d)->hide();
    uint64_t id = d->get_instance_id();
    MarkCapture marks;
    levelWith({d});
    EXPECT_EQ(marks.take(), "!animPlayer");
    step();
    // The test must stop here if the door is gone, since the next line calls it through the
    // pointer. The state is asked from the door itself, as there is no player for animationOf() to
    // read.
    ASSERT_NE(eng::ObjectDB::get(id), nullptr);
    EXPECT_TRUE(bool(d->call("isOpen")));
}

} // namespace
