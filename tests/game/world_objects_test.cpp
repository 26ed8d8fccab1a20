// World objects: service nodes, type and save name, spawning, despawning, and the coin.

#include "WorldFixture.hpp"

using namespace testing_support;

namespace {

// Helpers for tests that touch a coin with a body: coins are looked up by node name inside their
// level, while bodies are recorders, so the calls a coin makes on them can be read back
// afterwards.
class WorldObjectsTest : public WorldTest {
protected:
    // A level with a coin under Objects; the player body is a recorder named as the test says.
    eng::Node2D *levelWithCoins(const char *areaName, std::vector<const char *> coins) {
        LevelSpec spec;
        spec.areaName = areaName;
        eng::Node2D *level = makeLevel(spec);
        eng::Node *objects = level->get_node(NodePath("Objects"));
        for (const char *c : coins) objects->add_child(makeObject("Coin", c));
        return enterLevel(level);
    }
    // Gives null once the coin has been freed, which lets a test check for its absence without an
    // error.
    eng::Node *coin(eng::Node2D *level, const char *name) {
        return level->get_node_or_null(NodePath((std::string("Objects/") + name).c_str()));
    }
    eng::Node *body(const char *name) {
        eng::Node *b = makeRecorder("KinematicBody2D", name);
        root()->add_child(b);
        return b;
    }
    std::string currentAnimation(eng::Node *obj) {
        return String(obj->get_node(NodePath("AnimationPlayer"))->call("get_current_animation")).std_str();
    }
};

} // namespace

TEST_F(WorldObjectsTest, ACoinIsTakenOnceByThePlayersBody) {
    addServices();
    eng::Node2D *level = levelWithCoins("cave", {"Coin3"});
    eng::Node *c = coin(level, "Coin3");
    ASSERT_NE(c, nullptr);
    // The save name joins the area name and the node name with an underscore: cave and Coin3 give
    // cave_Coin3.
    EXPECT_EQ(String(c->call("getSaveName")), String("cave_Coin3"));
    EXPECT_EQ(String(c->get_meta("type")), String("coin"));

    eng::Node *player = body("Player");
    // Drops calls recorded during setup, so the lists below hold what the two touches caused and
    // nothing else.
    Recorder::log().clear();
    c->call("_onBodyEnter", eng::from_object(player));
    c->call("_onBodyEnter", eng::from_object(player)); // while it fades: already used
    // The whole list is compared, so order and count both matter: a second take would make it six
    // calls long.
    EXPECT_EQ(Recorder::callsTo("Player"), (std::vector<std::string>{"addGold", "addScore", "playSfx"}));
    Recorder *p = recorderOf(player);
    EXPECT_EQ(int(p->argsOf("addGold")[0][0]), 1);
    EXPECT_EQ(int(p->argsOf("addScore")[0][0]), 5);
    EXPECT_EQ(String(p->argsOf("playSfx")[0][0]), String("Coin"));
    EXPECT_EQ(Recorder::callsTo("achievements_core"), (std::vector<std::string>{"onPickup"}));
    EXPECT_EQ(String(recorderOf(achievements)->argsOf("onPickup")[0][0]), String("Coin3"));
    EXPECT_EQ(currentAnimation(c), "Fade");
    EXPECT_TRUE(bool(c->get_meta("used")));
    EXPECT_TRUE(bool(services.data->call("hasGameData", "cave_Coin3")));
}

TEST_F(WorldObjectsTest, OtherBodiesAndHostileArgumentsTakeNothing) {
    addServices();
    eng::Node2D *level = levelWithCoins("cave", {"Coin1"});
    eng::Node *c = coin(level, "Coin1");
    eng::Object *notANode = eng::ClassDB::instantiate("Animation");
    // The Variant is made while the body lives and the body is destroyed next, which leaves a
    // reference to an object that is gone.
    Variant stale = eng::from_object(body("Player"));
    eng::destroy(eng::to_object(stale));
    // Two of the names differ from Player just by case or by a suffix, so a loose or prefix match
    // would show up here.
    const Variant cases[] = {
        eng::from_object(body("Enemy")), eng::from_object(body("player")), eng::from_object(body("Player2")),
        Variant(), Variant("Player"), eng::from_object(notANode), stale,
    };
    // All cases hit the same coin: one accepted body would leave it used, and the two checks after
    // the loop would catch it.
    for (const Variant &v : cases) c->call("_onBodyEnter", v);
    EXPECT_FALSE(bool(c->call("isUsed")));
    EXPECT_FALSE(bool(services.data->call("hasGameData", "cave_Coin1")));
}

