// Resources and text scenes: loading by res:// path, the cache, instancing scene files into node
// trees with their scripts and values, NativeScript libraries, and broken files.

#include "runtime/Log.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"
#include "runtime/physics/Shapes.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ScriptResources.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

using namespace eng;

namespace {

// The directory is found from the path the compiler recorded for this source: everything from the
// last "/engine/" on is cut off, so "/x/tests/engine/resources_test.cpp" gives
// "/x/tests/fixtures". Moving the source out of a directory named "engine" breaks this, because
// rfind then finds nothing and the whole path is kept.
std::string fixtures_dir() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/engine/")) + "/fixtures";
}

// ---- host scripts the fixtures name ----

struct LevelScript : HostScript {
    String title;
    bool ready = false;
    // Holds the state at the latest write to title, not the first: a later write after _ready
    // turns it back to false.
    bool title_set_before_ready = false;
    String title_at_ready;
    std::vector<std::pair<int, int>> pings;

    void on_ready() {
        ready = true;
        title_at_ready = title;
    }
    // The first argument comes from the emitted signal, the second from the bind stored with the
    // connection, so a recorded pair tells which connection delivered it.
    void on_ping(int value, int bind) { pings.emplace_back(value, bind); }
};

struct CoinScript : HostScript {
    int value = 1;
    void ping() { owner()->emit("pinged", value); }
};

// Adapts two small typed lambdas to the untyped property hooks of a ScriptClass. The user data
// arrives as void* and is cast to HostScript first and to S second, so S must be the script type
// the class was registered with; nothing checks this at run time. The lambdas are captured by
// value, so they outlive this call.
template <class S, class F, class G>
void add_property(ScriptClass *cls, const char *name, F set, G get) {
    ScriptProperty p;
    p.name = name;
    p.set = [set](Object *, void *ud, const Variant &v) { set(*static_cast<S *>(static_cast<HostScript *>(ud)), v); };
    p.get = [get](Object *, void *ud) { return get(*static_cast<S *>(static_cast<HostScript *>(ud))); };
    cls->properties.put(name, std::move(p));
}

// SetUp calls this before each test, but the classes stay registered for the whole process, so the
// static flag lets only the first call through.
void register_host_scripts() {
    static bool done = false;
    if (done) return;
    done = true;
    HostScriptBuilder<LevelScript> level("res://test/level.gd", "Node2D");
    level.method("_ready", &LevelScript::on_ready).method("onPing", &LevelScript::on_ping);
    add_property<LevelScript>(
        level.cls(), "title",
        [](LevelScript &s, const Variant &v) {
            s.title = v;
            s.title_set_before_ready = !s.ready;
        },
        [](LevelScript &s) { return Variant(s.title); });
    HostScriptBuilder<CoinScript> coin("res://test/coin.gd", "Node2D");
    // The count of 1 matches the single value that ping() passes to emit.
    coin.method("ping", &CoinScript::ping).signal("pinged", 1);
    add_property<CoinScript>(
        coin.cls(), "value", [](CoinScript &s, const Variant &v) { s.value = int(v); },
        [](CoinScript &s) { return Variant(s.value); });
}

// ---- a plug-in linked into the test, registering through the engine's NativeScript table ----

