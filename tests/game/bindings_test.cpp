// The registration helpers and method wrappers, through a small class registered the way the
// library registers its own.

#include "GameFixture.hpp"

#include <Godot.hpp>
#include <Node2D.hpp>

#include <cstring>

using namespace testing_support;

namespace {

// Its methods cover an integer pair, an object and a real, and speed covers a property, so each
// kind of conversion can be tested alone.
class Probe : public godot::Node2D {
    GODOT_CLASS(Probe, godot::Node2D)
public:
    // Shows whether a call got through the wrapper to the C++ body. It is static, so it outlives
    // each probe and SetUp has to zero it.
    static inline int calls = 0;
    float speed = 1.5f;
    int64_t add(int64_t a, int64_t b) {
        ++calls;
        return a + b;
    }
    godot::String nameOf(godot::Node *n) { return n ? n->get_name() : godot::String("none"); }
    double half(double x) { return x / 2; }
};

// Registered for each test and dropped again after it, so that no other test meets it in the
// process-wide registry.
void registerProbe() {
    godot::register_class_raw("Probe", "Node2D",
                              {[](godot_object *o, void *) -> void * {
                                   auto *p = new Probe();
                                   p->_owner = o;
                                   return static_cast<godot::Object *>(p);
                               },
                               nullptr, nullptr},
                              {[](godot_object *, void *, void *ud) {
                                   delete godot::detail::instance_of<Probe>(ud);
                               },
                               nullptr, nullptr});
    godot::register_method("add", &Probe::add);
    godot::register_method("nameOf", &Probe::nameOf);
    godot::register_method("half", &Probe::half);
    godot::register_property("speed", &Probe::speed, 2.0f);
}

class BindingsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        registerProbe();
        Probe::calls = 0;
        probe = makeNode("Node2D", "Probe", "Probe");
        root()->add_child(probe);
    }
    void TearDown() override {
        GameTest::TearDown(); // the probe goes with the tree, before its class
        eng::ScriptRegistry::remove("Probe");
    }
    eng::Node *probe = nullptr;
};

} // namespace

// Both parameters of add are int64_t, so every value is converted before C++ sees it: 2.9 and 1
// arrive as 2 and 1 and give 3.
TEST_F(BindingsTest, ArgumentsConvertByTheValueRules) {
    struct Row {
        Variant a, b;
        int64_t expected;
    };
    const Row rows[] = {
        {2, 3, 5},
        {2.9, 1, 3},         // reals truncate toward zero
        {-2.9, 0, -2},
        {"4", "5", 9},       // strings through to_int
        {Variant(), true, 1}, // nil is 0, true is 1
        {std::nan(""), 1, 1}, // NaN is 0, never undefined behaviour
    };
    for (const Row &r : rows) EXPECT_EQ(int64_t(probe->call("add", r.a, r.b)), r.expected) << String(r.a).std_str();
    EXPECT_DOUBLE_EQ(double(probe->call("half", 3)), 1.5);
}

// A nil result alone could also come from a method that ran; the untouched call count proves the
// body was not entered.
TEST_F(BindingsTest, TooFewArgumentsDoNotRunTheMethod) {
    EXPECT_EQ(probe->call("add", 1).get_type(), Variant::NIL);
    EXPECT_EQ(Probe::calls, 0);
    EXPECT_TRUE(eng::Log::contains("expects 2 arguments, got 1"));
    EXPECT_EQ(int64_t(probe->call("add", 1, 2, 3)), 3); // extras ignored
}

TEST_F(BindingsTest, ObjectArgumentsArriveAsWrappersOrNull) {
    eng::Node *other = makeNode("Node", "Other");
    root()->add_child(other);
    EXPECT_EQ(String(probe->call("nameOf", eng::from_object(other))), String("Other"));
    EXPECT_EQ(String(probe->call("nameOf", Variant())), String("none"));
    EXPECT_EQ(String(probe->call("nameOf", 42)), String("none"));
    // The variant is made while the node lives, so after the destroy it still refers to the old
    // object.
    Variant stale = eng::from_object(other);
    eng::destroy(other);
    EXPECT_EQ(String(probe->call("nameOf", stale)), String("none")); // a freed node is none
}

TEST_F(BindingsTest, PropertiesGoThroughTheSetterAndKeepTheirInfo) {
    // An integer is passed to a real property; it must be read back as 4.0.
    EXPECT_TRUE(probe->set("speed", 4));
    EXPECT_FLOAT_EQ(float(probe->get("speed")), 4.0f);
    const eng::ScriptProperty *p = eng::ScriptRegistry::find("Probe")->properties.find("speed");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, int(Variant::REAL));
    EXPECT_EQ(p->usage, 8199);
    EXPECT_FLOAT_EQ(float(p->default_value), 2.0f);
}

TEST_F(BindingsTest, WrappersFollowTheEngineClassAndCastSafely) {
    godot::Object *w = godot::Object::___get_from_variant(eng::from_object(probe));
    ASSERT_NE(w, nullptr);
    EXPECT_NE(godot::Object::cast_to<godot::Node2D>(w), nullptr);
    // The tree's root is not a Node2D, so the same cast that works for the probe gives null here.
    EXPECT_EQ(godot::Object::cast_to<godot::Node2D>(godot::Object::___get_from_variant(eng::from_object(root()))), nullptr);
    EXPECT_EQ(w, godot::Object::___get_from_variant(eng::from_object(probe))); // one wrapper per object
}

// The plug-in names a method once and then calls it by the name's id: by a literal, a String or
// a buffer that is later reused for another name, every call reaches the method named now, the
// script chain's first and the engine class's after it.
TEST_F(BindingsTest, CallsByNameReachTheMethodNamedNow) {
    godot::Object *w = godot::Object::___get_from_variant(eng::from_object(probe));
    ASSERT_NE(w, nullptr);
    char name[16];
    for (int round = 0; round < 2; ++round) {
        std::strcpy(name, "add");
        EXPECT_EQ(int64_t(w->call(name, 2, 3)), 5);
        std::strcpy(name, "half"); // the same buffer, another name
        EXPECT_DOUBLE_EQ(double(w->call(name, 3)), 1.5);
        std::strcpy(name, "get_name"); // an engine method
        EXPECT_EQ(String(w->call(name)), String("Probe"));
    }
    EXPECT_EQ(int64_t(w->call("add", 4, 5)), 9);
    EXPECT_EQ(int64_t(w->call(godot::String("add"), 4, 6)), 10);
    EXPECT_EQ(w->call("noSuchMethod", 1).get_type(), Variant::NIL);
    EXPECT_TRUE(eng::Log::contains("Nonexistent function 'noSuchMethod'"));
}