TEST_F(WorldObjectsTest, ARebuiltAreaFreesTakenCoinsOnlyAndAreasKeepSeparateRecords) {
    addServices();
    eng::Node2D *level = levelWithCoins("cave", {"Coin1", "Coin2"});
    coin(level, "Coin1")->call("_onBodyEnter", eng::from_object(body("Player")));
    level->call("saveData", true); // an area save must not record the coin that was not taken
    // queue_free() waits for the end of the frame, so step() has to run before the area is built
    // again.
    level->queue_free();
    step();

    eng::Node2D *again = levelWithCoins("cave", {"Coin1", "Coin2"});
    // Entering the level already restores the used mark from the cave_Coin1 record; the node
    // itself lasts until the frame ends.
    EXPECT_TRUE(bool(coin(again, "Coin1")->call("isUsed")));
    step(); // the recorded coin is freed at the end of the frame
    EXPECT_EQ(coin(again, "Coin1"), nullptr);
    ASSERT_NE(coin(again, "Coin2"), nullptr);
    EXPECT_FALSE(bool(coin(again, "Coin2")->call("isUsed")));
    again->queue_free();
    step();

    // Here the key is forest_Coin1, so the cave_Coin1 record must not touch this coin.
    eng::Node2D *forest = levelWithCoins("forest", {"Coin1"});
    step();
    ASSERT_NE(coin(forest, "Coin1"), nullptr); // same node name, another area: its own record
}

TEST_F(WorldObjectsTest, SpawningAndDespawningWithAndWithoutAnAnimationPlayer) {
    addServices();
    LevelSpec spec;
    eng::Node2D *level = makeLevel(spec);
    eng::Node *objects = level->get_node(NodePath("Objects"));
    objects->add_child(makeObject("GameObject", "Animated"));
    // The two flags leave out the AnimationPlayer and the Area2D, in that order.
    objects->add_child(makeObject("GameObject", "Plain", false, false));
    enterLevel(level);
    eng::Node *animated = objects->get_node(NodePath("Animated"));
    eng::Node *plain = objects->get_node(NodePath("Plain"));

    animated->call("setSpawning", false);
    EXPECT_EQ(currentAnimation(animated), "");
    animated->call("setSpawning", true);
    EXPECT_EQ(currentAnimation(animated), "Spawn");
    animated->call("deSpawn");
    EXPECT_EQ(currentAnimation(animated), "Despawn");

    animated->call("setUsed", true);
    // Clears the Despawn animation still current from above; otherwise the next check could not
    // show that setSpawning did nothing.
    animated->get_node(NodePath("AnimationPlayer"))->call("stop");
    animated->call("setSpawning", true); // a used object does not spawn again
    EXPECT_EQ(currentAnimation(animated), "");
    animated->call("setUsed", false);
    EXPECT_FALSE(bool(animated->get_meta("used")));

    plain->call("setSpawning", true); // nothing to play, nothing happens
    plain->call("deSpawn");
    // With no Despawn animation to play, deSpawn queues the object for deletion at once.
    EXPECT_TRUE(plain->is_queued_for_deletion());
}

// One world setup and its outcome. The flags say which parts exist; the two mark fields hold the
// marks expected when a GameObject and a Coin enter that world.
struct ReadyLadderRow {
    const char *what;
    bool data, loader, area;
    bool brokenAnimPlayer;
    bool area2d;
    const char *objectMarks;
    const char *coinMarks;
    bool savedName; // the area's name and the node's, once the base step got that far
    bool connected; // the coin's own steps got past its Area2D
};

// Marks from the base step come first, then the coin's own. In the first row the coin adds
// !achievements_core, because that recorder is left out together with data. In the animation row
// both steps stop at the same child, so its mark appears twice.
const ReadyLadderRow kReadyLadderRows[] = {
    {"no services", false, false, false, false, true, "!data", "!data!achievements_core", false, false},
    {"no loader", true, false, false, false, true, "!loader", "!loader", false, true},
    {"no area", true, true, false, false, true, "!spawn", "!spawn", false, true},
    {"not an animation player", true, true, true, true, true, "!animPlayer", "!animPlayer!animPlayer", false, false},
    {"no Area2D", true, true, true, false, false, "", "!area2d", true, false},
    {"everything there", true, true, true, false, true, "", "", true, true},
};