namespace plugin {

// Filled by init() and read by nativescript_init(), so the library's init has to run first.
const godot_gdnative_ext_nativescript_api_struct *g_ns = nullptr;
// Counts over the whole process and is not reset in SetUp. A test that expects 1 therefore also
// holds the engine to not starting the library again when earlier tests have already loaded it.
int g_nativescript_inits = 0;

struct Gadget {
    double speed = 0;
    bool ready = false;
    // Written on each call of the speed setter, so it describes the latest write, like its
    // counterpart in LevelScript.
    bool speed_set_before_ready = false;
};

// godot_variant is plain C storage, so the Variant is built in place inside it. No destructor runs
// on return; the value passes to the caller, who has to destroy it.
godot_variant nil_variant() {
    godot_variant r;
    new (&r) Variant();
    return r;
}

// The pointer returned here is the user data handed back as ud to the other gadget callbacks, and
// gadget_destroy deletes it with the matching type.
void *gadget_create(godot_object *, void *) { return new Gadget(); }
void gadget_destroy(godot_object *, void *, void *ud) { delete static_cast<Gadget *>(ud); }
// The value is only read through the pointer and stays the caller's, so it is not destroyed here.
void gadget_set_speed(godot_object *, void *, void *ud, godot_variant *v) {
    auto *g = static_cast<Gadget *>(ud);
    g->speed = double(*reinterpret_cast<Variant *>(v));
    g->speed_set_before_ready = !g->ready;
}
// Builds its result in place like nil_variant(), with the same handover to the caller.
godot_variant gadget_get_speed(godot_object *, void *, void *ud) {
    godot_variant r;
    new (&r) Variant(static_cast<Gadget *>(ud)->speed);
    return r;
}
godot_variant gadget_ready(godot_object *, void *, void *ud, int, godot_variant **) {
    static_cast<Gadget *>(ud)->ready = true;
    return nil_variant();
}
// A class may have no user data at all: null is returned here, and widget_destroy accordingly has
// nothing to free.
void *widget_create(godot_object *, void *) { return nullptr; }
void widget_destroy(godot_object *, void *, void *) {}

// Takes the first extension as the NativeScript table without looking at its type, so the engine
// must list that table at index 0.
void init(godot_gdnative_init_options *o) {
    g_ns = reinterpret_cast<const godot_gdnative_ext_nativescript_api_struct *>(o->api_struct->extensions[0]);
}

// The handle ties the registrations to the library being started. Gadget is registered before its
// method and property because those refer to the class by name.
void nativescript_init(void *handle) {
    ++g_nativescript_inits;
    g_ns->godot_nativescript_register_class(handle, "Gadget", "Node2D", {gadget_create, nullptr, nullptr},
                                            {gadget_destroy, nullptr, nullptr});
    g_ns->godot_nativescript_register_method(handle, "Gadget", "_ready", {GODOT_METHOD_RPC_MODE_DISABLED},
                                             {gadget_ready, nullptr, nullptr});
    // The braces zero the plain fields, but hint_string and default_value are raw storage for C++
    // objects and must be constructed before the engine reads them.
    godot_property_attributes attr{};
    attr.type = Variant::REAL;
    new (&attr.hint_string) String();
    new (&attr.default_value) Variant(0.0);
    g_ns->godot_nativescript_register_property(handle, "Gadget", "speed", &attr, {gadget_set_speed, nullptr, nullptr},
                                               {gadget_get_speed, nullptr, nullptr});
    // Objects made by placement new are not destroyed when attr goes out of scope, so both are
    // destroyed by hand, in reverse order of construction and only after the registration call has
    // read them.
    reinterpret_cast<Variant *>(&attr.default_value)->~Variant();
    reinterpret_cast<String *>(&attr.hint_string)->~String();
    g_ns->godot_nativescript_register_class(handle, "Widget", "Node", {widget_create, nullptr, nullptr},
                                            {widget_destroy, nullptr, nullptr});
}

void terminate(godot_gdnative_terminate_options *) {}

} // namespace plugin

// Each test gets a fresh fixture and so its own SceneTree, while the class registry, resource
// root, library overrides and log are shared by the process and put into a known state in SetUp.
class ResourcesTest : public ::testing::Test {
protected:
    // The class database comes first because the host scripts name engine classes as their bases.
    // The resource root is set again for each test, which also undoes the temporary root that the
    // test of broken files leaves behind.
    void SetUp() override {
        ClassDB::ensure_initialized();
        register_host_scripts();
        set_resource_root(fixtures_dir());
        LinkedPlugin linked;
        linked.name = "linked:resources-test";
        linked.init = plugin::init;
        linked.nativescript_init = plugin::nativescript_init;
        linked.terminate = plugin::terminate;
        // Loading this .gdnlib path now uses the functions linked into the test instead of opening
        // a shared library, so the fixtures' Gadget script works without a built plug-in.
        set_native_library_override("res://bin/test.gdnlib", linked);
        clear_unattached_scripts();
        // Comes last, so that messages logged during the setup can't satisfy a test's
        // Log::contains.
        Log::clear();
    }
    // Without this the override would stay in force for code that runs after the test.
    void TearDown() override { clear_native_library_overrides(); }

    static Ref<PackedScene> scene(const std::string &path) {
        return Ref<PackedScene>(load_resource(path, "PackedScene"));
    }

    SceneTree tree;
};

// Lists direct children only, in tree order, so comparing the result checks names, number and
// order at once.
std::vector<std::string> child_names(Node *n) {
    std::vector<std::string> out;
    for (Node *c : n->children()) out.push_back(c->get_name().std_str());
    return out;
}

} // namespace

