// The stand-in's core: ready order, physics processing, queued frees, signals, calls by name.

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/Script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// Scripts attached to nodes append their callbacks to this list, and the tests compare it as a
// whole sequence, so a wrong order, a missing call and an extra call all fail. The fixture
// registers the script classes on first use, then empties this list and the log before each test.
// A typical test builds nodes, adds them under the tree root, which fires the ready callbacks, and
// then drives the tree by hand. Tests interested only in later events clear the list again after
// that setup.
std::vector<std::string> g_events;

// Records its engine callbacks and calls into the shared event list.
class Recorder : public HostScript {
public:
    void ready() { g_events.push_back("ready:" + owner_as<Node>()->get_name().std_str()); }
    void physics(double) { g_events.push_back("physics:" + owner_as<Node>()->get_name().std_str()); }
    void onSignal(int v) { g_events.push_back("signal:" + std::to_string(v)); }
    void addChildOnReady() {}
};

// Its physics callback leaves a marker, so a single unwanted call shows up in the event list.
class StopsProcessing : public HostScript {
public:
    void ready() { owner_as<Node>()->set_physics_process(false); }
    void physics(double) { g_events.push_back("stopper ran"); }
};

// A two-level script chain: both levels register _ready, only the base has greet.
class BaseScript : public HostScript {
public:
    void ready() { g_events.push_back("base ready"); }
    String greet() { return "base"; }
    String who() { return "base who"; }
};
// who() is not virtual in the base, so "leaf who" can only come from the by-name lookup reaching
// the leaf's registration first.
class LeafScript : public BaseScript {
public:
    void leafReady() { g_events.push_back("leaf ready"); }
    String who() { return "leaf who"; }
};

// The fixture calls this before each test, while the class registrations outlive a test; the
// static flag turns every call after the first into a no-op.
void register_test_scripts() {
    static bool done = false;
    if (done) return;
    done = true;
    HostScriptBuilder<Recorder>("res://test/recorder.gd", "Node")
        .method("_ready", &Recorder::ready)
        .method("_physics_process", &Recorder::physics)
        .method("onSignal", &Recorder::onSignal);
    HostScriptBuilder<StopsProcessing>("res://test/stopper.gd", "Node")
        .method("_ready", &StopsProcessing::ready)
        .method("_physics_process", &StopsProcessing::physics);
    HostScriptBuilder<BaseScript>("res://test/base.gd", "Node")
        .method("_ready", &BaseScript::ready)
        .method("greet", &BaseScript::greet)
        .method("who", &BaseScript::who);
    // The second argument is a script path here, not an engine class name: that is what makes the
    // two levels a chain.
    HostScriptBuilder<LeafScript>("res://test/leaf.gd", "res://test/base.gd")
        .method("_ready", &LeafScript::leafReady)
        .method("who", &LeafScript::who);
}

// Returns a heap node that is not in a tree yet. The script is attached before the node is added,
// so entering the tree can fire its ready callback. Passing nullptr as the script gives a plain
// node that records nothing.
Node *named(const char *name, const char *script = "res://test/recorder.gd") {
    Node *n = new Node();
    n->set_name(name);
    if (script) attach_script(n, script);
    return n;
}

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_test_scripts();
        g_events.clear();
        Log::clear();
    }
    // GoogleTest builds a new fixture object for each test, so each one starts with its own tree.
    SceneTree tree;
};

} // namespace

TEST_F(RuntimeTest, ReadyRunsChildrenFirstAndAtOnceUnderAReadyParent) {
    Node *a = named("A");
    Node *b = named("B");
    Node *c = named("C");
    a->add_child(b);
    b->add_child(c);
    // A, B and C were linked outside the tree, where no ready callback ran; this one call readies
    // the whole subtree, deepest node first. The exact comparison below would also catch a
    // callback fired too early.
    tree.get_root()->add_child(a);
    EXPECT_EQ(g_events, (std::vector<std::string>{"ready:C", "ready:B", "ready:A"}));

    g_events.clear();
    a->add_child(named("D")); // the parent is ready: the child is ready inside add_child
    EXPECT_EQ(g_events, (std::vector<std::string>{"ready:D"}));
}

