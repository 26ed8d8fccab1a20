// The game area's queries over its containers, activation near a position, switching and removing
// objects, projectiles and the behaviour script's hooks.

#include "WorldFixture.hpp"

#include <datapack/scripts/objects/ObjectScripts.hpp>

#include <map>
#include <set>

using namespace testing_support;

namespace {

// Builds a small level out of recording doubles, calls the game area's methods on it by name, and
// checks the nodes that come back or the calls the doubles logged. The `level` pointer must be set
// before `container`, `put` and the `ask` helpers are used, since they all go through it. The
// tables feed parameterised tests that place a row's nodes first and query afterwards. Child order
// within a container is part of the test data, because several queries are decided by which child
// was added first or last.
class GameAreaQueriesTest : public WorldTest {
protected:
    // The services are added before a test builds its level, because the area already talks to
    // them while it enters the tree.
    void SetUp() override {
        WorldTest::SetUp();
        addServices();
    }
    // Building again only replaces the pointer; the former level stays in the tree, so a test that
    // builds twice has to free the first one itself.
    eng::Node2D *build(LevelSpec spec = LevelSpec()) { return level = buildLevel(spec); }
    eng::Node *container(const char *name) { return level->get_node(NodePath(name)); }
    // A recording double placed in a container, at a position, with the "type" metadata when given.
    eng::Node *put(const char *into, const char *name, Vector2 at, const char *type = nullptr,
                   Recorder **rec = nullptr) {
        eng::Node *n = makeRecorder("Node2D", name, rec);
        dynamic_cast<eng::Node2D *>(n)->set_position(at);
        // The metadata is set before the node joins its container, so the node already has its
        // type when it enters the tree.
        if (type) n->set_meta("type", String(type));
        container(into)->add_child(n);
        return n;
    }
    // `argc` decides how many arguments are really passed, since an empty Variant handed on would
    // still count as one. Left at 0, it drops `a`, `b` and `c` even when they are given, so a
    // three-argument query must end in 3, as in `ask("getObjectNearByType", "door", at, 100.0,
    // 3)`.
    eng::Object *ask(const char *method, const Variant &a = Variant(), const Variant &b = Variant(),
                     const Variant &c = Variant(), int argc = 0) {
        Variant r;
        switch (argc) {
        case 0:
            r = level->call(method);
            break;
        case 1:
            r = level->call(method, a);
            break;
        case 2:
            r = level->call(method, a, b);
            break;
        default:
            r = level->call(method, a, b, c);
            break;
        }
        // Tests rely on an answer without an object reading as nullptr here, which is how they
        // express "nothing found".
        return eng::to_object(r);
    }
    eng::Object *ask1(const char *method, const Variant &a) { return ask(method, a, Variant(), Variant(), 1); }
    eng::Object *ask2(const char *method, const Variant &a, const Variant &b) {
        return ask(method, a, b, Variant(), 2);
    }