// The test works in two stages: instance() must deliver a complete tree with scripts and values
// while nothing is ready, and only add_child() may then run _ready.
TEST_F(ResourcesTest, ASceneFileBuildsItsTreeWithScriptsAndValuesBeforeReady) {
    Ref<PackedScene> level = scene("res://scenes/level.tscn");
    ASSERT_TRUE(level.is_valid()) << Log::errors_text();
    Node *root = level->instance();
    ASSERT_NE(root, nullptr) << Log::errors_text();

    // Names, classes, order and parents.
    EXPECT_EQ(root->get_name(), String("Level"));
    EXPECT_STREQ(root->get_class_name(), "Node2D");
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"Map", "Objects", "Gadget"}));
    EXPECT_STREQ(root->get_child(0)->get_class_name(), "TileMap");
    Node *objects = root->get_node(NodePath("Objects"));
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(child_names(objects), (std::vector<std::string>{"Coin1", "Coin2"}));
    auto *coin1 = dynamic_cast<Node2D *>(objects->get_child(0));
    auto *coin2 = dynamic_cast<Node2D *>(objects->get_child(1));
    ASSERT_TRUE(coin1 && coin2);
    EXPECT_EQ(child_names(coin1), (std::vector<std::string>{"Area"}));
    EXPECT_NE(coin1->get_node_or_null(NodePath("Area/Shape")), nullptr);

    // Scripts attached and values through their setters, none of it after a _ready.
    auto *ls = host_script<LevelScript>(root);
    ASSERT_NE(ls, nullptr);
    EXPECT_EQ(ls->title, String("First \"steps\""));
    EXPECT_TRUE(ls->title_set_before_ready);
    EXPECT_FALSE(ls->ready);
    EXPECT_EQ(String(root->get_meta("type")), String("level"));
    auto *gadget = dynamic_cast<Node2D *>(root->get_node(NodePath("Gadget")));
    ASSERT_NE(gadget, nullptr);
    // The user data is the pointer gadget_create returned. The cast is unchecked and relies on the
    // node carrying the Gadget script.
    auto *g = static_cast<plugin::Gadget *>(script_userdata(gadget));
    ASSERT_NE(g, nullptr) << Log::errors_text();
    EXPECT_DOUBLE_EQ(g->speed, 3.5);
    EXPECT_TRUE(g->speed_set_before_ready);
    EXPECT_FALSE(g->ready);
    EXPECT_NEAR(gadget->get_rotation_degrees(), 90.0, 1e-4);
    EXPECT_FALSE(root->is_inside_tree());

    // The instanced scene: its own values, the overrides on top, and a node of it named again.
    ASSERT_NE(host_script<CoinScript>(coin1), nullptr);
    // The two coins separate overrides from defaults: Coin1's scene entry replaces value with 5,
    // while Coin2 keeps 1, the initial value in CoinScript.
    EXPECT_EQ(host_script<CoinScript>(coin1)->value, 5);
    EXPECT_EQ(host_script<CoinScript>(coin2)->value, 1);
    EXPECT_EQ(coin1->get_position(), Vector2(16, 24));
    EXPECT_EQ(dynamic_cast<Node2D *>(coin1->get_node(NodePath("Area")))->get_position(), Vector2(0, -2));
    // Only Coin2 moves the Area inside its instance, so Coin1 must still show (0, -2); an override
    // written into the shared coin scene would change both.
    EXPECT_EQ(dynamic_cast<Node2D *>(coin2->get_node(NodePath("Area")))->get_position(), Vector2(3, 3));
    // Sub-resources belong to the loaded scene: every instance shares the one shape.
    auto *shape1 = dynamic_cast<CollisionShape2D *>(coin1->get_node(NodePath("Area/Shape")));
    auto *shape2 = dynamic_cast<CollisionShape2D *>(coin2->get_node(NodePath("Area/Shape")));
    ASSERT_TRUE(shape1 && shape2 && shape1->get_shape().is_valid());
    // Pointers are compared, because two equal copies of the shape would pass a comparison of
    // extents.
    EXPECT_EQ(shape1->get_shape().ptr(), shape2->get_shape().ptr());
    auto *rect = dynamic_cast<RectangleShape2D *>(shape1->get_shape().ptr());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->get_extents(), Vector2(4, 6));

    // In the tree, _ready sees the stored values; connections reach the root with their binds.
    tree.get_root()->add_child(root);
    // add_child() runs _ready before it returns, so the flags can be read on the next line. The
    // tree holds the root from here on, which is why this test doesn't call destroy().
    EXPECT_TRUE(ls->ready);
    EXPECT_EQ(ls->title_at_ready, String("First \"steps\""));
    EXPECT_TRUE(g->ready);
    // Coin1 emits 5 and its connection binds 7, giving {5, 7}. Coin2 emits 1 with bind 8, giving
    // {1, 8}; its second emission finds the connection gone, so two pairs are recorded from three
    // calls.
    coin1->call("ping");
    coin2->call("ping");
    coin2->call("ping"); // the second connection is one-shot (flags=4)
    EXPECT_EQ(ls->pings, (std::vector<std::pair<int, int>>{{5, 7}, {1, 8}}));
    EXPECT_TRUE(unattached_scripts().empty());
}