TEST_F(RuntimeTest, PhysicsProcessingIsOnBeforeReadySoASwitchOffInReadyWins) {
    Node *stopper = named("S", "res://test/stopper.gd");
    Node *rec = named("R");
    tree.get_root()->add_child(stopper);
    tree.get_root()->add_child(rec);
    // If processing were switched on after the ready callback, it would overwrite the script's own
    // switch-off and this would be true.
    EXPECT_FALSE(stopper->is_physics_processing());
    EXPECT_TRUE(rec->is_physics_processing());
    g_events.clear();
    tree.iteration(1.0 / 64);
    EXPECT_EQ(g_events, (std::vector<std::string>{"physics:R"}));
}

TEST_F(RuntimeTest, PhysicsPassRunsInTreeOrderOverASnapshot) {
    Node *a = named("A");
    a->add_child(named("A1"));
    tree.get_root()->add_child(a);
    tree.get_root()->add_child(named("B"));
    g_events.clear();
    tree.iteration(1.0 / 64);
    // The parent comes before its child here, the reverse of the ready order.
    EXPECT_EQ(g_events, (std::vector<std::string>{"physics:A", "physics:A1", "physics:B"}));
}

TEST_F(RuntimeTest, QueuedFreeWaitsForTheFlushAndStillProcesses) {
    Node *a = named("A");
    tree.get_root()->add_child(a);
    // The id is taken while the node is alive, because after the flush the pointer may no longer
    // be followed and only the id can be asked about.
    uint64_t id = a->get_instance_id();
    a->queue_free();
    EXPECT_EQ(ObjectDB::get(id), a); // still a child, callable, until the flush
    EXPECT_EQ(tree.get_root()->get_child_count(), 1);
    g_events.clear();
    // One iteration runs the physics pass first and the queued frees after it, so A still gets its
    // callback and is gone on return.
    tree.iteration(1.0 / 64);
    EXPECT_EQ(g_events, (std::vector<std::string>{"physics:A"}));
    EXPECT_EQ(ObjectDB::get(id), nullptr);
    EXPECT_EQ(tree.get_root()->get_child_count(), 0);
}

