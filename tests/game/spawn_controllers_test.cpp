// The spawn controllers in a real area: enemies and pickups placed on the first frame, brought back
// on the game clock, their records written and read back, pickups kept to their game modes. The
// spawned things are recording doubles, so every call the controllers make on them is seen.

#include "WorldFixture.hpp"

#include "core/PelkoNative.hpp"

#include <cstdint>
#include <limits>

using namespace testing_support;

namespace {

// A power of two, so adding it up gives exact doubles. That is why the tests can compare spawn
// times such as 3.5 or 340 with plain equality.
constexpr double kFrame = 1.0 / 32;
const char *const kEnemyScene = "res://scenes/spawn/enemy.tscn";
const char *const kPickupScene = "res://scenes/spawn/pickup.tscn";

// Keeps the expected records short. A key given twice would end up with its last value.
Dictionary dict(std::initializer_list<std::pair<const char *, Variant>> entries) {
    Dictionary d;
    for (const auto &e : entries) d[Variant(e.first)] = e.second;
    return d;
}

// Controllers are made first and wait in pending, enter puts them into a new level, and frameAt
// then moves the clock and runs a frame. The services outlive a level, which is how a record
// written in one is read back in the next.
class SpawnTest : public WorldTest {
protected:
    eng::Node2D *enemyController(const char *name, double spawnTime, const char *extraOption = "") {
        auto *c = dynamic_cast<eng::Node2D *>(makeNode("Node2D", name, "EnemyController"));
        c->set_position(Vector2(40, 24));
        c->set("enemyResource", String(kEnemyScene));
        c->set("spawnTime", spawnTime);
        c->set("extraOption", String(extraOption));
        // The node stays outside the tree with its properties already set, so it has its scene,
        // delay and position when the level takes it in.
        pending.push_back(c);
        return c;
    }

    eng::Node2D *pickupController(const char *name, double spawnTime, int mask = 0, bool givesScore = true) {
        auto *c = dynamic_cast<eng::Node2D *>(makeNode("Node2D", name, "PickupController"));
        c->set_position(Vector2(64, 16));
        c->set("resource", String(kPickupScene));
        c->set("spawnTime", spawnTime);
        c->set("spawnMask", mask);
        c->set("givesScore", givesScore);
        pending.push_back(c);
        return c;
    }

    // A level with the controllers made since the last one under its Controllers, entered as the
    // loader does it; the level before it is taken down first.
    void enter(const char *areaName = "cave") {
        leave();
        LevelSpec spec;
        spec.areaName = areaName;
        level = makeLevel(spec);
        eng::Node *box = level->get_node(NodePath("Controllers"));
        // Added before the level is entered, so the controllers come in together with the
        // containers they spawn into.
        for (eng::Node2D *c : pending) box->add_child(c);
        // The level owns these nodes now. Left in the list they would be added again by the next
        // enter, after the old level had been destroyed.
        pending.clear();
        enterLevel(level);
    }

    void leave() {
        if (!level) return;
        root()->remove_child(level);
        eng::destroy(level);
        level = nullptr;
        // Taking a level down may itself be recorded, so the log is emptied for the next one.
        Recorder::log().clear();
    }

    void frameAt(double clock) {
        // The clock is set before the step, so the controllers see the new time in that very
        // frame.
        services.data->call("setGameTime", clock);
        step(1, kFrame);
    }

    std::vector<eng::Node *> spawned(const char *container) {
        // The list is a copy, so a test can free a spawned node while still holding it. Pointers
        // to freed nodes in it are not cleared.
        std::vector<eng::Node *> out;
        eng::Node *box = level->get_node(NodePath(container));
        for (int i = 0; i < box->get_child_count(); ++i) out.push_back(box->get_child(i));
        return out;
    }

    // The clock of the first frame from `from` on, in steps of one frame, at which a thing appears
    // in the container; -1 when none does by `to`.
    double firstSpawnBetween(const char *container, double from, double to) {
        // Compares with the count at the start, so things already there don't count as a spawn.
        // Each step runs a real frame and the clock stays where the search ended. From 169 to 171
        // at 1/32 that is up to 65 frames, both ends included.
        size_t before = spawned(container).size();
        for (double t = from; t <= to; t += kFrame) {
            frameAt(t);
            if (spawned(container).size() > before) return t;
        }
        return -1;
    }