TEST_F(ResourcesTest, TileDataDecodesIntoCells) {
    Ref<PackedScene> level = scene("res://scenes/level.tscn");
    ASSERT_TRUE(level.is_valid()) << Log::errors_text();
    Node *root = level->instance();
    ASSERT_NE(root, nullptr);
    auto *map = dynamic_cast<TileMap *>(root->get_node(NodePath("Map")));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->get_cell_size(), Vector2(8, 8));
    // (0,0)=3; (5,1)=7 flipped in x; (0,-1)=2; (-1,1)=4 flipped in y and transposed; (-1,-1)=9.
    EXPECT_EQ(map->get_cell(0, 0), 3);
    // Flip and transpose marks are stored together with the tile id and must be stripped from it:
    // the flipped cell has to read as plain 7, not as a large number with flag bits set.
    EXPECT_EQ(map->get_cell(5, 1), 7);
    EXPECT_EQ(map->get_cell(0, -1), 2);
    EXPECT_EQ(map->get_cell(-1, 1), 4);
    EXPECT_EQ(map->get_cell(-1, -1), 9);
    // Equals the number of cells listed above, so a stray cell from a misread coordinate would
    // show here even if the five lookups pass.
    EXPECT_EQ(map->get_used_cells().size(), 5);
    EXPECT_EQ(map->get_cell(1, 0), TileMap::INVALID_CELL);
    // The instance never entered a tree, so nothing else frees it.
    destroy(root);

    // Without a format line the cells are triplets; format 0 reads pairs.
    for (const char *body : {"tile_data = PoolIntArray( 131075, 6, 0 )", "format = 0\ntile_data = PoolIntArray( 131075, 6 )"}) {
        // A cell position packs y into the high 16 bits and x into the low 16: 131075 = 2 * 65536
        // + 3, which is x 3, y 2. Both bodies put tile 6 there; the triplet form has one more
        // number per cell, so reading it with the wrong stride would misplace the data.
        std::string text = std::string("[gd_scene format=2]\n[node name=\"M\" type=\"TileMap\"]\n") + body + "\n";
        Ref<PackedScene> s = PackedScene::from_text(text, "res://inline.tscn");
        ASSERT_TRUE(s.is_valid()) << Log::errors_text();
        Node *m = s->instance();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(dynamic_cast<TileMap *>(m)->get_cell(3, 2), 6) << body;
        destroy(m);
    }
}

// Two scripts that name the same library must lead to one library resource and one
// nativescript_init call.
TEST_F(ResourcesTest, NativeScriptsShareOneLibraryStart) {
    Ref<Resource> gadget = load_resource("res://scripts/gadget.gdns", "Script");
    Ref<Resource> widget = load_resource("res://scripts/widget.gdns", "Script");
    ASSERT_TRUE(gadget.is_valid() && widget.is_valid()) << Log::errors_text();
    EXPECT_EQ(plugin::g_nativescript_inits, 1);
    auto *g = dynamic_cast<NativeScript *>(gadget.ptr());
    auto *w = dynamic_cast<NativeScript *>(widget.ptr());
    ASSERT_TRUE(g && w);
    EXPECT_EQ(g->get_script_class_name(), String("Gadget"));
    EXPECT_EQ(String(gadget->get("class_name")), String("Gadget"));
    EXPECT_EQ(g->get_library().ptr(), w->get_library().ptr()); // one library resource, through the cache
    EXPECT_EQ(g->get_library()->get_current_library_path(), String("res://bin/libtestplugin.so"));

    // With the library resource gone and no override, the library's file is missing: the script
    // still loads (its class would stay unattached), and the failure is an engine error.
    gadget = widget = Ref<Resource>();
    // These raw pointers refer to the scripts whose references were just dropped, so they are
    // cleared together with them.
    g = w = nullptr;
    // The override must go before the reload; otherwise the linked functions would answer again
    // and the missing file would never be noticed.
    clear_native_library_overrides();
    Ref<Resource> again = load_resource("res://scripts/gadget.gdns");
    EXPECT_TRUE(again.is_valid());
    EXPECT_TRUE(Log::contains("Can't open dynamic library"));
    // Still 1, because a library that can't be opened has no init to run.
    EXPECT_EQ(plugin::g_nativescript_inits, 1);
}

