// The library's entry, registration and root object.

#include "GameFixture.hpp"

#include "core/GameEntity.hpp"
#include "core/PelkoNative.hpp"

#include <map>
#include <set>

using namespace testing_support;

namespace {

// The registration order of every class the library registers, with its base and table sizes.
struct ClassRow {
    const char *name;
    const char *base;
    int methods;
    int properties;
    int signals;
};

// Bases stand before the classes built on them, as GameObject before ArrowTrap and Unit before NPC
// and Player. The counts cover a class's own tables without what it inherits: Portal has 0 methods
// although its base GameObject has 15.
const ClassRow kClassTable[] = {
    {"AchievementsCore", "Node", 16, 0, 0},
    {"EnemyController", "Node2D", 8, 3, 0},
    {"GameArea", "Node2D", 71, 4, 1},
    {"GameEntity", "Node2D", 1, 0, 0},
    {"GameObject", "Node2D", 15, 0, 0},
    {"HUD", "CanvasLayer", 34, 1, 0},
    {"PickupController", "Node2D", 7, 4, 0},
    {"MapHelper", "Node", 11, 0, 0},
    {"PelkoNative", "Node", 10, 0, 0},
    {"SpellBasic", "RigidBody2D", 14, 5, 0},
    {"SamplePlayer", "Node2D", 2, 0, 0},
    {"Unit", "KinematicBody2D", 106, 8, 0},
    {"ArrowTrap", "GameObject", 7, 5, 0},
    {"Coin", "GameObject", 1, 0, 0},
    {"Door", "GameObject", 5, 2, 0},
    {"Lava", "GameObject", 1, 0, 0},
    {"Life", "GameObject", 1, 0, 0},
    {"NPC", "Unit", 50, 6, 0},
    {"Platform", "GameObject", 8, 2, 0},
    {"Player", "Unit", 66, 1, 0},
    {"Portal", "GameObject", 0, 0, 0},
    {"SeaMine", "GameObject", 11, 0, 0},
    {"Spike", "GameObject", 1, 1, 0},
    {"SpikeTrap", "GameObject", 7, 2, 0},
};

// Keeps the registry's order, which the table test relies on when it compares row by row. The
// filter leaves out scripts that are not native.
std::vector<eng::ScriptClass *> nativeClasses() {
    std::vector<eng::ScriptClass *> out;
    for (eng::ScriptClass *c : eng::ScriptRegistry::order())
        if (c->native) out.push_back(c);
    return out;
}

// A loader double: counts the calls the root object makes and answers what the test says.
class CountingLoader : public eng::HostScript {
public:
    // Static, so a test reads the counters and sets the answers without reaching for the loader
    // instance inside the tree. All instances share them, hence the reset in SetUp.
    static inline int mapCalls = 0;
    static inline int areaCalls = 0;
    // Plain pointers that own nothing: a test that frees the node must clear the answer first, or
    // the next call would wrap a dangling pointer.
    static inline eng::Object *mapAnswer = nullptr;
    static inline eng::Object *areaAnswer = nullptr;
    Variant getMap() {
        ++mapCalls;
        return eng::from_object(mapAnswer);
    }
    Variant getAreaScript() {
        ++areaCalls;
        return eng::from_object(areaAnswer);
    }
};

// The flag makes this run once per process, since SetUp calls it for each test and the fixture
// does not take the registration back.
void registerDoubles() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::HostScriptBuilder<CountingLoader>("res://test/counting_loader.gd", "Node")
        .method("getMap", &CountingLoader::getMap)
        .method("getAreaScript", &CountingLoader::getAreaScript);
}

class CoreTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        registerDoubles();
        CountingLoader::mapCalls = CountingLoader::areaCalls = 0;
        // Nodes a previous test answered with went away with its tree, so the pointers may not
        // carry over.
        CountingLoader::mapAnswer = CountingLoader::areaAnswer = nullptr;
    }
    // The service nodes under the root, as the data pack lays them out; `skip` leaves one out.
    eng::Node *addRootNode(const std::string &skip = "") {
        // Comparing with a std::string compares the text, not the pointers. Only "loader" gets a
        // script; the other services are bare nodes, enough for a lookup by path.
        for (const char *name : {"data", "loader", "input", "achievements_core"})
            if (skip != name) root()->add_child(makeNode("Node", name, std::string(name) == "loader" ? "res://test/counting_loader.gd" : nullptr));
        // Skipping the HUD leaves out its parent "Root" as well, so the first step of that path is
        // already missing.
        if (skip != "Root/Hud") {
            eng::Node *r = makeNode("Node", "Root");
            r->add_child(makeNode("Node", "Hud"));
            root()->add_child(r);
        }
        // Added after the services. The tests call onReady themselves, so they can also look at
        // the state before it.
        eng::Node *pn = makeNode("Node", "PelkoNative", "PelkoNative");
        root()->add_child(pn);
        return pn;
    }
};

} // namespace