using ReadyLadderRows = RowTest<WorldObjectsTest, ReadyLadderRow>;

TEST_P(ReadyLadderRows, TheReadyLadderStopsAtTheFirstMissingThingAndMarksRunTogether) {
    // A stop in the base step ends only that step: the coin goes on with its own. Every row has the
    // coin recorded as taken, but only a coin with a save name that got to its last step reads it.
    const ReadyLadderRow &r = GetParam();
    if (r.data) root()->add_child(makeNode("Node", "data", "res://scripts/data.gd"));
    if (r.loader) root()->add_child(makeNode("Node", "loader", "res://scripts/loader.gd"));
    if (r.data) root()->add_child(makeRecorder("Node", "achievements_core"));
    eng::Node *pn = makeNode("Node", "PelkoNative", "PelkoNative");
    root()->add_child(pn);
    pn->call("onReady");
    eng::Node2D *holder = dynamic_cast<eng::Node2D *>(makeNode("Node2D", r.area ? "Area" : "Holder", r.area ? "GameArea" : nullptr));
    if (r.area) {
        holder->set("areaName", "cave");
        // A row with an area also needs the loader, since the result of get_node is used at once.
        root()->get_node(NodePath("loader"))->call("setCurrentArea", eng::from_object(holder));
    }
    root()->add_child(holder);
    // The key matches the Coin made below, whose node name is its class name: cave_Coin.
    if (r.data) root()->get_node(NodePath("data"))->call("setGameData", "cave_Coin", true);
    for (const char *cls : {"GameObject", "Coin"}) {
        bool isCoin = std::string(cls) == "Coin";
        eng::Node2D *obj = makeObject(cls, cls, !r.brokenAnimPlayer, r.area2d);
        // The right name on a plain Node: the lookup finds a child, but it is no animation player.
        if (r.brokenAnimPlayer) obj->add_child(makeNode("Node", "AnimationPlayer"));
        // Capturing starts before add_child, because entering the tree is what runs the ready
        // steps.
        MarkCapture marks;
        holder->add_child(obj);
        EXPECT_EQ(marks.take(), isCoin ? r.coinMarks : r.objectMarks) << cls;
        EXPECT_EQ(String(obj->get_meta("type")), String(isCoin ? "coin" : "gameobject"));
        EXPECT_EQ(String(obj->call("getSaveName")), String(r.savedName ? (std::string("cave_") + cls).c_str() : ""));
        if (!isCoin) continue;
        eng::Node *area2d = obj->get_node_or_null(NodePath("Area2D"));
        EXPECT_EQ(area2d && area2d->is_connected("body_entered", obj, "_onBodyEnter"), r.connected);
        EXPECT_EQ(area2d ? area2d->connection_count("body_entered") : 0, r.connected ? 1 : 0);
        // Both halves are needed: without the loader the coin connects but has no save name, and
        // without an Area2D it has the name but never reaches the load.
        bool restored = r.connected && r.savedName;
        EXPECT_EQ(bool(obj->call("isUsed")), restored);
        EXPECT_EQ(obj->is_queued_for_deletion(), restored);
    }
}

INSTANTIATE_TEST_SUITE_P(WorldObjectsTest, ReadyLadderRows, ::testing::ValuesIn(kReadyLadderRows), ByWhat());

TEST_F(WorldObjectsTest, AnObjectWithoutASaveNameNeitherSavesNorLoads) {
    // Two coins whose _ready stopped before their save name: one must not delete the other
    // through the shared empty key.
    root()->add_child(makeNode("Node", "data", "res://scripts/data.gd"));
    root()->add_child(makeNode("Node", "loader", "res://scripts/loader.gd"));
    root()->add_child(makeRecorder("Node", "achievements_core"));
    eng::Node *pn = makeNode("Node", "PelkoNative", "PelkoNative");
    root()->add_child(pn);
    pn->call("onReady");
    eng::Node *data = root()->get_node(NodePath("data"));
    data->call("setGameData", "", true);
    eng::Node2D *a = makeObject("Coin", "A");
    MarkCapture marks;
    root()->add_child(a); // "!spawn": no area
    a->call("setUsed", true);
    a->call("saveData");
    a->call("loadData");
    // A wrongly queued deletion would take effect in this frame, so the checks come after it.
    step();
    EXPECT_FALSE(a->is_queued_for_deletion());
    EXPECT_EQ(eng::ObjectDB::get(a->get_instance_id()), a);
}