TEST_F(ResourcesTest, PngFilesLoadAsTexturesWithTheirSize) {
    Ref<Resource> tex = load_resource("res://images/dot.png", "Texture");
    ASSERT_TRUE(tex.is_valid()) << Log::errors_text();
    EXPECT_EQ(Vector2(tex->call("get_size")), Vector2(3, 2));
    // Found in the cache while tex holds it; the type hint given on the first load isn't needed to
    // find it again.
    EXPECT_EQ(load_resource("res://images/dot.png").ptr(), tex.ptr());
    // A damaged file and an absent one both answer null, so the log text is what tells them apart.
    EXPECT_TRUE(load_resource("res://images/broken.png").is_null());
    EXPECT_TRUE(Log::contains("res://images/broken.png"));
    EXPECT_TRUE(load_resource("res://images/none.png").is_null());
    EXPECT_TRUE(Log::contains("Resource file not found: res://images/none.png"));
}

// Three scripts fail to attach, each on its own node. The scene must still instance, with plain
// engine nodes in their place.
TEST_F(ResourcesTest, ScriptsThatCannotAttachLeavePlainNodesAndAreListed) {
    Ref<PackedScene> s = scene("res://scenes/unattached.tscn");
    ASSERT_TRUE(s.is_valid()) << Log::errors_text();
    Node *root = s->instance();
    ASSERT_NE(root, nullptr);
    Node *not_built = root->get_node(NodePath("NotBuiltYet"));
    ASSERT_NE(not_built, nullptr);
    EXPECT_EQ(not_built->get_script_instance(), nullptr);
    EXPECT_STREQ(not_built->get_class_name(), "Node2D");
    // Properties of the engine class don't depend on the script, so they are applied even though
    // it failed to attach.
    EXPECT_EQ(dynamic_cast<Node2D *>(not_built)->get_position(), Vector2(1, 2)); // engine values still apply
    EXPECT_EQ(root->get_node(NodePath("WrongBase"))->get_script_instance(), nullptr);
    EXPECT_EQ(root->get_node(NodePath("NoSuchHostScript"))->get_script_instance(), nullptr);
    // The whole vector is compared, so a missing, repeated or reordered entry fails the test.
    EXPECT_EQ(unattached_scripts(),
              (std::vector<std::string>{"res://scripts/missing.gdns (class 'Missing')", "res://test/coin.gd",
                                        "res://test/unwritten.gd"}));
    EXPECT_TRUE(Log::contains("res://scenes/unattached.tscn:9 (node 'NotBuiltYet'): script res://scripts/missing.gdns"));
    EXPECT_TRUE(Log::contains("does not fit a Node"));
    destroy(root);
}

TEST_F(ResourcesTest, TheCacheKeepsOneObjectWhileItIsHeld) {
    Ref<Resource> a = load_resource("res://scenes/coin.tscn");
    ASSERT_TRUE(a.is_valid()) << Log::errors_text();
    EXPECT_EQ(a->get_path(), String("res://scenes/coin.tscn"));
    EXPECT_EQ(load_resource("res://scenes//./coin.tscn").ptr(), a.ptr()); // the same path, spelled otherwise

    // The third argument asks for a load that bypasses the cache: it must neither return the held
    // object nor replace it.
    Ref<Resource> fresh = load_resource("res://scenes/coin.tscn", "", true);
    ASSERT_TRUE(fresh.is_valid());
    EXPECT_NE(fresh.ptr(), a.ptr());
    EXPECT_EQ(load_resource("res://scenes/coin.tscn").ptr(), a.ptr()); // no_cache left the entry alone

    // The id is saved while the object is alive. The null lookup after the release shows that the
    // cache itself doesn't keep the resource alive. Ids are compared rather than addresses,
    // because a new object may be allocated where the old one was.
    uint64_t old_id = a->get_instance_id();
    a = Ref<Resource>();
    EXPECT_EQ(ObjectDB::get(old_id), nullptr);
    Ref<Resource> b = load_resource("res://scenes/coin.tscn");
    ASSERT_TRUE(b.is_valid());
    EXPECT_NE(b->get_instance_id(), old_id);

    // Through the singleton, as plug-ins reach it.
    Object *loader = get_singleton("ResourceLoader");
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(to_object(loader->call("load", "res://scenes/coin.tscn")), b.ptr());
    EXPECT_TRUE(bool(loader->call("exists", "res://scenes/coin.tscn")));
    EXPECT_TRUE(bool(loader->call("exists", "res://test/coin.gd")));
    EXPECT_FALSE(bool(loader->call("exists", "res://scenes/nothing.tscn")));
    // The type hint is checked even for a resource that is already cached: b is a PackedScene, so
    // asking for a Texture gives null and an error.
    EXPECT_EQ(to_object(loader->call("load", "res://scenes/coin.tscn", "Texture")), nullptr);
    EXPECT_TRUE(Log::contains("is a PackedScene, not a Texture"));
}