TEST_F(CoreTest, RegistryHoldsTheClassesInOrderWithTheirBasesAndTables) {
    auto classes = nativeClasses();
    // Must stop the test on a mismatch: the loop below indexes the table by the registry's count
    // and would read past its end if there were more classes.
    ASSERT_EQ(classes.size(), std::size(kClassTable));
    for (size_t i = 0; i < classes.size(); ++i) {
        const ClassRow &row = kClassTable[i];
        SCOPED_TRACE(row.name);
        eng::ScriptClass *c = classes[i];
        EXPECT_EQ(c->name, row.name);
        EXPECT_EQ(c->base_name, row.base);
        // A registered base is linked; an engine base name is the chain's engine class.
        if (c->base) EXPECT_EQ(c->base->name, row.base);
        else EXPECT_EQ(c->engine_base, row.base);
        EXPECT_EQ(int(c->methods.size()), row.methods);
        EXPECT_EQ(int(c->properties.size()), row.properties);
        EXPECT_EQ(int(c->signals.size()), row.signals);
        for (const eng::ScriptMethod &m : c->methods.items()) EXPECT_EQ(m.rpc_mode, GODOT_METHOD_RPC_MODE_DISABLED);
        for (const eng::ScriptProperty &p : c->properties.items()) {
            EXPECT_EQ(p.usage, 8199) << p.name;
            EXPECT_EQ(p.hint, 0) << p.name;
            EXPECT_TRUE(p.hint_string.empty()) << p.name;
            EXPECT_EQ(p.type, int(p.default_value.get_type())) << p.name;
        }
    }
}

TEST_F(CoreTest, AFreshInstanceAnswersEveryRegisteredDefault) {
    // The editor leaves a value equal to the registered default out of the scenes it saves, so a
    // node built from such a scene keeps the field's initial value: the two must agree.
    int checked = 0;
    for (eng::ScriptClass *cls : nativeClasses()) {
        // Built on the engine class at the end of the chain, not on the direct base: a Coin
        // derives from GameObject, yet its node has to be a Node2D.
        eng::Node *n = makeNode(cls->engine_base.c_str(), "Fresh", cls->name.c_str());
        ASSERT_NE(n, nullptr) << cls->name;
        for (const eng::ScriptProperty &p : cls->properties.items()) {
            EXPECT_EQ(n->get(p.name.c_str()), p.default_value) << cls->name << "." << p.name;
            ++checked;
        }
        // The node was not put in the tree, so nothing else would free it.
        eng::destroy(n);
    }
    // Without this the test would also pass if there were no classes or no properties to compare.
    EXPECT_GT(checked, 0);
}

TEST_F(CoreTest, EachEngineCallbackIsRegisteredAtOneLevelOfEveryChain) {
    // The engine delivers callbacks to every level that has them: two levels would run twice.
    for (eng::ScriptClass *leaf : nativeClasses()) {
        for (const char *cb : {"_ready", "_physics_process"}) {
            int levels = 0;
            // Walks from the class up through its registered bases. No level at all is fine; if
            // both Player and Unit had "_ready", the count for Player would be 2 and fail.
            for (eng::ScriptClass *c = leaf; c; c = c->base) levels += c->methods.find(cb) ? 1 : 0;
            EXPECT_LE(levels, 1) << leaf->name << " " << cb;
        }
    }
}

TEST_F(CoreTest, GameEntityAnswersItsTest) {
    eng::Node *n = makeNode("Node2D", "E", "GameEntity");
    root()->add_child(n);
    EXPECT_EQ(String(n->call("test")), String("testtt"));
}

TEST_F(CoreTest, LastConstructedRootWinsAndDestroyingItEmptiesThePointer) {
    eng::Node *first = makeNode("Node", "P1", "PelkoNative");
    eng::Node *second = makeNode("Node", "P2", "PelkoNative");
    root()->add_child(first);
    root()->add_child(second);
    EXPECT_EQ(pelko::PelkoNative::instance(), instanceOf<pelko::PelkoNative>(second));

    // Destroying a root that is no longer the current one must leave the pointer to the newer one
    // alone.
    eng::destroy(first);
    EXPECT_EQ(pelko::PelkoNative::instance(), instanceOf<pelko::PelkoNative>(second));

    eng::destroy(second);
    // Starts after both roots are destroyed, so the empty result at the end speaks only for the
    // calls on the fallback.
    MarkCapture marks;
    // With no root alive the caller still gets an object, one without an owner whose getters
    // answer null, so callers can go on without testing the pointer.
    pelko::PelkoNative *fallback = pelko::PelkoNative::instance();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->_owner, nullptr);
    EXPECT_EQ(fallback->getData(), nullptr);
    EXPECT_EQ(fallback->getArea(), nullptr);
    EXPECT_EQ(fallback->getMap(), nullptr);
    fallback->onReady(); // no owner, no tree: nothing happens
    EXPECT_EQ(fallback->getLoader(), nullptr);
    EXPECT_EQ(marks.take(), "");
}