TEST_F(RuntimeTest, SignalsAreSynchronousAndDropWithAFreedEnd) {
    Node *src = named("Src", nullptr);
    Node *dst = named("Dst");
    tree.get_root()->add_child(src);
    tree.get_root()->add_child(dst);
    src->add_user_signal("changed");
    EXPECT_EQ(src->connect("changed", dst, "onSignal"), godot::OK);
    EXPECT_NE(src->connect("changed", dst, "onSignal"), godot::OK); // duplicate: refused
    EXPECT_TRUE(Log::contains("already connected"));
    EXPECT_EQ(src->connection_count("changed"), 1);
    EXPECT_NE(src->connect("nonexistent", dst, "onSignal"), godot::OK);

    // No iteration runs between the emit and the check, so the handler must have run inside emit.
    // Only the last entry is compared because the list already holds "ready:Dst".
    src->emit("changed", 7);
    EXPECT_EQ(g_events.back(), "signal:7");

    dst->queue_free();
    tree.flush_deletes();
    EXPECT_FALSE(src->is_connected("changed", dst, "onSignal"));
    // Checked before the next emit: the connection goes away with the freed node, not when a later
    // emit finds it dead.
    EXPECT_EQ(src->connection_count("changed"), 0);
    g_events.clear();
    src->emit("changed", 8);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(RuntimeTest, CallByNameWalksTheChainThenEngineMethods) {
    Node *n = named("N", "res://test/leaf.gd");
    tree.get_root()->add_child(n);
    // Engine callbacks reach every level, base first; a call by name stops at the first level.
    EXPECT_EQ(g_events, (std::vector<std::string>{"base ready", "leaf ready"}));
    EXPECT_EQ(String(n->call("who")), String("leaf who"));
    EXPECT_EQ(String(n->call("greet")), String("base"));
    // No level of the script chain registers get_name, so the lookup falls through to the engine's
    // method.
    EXPECT_EQ(String(n->call("get_name")), String("N"));
    EXPECT_TRUE(n->has_method("greet"));
    EXPECT_TRUE(n->has_method("queue_free"));
    EXPECT_FALSE(n->has_method("nope"));

    Variant r = n->call("nope", 1);
    EXPECT_EQ(r.get_type(), Variant::NIL);
    EXPECT_TRUE(Log::contains("Nonexistent function 'nope'"));
}

TEST_F(RuntimeTest, TooFewArgumentsIsRefusedAndExtraOnesIgnored) {
    Node *rec = named("R");
    tree.get_root()->add_child(rec);
    g_events.clear();
    rec->call("onSignal");
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(Log::contains("Expected 1 arguments, got 0"));
    // The handler takes one int: 3 is used, "extra" and 4.5 are dropped.
    rec->call("onSignal", 3, "extra", 4.5);
    EXPECT_EQ(g_events, (std::vector<std::string>{"signal:3"}));

    // The same rule on engine methods, and wrong types convert instead of crashing.
    Log::clear();
    Variant none = rec->call("set_name");
    EXPECT_TRUE(Log::contains("Expected 1 arguments, got 0"));
    rec->call("add_child", 5);
    rec->call("get_node", Variant());
    EXPECT_EQ(rec->get_child_count(), 0);
}

TEST_F(RuntimeTest, NamesPathsAndEmptyPath) {
    Node *a = named("A", nullptr);
    Node *b1 = named("B", nullptr);
    Node *b2 = named("B", nullptr);
    a->add_child(b1);
    a->add_child(b2);
    EXPECT_EQ(b1->get_name(), String("B"));
    EXPECT_NE(b2->get_name(), String("B")); // a clashing sibling gets a generated name
    EXPECT_EQ(a->get_node(NodePath("")), a);
    EXPECT_TRUE(a->has_node(NodePath("")));
    // Goes down to B and back up to A, with no root involved.
    EXPECT_EQ(a->get_node(NodePath("B/..")), a); // relative paths work outside the tree
    EXPECT_EQ(a->get_tree(), nullptr);
    EXPECT_TRUE(Log::contains("not inside the tree"));

    tree.get_root()->add_child(a);
    EXPECT_EQ(String(b1->get_path()), String("/root/A/B"));
    EXPECT_EQ(b1->get_node(NodePath("/root/A")), a);
    // The first segment already fails, and the lookup ends in null instead of going on to the
    // second.
    EXPECT_EQ(a->get_node_or_null(NodePath("Missing/Deeper")), nullptr);
}

TEST_F(RuntimeTest, MetadataAndProperties) {
    Node2D *n = new Node2D();
    tree.get_root()->add_child(n);
    n->set_meta("type", "coin");
    EXPECT_TRUE(n->has_meta("type"));
    n->set_meta("type", Variant()); // nil erases
    EXPECT_FALSE(n->has_meta("type"));
    EXPECT_EQ(n->get_meta("missing").get_type(), Variant::NIL);
    EXPECT_TRUE(Log::contains("get_meta"));

    EXPECT_TRUE(n->set("position", Vector2(3, 4)));
    EXPECT_EQ(Vector2(n->get("position")), Vector2(3, 4));
    // Starts as true so that the false below proves get() wrote to it.
    bool valid = true;
    n->get("nothing_here", &valid);
    EXPECT_FALSE(valid);
    EXPECT_TRUE(n->is_class("CanvasItem"));
    EXPECT_FALSE(n->is_class("Player"));
}

TEST_F(RuntimeTest, FreeingASubtreeDestroysChildrenBeforeTheParentScript) {
    // Static because a local struct's member functions cannot use the automatic variables of the
    // enclosing function. It therefore survives a repeated run of the test and has to be cleared.
    static std::vector<std::string> order;
    order.clear();
    struct Tracked : public HostScript {
        // Reads the owner's name, so a script must be destroyed while its node is still usable.
        ~Tracked() override { order.push_back(owner_as<Node>()->get_name().std_str()); }
    };
    static bool reg = false;
    if (!reg) {
        reg = true;
        HostScriptBuilder<Tracked>("res://test/tracked.gd", "Node");
    }
    Node *p = named("P", "res://test/tracked.gd");
    p->add_child(named("C1", "res://test/tracked.gd"));
    p->add_child(named("C2", "res://test/tracked.gd"));
    tree.get_root()->add_child(p);
    p->queue_free();
    tree.flush_deletes();
    // Siblings go last to first, then the parent: C2, C1, P.
    EXPECT_EQ(order, (std::vector<std::string>{"C2", "C1", "P"}));
}

TEST_F(RuntimeTest, CheckedCastsFollowTheClassTableAndFallBackForOtherClasses) {
    // A class of the engine's table is checked by the table; one outside it (a C++ subclass
    // without its own entry) must not be taken for its registered parent.
    struct Local : public Node2D {};
    Node2D *plain = new Node2D();
    Local *local = new Local();
    Object *canvas = ClassDB::instantiate("CanvasItem");
    EXPECT_EQ(object_cast<Node2D>(plain), plain);
    EXPECT_EQ(object_cast<CanvasItem>(plain), plain);
    EXPECT_EQ(object_cast<Node2D>(canvas), nullptr);
    // The object is a plain Node2D; a check against Local's nearest registered parent would
    // wrongly accept it.
    EXPECT_EQ(object_cast<Local>(plain), nullptr);
    EXPECT_EQ(object_cast<Local>(local), local);
    EXPECT_EQ(object_cast<Node2D>(local), local);
    EXPECT_EQ(object_cast<Node2D>(nullptr), nullptr);
    // These objects never joined a tree, so the test has to destroy them itself.
    for (Object *o : {static_cast<Object *>(plain), static_cast<Object *>(local), canvas}) destroy(o);
}

TEST_F(RuntimeTest, FreedIdsNeverAnswerTheObjectThatReusesTheirSlot) {
    std::vector<uint64_t> stale;
    size_t before = ObjectDB::capacity();
    for (int i = 0; i < 10000; ++i) {
        Node *n = new Node();
        stale.push_back(n->get_instance_id());
        destroy(n);
    }
    // Made and freed one at a time, the objects share a slot or two instead of growing the table.
    EXPECT_LE(ObjectDB::capacity(), before + 1);
    Node *live = new Node();
    uint64_t id = live->get_instance_id();
    for (uint64_t old : stale) {
        // Slots are reused but ids must not be, so an id has to hold more than the slot's
        // position.
        ASSERT_NE(old, id);
        ASSERT_EQ(ObjectDB::get(old), nullptr);
    }
    EXPECT_EQ(ObjectDB::get(id), live);
    destroy(live);
    EXPECT_EQ(ObjectDB::get(id), nullptr);
}

TEST_F(RuntimeTest, ABoundMethodWithMoreParametersThanTheCallCanGatherIsRefused) {
    ClassDB::add("WideTestClass", "Object", nullptr);
    int runs = 0;
    MethodBind *wide = bind_vararg("WideTestClass", "wide", kMaxBoundArgs + 1, kMaxBoundArgs + 1,
                                   [&runs](Object *, const Variant **, int) {
                                       ++runs;
                                       return Variant();
                                   });
    MethodBind *fits = bind_vararg("WideTestClass", "fits", kMaxBoundArgs, kMaxBoundArgs,
                                   [&runs](Object *, const Variant **args, int argc) {
                                       ++runs;
                                       return Variant(int64_t(*args[argc - 1]));
                                   });
    std::vector<Variant> values;
    // The bound is inclusive, giving kMaxBoundArgs + 1 values: with a limit of 16, the numbers 0
    // to 16.
    for (int i = 0; i <= kMaxBoundArgs; ++i) values.emplace_back(int64_t(i));
    std::vector<const Variant *> args;
    // Pointers are gathered only once the vector is full, since growing it could move the values
    // and leave earlier pointers dangling.
    for (const Variant &v : values) args.push_back(&v);
    Node holder;
    EXPECT_EQ(call_bind(wide, &holder, args.data(), kMaxBoundArgs + 1, "WideTestClass").get_type(), Variant::NIL);
    // The refusal has to come before the call: a nil result alone would not show that, as the
    // bound function returns nil too.
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Log::contains("more than the 16 a bound method can take"));
    // At exactly the limit the call goes through. The function returns its last argument, args[15]
    // for a limit of 16, which holds 15, so the final pointer did arrive.
    EXPECT_EQ(int64_t(call_bind(fits, &holder, args.data(), kMaxBoundArgs, "WideTestClass")), kMaxBoundArgs - 1);
    EXPECT_EQ(runs, 1);
}