TEST_F(ResourcesTest, PathsOutsideTheRootAndMissingFilesAnswerNull) {
    // These cover climbing above the root, an absolute path behind the prefix, another scheme, no
    // scheme and an empty path. The second resolves to this very source file, which exists, so its
    // null can't be mistaken for a missing file.
    const char *refused[] = {"res://../resources_test.cpp", "res://scenes/../../engine/resources_test.cpp",
                             "res:///etc/passwd", "/etc/passwd", "user://save.tscn", "scenes/coin.tscn", "res://"};
    for (const char *path : refused) {
        // Cleared for each path, so the refusal logged for one can't stand in for the next.
        Log::clear();
        EXPECT_TRUE(load_resource(path).is_null()) << path;
        EXPECT_TRUE(Log::contains("Refused resource path")) << path;
    }
    Log::clear();
    EXPECT_TRUE(load_resource("res://scenes/nothing.tscn").is_null());
    EXPECT_TRUE(Log::contains("Resource file not found: res://scenes/nothing.tscn"));
    EXPECT_TRUE(load_resource("res://scenes/coin.unknown").is_null());
    EXPECT_TRUE(Log::contains("No loader found"));
    EXPECT_TRUE(load_resource("res://scenes").is_null()); // a directory
}

TEST_F(ResourcesTest, ScenesInstancingThemselvesAreRefused) {
    EXPECT_TRUE(load_resource("res://scenes/self_loop.tscn").is_null());
    EXPECT_TRUE(Log::contains("Cyclic resource inclusion: 'res://scenes/self_loop.tscn'"));
    Log::clear();
    // The loop runs through two files: loop_a loads loop_b, which asks for loop_a again while it
    // is still loading. The cycle error names the file entered twice, and loop_b adds the line of
    // its own failed dependency.
    EXPECT_TRUE(load_resource("res://scenes/loop_a.tscn").is_null());
    EXPECT_TRUE(Log::contains("Cyclic resource inclusion: 'res://scenes/loop_a.tscn'"));
    EXPECT_TRUE(Log::contains("res://scenes/loop_b.tscn:3: Can't load dependency"));
    // A failed load leaves nothing behind: the next load of a good file works as before.
    EXPECT_TRUE(scene("res://scenes/coin.tscn").is_valid());
}