    void free(eng::Node *n) {
        // Detached first, so the name and the place in the container are free at once.
        n->get_parent()->remove_child(n);
        eng::destroy(n);
    }

    Variant record(const char *key) { return services.data->call("getGameData", key); }
    void store(const char *key, const Variant &v) { services.data->call("setGameData", key, v); }

    eng::Node2D *level = nullptr;
    std::vector<eng::Node2D *> pending;
};

// Looks at the first recorded call alone. When there was none it returns a text that matches none
// of the expected values, so a missing call fails the comparison instead of reading out of range.
Variant firstArg(eng::Node *spawnedNode, const char *method) {
    auto &calls = recorderOf(spawnedNode)->argsOf(method);
    return calls.empty() || calls[0].empty() ? Variant("<not called>") : calls[0][0];
}

} // namespace

TEST_F(SpawnTest, EnemiesSpawnOnTheFirstFrameAndComeBackOnTheGameClock) {
    addServices();
    struct Case {
        const char *name;
        double spawnTime;
        const char *extraOption;
        double killAt;
        double backAt; // -1: not by itself
    };
    const Case cases[] = {
        {"a long delay", 240, "", 100, 340},
        {"half a second", 0.5, "guard", 3, 3.5},
        {"no delay: stays dead", 0, "", 10, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        eng::Node2D *ctrl = enemyController("Spawner", c.spawnTime, c.extraOption);
        // The case name serves as the area name and so becomes part of the record's key. Each case
        // starts without a record although the services are shared.
        enter(c.name);
        frameAt(0);
        ASSERT_EQ(spawned("Enemies").size(), 1u);
        auto *enemy = dynamic_cast<eng::Node2D *>(spawned("Enemies")[0]);
        EXPECT_EQ(enemy->get_position(), Vector2(40, 24));
        std::vector<std::string> expected = {"setSpawning", "setFirstKill", "setController", "loadData"};
        // The option is inserted at index 3, between setController and loadData, and the call is
        // left out when the option is empty. Loading stays last, after the enemy has been set up.
        if (*c.extraOption) expected.insert(expected.begin() + 3, "setExtraOption");
        EXPECT_EQ(Recorder::callsTo(enemy->get_name().std_str()), expected);
        EXPECT_EQ(firstArg(enemy, "setSpawning"), Variant(true));
        EXPECT_EQ(firstArg(enemy, "setFirstKill"), Variant(true));
        EXPECT_EQ(firstArg(enemy, "setController"), eng::from_object(ctrl));
        if (*c.extraOption) EXPECT_EQ(firstArg(enemy, "setExtraOption"), Variant(c.extraOption));
        EXPECT_EQ(firstArg(enemy, "loadData"), Variant(Dictionary()));
        frameAt(1);
        EXPECT_EQ(spawned("Enemies").size(), 1u);

        // The kill as the enemy reports it: the record holds the kill at once, with the timer from
        // before it and no enemy state.
        services.data->call("setGameTime", c.killAt);
        ctrl->call("onKilled");
        String key = String(c.name) + "_Spawner";
        // A timer of minus the delay makes timer + delay = 0, which is due on the first frame of a
        // new game. The kill's own time, such as 100, is not in this record yet.
        EXPECT_EQ(Dictionary(services.data->call("getGameData", key)),
                  dict({{"timer", -c.spawnTime}, {"firstKill", false}}));
        free(enemy);

        // The search starts four frames early, so a spawn before its time is caught as well. For
        // the kill at 100 with delay 240 it runs from 339.875 to 342 and has to stop at exactly
        // 340.
        double back = firstSpawnBetween("Enemies", c.killAt + c.spawnTime - 4 * kFrame, c.killAt + c.spawnTime + 2);
        EXPECT_EQ(back, c.backAt);
        if (back >= 0) EXPECT_EQ(firstArg(spawned("Enemies")[0], "setFirstKill"), Variant(false));
    }
}

TEST_F(SpawnTest, AnEnemyWithoutDelayStaysDeadAcrossARebuildUntilReSpawn) {
    addServices();
    enemyController("Spawner", 0);
    enter();
    frameAt(0);
    eng::Node *ctrl = level->get_node(NodePath("Controllers/Spawner"));
    // The kill is written at once, so the rebuild below finds it without a call to saveData.
    ctrl->call("onKilled");
    free(spawned("Enemies")[0]);

    // The same node name in the same area gives the same key, so this new controller takes over
    // the dead one's record.
    enemyController("Spawner", 0);
    enter();
    EXPECT_EQ(firstSpawnBetween("Enemies", 0, 5), -1);
    // Looked up again, because the controller held in ctrl was destroyed with its level. reSpawn
    // brings back what a delay of 0 never would, and the first kill stays used up.
    level->get_node(NodePath("Controllers/Spawner"))->call("reSpawn");
    frameAt(5);
    ASSERT_EQ(spawned("Enemies").size(), 1u);
    EXPECT_EQ(firstArg(spawned("Enemies")[0], "setFirstKill"), Variant(false));
}

TEST_F(SpawnTest, TheEnemyRecordRoundTripKeepsTheLastLivingState) {
    addServices();
    enemyController("Guard", 240);
    enter();
    frameAt(0);
    eng::Node *ctrl = level->get_node(NodePath("Controllers/Guard"));
    Recorder *enemy = recorderOf(spawned("Enemies")[0]);
    Dictionary alive = dict({{"hp", 7.0}, {"position_x", 12.0}});
    // The double answers saveData with this state, and the controller stores it under npcData
    // beside its own timer and flag.
    enemy->answer("saveData", alive);
    ctrl->call("saveData");
    EXPECT_EQ(Dictionary(record("cave_Guard")), dict({{"timer", -240.0}, {"firstKill", true}, {"npcData", alive}}));

    // Dying, its state would spawn it dead: the last living state stays.
    enemy->answer("saveData", dict({{"hp", 0.0}, {"position_x", 30.0}}));
    ctrl->call("saveData");
    EXPECT_EQ(Dictionary(Dictionary(record("cave_Guard")).get("npcData")), alive);

    enemyController("Guard", 240);
    enter();
    frameAt(0);
    ASSERT_EQ(spawned("Enemies").size(), 1u);
    // The record has timer -240, so the rebuilt controller spawns on its first frame and hands the
    // new enemy the state with 7 hp, not the later one with 0.
    EXPECT_EQ(firstArg(spawned("Enemies")[0], "loadData"), Variant(alive));
    EXPECT_EQ(firstArg(spawned("Enemies")[0], "setFirstKill"), Variant(true));
}

TEST_F(SpawnTest, ASavedEnemyRecordOfTheWrongShapeReadsAsAbsent) {
    addServices();
    struct Case {
        const char *name;
        Variant stored;
        bool spawnsAtOnce;
        Variant firstKill;
        Dictionary state;
    };
    const Dictionary alive = dict({{"hp", 3.0}});
    // Fields are judged one by one: a timer of text falls back to spawning at once, yet the good
    // firstKill beside it still counts. A bad flag reads as true and a bad or dead state as an
    // empty dictionary.
    const Case cases[] = {
        {"a whole record", dict({{"timer", 100.0}, {"firstKill", false}, {"npcData", alive}}), false, false, alive},
        {"not a dictionary", Variant("timer"), true, true, Dictionary()},
        {"a timer of text", dict({{"timer", "900"}, {"firstKill", false}}), true, false, Dictionary()},
        {"a timer of no number", dict({{"timer", std::nan("")}}), true, true, Dictionary()},
        {"a kill flag of text", dict({{"firstKill", "false"}}), true, true, Dictionary()},
        {"a dead enemy's state", dict({{"npcData", dict({{"hp", -2.0}})}}), true, true, Dictionary()},
        {"a state that is no dictionary", dict({{"npcData", Array()}}), true, true, Dictionary()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before enter takes the previous level down, so the row depends on that teardown
        // leaving the record alone.
        store("cave_Guard", c.stored);
        enemyController("Guard", 240);
        enter();
        frameAt(0);
        ASSERT_EQ(spawned("Enemies").size(), c.spawnsAtOnce ? 1u : 0u);
        if (!c.spawnsAtOnce) EXPECT_EQ(firstSpawnBetween("Enemies", 339, 341), 340); // 100 + 240
        EXPECT_EQ(firstArg(spawned("Enemies")[0], "setFirstKill"), c.firstKill);
        EXPECT_EQ(firstArg(spawned("Enemies")[0], "loadData"), Variant(c.state));
    }
}

TEST_F(SpawnTest, AnotherControllersEnemyAtTheSamePathIsNotOurs) {
    addServices();
    enemyController("A", 240);
    enemyController("B", 240);
    enter();
    frameAt(0);
    ASSERT_EQ(spawned("Enemies").size(), 2u);
    eng::Node *a = level->get_node(NodePath("Controllers/A"));
    eng::Node *b = level->get_node(NodePath("Controllers/B"));
    eng::Node *ofA = spawned("Enemies")[0], *ofB = spawned("Enemies")[1];
    // Which controller spawned first is not taken for granted: the enemies are matched by the
    // controller they were given and swapped if needed.
    if (firstArg(ofA, "setController") != eng::from_object(a)) std::swap(ofA, ofB);
    ASSERT_EQ(firstArg(ofB, "setController"), eng::from_object(b));

    // A's enemy is gone and B's next one takes its name, so it stands at A's path.
    ASSERT_EQ(ofA->get_name(), String("Enemy"));
    free(ofA);
    // Called directly, so B spawns again although its first enemy still stands. The new one gets
    // the name Enemy, which became free a line earlier.
    b->call("spawnEnemy");
    eng::Node *next = level->get_node_or_null(NodePath("Enemies/Enemy"));
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(firstArg(next, "setController"), eng::from_object(b));
    recorderOf(next)->answer("saveData", dict({{"hp", 5.0}}));
    // From here on, a call recorded for Enemy could only come from A. Neither its save nor its
    // respawn may touch a node that belongs to B, even at the path where its own enemy stood.
    Recorder::log().clear();
    a->call("saveData");
    a->call("reSpawn");
    EXPECT_TRUE(Recorder::callsTo("Enemy").empty());
    EXPECT_EQ(Dictionary(Dictionary(record("cave_A")).get("npcData")), Dictionary());

    // B reads its newest enemy, the one with 5 hp, so the path now leads B to the right node.
    b->call("saveData");
    EXPECT_EQ(Dictionary(Dictionary(record("cave_B")).get("npcData")), dict({{"hp", 5.0}}));
}

TEST_F(SpawnTest, ReSpawnDetachesTheEnemyItReplacesAndSpawnsAFreshOne) {
    addServices();
    enemyController("Guard", 240);
    enter();
    frameAt(0);
    eng::Node *ctrl = level->get_node(NodePath("Controllers/Guard"));
    eng::Node *old = spawned("Enemies")[0];
    Dictionary state = dict({{"hp", 4.0}});
    recorderOf(old)->answer("saveData", state);
    // The state has to be saved before the respawn, since the fresh enemy gets it from the record
    // and not from the one it replaces.
    ctrl->call("saveData");
    Recorder::log().clear();
    ctrl->call("reSpawn");
    // Detached before it goes, so its removal reports no kill to this controller.
    EXPECT_EQ(Recorder::callsTo(old->get_name().std_str()), (std::vector<std::string>{"setController", "deSpawn"}));
    EXPECT_EQ(recorderOf(old)->argsOf("setController").back(), std::vector<Variant>{Variant()});
    // The recording double does not act on deSpawn, so the test removes it. The fresh one comes at
    // clock 1, long before the delay of 240 is over.
    free(old);
    frameAt(1);
    ASSERT_EQ(spawned("Enemies").size(), 1u);
    EXPECT_EQ(firstArg(spawned("Enemies")[0], "loadData"), Variant(state));
}

TEST_F(SpawnTest, PickupsExistOnlyInTheModesOfTheirMask) {
    addServices();
    struct Case {
        const char *name;
        int mask;
        Variant mode; // nil: no "mode" key
        bool stays;
    };
    // Mode m belongs to a mask when bit m is set. Mask 5 is binary 101, so mode 2 is in and mode 1
    // is out. Modes 32, 40 and -1 have no bit in 32, and shifting by them is undefined in C++, so
    // they need a range check first. With all bits set, a shift that wrapped from 32 to 0 would
    // wrongly pass.
    const Case cases[] = {
        {"no mode saved", 5, Variant(), true},
        {"mode 1 outside bits 0 and 2", 5, 1, false},
        {"mode 2 inside", 5, 2, true},
        {"no mask: every mode", 0, 1, true},
        {"the top bit", std::numeric_limits<int32_t>::min(), 31, true},
        {"a mode past the mask's bits", 5, 40, false},
        {"a mode past the mask's bits, all set", -1, 32, false},
        {"a negative mode", -1, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The services are shared by the rows, so a stored mode stays for the next one. The row
        // without a mode has to come first for that reason.
        if (c.mode.get_type() != Variant::NIL) store("mode", c.mode);
        pickupController("Heart", 20, c.mask);
        enter();
        frameAt(0);
        // The second frame lets a removal begun in the first one finish. Outside its modes the
        // controller itself goes, not just its pickup.
        frameAt(kFrame);
        EXPECT_EQ(level->has_node(NodePath("Controllers/Heart")), c.stays);
        EXPECT_EQ(spawned("Pickups").size(), c.stays ? 1u : 0u);
    }
}

TEST_F(SpawnTest, APickupComesBackOnTheGameClockAfterItIsTaken) {
    addServices();
    eng::Node2D *ctrl = pickupController("Heart", 120, 0, false);
    enter();
    frameAt(0);
    ASSERT_EQ(spawned("Pickups").size(), 1u);
    eng::Node *pickup = spawned("Pickups")[0];
    EXPECT_EQ(Recorder::callsTo(pickup->get_name().std_str()),
              (std::vector<std::string>{"setSpawning", "setFirst", "setGivesScore", "setController"}));
    EXPECT_EQ(firstArg(pickup, "setSpawning"), Variant(true));
    EXPECT_EQ(firstArg(pickup, "setFirst"), Variant(true));
    EXPECT_EQ(firstArg(pickup, "setGivesScore"), Variant(false));
    EXPECT_EQ(firstArg(pickup, "setController"), eng::from_object(ctrl));
    EXPECT_EQ(dynamic_cast<eng::Node2D *>(pickup)->get_position(), Vector2(64, 16));
    ctrl->call("spawnPickup"); // one at a time
    EXPECT_EQ(spawned("Pickups").size(), 1u);

    // Taken at 50, as the pickup reports it: the next one comes at 170.
    services.data->call("setGameTime", 50.0);
    ctrl->call("onTaken");
    free(pickup);
    // The delay runs from the moment of taking: 50 + 120 = 170. Starting at 169 also catches a
    // pickup that comes too early.
    EXPECT_EQ(firstSpawnBetween("Pickups", 169, 171), 170);
    EXPECT_EQ(firstArg(spawned("Pickups")[0], "setFirst"), Variant(false));

    ctrl->call("saveData");
    EXPECT_EQ(Dictionary(record("cave_Heart")), dict({{"timer", 50.0}, {"first", false}}));
    // Built again before the delay has passed: the saved delay holds, whether or not it was taken.
    pickupController("Heart", 120, 0, false);
    enter();
    // The clock goes back to 100 with the record's timer at 50, so the rebuilt controller has to
    // wait until 50 + 120 = 170 once more.
    EXPECT_EQ(firstSpawnBetween("Pickups", 100, 171), 170);
    EXPECT_EQ(firstArg(spawned("Pickups")[0], "setFirst"), Variant(false));
}

TEST_F(SpawnTest, APickupThatFailedToSpawnBlocksTheNextUntilTaken) {
    addServices();
    eng::Node2D *ctrl = pickupController("Heart", 10);
    // Set before the level is entered, so the first attempt to spawn fails for want of the scene.
    ctrl->set("resource", String("res://scenes/spawn/missing.tscn"));
    enter();
    frameAt(0);
    EXPECT_TRUE(spawned("Pickups").empty());
    ctrl->set("resource", String(kPickupScene));
    // The scene is good again, but the controller still counts the failed pickup as standing. It
    // takes onTaken to release it, and the delay then runs from clock 0 to 10.
    ctrl->call("spawnPickup");
    EXPECT_TRUE(spawned("Pickups").empty());
    ctrl->call("onTaken"); // at clock 0
    EXPECT_EQ(firstSpawnBetween("Pickups", 9, 11), 10);
}

TEST_F(SpawnTest, AControllerMissingItsServicesIsInert) {
    struct Case {
        const char *name;
        bool data, loader, area;
        // The two kinds of controller leave different marks when the area is missing, so the
        // expected marks are kept apart.
        const char *enemyMarks, *pickupMarks;
    };
    const Case cases[] = {
        {"no data", false, true, true, "!data", "!data"},
        {"no loader", true, false, true, "!loader", "!loader"},
        {"no area", true, true, false, "!spawn", "!area"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's own tree has all services, so each row throws it away and resets the
        // native instance. Otherwise a row could find through the old one the service it is meant
        // to lack.
        delete tree;
        pelko::PelkoNative::resetInstanceForTests();
        tree = new eng::SceneTree();
        services = datapack::add_services(*tree, c.data, c.loader, true);
        eng::Node *pn = makeNode("Node", "PelkoNative", "PelkoNative");
        root()->add_child(pn);
        pn->call("onReady");
        eng::Node *area = makeNode("Node2D", "Level", "GameArea");
        // The containers exist in all rows, so an empty Enemies or Pickups at the end is due to
        // the missing service and not to a missing place to spawn into.
        for (const char *box : {"TileMap", "Areas", "Controllers", "Enemies", "Objects", "Npcs", "Pickups"})
            area->add_child(makeNode(std::string(box) == "TileMap" ? "TileMap" : "Node2D", box));
        // The area node joins the tree in all rows. In the row without an area, the loader is
        // simply never told about it.
        if (c.loader && c.area) services.loader->call("setCurrentArea", eng::from_object(area));
        MarkCapture marks;
        root()->add_child(area);
        eng::Node *enemies = makeNode("Node2D", "Enemy", "EnemyController");
        enemies->set("enemyResource", String(kEnemyScene));
        eng::Node *pickups = makeNode("Node2D", "Pickup", "PickupController");
        pickups->set("resource", String(kPickupScene));
        // Takes the marks left by the area's own arrival, so that the second capture starts with
        // the controllers.
        std::string before = marks.take();
        MarkCapture controllerMarks;
        // Enemies before pickups: the marks are compared as one joined string in this order.
        root()->add_child(enemies);
        root()->add_child(pickups);
        EXPECT_EQ(controllerMarks.take(), std::string(c.enemyMarks) + c.pickupMarks);
        // Both nodes go through the whole list, and the method check skips what one kind does not
        // have. Calling them by hand shows that the controllers stay inert when driven from
        // outside and not just on their own frames.
        for (eng::Node *n : {enemies, pickups})
            for (const char *m :
                 {"onReady", "loadData", "saveData", "spawnEnemy", "spawnPickup", "reSpawn", "onKilled", "onTaken"})
                if (n->has_method(m)) n->call(m);
        tree->step(3, kFrame);
        EXPECT_EQ(area->get_node(NodePath("Enemies"))->get_child_count(), 0);
        EXPECT_EQ(area->get_node(NodePath("Pickups"))->get_child_count(), 0);
        // Without data there is nothing to ask. With it, no record may appear, not even under a
        // key built from an empty area name, such as _Enemy.
        if (c.data)
            for (const char *key : {"", "_Enemy", "_Pickup"})
                EXPECT_FALSE(bool(services.data->call("hasGameData", key)));
        (void)before;
    }
}