    // Null until `build` runs or a test assigns it from `enterLevel`.
    eng::Node2D *level = nullptr;
};

TEST_F(GameAreaQueriesTest, ContainersAndLayersAreTheLevelsOwn) {
    LevelSpec spec;
    spec.animTiles = {{Vector2(0, 0), 3}};
    build(spec);
    for (const char *pair : {"getEnemies:Enemies", "getNpcs:Npcs", "getObjects:Objects", "getPickups:Pickups",
                             "getTileMap:TileMap", "getAnimMap:AnimMap"}) {
        std::string p = pair;
        // Splits the pair at its colon: "getEnemies:Enemies" gives the method "getEnemies" and the
        // node "Enemies".
        std::string method = p.substr(0, p.find(':')), node = p.substr(p.find(':') + 1);
        EXPECT_EQ(ask(method.c_str()), level->get_node(NodePath(node.c_str()))) << method;
    }
    EXPECT_EQ(ask("getSecretMap"), nullptr); // optional and absent
    eng::Node *objects = container("Objects");
    // The layer is found by its place, as the sibling directly after Objects, so this also fixes
    // where the area has to insert it.
    EXPECT_EQ(ask("getStaticObjects"), level->get_child(objects->get_index() + 1));
}

TEST_F(GameAreaQueriesTest, UnitsByNameNpcsBeforeEnemiesAndTheFirstBoss) {
    build();
    // Each `put` points `r` at the newest double, so the answers must be given before the next
    // `put`.
    Recorder *r = nullptr;
    eng::Node *bat = put("Enemies", "E1", Vector2(), nullptr, &r);
    r->answer("getName", "bat");
    eng::Node *boss = put("Enemies", "E2", Vector2(), nullptr, &r);
    r->answer("getName", "ogre");
    r->answer("isBoss", true);
    put("Enemies", "E3", Vector2(), nullptr, &r);
    r->answer("isBoss", true); // a second boss is never the answer
    // Shares its name with an enemy, so that `getUnit` has to choose between the two containers.
    eng::Node *npcBat = put("Npcs", "N1", Vector2(), nullptr, &r);
    r->answer("getName", "bat");
    eng::Node *player = level->get_node(NodePath("Player"));
    ASSERT_NE(player, nullptr);

    struct Row {
        const char *method;
        const char *name;
        eng::Object *expected;
    };
    // "player" finds the player while the node's own name "Player" finds nothing, so the lookup
    // word is not the node name. The empty name matches nobody, although E3 was given no name to
    // answer with.
    const Row rows[] = {
        {"getEnemy", "bat", bat},  {"getEnemy", "ogre", boss},    {"getEnemy", "nobody", nullptr},
        {"getNpc", "bat", npcBat}, {"getNpc", "ogre", nullptr},   {"getUnit", "bat", npcBat},
        {"getUnit", "ogre", boss}, {"getUnit", "player", player}, {"getUnit", "Player", nullptr},
        {"getEnemy", "", nullptr},
    };
    for (const Row &row : rows) EXPECT_EQ(ask1(row.method, row.name), row.expected) << row.method << " " << row.name;
    EXPECT_EQ(ask("getBoss"), boss);
    // E3 counts too, although it has no name.
    EXPECT_EQ(int(level->call("getEnemyCount")), 3);
}

TEST_F(GameAreaQueriesTest, DistanceQueriesAnswerTheLastChildStrictlyWithin) {
    build();
    const Vector2 at(100, 100);
    eng::Node *e5 = put("Enemies", "E5", at + Vector2(5, 0));
    eng::Node *e10 = put("Enemies", "E10", at + Vector2(0, -10));
    eng::Node *e20 = put("Enemies", "E20", at + Vector2(12, 16)); // 20 away
    // Offsets are whole-number triangles, so the distances are exact: (12, 16) is 20 away, (3, 4)
    // is 5 and (6, 8) is 10.
    eng::Node *o3 = put("Objects", "O3", at + Vector2(3, 4), "door");
    eng::Node *o6 = put("Objects", "O6", at + Vector2(6, 8), "lever");
    container("Objects")->add_child(makeNode("Node", "NoPosition")); // never near anything

    struct Row {
        const char *method;
        double distance;
        eng::Object *expected;
    };
    // At 15, E5 (5 away) and E10 (10 away) both qualify and the later child E10 wins. At 10, E10
    // drops out and E5 is left. For the objects, 11 takes in both and answers O6, while 10
    // excludes O6 and leaves O3.
    const Row rows[] = {
        {"getEnemyNear", 15, e10}, // not the nearest: the last one within
        {"getEnemyNear", 10, e5},  // exactly at the distance is not within it
        {"getEnemyNear", 5, nullptr}, {"getEnemyNear", 1000, e20}, {"getObjectNear", 11, o6}, {"getObjectNear", 10, o3},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ask2(row.method, at, row.distance), row.expected) << row.method << " " << row.distance;
    EXPECT_EQ(ask("getObjectNearByType", "door", at, 100.0, 3), o3);
    // The lever lies exactly 10 away, so the strict limit applies to the search by type as well.
    EXPECT_EQ(ask("getObjectNearByType", "lever", at, 10.0, 3), nullptr);
    EXPECT_EQ(ask("getObjectNearByType", "Door", at, 100.0, 3), nullptr); // types are case-sensitive
}

TEST_F(GameAreaQueriesTest, ObjectsByPathAndTypeAndSwitchingByPath) {
    build();
    Recorder *gate = nullptr, *inner = nullptr;
    put("Objects", "Plain", Vector2());
    eng::Node *g = put("Objects", "Gate", Vector2(), "door", &gate);
    eng::Node *lever = put("Objects", "Lever", Vector2(), "lever");
    // A second door, added later, so that `getDoor` shows it answers the first one.
    put("Objects", "Door2", Vector2(), "door");
    eng::Node *group = makeNode("Node2D", "Group");
    container("Objects")->add_child(group);
    eng::Node *nested = makeRecorder("Node2D", "Inner", &inner);
    group->add_child(nested);
    eng::Node *save = put("Objects", "Save", Vector2(), "savearea");
    // Overwrites the String that `put` stored, which leaves the level without a save area for
    // `getSaveArea` to find.
    save->set_meta("type", 7); // not a String: never the type "7" as engine values

    EXPECT_EQ(ask1("getObject", "Gate"), g);
    // The name is a path below Objects, so a node nested in a group is reached too.
    EXPECT_EQ(ask1("getObject", "Group/Inner"), nested);
    EXPECT_EQ(ask1("getObject", "Nothing"), nullptr);
    EXPECT_EQ(ask("getDoor"), g);
    EXPECT_EQ(ask("getLever"), lever);
    EXPECT_EQ(ask("getSaveArea"), nullptr);
    EXPECT_EQ(ask1("getObjectByType", "7"), nullptr);

    level->call("enableObject", "Gate");
    level->call("disableObject", "Group/Inner");
    // A path that leads nowhere must be passed over without a call to some other object; the
    // counts below would show one.
    level->call("enableObject", "Nothing");
    EXPECT_EQ(gate->count("enable"), 1);
    EXPECT_EQ(gate->count("disable"), 0);
    EXPECT_EQ(inner->count("disable"), 1);
}

TEST_F(GameAreaQueriesTest, NextDoorAndLeverStepThroughTheirTypeAndWrap) {
    build();
    eng::Node *d1 = put("Objects", "D1", Vector2(0, 0), "door");
    eng::Node *l1 = put("Objects", "L1", Vector2(50, 0), "lever");
    eng::Node *d2 = put("Objects", "D2", Vector2(100, 0), "door");
    // Sits between D2 and D3 in child order, so stepping from door to door has to pass over a node
    // without a type.
    put("Objects", "Untyped", Vector2(150, 0));
    eng::Node *d3 = put("Objects", "D3", Vector2(200, 0), "door");

    struct Row {
        Vector2 at;
        eng::Object *door;
        eng::Object *lever;
    };
    // (110, 10) is about 14 from D2, which makes D2 current and D3 next. 31.9 still counts as
    // being at a door, while 50 does not. Between D1 and D2 the lever L1 is skipped, as it has
    // another type.
    const Row rows[] = {
        {Vector2(110, 10), d3, l1},                              // at D2: the next door; the only lever, from elsewhere
        {Vector2(200, 31.9f), d1, l1},                           // at the last door: wraps to the first
        {Vector2(400, 0), d1, l1},                               // at none: the first
        {Vector2(1, 0), d2, l1},       {Vector2(50, 0), d1, l1}, // at the lever, 50 from both doors: no current door
    };
    for (const Row &row : rows) {
        EXPECT_EQ(ask1("getNextDoor", row.at), row.door) << row.at.x << "," << row.at.y;
        // In the row at (50, 0) the lever is itself the current one, and being the only one the
        // step wraps round to it again. Save areas differ: a lone current one answers null.
        EXPECT_EQ(ask1("getNextLever", row.at), row.lever) << row.at.x << "," << row.at.y;
    }
    // The level holds no object of this type, so there is nothing to wrap to.
    EXPECT_EQ(ask2("getNextObjectByType", "savearea", Vector2()), nullptr);
}

// The values index the `areas` array in the test below, where slot 0 holds nullptr; the order of
// both must stay in step.
enum Pick { none, S1, S2, S3 };
// The areas are 100 apart, so a position can be near one of them at most: (100, 20) is at S2,
// while (60, 0) is 40 from S2 and 60 from S1 and so at neither.
const Vector2 kSave1(0, 0), kSave2(100, 0), kSave3(200, 0);

// `discovered` lists the positions the map answers true for, `at` is where the query is made, and
// `next` and `prev` are the expected neighbours.
struct SaveAreasRow {
    std::vector<Vector2> discovered;
    Vector2 at;
    Pick next;
    Pick prev;
};

// With S1 and S3 discovered and the query made at S3, going forwards wraps past the end to S1, and
// going backwards steps over the undiscovered S2 to S1 as well.
const SaveAreasRow kSaveAreasRows[] = {
    {{kSave1, kSave2, kSave3}, kSave3, S1, S2}, // wraps forwards; backwards the one before
    {{kSave1, kSave2, kSave3}, kSave1, S2, S3}, // wraps backwards
    {{kSave1, kSave2, kSave3}, kSave2 + Vector2(0, 20), S3, S1},
    {{kSave3}, kSave3, none, none},                         // the only discovered one is the current one
    {{kSave1, kSave3}, kSave3, S1, S1},                     // S2 is skipped both ways
    {{kSave1, kSave2, kSave3}, Vector2(60, 0), none, none}, // no current save area
    {{}, kSave1, none, none},
};

using SaveAreasRows = RowTest<GameAreaQueriesTest, SaveAreasRow>;

TEST_P(SaveAreasRows, SaveAreasStepOnlyThroughThoseTheMapDiscovered) {
    const SaveAreasRow &row = GetParam();
    build();
    // S2 and S3 are filled in later because the door has to be added between S1 and S2: the child
    // order becomes S1, Door, S2, S3, and the door must not be taken for a step.
    eng::Node *areas[] = {nullptr, put("Objects", "S1", kSave1, "savearea"), nullptr, nullptr};
    put("Objects", "Door", Vector2(150, 0), "door");
    areas[S2] = put("Objects", "S2", kSave2, "savearea");
    areas[S3] = put("Objects", "S3", kSave3, "savearea");
    Recorder *m = recorderOf(map);
    // Undiscovered is the double's general answer, and the row's positions are the exceptions.
    // They match only if the area asks with a save area's own position, not with the position of
    // the query.
    m->answer("isPositionDiscovered", false);
    for (const Vector2 &d : row.discovered) m->answerWhen("isPositionDiscovered", d, true);
    EXPECT_EQ(ask1("getNextSaveArea", row.at), areas[row.next]);
    EXPECT_EQ(ask1("getPrevSaveArea", row.at), areas[row.prev]);
}

INSTANTIATE_TEST_SUITE_P(GameAreaQueriesTest, SaveAreasRows, ::testing::ValuesIn(kSaveAreasRows));

TEST_F(GameAreaQueriesTest, SaveAreasWithoutAMapObjectAreNeverDiscovered) {
    // The map goes before the level is built, so the area never gets to know one, and the
    // fixture's pointer is cleared so that nothing uses the destroyed node.
    eng::destroy(map);
    map = nullptr;
    build();
    put("Objects", "S1", Vector2(0, 0), "savearea");
    put("Objects", "S2", Vector2(100, 0), "savearea");
    // Without a map even the neighbour 100 away does not count as discovered, so both directions
    // answer null instead of failing.
    EXPECT_EQ(ask1("getNextSaveArea", Vector2(0, 0)), nullptr);
    EXPECT_EQ(ask1("getPrevSaveArea", Vector2(0, 0)), nullptr);
}

struct ActivationNearChild {
    const char *container;
    const char *name;
    // Measured from the position the test queries, not from the level's origin.
    Vector2 offset;
    bool answers;        // what canActivate answers
    // When false, the double is cut down to `onActivate`, so its prepared answer cannot be asked
    // for.
    bool hasCanActivate; // objects only: whether the method exists at all
};

struct ActivationNearRow {
    std::vector<ActivationNearChild> children;
    // The expected answer of `canActivateNear`, which unlike activation depends on distance.
    bool canActivate;
    std::vector<std::string> activated; // by onActivateNear, in order
};

// 31.9 is near and exactly 32 is not, yet "Edge" is still activated. "No" refuses and is passed
// over, which leaves "Ally" to answer for the position. In the last row nobody is within 32, but
// everyone who agrees is activated, with the objects A and B before the character although the row
// lists the character first.
const ActivationNearRow kActivationNearRows[] = {
    {{{"Objects", "Near", Vector2(31.9f, 0), true, true}}, true, {"Near"}},
    {{{"Objects", "Edge", Vector2(0, 32), true, true}}, false, {"Edge"}}, // any distance activates
    {{{"Objects", "Deaf", Vector2(1, 0), true, false}}, false, {}},
    {{{"Objects", "No", Vector2(1, 0), false, true}, {"Npcs", "Ally", Vector2(0, 5), true, true}}, true, {"Ally"}},
    {{{"Npcs", "Far", Vector2(40, 0), true, true},
      {"Objects", "A", Vector2(500, 0), true, true},
      {"Objects", "B", Vector2(-500, 0), true, true}},
     false,
     {"A", "B", "Far"}},
};

using ActivationNearRows = RowTest<GameAreaQueriesTest, ActivationNearRow>;

TEST_P(ActivationNearRows, ActivationNearAPositionAsksObjectsThenCharacters) {
    const Vector2 at(300, 100);
    const ActivationNearRow &row = GetParam();
    build();
    for (const ActivationNearChild &c : row.children) {
        Recorder *r = nullptr;
        put(c.container, c.name, at + c.offset, nullptr, &r);
        r->answer("canActivate", c.answers);
        // Narrowing comes after the answer is set, so the double would say yes but has no
        // `canActivate` to say it with.
        if (!c.hasCanActivate) r->only({"onActivate"});
    }
    EXPECT_EQ(bool(level->call("canActivateNear", at)), row.canActivate);
    // Drops what `canActivateNear` logged, so the list below comes from `onActivateNear` alone.
    Recorder::log().clear();
    level->call("onActivateNear", at);
    std::vector<std::string> activated;
    // Log entries read "name.method" and ".onActivate" has 11 characters, so "Near.onActivate"
    // yields "Near". The size check comes first because the subtraction is unsigned and would wrap
    // round on a shorter entry.
    for (const std::string &e : Recorder::log())
        if (e.size() > 11 && e.compare(e.size() - 11, 11, ".onActivate") == 0)
            activated.push_back(e.substr(0, e.size() - 11));
    EXPECT_EQ(activated, row.activated);
    for (const ActivationNearChild &c : row.children) {
        Recorder *r = recorderOf(container(c.container)->get_node(NodePath(c.name)));
        // The doubles are asked with the position of the query, not with their own. A double that
        // was never asked would have no last call to read here.
        if (c.hasCanActivate) EXPECT_EQ(Vector2(r->argsOf("canActivate").back()[0]), at) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(GameAreaQueriesTest, ActivationNearRows, ::testing::ValuesIn(kActivationNearRows),
                         [](const ::testing::TestParamInfo<ActivationNearRow> &info) {
                             // The test is named after the row's first child, and gtest needs
                             // distinct names, so a new row must start with a child name no other
                             // row starts with.
                             const ActivationNearRow &row = info.param;
                             return testName(row.children[0].name);
                         });

TEST_F(GameAreaQueriesTest, ALeverWithinReachOfThePlayerIsPulledByActivation) {
    // The level is made but not yet entered, so the real lever is in place, with its key and
    // position, when the area becomes ready.
    eng::Node2D *lv = makeLevel(LevelSpec());
    auto *lever = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Lever", datapack::LeverScript::kPath));
    lever->set("leverKey", "cave_lever");
    lever->set_position(Vector2(80, 40));
    lv->get_node(NodePath("Objects"))->add_child(lever);
    level = enterLevel(lv);
    auto *player = dynamic_cast<eng::Node2D *>(level->get_node(NodePath("Player")));
    ASSERT_NE(player, nullptr);

    // 40 from the lever. Since the area activates at any distance whoever agrees, the refusal that
    // keeps the pull count at 0 has to come from the lever itself.
    player->set_position(Vector2(40, 40)); // out of the lever's reach
    EXPECT_FALSE(bool(level->call("canActivateNear", player->get_position())));
    level->call("onActivateNear", player->get_position());
    EXPECT_EQ(int(lever->call("getPullCount")), 0);

    // Now 10 away: the same two calls succeed and the lever is pulled once.
    player->set_position(Vector2(70, 40));
    EXPECT_TRUE(bool(level->call("canActivateNear", player->get_position())));
    level->call("onActivateNear", player->get_position());
    EXPECT_EQ(int(lever->call("getPullCount")), 1);
    // The pull is also stored in the game data, under the lever's own key.
    EXPECT_TRUE(bool(services.data->call("getGameData", "cave_lever")));
}

// The expected names form a set, because the order of despawning is not part of the rule.
struct DespawningByRow {
    const char *method;
    const char *arg;
    std::set<std::string> despawned;
};

// "TileSpike" also names the Witch but is missing from the first row: the search by spawner leaves
// out the static objects, while the search by type includes them. "Deaf" cannot say who spawned it
// and so goes only by its type.
const DespawningByRow kDespawningByRows[] = {
    {"despawnSpawnedBy", "Witch", {"Minion", "Mine"}},
    {"despawnSpawnedBy", "", {}}, // "placed in the scene" is nobody's name
    {"despawnSpawnedBy", "Nobody", {}},
    {"despawnObjectsByType", "spike", {"Spike", "Deaf", "TileSpike"}},
    {"despawnObjectsByType", "heart", {}},
};

using DespawningByRows = RowTest<GameAreaQueriesTest, DespawningByRow>;

TEST_P(DespawningByRows, DespawningByTypeAndBySpawner) {
    const DespawningByRow &row = GetParam();
    build();
    // Keyed by node name across all containers, so each double needs a name of its own.
    std::map<std::string, Recorder *> all;
    // A null `spawnedBy` leaves the question unanswered, while "" is an answer that names nobody;
    // both cases must survive a search for the empty name. The recorder is returned so that a
    // caller can narrow it further.
    auto add = [&](eng::Node *into, const char *name, const char *type, const char *spawnedBy) {
        Recorder *r = nullptr;
        eng::Node *n = makeRecorder("Node2D", name, &r);
        if (type) n->set_meta("type", String(type));
        if (spawnedBy) r->answer("getSpawnedBy", spawnedBy);
        into->add_child(n);
        return all[name] = r;
    };
    add(container("Enemies"), "Minion", nullptr, "Witch");
    add(container("Enemies"), "Placed", nullptr, "");
    add(container("Enemies"), "Nameless", nullptr, nullptr); // answers nothing
    add(container("Objects"), "Mine", "seamine", "Witch");
    add(container("Objects"), "Spike", "spike", "");
    add(container("Objects"), "Deaf", "spike", "Witch")->only({"deSpawn"}); // no getSpawnedBy of its own
    add(container("Npcs"), "Ally", nullptr, "Witch");                       // characters are not searched
    add(container("Pickups"), "Heart", "heart", "Witch");                   // nor pickups
    // The static layer is fetched through the area's own query, as `container` would need its node
    // name.
    auto *statics = dynamic_cast<eng::Node *>(ask("getStaticObjects"));
    ASSERT_NE(statics, nullptr);
    add(statics, "TileSpike", "spike", "Witch"); // made from a tile

    level->call(row.method, row.arg);
    std::set<std::string> despawned;
    // Every double is looked at, including those in containers that must not be searched, so a
    // despawn in the wrong place fails the comparison.
    for (auto &kv : all)
        if (kv.second->count("deSpawn")) despawned.insert(kv.first);
    EXPECT_EQ(despawned, row.despawned) << row.method << " '" << row.arg << "'";
}

INSTANTIATE_TEST_SUITE_P(GameAreaQueriesTest, DespawningByRows, ::testing::ValuesIn(kDespawningByRows));

TEST_F(GameAreaQueriesTest, SpellsJoinTheAreasSpellContainer) {
    build();
    eng::Node *spell = makeNode("Node2D", "Fireball");
    level->call("addSpell", eng::from_object(spell));
    ASSERT_NE(spell->get_parent(), nullptr);
    // The container has to hang directly below the level; its name is left open.
    EXPECT_EQ(spell->get_parent()->get_parent(), level);
    EXPECT_NE(spell->get_parent(), container("Objects"));
    int before = int(spell->get_parent()->get_child_count());
    level->call("addSpell", Variant());
    // An Animation is an object but not a node, so like the null before it, it must leave the
    // container's child count unchanged.
    level->call("addSpell", eng::from_object(eng::ClassDB::instantiate("Animation")));
    EXPECT_EQ(int(spell->get_parent()->get_child_count()), before);
}

TEST_F(GameAreaQueriesTest, HooksReachTheBehaviourScriptOnlyWhereItHasThem) {
    // Without a behaviour script.
    eng::Node2D *bare = build();
    bare->set("musicTheme", "cave_theme");
    // The defaults without a script: an event is not handled, and the track is the area's
    // `musicTheme`.
    EXPECT_FALSE(bool(bare->call("customEvent", 3)));
    EXPECT_EQ(String(bare->call("musicTrack")), String("cave_theme"));
    bare->call("onPlayerHit", 2);
    bare->call("skipCutscene");
    // Freeing is deferred, so a frame has to pass before the first area is gone and the second can
    // be built without it.
    bare->queue_free();
    step();

    LevelSpec spec;
    spec.withExtraScript = true;
    build(spec);
    level->set("musicTheme", "cave_theme");
    Recorder *hooks = recorderOf(dynamic_cast<eng::Node *>(level->get_node(NodePath("ExtraScript"))));
    // A script without the hooks: nothing is called, the defaults answer.
    hooks->only({"onReady", "fixedProcess"});
    EXPECT_FALSE(bool(level->call("customEvent", 3)));
    EXPECT_EQ(String(level->call("musicTrack")), String("cave_theme"));
    level->call("onPlayerHit", 2);
    level->call("skipCutscene");
    EXPECT_EQ(hooks->count("customEvent") + hooks->count("musicTrack") + hooks->count("onPlayerHit"), 0);

    // Replaces the earlier list, so the same double now has the hooks it lacked a moment ago.
    hooks->only({"customEvent", "onPlayerHit", "onActivateObject", "skipCutscene", "musicTrack"});
    hooks->answer("customEvent", true);
    hooks->answer("musicTrack", "boss_theme");
    EXPECT_TRUE(bool(level->call("customEvent", 7)));
    // An answer from the script takes precedence over the `musicTheme` set above.
    EXPECT_EQ(String(level->call("musicTrack")), String("boss_theme"));
    level->call("onPlayerHit", 2.75); // a real damage reaches the hook cut toward zero
    level->call("onPlayerHit", -1.5);
    eng::Node *lever = put("Objects", "Lever", Vector2());
    level->call("onActivateObject", eng::from_object(lever));
    level->call("skipCutscene");

    // The area passes itself first and the call's own arguments after it, which is why the values
    // below are read from index 1.
    EXPECT_EQ(eng::to_object(hooks->argsOf("customEvent")[0][0]), level);
    EXPECT_EQ(int64_t(hooks->argsOf("customEvent")[0][1]), 7);
    // Stops the test here if a call is missing, since the lines below index both of them.
    ASSERT_EQ(hooks->count("onPlayerHit"), 2);
    EXPECT_EQ(hooks->argsOf("onPlayerHit")[0][1].get_type(), Variant::INT);
    EXPECT_EQ(int64_t(hooks->argsOf("onPlayerHit")[0][1]), 2);
    // -1.5 becomes -1; rounding down would have given -2.
    EXPECT_EQ(int64_t(hooks->argsOf("onPlayerHit")[1][1]), -1);
    EXPECT_EQ(eng::to_object(hooks->argsOf("onActivateObject")[0][1]), lever);
    // This hook gets the area and nothing else, while `musicTrack` gets no argument at all, not
    // even the area.
    EXPECT_EQ(hooks->argsOf("skipCutscene")[0].size(), 1u);
    EXPECT_TRUE(hooks->argsOf("musicTrack")[0].empty());
}

} // namespace