namespace {
struct BrokenFile {
    const char *text;
    // Counted from 1. For an unclosed string or value it is the line where that began, but for a
    // fault inside a multi-line value it is the line of the fault: the missing ':' after "b" is
    // reported at 5 although the value starts at 3.
    int line;
    // Only the beginning of the message needs to be given, since the log is searched for it as a
    // substring directly after the path and line.
    const char *message;
};

// Each holds one fault; the error names the line where it is.
const BrokenFile kBroken[] = {
    {"[gd_scene format=2]\n\n[node name=\"A\" type=\"Node\"\nposition = 1\n", 3, "Expected ']'"},
    {"[node name=\"A\" type=\"Node\"]\n", 1, "Expected [gd_scene] first"},
    {"[gd_scene format=7]\n[node name=\"A\" type=\"Node\"]\n", 1, "Unsupported scene format"},
    {"[gd_scene format=2]\n", 1, "The scene has no nodes"},
    {"[gd_scene format=2]\nname = 1\n", 2, "Property 'name' outside a resource or node"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node2D\"]\nposition = Vector2( 1, \n", 3, "Unterminated value"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node2D\"]\n\nposition = Vector2( 1 )\n", 4, "Vector2 takes 2 arguments"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node2D\"]\ntitle = \"open\n\n", 3, "Unterminated string"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node2D\"]\nvalue = {\n\"a\": 1,\n\"b\" 2 }\n", 5, "Expected ':'"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node2D\"]\nshape = SubResource( 4 )\n", 3, "SubResource( 4 ) is not declared above"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node2D\"]\nshape = Frobnicate( 4 )\n", 3, "Unknown constructor 'Frobnicate'"},
    {"[gd_scene format=2]\n[ext_resource path=\"res://scenes/none.tscn\" type=\"PackedScene\" id=1]\n", 2, "Can't load dependency"},
    {"[gd_scene format=2]\n[ext_resource path=\"res://scenes/coin.tscn\" type=\"PackedScene\" id=1]\n"
     "[ext_resource path=\"res://scenes/coin.tscn\" type=\"PackedScene\" id=1]\n", 3, "[ext_resource] id 1 is declared twice"},
    {"[gd_scene format=2]\n[ext_resource path=\"res://scenes/coin.tscn\" type=\"Texture\" id=1]\n", 2, "Can't load dependency"},
    {"[gd_scene format=2]\n[sub_resource type=\"Animation\" id=1]\ntracks/0/type = \"method\"\ntracks/0/keys = "
     "{ \"times\": PoolRealArray( 0 ), \"values\": [ { \"method\": \"m\", \"args\": [ SubResource( 1 ) ] } ] }\n",
     4, "SubResource( 1 ) refers to itself"},
    {"[gd_scene format=2]\n[sub_resource type=\"Nope\" id=1]\n", 2, "Can't create a sub-resource of type 'Nope'"},
    {"[gd_scene format=2]\n[sub_resource type=\"Node\" id=1]\n", 2, "Can't create a sub-resource of type 'Node'"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node\" parent=\".\"]\n", 2, "The first node is the scene's root and has no parent"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node\"]\n[node name=\"B\" type=\"Node\"]\n", 3, "Node 'B' needs a parent"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node\"]\n[node name=\"B\" type=\"Node\" parent=\"\"]\n", 3,
     "Node 'B' needs a parent"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Resource\"]\n", 2, "Node 'A': 'Resource' is not a node class"},
    {"[gd_scene format=2]\n[node name=\"A\"]\n", 2, "The root node needs a type"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node\" groups=[ 1 ]]\n", 2, "Node groups are an array of strings"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node\"]\n[connection signal=\"s\" from=\".\" to=\".\"]\n", 3, "[connection] needs method"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node\"]\n[editable path=\"x\"]\n", 3, "Unknown section [editable]"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node\"] junk\n", 2, "Unexpected 'j' after the [node] heading"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node\"]\n= 3\n", 3, "Expected a property name"},
    {"[gd_scene format=2]\n[node name=\"A\" type=\"Node\"]\nposition 3\n", 3, "Expected '=' after 'position'"},
    {"[gd_scene format=2]\n[sub_resource type=\"Animation\" id=1]\ntracks/0/path = NodePath(\".\")\n", 3,
     "Track 0 is used before its type is given"},
    {"[gd_scene format=2]\n[sub_resource type=\"Animation\" id=1]\ntracks/0/type = \"value\"\ntracks/0/keys = {\n"
     "\"times\": PoolRealArray( 0, 1 ),\n\"values\": [ 1 ]\n}\n", 4, "Track keys: 2 times, 1 values"},
    {"[gd_scene format=2]\n[sub_resource type=\"Animation\" id=1]\ntracks/0/type = \"bezier\"\n", 3,
     "Unsupported track type bezier"},
};
} // namespace