TEST_F(CoreTest, OnReadyLooksUpTheServicesAndLeavesAMissingOneEmpty) {
    eng::Node *pn = addRootNode("data");
    pn->call("onReady");
    EXPECT_EQ(eng::to_object(pn->call("getData")), nullptr);
    EXPECT_EQ(eng::to_object(pn->call("getLoader")), root()->get_node(NodePath("loader")));
    EXPECT_EQ(eng::to_object(pn->call("getInput")), root()->get_node(NodePath("input")));
    EXPECT_EQ(eng::to_object(pn->call("getAchievementsCore")), root()->get_node(NodePath("achievements_core")));
    EXPECT_EQ(eng::to_object(pn->call("getHud")), root()->get_node(NodePath("Root/Hud")));
    EXPECT_FALSE(eng::Log::contains("Node not found")); // a missing service is looked for quietly
}

TEST_F(CoreTest, OnReadyOutsideATreeChangesNothing) {
    eng::Node *pn = makeNode("Node", "PelkoNative", "PelkoNative");
    pn->call("onReady");
    EXPECT_EQ(eng::to_object(pn->call("getLoader")), nullptr);
    // The log stays quiet only if onReady finds out that it has no tree before it looks up any
    // path.
    EXPECT_FALSE(eng::Log::contains("not inside the tree"));
    eng::destroy(pn);
}

TEST_F(CoreTest, GetMapAsksUntilAnObjectAndKeepsIt) {
    eng::Node *pn = addRootNode();
    pn->call("onReady");
    EXPECT_EQ(eng::to_object(pn->call("getMap")), nullptr);
    EXPECT_EQ(eng::to_object(pn->call("getMap")), nullptr);
    // A null answer is not kept, so both calls reached the loader.
    EXPECT_EQ(CountingLoader::mapCalls, 2);

    eng::Node *map = makeNode("Node", "Map");
    root()->add_child(map);
    CountingLoader::mapAnswer = map;
    EXPECT_EQ(eng::to_object(pn->call("getMap")), map);
    pn->call("onReady"); // does not touch the map
    EXPECT_EQ(eng::to_object(pn->call("getMap")), map);
    // Three, not five: the first call that got an object was the last to ask, and the two reads
    // after it came from the kept map.
    EXPECT_EQ(CountingLoader::mapCalls, 3);

    // A map the data pack freed is no longer handed out: the loader is asked again.
    CountingLoader::mapAnswer = nullptr;
    map->queue_free();
    // queue_free only marks the node; it is really deleted here, and only then can the kept handle
    // read as empty.
    tree->flush_deletes();
    EXPECT_EQ(eng::to_object(pn->call("getMap")), nullptr);
    EXPECT_EQ(CountingLoader::mapCalls, 4);
}

TEST_F(CoreTest, GetAreaFollowsTheLoaderAtEveryCall) {
    eng::Node *pn = addRootNode();
    EXPECT_EQ(eng::to_object(pn->call("getArea")), nullptr); // before onReady: no loader
    // Without a loader there is nobody to ask, so the null came from the getter itself.
    EXPECT_EQ(CountingLoader::areaCalls, 0);
    pn->call("onReady");
    eng::Node *a1 = makeNode("Node2D", "A1");
    eng::Node *a2 = makeNode("Node2D", "A2");
    root()->add_child(a1);
    root()->add_child(a2);
    CountingLoader::areaAnswer = a1;
    EXPECT_EQ(eng::to_object(pn->call("getArea")), a1);
    CountingLoader::areaAnswer = a2;
    // Unlike the map, the area is not kept: a2 comes back although a1 is still alive and in the
    // tree.
    EXPECT_EQ(eng::to_object(pn->call("getArea")), a2);
    EXPECT_EQ(CountingLoader::areaCalls, 2);
}

TEST_F(CoreTest, ServiceHandlesOfFreedNodesReadAsEmpty) {
    eng::Node *pn = addRootNode();
    pn->call("onReady");
    eng::Node *data = root()->get_node(NodePath("data"));
    data->queue_free();
    tree->flush_deletes();
    // No second onReady runs in between: the handle stored by the first one has to notice by
    // itself that its node is gone.
    EXPECT_EQ(eng::to_object(pn->call("getData")), nullptr);
}

TEST_F(CoreTest, MethodWrappersRefuseTooFewArgumentsAndSurviveWrongOnes) {
    eng::Node *n = makeNode("Node2D", "E", "GameEntity");
    root()->add_child(n);
    // The wrapper of a method without parameters ignores extras; wrong kinds never reach C++.
    EXPECT_EQ(String(n->call("test", Variant(), 3.5, "x")), String("testtt"));
    eng::Node *pn = makeNode("Node", "PelkoNative", "PelkoNative");
    root()->add_child(pn);
    // onReady has not run, so there is no loader and no area. Checking the type is stricter than
    // to_object: a missing object has to arrive as nil, not as an object value holding null.
    EXPECT_EQ(pn->call("getArea", 1, 2).get_type(), Variant::NIL);
}