TEST_F(ResourcesTest, BrokenFilesAnswerNullWithTheirLine) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir_template[] = "/tmp/pelko-broken-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    std::filesystem::path dir = dir_template;
    // The one dependency the broken files name, beside them.
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::copy_file(fixtures_dir() + "/scenes/coin.tscn", dir / "scenes/coin.tscn");
    set_resource_root(dir.string());
    int n = 0;
    for (const BrokenFile &b : kBroken) {
        // A new name per entry keeps the files apart and lets the expected message point at
        // exactly one of them.
        std::string name = "bad" + std::to_string(n++) + ".tscn";
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the load reads it.
        std::ofstream(dir / name) << b.text;
        std::string expected = "res://" + name + ":" + std::to_string(b.line) + ": ";
        Log::clear();
        // Taken before each load and compared after it, so parts built before the fault was met,
        // such as sub-resources or dependencies, must have been released again.
        size_t objects_before = ObjectDB::count();
        EXPECT_TRUE(load_resource("res://" + name).is_null()) << b.text;
        EXPECT_TRUE(Log::contains(expected + b.message)) << "wanted: " << expected << b.message << "\ngot:\n"
                                                         << Log::errors_text();
        EXPECT_EQ(ObjectDB::count(), objects_before) << "a broken load left objects behind: " << b.text;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(ResourcesTest, AFailingInstanceLeavesNothingBehind) {
    // The parent path names a node that is not in the scene: found only while instancing.
    const char *text = "[gd_scene format=2]\n[ext_resource path=\"res://test/coin.gd\" type=\"Script\" id=1]\n"
                       "[node name=\"A\" type=\"Node2D\"]\nscript = ExtResource( 1 )\n"
                       "[node name=\"B\" type=\"Node2D\" parent=\".\"]\n[node name=\"C\" type=\"Node\" parent=\"Nowhere\"]\n";
    Ref<PackedScene> s = PackedScene::from_text(text, "res://inline.tscn");
    ASSERT_TRUE(s.is_valid()) << Log::errors_text();
    size_t objects_before = ObjectDB::count();
    EXPECT_EQ(s->instance(), nullptr);
    EXPECT_TRUE(Log::contains("res://inline.tscn:6: the parent 'Nowhere' of node 'C' is not in the scene"));
    EXPECT_EQ(ObjectDB::count(), objects_before);
}

TEST_F(ResourcesTest, AnimationsKeepTheirTracksAndKeys) {
    const char *text = R"([gd_scene format=2]

[sub_resource type="Animation" id=1]
resource_name = "Fade"
length = 0.5
loop = true
tracks/0/type = "value"
tracks/0/path = NodePath("Sprite:modulate")
tracks/0/interp = 1
tracks/0/keys = {
"times": PoolRealArray( 0, 0.5 ),
"transitions": PoolRealArray( 1, 1 ),
"update": 1,
"values": [ Color( 1, 1, 1, 1 ), Color( 1, 1, 1, 0 ) ]
}
tracks/1/type = "method"
tracks/1/path = NodePath(".")
tracks/1/keys = {
"times": PoolRealArray( 0.5 ),
"transitions": PoolRealArray( 1 ),
"values": [ {
"args": [  ],
"method": "queue_free"
} ]
}

[node name="A" type="Node2D"]

[node name="AnimationPlayer" type="AnimationPlayer" parent="."]
anims/Fade = SubResource( 1 )
)";
    Ref<PackedScene> s = PackedScene::from_text(text, "res://inline.tscn");
    ASSERT_TRUE(s.is_valid()) << Log::errors_text();
    Node *root = s->instance();
    ASSERT_NE(root, nullptr);
    Node *player = root->get_node(NodePath("AnimationPlayer"));
    ASSERT_NE(player, nullptr);
    // The player knows the animation by the part of the property name after "anims/", not by its
    // resource_name; the two merely happen to be equal in this scene.
    ASSERT_TRUE(bool(player->call("has_animation", "Fade"))) << Log::errors_text();
    Object *anim = to_object(player->call("get_animation", "Fade"));
    ASSERT_NE(anim, nullptr);
    // The players of every instance share the scene's one animation resource.
    Node *second = s->instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(to_object(second->get_node(NodePath("AnimationPlayer"))->call("get_animation", "Fade")), anim);
    // Destroying one instance must not take the shared animation with it: anim is a raw pointer
    // and is still read below, kept alive by the scene and the first instance.
    destroy(second);
    EXPECT_EQ(String(anim->get("resource_name")), String("Fade"));
    EXPECT_DOUBLE_EQ(double(anim->get("length")), 0.5);
    EXPECT_TRUE(bool(anim->get("loop")));
    ASSERT_EQ(int(anim->call("get_track_count")), 2);
    // Track types are numbers here: 0 is a value track and 2 a method track.
    EXPECT_EQ(int(anim->call("track_get_type", 0)), 0);
    EXPECT_EQ(int(anim->call("track_get_type", 1)), 2);
    EXPECT_EQ(String(NodePath(anim->call("track_get_path", 0))), String("Sprite:modulate"));
    EXPECT_EQ(int(anim->call("value_track_get_update_mode", 0)), 1);
    ASSERT_EQ(int(anim->call("track_get_key_count", 0)), 2);
    // Key indexes start at 0, so key 1 is the second value, the transparent white stored for time
    // 0.5.
    EXPECT_EQ(Color(anim->call("track_get_key_value", 0, 1)), Color(1, 1, 1, 0));
    EXPECT_DOUBLE_EQ(double(anim->call("track_get_key_time", 0, 1)), 0.5);
    ASSERT_EQ(int(anim->call("track_get_key_count", 1)), 1);
    // A method track's key is a Dictionary holding the method name and its arguments, unlike a
    // value track's key, which is the value itself.
    Dictionary key = anim->call("track_get_key_value", 1, 0);
    EXPECT_EQ(String(key.get(Variant("method"))), String("queue_free"));
    destroy(root);
}
