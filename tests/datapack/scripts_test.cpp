// The data pack's scripts as the game library meets them: the level loader, the start of a game,
// the map object, the display's dialogue box and menus, the speech bubble, the camera controller,
// the level objects, the behaviour scripts and the input hand-off. The game library's objects are
// stood in for by fakes that record the calls they get.

#include "MainScene.hpp"
#include "Services.hpp"
#include "runtime/Log.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/Script.hpp"
#include "runtime/physics/Shapes.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/world/Camera2D.hpp"
#include "runtime/world/Canvas.hpp"
#include "runtime/world/Input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace eng;

namespace {

// A 32nd of a second has an exact binary value, so whole numbers of frames add up without
// rounding: 8 frames are exactly 0.25 s and 16 are exactly 0.5 s. The tests below count on this
// when they check the very frame on which something happens.
const double kFrame = 1.0 / 32;

// ---- a fake for the library's objects ----

std::vector<std::string> g_calls; // "<node>.<method>(<args>)" across every fake, in call order

class Fake : public HostScript {
public:
    // Scene files written by the tests name this path in their ext_resource lines, so it has to
    // match the path the class is registered under.
    static constexpr const char *kPath = "res://test/pack_fake.gd";
    std::map<std::string, Variant> answers;           // the methods this fake has, and what each answers
    // An entry stays until the same method is called again, so a test that wants to know whether a
    // later step made a call must erase the entry first. A call without arguments leaves an empty
    // list, not a missing key.
    std::map<std::string, std::vector<Variant>> last; // the arguments of each method's last call

    // SetUp runs this before every test, but the registry needs the class once per process, hence
    // the static flag.
    static void register_class() {
        static bool done = false;
        if (done) return;
        done = true;
        HostScriptBuilder<Fake> b(kPath, "Node");
        // The pointer is read back as a HostScript before the downcast to Fake, because a void
        // pointer may only be turned back into the type it was made from.
        auto self = [](void *ud) { return static_cast<Fake *>(static_cast<HostScript *>(ud)); };
        // Looked up in the map at each question, so has_method follows the answers as they are now
        // and not as they were when the script was attached.
        b.cls()->dynamic_has = [self](void *ud, const std::string &m) { return self(ud)->answers.count(m) > 0; };
        b.cls()->dynamic_call = [self](void *ud, const std::string &m, const Variant **args, int argc, Variant &ret) {
            Fake *f = self(ud);
            auto it = f->answers.find(m);
            // Returning false reports the method as missing, and nothing is recorded: a name that
            // was tried but not found leaves no trace in g_calls.
            if (it == f->answers.end()) return false;
            std::string entry = f->owner_as<Node>()->get_name().std_str() + "." + m + "(";
            // Emptied first, so that the list holds the arguments of this one call and does not
            // grow from call to call.
            f->last[m].clear();
            for (int i = 0; i < argc; ++i) f->last[m].push_back(*args[i]);
            for (int i = 0; i < argc; ++i) {
                // A node is written by its name and anything else by its text form, which keeps
                // the expected lists readable: "Follower.followTarget(Player)" for a node,
                // "Patroller.doPatrol(40)" for the number 40.0.
                auto *n = to_object_as<Node>(*args[i]);
                entry += (i ? ", " : "") + (n ? n->get_name().std_str() : String(*args[i]).std_str());
            }
            g_calls.push_back(entry + ")");
            ret = it->second;
            return true;
        };
    }
};

// The answers are in place before the node joins its parent, so scripts that react to its arrival
// already find its methods. Without a node given it makes a Node2D; with a null parent the node
// stays outside the tree and the caller has to add it.
Node *fake(const char *name, Node *parent, std::map<std::string, Variant> answers, Node *node = nullptr) {
    if (!node) node = new Node2D();
    node->set_name(name);
    attach_script(node, Fake::kPath);
    host_script<Fake>(node)->answers = std::move(answers);
    if (parent) parent->add_child(node);
    return node;
}

// A node with no script, for the places where a script looks up a child by name or where a unit
// without any methods is wanted.
Node *plain(const char *name, Node *parent, Node *node = nullptr) {
    if (!node) node = new Node2D();
    node->set_name(name);
    if (parent) parent->add_child(node);
    return node;
}

// The script is attached before the node joins the parent, so it is there for the node's _ready.
// Pass a null parent when children or properties must exist by then, and add the node afterwards,
// as the map, lever and dialogue tests do.
Node *scripted(const char *name, const char *script, Node *parent, Node *node = nullptr) {
    if (!node) node = new Node2D();
    node->set_name(name);
    EXPECT_TRUE(attach_script(node, script)) << script;
    if (parent) parent->add_child(node);
    return node;
}

// Makes the directories on the way, such as "levels", and replaces a file that is already there.
// Binary mode keeps the line ends as written.
void write_text(const std::string &path, const std::string &text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The match is on the name with its dot at the very start of the entry, so asking for "Map" does
// not also return the calls to "MapHelper". The call order is kept.
std::vector<std::string> calls_to(const std::string &node) {
    std::vector<std::string> out;
    for (const std::string &c : g_calls)
        if (c.rfind(node + ".", 0) == 0) out.push_back(c);
    return out;
}

// The returned Ref owns the event. Callers hand on the bare pointer from ptr(), so the Ref has to
// live at least until that call is over.
Ref<InputEventAction> action_event(const char *action, bool pressed) {
    Ref<InputEventAction> ev(new InputEventAction());
    ev->set_action(action);
    ev->set_pressed(pressed);
    return ev;
}

// The members below are built in the order they are declared and before SetUp runs: the tree, then
// the services in it, then "Root". The resource directory does not exist yet at that point.
// TearDown runs while the tree is still alive; the members go after it.
class ScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fake::register_class();
        datapack::register_scripts();
        // The call list and the log outlive a test. Left uncleared, the calls of one test would
        // show up in the next one's comparison, and an old error would fail its check that no
        // errors were logged.
        g_calls.clear();
        Log::clear();
        std::string tmpl = (std::filesystem::temp_directory_path() / "pack_scripts_XXXXXX").string();
        // mkdtemp writes the real name over the six X's, so it needs the string's own writable
        // buffer. The directory is new for each test, and so no test sees another's scene files or
        // saves.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        set_resource_root(dir);
    }
    void TearDown() override {
        // The resource root is reset first, so it does not go on naming a directory that is about
        // to be removed.
        set_resource_root("");
        std::filesystem::remove_all(dir);
    }

    std::string dir;
    SceneTree tree;
    datapack::Services s = datapack::add_services(tree);
    // Stands where the game's main node stands. The tests hang "Level", "Hud" and the like under
    // it, since the scripts find those nodes by name.
    Node *game = plain("Root", tree.get_root());
};

// ---- the level loader ----

TEST_F(ScriptsTest, ALevelIsStagedAndCurrentBeforeItEntersAndReplacesTheOldOne) {
    // The level's root records what it sees when staged and when ready.
    write_text(dir + "/levels/cave.tscn", R"([gd_scene load_steps=2 format=2]
[ext_resource path="res://test/pack_fake.gd" type="Script" id=1]
[node name="cave" type="Node2D"]
[node name="Marker" type="Node2D" parent="."]
)");
    // The loader puts levels under this node, and the fixture does not make one, so a test that
    // loads a level has to.
    Node *holder = plain("Level", game);
    Node *old = plain("town", holder);
    // The id is kept because the pointer cannot be used once the node is freed. Looking the id up
    // gives null after that.
    uint64_t old_id = old->get_instance_id();

    s.loader->call("loadLevel", "cave");
    ASSERT_EQ(holder->get_child_count(), 1);
    Node *level = holder->get_child(0);
    EXPECT_EQ(level->get_name(), String("cave"));
    EXPECT_EQ(to_object(s.loader->call("getAreaScript")), level);
    EXPECT_TRUE(bool(s.loader->call("isLoading")));
    EXPECT_EQ(String(s.loader->call("getCurLevel")), String("cave"));
    // The old level is out of the tree at once and freed at the end of the frame.
    EXPECT_FALSE(old->is_inside_tree());
    // One iteration reaches the end of the frame, where the queued node is freed. Until then the
    // old pointer is still valid, which is why it could be asked about the tree just before.
    tree.iteration(kFrame);
    EXPECT_EQ(ObjectDB::get(old_id), nullptr);

    // Loading the same level again keeps its name: paths into it stay the same.
    s.loader->call("loadLevel", "cave");
    // No frame has run since the second load, so the first "cave" has not been freed yet. It must
    // already have left the holder, or two siblings would want the same name.
    ASSERT_EQ(holder->get_child_count(), 1);
    EXPECT_EQ(holder->get_child(0)->get_name(), String("cave"));
    // The old level still exists here, as it waits for the end of the frame. The new one therefore
    // cannot have been given the same address, and comparing the pointers really tells the two
    // apart.
    EXPECT_NE(holder->get_child(0), level);
    EXPECT_EQ(Log::errors_text(), "");

    // A level that does not load says so and leaves the current one in place.
    Node *kept = holder->get_child(0);
    s.loader->call("loadLevel", "nowhere");
    EXPECT_TRUE(Log::contains("the level 'nowhere' (res://levels/nowhere.tscn) does not load"));
    EXPECT_EQ(holder->get_child(0), kept);
    EXPECT_EQ(to_object(s.loader->call("getAreaScript")), kept);
}

TEST_F(ScriptsTest, TheLevelScriptIsStagedOutsideTheTreeAndFindsItselfCurrentWhenReady) {
    // A fake area: loadStage and _ready are logged with what the loader answers at that moment.
    struct Probe : HostScript {
        // A class declared inside a function cannot have static data members, so the list lives in
        // a static function instead.
        static std::vector<std::string> &log() {
            static std::vector<std::string> l;
            return l;
        }
        // Writes the step, whether the node is in the tree, and whether the loader names this node
        // as the current area, for example "loadStage out current".
        void note(const char *what) {
            Node *loader = tree_root()->get_node_or_null(NodePath("loader"));
            bool current = loader && to_object(loader->call("getAreaScript")) == owner();
            log().push_back(std::string(what) + (owner_as<Node>()->is_inside_tree() ? " in" : " out") +
                            (current ? " current" : ""));
        }
        // Goes through the running tree and not through the node itself, because loadStage is
        // called while the node is still outside the tree and has no root to start a path from.
        Node *tree_root() { return SceneTree::current()->get_root(); }
        void loadStage() { note("loadStage"); }
        void ready() { note("ready"); }
    };
    HostScriptBuilder<Probe>("res://test/pack_probe_area.gd", "Node2D")
        .method("loadStage", &Probe::loadStage)
        .method("_ready", &Probe::ready);
    write_text(dir + "/levels/probe.tscn", R"([gd_scene load_steps=2 format=2]
[ext_resource path="res://test/pack_probe_area.gd" type="Script" id=1]
[node name="probe" type="Node2D"]
script = ExtResource( 1 )
)");
    plain("Level", game);
    // The list is static and would keep its entries if the test ran again in the same process.
    Probe::log().clear();
    s.loader->call("loadLevel", "probe");
    // Both halves matter: the level is staged while outside the tree, and it is already the
    // current area then, so that code in loadStage and _ready that asks the loader for the area
    // gets this level.
    EXPECT_EQ(Probe::log(), (std::vector<std::string>{"loadStage out current", "ready in current"}));
}

// ---- starting a game ----

TEST_F(ScriptsTest, TheMainScenesRootStandsForTheTreeRootAndTheFirstLevelLoads) {
    // A second tree without the fixture's services, because this scene brings its own data, loader
    // and input nodes.
    SceneTree fresh;
    write_text(dir + "/levels/start.tscn", "[gd_scene format=2]\n[node name=\"start\" type=\"Node2D\"]\n");
    // The file's top node "root" stands for the tree's root: after the start its children sit
    // directly under the tree's root, and the node handed back is the child named "Root". The
    // "firstLevel" value picks the level file written above.
    write_text(dir + "/main.tscn", R"([gd_scene format=2]
[ext_resource path="res://scripts/data.gd" type="Script" id=1]
[ext_resource path="res://scripts/loader.gd" type="Script" id=2]
[ext_resource path="res://scripts/input.gd" type="Script" id=3]
[ext_resource path="res://test/pack_fake.gd" type="Script" id=4]
[ext_resource path="res://scripts/root.gd" type="Script" id=5]
[ext_resource path="res://scripts/steam.gd" type="Script" id=6]
[ext_resource path="res://scripts/screen_layer.gd" type="Script" id=7]
[node name="root" type="Node"]
[node name="data" type="Node" parent="."]
script = ExtResource( 1 )
[node name="loader" type="Node" parent="."]
script = ExtResource( 2 )
[node name="input" type="Node" parent="."]
script = ExtResource( 3 )
[node name="achievements_core" type="Node" parent="."]
script = ExtResource( 4 )
[node name="PelkoNative" type="Node" parent="."]
script = ExtResource( 4 )
[node name="Root" type="Node2D" parent="."]
script = ExtResource( 5 )
firstLevel = "start"
definitions = [ { "name": "A", "type": "gold" } ]
[node name="Hud" type="CanvasLayer" parent="Root"]
[node name="Map" type="CanvasLayer" parent="Root"]
[node name="Level" type="Node2D" parent="Root"]
[node name="ScreenLayer" type="CanvasLayer" parent="Root"]
script = ExtResource( 7 )
[node name="Steam" type="Node" parent="Root"]
script = ExtResource( 6 )
)");
    // The scene's fakes have no methods: the root's calls to them are skipped (the next test
    // gives them methods).
    std::string error;
    datapack::MainSceneOptions options;
    options.user_dir = dir;
    Node *root = datapack::start_main_scene(fresh, "res://main.tscn", options, &error);
    ASSERT_NE(root, nullptr) << error;
    EXPECT_EQ(root->get_name(), String("Root"));
    Node *r = fresh.get_root();
    std::vector<std::string> order;
    for (Node *c : r->children()) order.push_back(c->get_name().std_str());
    // Compares the full list, so it also shows that the file's "root" is not in the tree as a
    // level of its own and that the children keep the order of the file.
    EXPECT_EQ(order, (std::vector<std::string>{"data", "loader", "input", "achievements_core", "PelkoNative", "Root"}));
    Node *loader = r->get_node_or_null(NodePath("loader"));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(to_object(loader->call("getHud")), r->get_node_or_null(NodePath("Root/Hud")));
    EXPECT_EQ(to_object(loader->call("getMap")), r->get_node_or_null(NodePath("Root/Map")));
    EXPECT_EQ(to_object(loader->call("getScreenLayer")), r->get_node_or_null(NodePath("Root/ScreenLayer")));
    EXPECT_EQ(to_object(loader->call("getSteam")), r->get_node_or_null(NodePath("Root/Steam")));
    Node *level = r->get_node_or_null(NodePath("Root/Level/start"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(to_object(loader->call("getAreaScript")), level);
    // The saves come from the user directory the runner names.
    EXPECT_EQ(datapack::data_of(r->get_node_or_null(NodePath("data")))->user_dir(), dir);
    // Fakes without methods: the root's calls were skipped, not errors.
    EXPECT_EQ(Log::errors_text(), "");
}

TEST_F(ScriptsTest, TheRootStartsTheLibraryThenTheTrackerThenLoadsTheFirstLevel) {
    // The start-up sequence alone, on fakes that have the library's methods; the level's root
    // notes when it arrives.
    SceneTree fresh;
    // The services go in first, because the root script uses the loader as soon as it enters the
    // tree.
    datapack::Services services = datapack::add_services(fresh);
    Node *tracker = fake("achievements_core", fresh.get_root(),
                         {{"init", Variant()}, {"loadAll", Variant()}, {"onQuit", Variant()}}, new Node());
    fake("PelkoNative", fresh.get_root(), {{"onReady", Variant()}}, new Node());
    write_text(dir + "/levels/first.tscn", R"([gd_scene load_steps=2 format=2]
[ext_resource path="res://test/pack_fake.gd" type="Script" id=1]
[node name="first" type="Node2D"]
script = ExtResource( 1 )
)");
    // Built by hand outside the tree. Script, definitions, first level and the "Level" holder all
    // have to be there before add_child, since the start-up runs when the node enters; the checks
    // that follow need no frame.
    Node *root = new Node2D();
    root->set_name("Root");
    ASSERT_TRUE(attach_script(root, "res://scripts/root.gd"));
    // One empty dictionary is enough to tell the list apart from an empty one; it appears as
    // "[{}]" in the recorded init call.
    Array defs = Array::make(Dictionary());
    root->set("definitions", defs);
    root->set("firstLevel", "first");
    plain("Level", root);
    fresh.get_root()->add_child(root);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"PelkoNative.onReady()", "achievements_core.init([{}], Root)",
                                                 "achievements_core.loadAll()"}));
    // The tracker and the root share one list, a copy of the scene's (which instances again alike).
    Array held = root->call("getDefinitions");
    // is_same asks whether two arrays are one and the same object, while == compares what they
    // hold. The three checks together say that tracker and root share one list, and that it is a
    // different object from the scene's with equal contents.
    EXPECT_TRUE(Array(host_script<Fake>(tracker)->last["init"].at(0)).is_same(held));
    EXPECT_FALSE(held.is_same(defs));
    EXPECT_TRUE(held == defs);
    EXPECT_EQ(String(services.loader->call("getCurLevel")), String("first"));
    EXPECT_NE(root->get_node_or_null(NodePath("Level/first")), nullptr);

    g_calls.clear();
    root->call("quit");
    // The call list is compared whole, so quitting reaches the tracker once and calls nothing on
    // the library's fake.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"achievements_core.onQuit()"}));
    EXPECT_EQ(Log::errors_text(), "");
}

// ---- the map object ----

TEST_F(ScriptsTest, TheMapSizesItsHelperToTheAreaAndBuildsTheLayers) {
    Node *area = fake("area", game, {{"getTopLeftTile", Vector2(2, -1)}, {"getBottomRightTile", Vector2(11, 5)}});
    // Makes the area current directly, without a level file or the loader's staging.
    s.loader->call("setCurrentArea", from_object(area));
    // Left outside the tree until its three children exist, so the map finds them when it enters.
    Node *map = scripted("Map", "res://scripts/map.gd", nullptr, new CanvasLayer());
    plain("MiniMap", map, new Control());
    plain("FullMap", map, new Control());
    std::map<std::string, Variant> helper_methods;
    for (const char *m : {"init", "reset", "createTextureBack", "createTextureStatic", "createTextureAnim",
                          "createTextureFog", "loadData", "saveData", "updatePositions"})
        helper_methods[m] = Variant();
    helper_methods["isPositionDiscovered"] = true;
    fake("MapHelper", map, helper_methods, new Node());
    game->add_child(map);
    // The map may ask the area questions while it enters the tree, so those entries are dropped.
    // What remains must be empty: entering alone does not touch the helper.
    g_calls.erase(std::remove_if(g_calls.begin(), g_calls.end(),
                                 [](const std::string &c) { return c.rfind("area.", 0) == 0; }),
                  g_calls.end());
    ASSERT_TRUE(g_calls.empty());

    // The helper is set up at the first level, once the root has handed the loader its screen layer.
    g_calls.clear();
    // The corner tiles both belong to the area, so each side is the difference plus one: 11 - 2 +
    // 1 = 10 wide and 5 - (-1) + 1 = 7 high, starting at (2, -1). The helper's init comes first
    // and is given the map itself.
    map->call("reset");
    EXPECT_EQ(calls_to("MapHelper"),
              (std::vector<std::string>{"MapHelper.init(Map)", "MapHelper.reset(2, -1, 10, 7)",
                                        "MapHelper.createTextureBack()", "MapHelper.createTextureStatic()", "MapHelper.createTextureAnim()",
                                        "MapHelper.createTextureFog()"}));
    EXPECT_TRUE(bool(map->call("isPositionDiscovered", Vector2(3, 3))));

    // An area without tiles gives nothing to size; the layers are still built.
    host_script<Fake>(area)->answers = {{"getTopLeftTile", Vector2(9999, 9999)},
                                        {"getBottomRightTile", Vector2(-9999, -9999)}};
    g_calls.clear();
    // The corners are crossed now, with the top left far beyond the bottom right, so a size taken
    // from them would be negative. Four calls are left, one for each layer: the helper is not
    // sized, and its init is not repeated after the first reset.
    map->call("reset");
    EXPECT_EQ(calls_to("MapHelper").size(), 4u);

    // Positions follow the player every frame while a level is current, and not without one.
    g_calls.clear();
    tree.iteration(kFrame);
    EXPECT_EQ(calls_to("MapHelper"), (std::vector<std::string>{"MapHelper.updatePositions()"}));
    // A nil area means that no level is current; the next frame must then leave the helper alone.
    s.loader->call("setCurrentArea", Variant());
    g_calls.clear();
    tree.iteration(kFrame);
    EXPECT_TRUE(calls_to("MapHelper").empty());

    map->call("showMini");
    // Asks the script's own flag, and the line after asks the node. The two have to change
    // together.
    EXPECT_TRUE(bool(map->call("isMiniVisible")));
    EXPECT_TRUE(dynamic_cast<CanvasItem *>(map->get_node(NodePath("MiniMap")))->is_visible());
    map->call("hideAll");
    EXPECT_FALSE(bool(map->call("isMiniVisible")));
    EXPECT_FALSE(dynamic_cast<CanvasItem *>(map->get_node(NodePath("MiniMap")))->is_visible());
    EXPECT_FALSE(dynamic_cast<CanvasItem *>(map->get_node(NodePath("FullMap")))->is_visible());
    EXPECT_EQ(Log::errors_text(), "");
}

// The helper node exists here but has no script, so none of the helper's methods can be found. The
// map has to look before each call, and answers false when there is nobody to ask about a
// position.
TEST_F(ScriptsTest, AMapWhoseHelperIsStillAPlainNodeStaysQuiet) {
    Node *area = fake("area", game, {{"getTopLeftTile", Vector2(0, 0)}, {"getBottomRightTile", Vector2(3, 3)}});
    s.loader->call("setCurrentArea", from_object(area));
    Node *map = scripted("Map", "res://scripts/map.gd", nullptr, new CanvasLayer());
    plain("MapHelper", map, new Node());
    game->add_child(map);
    map->call("reset");
    map->call("loadData");
    map->call("saveData");
    EXPECT_FALSE(bool(map->call("isPositionDiscovered", Vector2(1, 1))));
    tree.step(3, kFrame);
    // The three frames that ran in between do not reset the map again; the count comes from the
    // one explicit call.
    EXPECT_EQ(int(map->call("getResetCount")), 1);
    EXPECT_EQ(Log::errors_text(), "");
}

// ---- the display's parts ----

TEST_F(ScriptsTest, TheDialogueBoxTypesItsTextOutThenStaysForItsTime) {
    Node *box = scripted("Dialog", "res://scripts/ui/dialog.gd", nullptr, new Node2D());
    plain("Speaker", box, new Label());
    plain("Text", box, new Label());
    // Hidden beforehand, so that seeing it visible later proves that speak shows it.
    dynamic_cast<CanvasItem *>(box)->hide();
    game->add_child(box);

    box->call("speak", "Hello there, friend", "Guard", 0.5);
    auto *canvas = dynamic_cast<CanvasItem *>(box);
    EXPECT_TRUE(canvas->is_visible());
    EXPECT_FALSE(bool(box->call("isFinished")));
    EXPECT_EQ(String(box->get_node(NodePath("Speaker"))->get("text")), String("Guard"));
    // The letters come at 30 a second. After 8 frames 7.5 are due, and the half letter is dropped,
    // which leaves the 7 characters of "Hello t", the space included.
    tree.step(8, kFrame); // 0.25 s: 7.5 letters
    EXPECT_EQ(String(box->call("getShownText")), String("Hello t"));
    EXPECT_EQ(String(box->get_node(NodePath("Text"))->get("text")), String("Hello t"));
    // Puts up the rest of the text at once. The half second given to speak counts from here and
    // not from the start of the typing.
    box->call("finish");
    EXPECT_TRUE(bool(box->call("isFinished")));
    EXPECT_EQ(String(box->get_node(NodePath("Text"))->get("text")), String("Hello there, friend"));
    // The whole text stays up for its time, then the box closes by itself.
    tree.step(15, kFrame);
    // The time of 0.5 s is 16 frames: after 15 the box must still be up, and the next one closes
    // it.
    EXPECT_TRUE(canvas->is_visible());
    tree.iteration(kFrame);
    EXPECT_FALSE(canvas->is_visible());

    // Without a time it stays until stopped.
    box->call("speak", "Hi", "", 0.0);
    // 64 frames are two seconds, far more than two letters need, so the box is past its typing and
    // stays because a time of 0 sets no end.
    tree.step(64, kFrame);
    EXPECT_TRUE(canvas->is_visible());
    box->call("stop");
    EXPECT_FALSE(canvas->is_visible());
}

TEST_F(ScriptsTest, MenusTakeEventsOnlyWhileActiveAndActOnTheirOwnKind) {
    Node *area = fake("Area", game, {{"saveData", Variant()}});
    s.loader->call("setCurrentArea", from_object(area));
    s.loader->call("setCurLevel", "cave");
    fake("achievements_core", tree.get_root(), {{"onSave", Variant()}}, new Node());
    fake("Player", area, {{"onGameContinue", Variant()}});
    // The three menus run the same script and differ in nothing but their node names, so the name
    // decides what "accept" and "cancel" do.
    Node *cont = scripted("ContMenu", "res://scripts/ui/menu.gd", game);
    Node *save = scripted("SaveMenu", "res://scripts/ui/menu.gd", game);
    Node *main = scripted("MainMenu", "res://scripts/ui/menu.gd", game);
    Ref<InputEventAction> accept = action_event("accept", true), cancel = action_event("cancel", true);

    // The answer says whether the menu took the event. An inactive menu returns false and does
    // nothing, which leaves the event to others.
    EXPECT_FALSE(bool(cont->call("event_input", from_object(accept.ptr()))));
    EXPECT_TRUE(g_calls.empty());

    cont->call("setActive", true);
    EXPECT_TRUE(dynamic_cast<CanvasItem *>(cont)->is_visible());
    // The continue screen needs an answer: "cancel" is taken but does not close it.
    EXPECT_TRUE(bool(cont->call("event_input", from_object(cancel.ptr()))));
    EXPECT_TRUE(bool(cont->call("isActive")));
    EXPECT_TRUE(bool(cont->call("event_input", from_object(accept.ptr()))));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Player.onGameContinue()"}));
    EXPECT_FALSE(bool(cont->call("isActive")));
    EXPECT_FALSE(dynamic_cast<CanvasItem *>(cont)->is_visible());

    // Saving: the area's record into the store, the level to come back to, the disk, the tracker.
    s.data->call("setGameData", "coins", 3);
    // The second argument marks that the menu was opened from a save area, and getFromSaveArea
    // gives it back.
    save->call("setActive", true, true);
    EXPECT_TRUE(bool(save->call("getFromSaveArea")));
    g_calls.clear();
    save->call("event_input", from_object(accept.ptr()));
    // The area writes its record before the tracker hears of the save. The disk is checked right
    // after, so the coins set above and the level's name are written during the accept event and
    // do not wait for a frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Area.saveData(True)", "achievements_core.onSave()"}));
    EXPECT_EQ(int(datapack::data_of(s.data)->disk().get("coins")), 3);
    EXPECT_EQ(String(datapack::data_of(s.data)->disk().get("level")), String("cave"));

    main->call("setActive", true);
    main->call("event_input", from_object(cancel.ptr()));
    EXPECT_FALSE(bool(main->call("isActive")));
    EXPECT_EQ(String(main->call("getLastAction")), String("cancel"));
    EXPECT_EQ(Log::errors_text(), "");
}

// The vendor opens its menu through the player; the menu sells the long sword, then the scimitar,
// for one gold each while the player has it; the save menu sends the player to another save area.
TEST_F(ScriptsTest, TheVendorSellsTheBetterSwordsInTurnAndTheSaveMenuTeleports) {
    Node *area = fake("Area", game, {});
    s.loader->call("setCurrentArea", from_object(area));
    struct Case {
        const char *what;
        // A double, so that a case can hold part of a coin: 0.5 must not buy anything, while
        // exactly 1 is enough.
        double gold;
        bool longSword, scimitar;
        std::vector<std::string> calls;
    } cases[] = {
        {"first the long sword", 2, false, false,
         {"Player.addGold(-1)", "Player.onGoldSpent(1)", "Player.addLongSword()"}},
        {"then the scimitar", 1, true, false, {"Player.addGold(-1)", "Player.onGoldSpent(1)", "Player.addScimitar()"}},
        {"no gold", 0.5, false, false, {}},
        {"nothing left to sell", 5, true, true, {}},
    };
    // One menu serves all the cases. It closes on "accept" even when nothing is sold, so each pass
    // has to open it again.
    Node *vendorMenu = scripted("VendorMenu", "res://scripts/ui/menu.gd", game);
    Ref<InputEventAction> accept = action_event("accept", true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Node *player = fake("Player", area,
                            {{"getGold", c.gold}, {"hasLongSword", c.longSword}, {"hasScimitar", c.scimitar},
                             {"addGold", Variant()}, {"onGoldSpent", Variant()}, {"addLongSword", Variant()},
                             {"addScimitar", Variant()}});
        vendorMenu->call("setActive", true, false);
        g_calls.clear();
        vendorMenu->call("event_input", from_object(accept.ptr()));
        // The questions about gold and swords are recorded too. Only the calls that change
        // something are kept, so the menu may ask in whatever order it likes while the order of
        // payment and delivery stays fixed.
        std::vector<std::string> sold;
        for (const std::string &call : g_calls)
            if (call.rfind("Player.add", 0) == 0 || call.rfind("Player.onGold", 0) == 0) sold.push_back(call);
        EXPECT_EQ(sold, c.calls);
        EXPECT_FALSE(bool(vendorMenu->call("isActive")));
        // Taken out and destroyed before the next pass adds a new "Player" with other answers
        // under the same name.
        area->remove_child(player);
        destroy(player);
    }

    fake("Player", area, {{"showVendorMenu", Variant()}, {"teleportNext", Variant()}, {"teleportPrev", Variant()}});
    auto *vendor = dynamic_cast<Node2D *>(scripted("Vendor", "res://scripts/objects/vendor.gd", nullptr, new Node2D()));
    vendor->set_position(Vector2(100, 50));
    game->add_child(vendor);
    // The player may stand 10 away but not 16.
    EXPECT_TRUE(bool(vendor->call("canActivate", Vector2(110, 50))));
    EXPECT_FALSE(bool(vendor->call("canActivate", Vector2(116, 50))));
    g_calls.clear();
    vendor->call("onActivate");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Player.showVendorMenu()"}));

    Node *save = scripted("SaveMenu", "res://scripts/ui/menu.gd", game);
    for (const auto &[action, call] : {std::pair<const char *, const char *>{"move_left", "Player.teleportPrev()"},
                                       {"move_right", "Player.teleportNext()"}}) {
        // Teleporting closes the menu, so it is opened anew for each direction.
        save->call("setActive", true, true);
        g_calls.clear();
        Ref<InputEventAction> ev = action_event(action, true);
        save->call("event_input", from_object(ev.ptr()));
        EXPECT_EQ(g_calls, std::vector<std::string>{call});
        EXPECT_FALSE(bool(save->call("isActive")));
    }
    EXPECT_EQ(Log::errors_text(), "");
}

TEST_F(ScriptsTest, TheSpeechBubbleGoesAfterItsTime) {
    // Made as its scene makes it: a Node2D with a Label.
    Node *bubble = scripted("DialogPop", "res://scripts/ui/dialog_pop.gd", nullptr, new Node2D());
    plain("Label", bubble, new Label());
    game->add_child(bubble);
    uint64_t id = bubble->get_instance_id();
    bubble->call("speakText", "Halt!", 0.25);
    EXPECT_EQ(String(bubble->get_node(NodePath("Label"))->get("text")), String("Halt!"));
    // 0.25 s are 8 frames. The bubble must still exist after 7, and the eighth both ends its time
    // and frees it, which is why the id is looked up and the pointer is not used again.
    tree.step(7, kFrame);
    ASSERT_EQ(ObjectDB::get(id), bubble);
    tree.iteration(kFrame);
    EXPECT_EQ(ObjectDB::get(id), nullptr);

    Node *stays = scripted("DialogPop", "res://scripts/ui/dialog_pop.gd", game, new Node2D());
    uint64_t stays_id = stays->get_instance_id();
    stays->call("speakText", "...", 0.0);
    // Two seconds pass, and the bubble remains: as with the dialogue box, a time of 0 means no
    // end.
    tree.step(64, kFrame);
    EXPECT_EQ(ObjectDB::get(stays_id), stays);
}

TEST_F(ScriptsTest, TheCameraControllerEasesToItsTargetAndZoomsItsCamera) {
    auto *ctrl = dynamic_cast<Node2D *>(scripted("CameraController", "res://scripts/camera_controller.gd", nullptr,
                                                 new Node2D()));
    // The controller sets the zoom on this child, so the camera goes in under its expected name
    // before the controller enters the tree.
    auto *camera = dynamic_cast<Camera2D *>(plain("Camera2D", ctrl, new Camera2D()));
    game->add_child(ctrl);
    ctrl->call("setPos", Vector2(10, 10));
    EXPECT_TRUE(ctrl->get_position() == Vector2(10, 10));
    ctrl->call("setSpeed", 4.0);
    ctrl->call("moveTo", Vector2(110, 10));
    EXPECT_TRUE(ctrl->get_position() == Vector2(10, 10)); // eased in its own step, not at once
    tree.iteration(kFrame);
    float first = ctrl->get_position().x;
    // One step covers the remaining way times speed times frame length: 100 * 4 / 32 = 12.5, which
    // puts x at 22.5. The tolerance allows for the position being held in floats.
    EXPECT_NEAR(first, 10 + 100 * 4 * kFrame, 1e-3);
    // Each frame covers an eighth of what is left, so after 200 frames the rest is far too small
    // to matter and the controller has to stand on its target.
    tree.step(200, kFrame);
    EXPECT_TRUE(ctrl->get_position() == Vector2(110, 10));
    ctrl->call("setZoom", Vector2(0.5, 0.5));
    EXPECT_TRUE(camera->get_zoom() == Vector2(0.5, 0.5));
    Array log = ctrl->call("getCallLog");
    // Each entry holds the method and its arguments, in call order. The frames in between add
    // nothing to the log.
    EXPECT_TRUE(log == Array::make("setPos:(10, 10)", "setSpeed:4", "moveTo:(110, 10)", "setZoom:(0.5, 0.5)"))
        << String(Variant(log)).std_str();
}

// ---- level objects ----

TEST_F(ScriptsTest, LeversSaveAreasAndSwitchesAnswerTheArea) {
    fake("Hud", game, {{"showSaveMenu", Variant()}}, new CanvasLayer());
    auto *lever = dynamic_cast<Node2D *>(scripted("Lever", "res://scripts/objects/lever.gd", nullptr, new Node2D()));
    lever->set_position(Vector2(100, 50));
    // The key under which the lever keeps its state in the game data; the check below reads the
    // same key back through the data service.
    lever->set("leverKey", "cave_lever");
    game->add_child(lever);
    EXPECT_EQ(String(lever->get_meta("type")), String("lever"));
    EXPECT_TRUE(bool(lever->call("canActivate", Vector2(110, 50))));
    EXPECT_FALSE(bool(lever->call("canActivate", Vector2(116, 50)))); // the range is exclusive
    lever->call("onActivate");
    EXPECT_TRUE(bool(lever->call("isOn")));
    EXPECT_TRUE(bool(s.data->call("getGameData", "cave_lever")));
    lever->call("disable");
    // The position is the lever's own, at distance 0, so the refusal can only come from its being
    // disabled.
    EXPECT_FALSE(bool(lever->call("canActivate", Vector2(100, 50))));

    auto *save = dynamic_cast<Node2D *>(scripted("SaveArea", "res://scripts/objects/save_area.gd", game));
    EXPECT_EQ(String(save->get_meta("type")), String("savearea"));
    save->call("onActivate");
    // The list has not been cleared since the test began, so this also shows that working the
    // lever called none of the fakes' methods.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Hud.showSaveMenu()"}));

    Node *gate = scripted("Gate", "res://scripts/objects/switchable.gd", nullptr, new Node2D());
    // The shape sits below a body and not directly below the gate, so switching the gate has to
    // reach further down than its own children.
    Node *body = plain("Body", gate, new Node2D());
    auto *shape = dynamic_cast<CollisionShape2D *>(plain("CollisionShape2D", body, new CollisionShape2D()));
    game->add_child(gate);
    gate->call("disable");
    EXPECT_FALSE(dynamic_cast<CanvasItem *>(gate)->is_visible());
    EXPECT_TRUE(shape->is_disabled());
    gate->call("enable");
    EXPECT_FALSE(shape->is_disabled());

    Node *block = scripted("Block", "res://scripts/objects/destructible.gd", game);
    uint64_t block_id = block->get_instance_id();
    EXPECT_EQ(String(block->get_meta("type")), String("destructible"));
    block->call("deSpawn");
    // The block is freed by the end of this frame, so it is looked up by the id taken before.
    tree.iteration(kFrame);
    EXPECT_EQ(ObjectDB::get(block_id), nullptr);
    EXPECT_EQ(Log::errors_text(), "");
}

// ---- behaviour scripts ----

TEST_F(ScriptsTest, GatedHooksAreThereOnlyWhereTheSceneListsThem) {
    Node *extra = scripted("ExtraScript", "res://scripts/extra/area.gd", nullptr, new Node());
    // has_method answers from this list: a hook that is not named in it counts as missing,
    // whatever other properties are set.
    extra->set("hooks", Array::make("customEvent", "musicTrack"));
    extra->set("customEventAnswer", true);
    extra->set("track", "boss");
    Node *area = plain("Area", game);
    area->add_child(extra);
    EXPECT_TRUE(extra->has_method("customEvent"));
    EXPECT_TRUE(extra->has_method("musicTrack"));
    EXPECT_FALSE(extra->has_method("onPlayerHit"));
    EXPECT_FALSE(extra->has_method("skipCutscene"));
    // The ungated ones are always there.
    EXPECT_TRUE(extra->has_method("fixedProcess"));
    EXPECT_TRUE(extra->has_method("onReady"));

    // The answer is the customEventAnswer property set above. Of the two arguments only the number
    // goes into the call log, as "customEvent(3)".
    EXPECT_TRUE(bool(extra->call("customEvent", from_object(area), 3)));
    EXPECT_EQ(String(extra->call("musicTrack")), String("boss"));
    extra->call("onReady", from_object(area));
    for (int i = 0; i < 3; ++i) extra->call("fixedProcess", from_object(area), kFrame);
    EXPECT_EQ(int(extra->call("getFrameCount")), 3);
    // The three fixedProcess calls are counted but not logged, so the log does not grow with every
    // frame.
    EXPECT_TRUE(Array(extra->call("getCallLog")) == Array::make("customEvent(3)", "musicTrack()", "onReady()"))
        << String(extra->call("getCallLog")).std_str();

    Node *unit_extra = scripted("ExtraScript", "res://scripts/extra/follower.gd", nullptr, new Node());
    unit_extra->set("hooks", Array::make("onHit"));
    unit_extra->set("hitFactor", 0.5);
    // The hit passes through the factor: 4.0 * 0.5 = 2.0.
    EXPECT_DOUBLE_EQ(double(unit_extra->call("onHit", Variant(), 4.0)), 2.0);
    EXPECT_FALSE(unit_extra->has_method("onDeath"));
    // This node was never given a parent, so no tree will free it.
    destroy(unit_extra);
}

TEST_F(ScriptsTest, BehavioursDriveTheirUnitThroughItsVerbs) {
    Node *area = plain("Area", game);
    s.loader->call("setCurrentArea", from_object(area));
    // Neither the player nor the enemy has any methods. They are there to be passed around, and
    // show up in the records by name.
    fake("Player", area, {});
    Node *enemy = fake("Enemy", area, {});

    // A patrol with nobody in reach walks its round and tries a jump at its interval.
    Node *patrol =
        fake("Patroller", area, {{"getEnemyTarget", Variant()}, {"doPatrol", Variant()}, {"tryJump", Variant()}});
    Node *patrol_ai = scripted("ExtraScript", "res://scripts/extra/patrol.gd", patrol, new Node());
    patrol_ai->set("patrolRange", 40.0);
    // The interval is two frames, so the first checkAI must not jump and the second must.
    patrol_ai->set("jumpInterval", 2 * kFrame);
    g_calls.clear();
    for (int i = 0; i < 2; ++i) patrol_ai->call("checkAI", from_object(patrol), kFrame);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Patroller.getEnemyTarget()", "Patroller.doPatrol(40)",
                                                 "Patroller.getEnemyTarget()", "Patroller.doPatrol(40)",
                                                 "Patroller.tryJump()"}));
    // ... and turns on an enemy it can reach instead.
    host_script<Fake>(patrol)->answers["getEnemyTarget"] = from_object(enemy);
    // Adding the entry also makes the method exist; during the patrol above the unit did not have
    // it.
    host_script<Fake>(patrol)->answers["checkAttackerMelee"] = true;
    g_calls.clear();
    patrol_ai->call("checkAI", from_object(patrol), kFrame);
    // Once the melee check succeeds, the unit neither patrols nor jumps on that frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Patroller.getEnemyTarget()", "Patroller.checkAttackerMelee(Enemy)"}));

    // A follower keeps up with a player who is far off and stands when close.
    Node *follower = fake("Follower", area, {{"distanceToTarget", 60.0}, {"followTarget", Variant()},
                                             {"standInPlaceFor", Variant()}});
    Node *follow_ai = scripted("ExtraScript", "res://scripts/extra/follower.gd", follower, new Node());
    g_calls.clear();
    // At 60 the player counts as far off and at 10 as close. When close, the unit is told to stand
    // for exactly the frame's length, 1/32 = 0.03125, so the decision is made afresh on the next
    // frame.
    follow_ai->call("checkAI", from_object(follower), kFrame);
    host_script<Fake>(follower)->answers["distanceToTarget"] = 10.0;
    follow_ai->call("checkAI", from_object(follower), kFrame);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"Follower.distanceToTarget(Player)", "Follower.followTarget(Player)",
                                        "Follower.distanceToTarget(Player)", "Follower.standInPlaceFor(0.03125)"}));

    // A caster casts at the player in range when it can, and roams otherwise.
    Node *caster = fake("Caster", area, {{"getEnemyTarget", Variant()}, {"distanceToTarget", 50.0},
                                         {"canCastSpell", true}, {"startCasting", Variant()}, {"doRoam", Variant()}});
    Node *cast_ai = scripted("ExtraScript", "res://scripts/extra/caster.gd", caster, new Node());
    g_calls.clear();
    // No enemy is found, so the player becomes the target. The distance is asked before
    // canCastSpell, and when that says no, the caster roams on the same frame.
    cast_ai->call("checkAI", from_object(caster), kFrame);
    host_script<Fake>(caster)->answers["canCastSpell"] = false;
    cast_ai->call("checkAI", from_object(caster), kFrame);
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "Caster.getEnemyTarget()", "Caster.distanceToTarget(Player)", "Caster.canCastSpell()",
                           "Caster.startCasting(Player)", "Caster.getEnemyTarget()", "Caster.distanceToTarget(Player)",
                           "Caster.canCastSpell()", "Caster.doRoam(1, 1)"}));
    // Two frames ran but one spell was started, so a refused cast does not count.
    EXPECT_EQ(int(Dictionary(cast_ai->call("getVerbCounts")).get("startCasting")), 1);

    // A unit that has none of the verbs yet: the behaviour runs and calls nothing.
    Node *bare = plain("Bare", area);
    Node *bare_ai = scripted("ExtraScript", "res://scripts/extra/caster.gd", bare, new Node());
    g_calls.clear();
    bare_ai->call("checkAI", from_object(bare), kFrame);
    EXPECT_TRUE(g_calls.empty());
    // The frame still counts as thought about, although every verb was missing and skipped.
    EXPECT_EQ(int(bare_ai->call("getThinkCount")), 1);
    EXPECT_EQ(Log::errors_text(), "");
}

// What a walker does on a frame, after the frame it started on, given what its unit's probes say.
TEST_F(ScriptsTest, TheWalkerTurnsJumpsOrWalksOnByItsProbes) {
    Node *area = plain("Area", game);
    // Clear floor on both sides with no jump to make. The setters are listed with nil answers so
    // that the walker finds them and the fake records them. The 5.0 is the unit's falling speed,
    // which a turn has to keep: it sets (0, 5).
    const std::map<std::string, Variant> ground = {
        {"isAlive", true},        {"isOnGround", true},       {"canMoveRight", true},   {"hasFloorRight", true},
        {"canJumpRight", false},  {"canMoveLeft", true},      {"hasFloorLeft", true},   {"canJumpLeft", false},
        {"getVelocityY", 5.0},      {"setVelocity", Variant()}, {"setDirection", Variant()},
        {"setMoveModeWalk", Variant()}, {"setMoveForce", Variant()}, {"stopMoving", Variant()}};
    // For "a ledge with ground to land on" the floor ends on the right and canJumpRight is true,
    // so the walker logs "jump(10, 20)", keeps direction 1 and sets (100, -160), where negative y
    // points up. In the case without a landing the same setting falls back to turning.
    const struct Case {
        const char *name;
        // Goes into the walker's atLedge property and matters only where the floor ends: the wall
        // case has "jump" here and turns all the same.
        const char *at_ledge;
        std::map<std::string, Variant> answers; // over the ground's
        const char *action;                      // the newest entry of the log after the second frame
        double direction;                        // the walker's direction after it
        Variant velocity;                        // what it set last; nil when it set none
    } cases[] = {
        {"open floor", "turn", {}, "start(1)", 1, Variant()},
        {"a wall ahead", "jump", {{"canMoveRight", false}}, "turn(wall)", -1, Vector2(0, 5)},
        {"a ledge, turning", "turn", {{"hasFloorRight", false}}, "turn(ledge)", -1, Vector2(0, 5)},
        {"a ledge with ground to land on", "jump", {{"hasFloorRight", false}, {"canJumpRight", true}},
         "jump(10, 20)", 1, Vector2(100, -160)},
        {"a ledge with nothing to land on", "jump", {{"hasFloorRight", false}}, "turn(ledge)", -1, Vector2(0, 5)},
        {"a ledge, walking on", "go", {{"hasFloorRight", false}}, "start(1)", 1, Variant()},
        {"in the air", "turn", {{"isOnGround", false}, {"canMoveRight", false}}, "fall(10, 20)", 1, Variant()},
        {"dead", "turn", {{"isAlive", false}}, "died(10, 20)", 1, Variant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, Variant> answers = ground;
        Node *unit = fake("Walker", area, answers);
        // The position appears in the log entries for jumps, falls and deaths, as in "fall(10,
        // 20)".
        dynamic_cast<Node2D *>(unit)->set_position(Vector2(10, 20));
        Node *ai = scripted("ExtraScript", "res://scripts/extra/walker.gd", unit, new Node());
        ai->set("atLedge", c.at_ledge);
        ai->set("speed", 40.0);
        // The first frame runs on clear ground and logs "start(1)". The case's answers are laid
        // over it only afterwards, so whatever comes next in the log belongs to the second frame.
        // Where nothing happens, "start(1)" stays the newest entry.
        ai->call("checkAI", from_object(unit), kFrame);
        for (const auto &a : c.answers) host_script<Fake>(unit)->answers[a.first] = a.second;
        // Forgets a velocity set on the first frame, so that the count below tells whether the
        // second one set any.
        host_script<Fake>(unit)->last.erase("setVelocity");
        ai->call("checkAI", from_object(unit), kFrame);
        Array log = ai->call("getActions");
        ASSERT_GT(log.size(), 0);
        EXPECT_EQ(String(log[log.size() - 1]), String(c.action));
        EXPECT_EQ(double(ai->call("getWalkDirection")), c.direction);
        auto &last = host_script<Fake>(unit)->last;
        if (c.velocity.get_type() == Variant::NIL) {
            EXPECT_EQ(last.count("setVelocity"), 0u);
        } else {
            ASSERT_EQ(last["setVelocity"].size(), 1u);
            EXPECT_EQ(last["setVelocity"][0], c.velocity);
        }
        // This entry was not erased, so it also holds in the cases where the second frame does no
        // walking: the force was set from the speed on the first frame.
        EXPECT_EQ(double(host_script<Fake>(unit)->last["setMoveForce"].at(0)), 40.0);
        area->remove_child(unit);
        destroy(unit);
    }

    // Held on the ground where it stands: a wall the probes do not see.
    Node *stuck = fake("Stuck", area, ground);
    Node *stuck_ai = scripted("ExtraScript", "res://scripts/extra/walker.gd", stuck, new Node());
    stuck_ai->set("stallFrames", 3);
    // The fake never moves. The first call only gives a position to compare with, and the next two
    // are still frames, which is one short of the three in stallFrames. The fourth call completes
    // them and turns the walker.
    for (int i = 0; i < 3; ++i) stuck_ai->call("checkAI", from_object(stuck), kFrame);
    EXPECT_EQ(int(stuck_ai->call("getTurnCount")), 0);
    stuck_ai->call("checkAI", from_object(stuck), kFrame);
    EXPECT_EQ(int(stuck_ai->call("getTurnCount")), 1);
    EXPECT_EQ(String(Array(stuck_ai->call("getActions")).back()), String("turn(stuck)"));

    // A direction of 0 stands; a death is logged once.
    Node *still = fake("Still", area, ground);
    Node *still_ai = scripted("ExtraScript", "res://scripts/extra/walker.gd", still, new Node());
    still_ai->set("direction", 0.0);
    auto count = [](const char *call) { return std::count(g_calls.begin(), g_calls.end(), std::string(call)); };
    g_calls.clear();
    for (int i = 0; i < 2; ++i) still_ai->call("checkAI", from_object(still), kFrame);
    // Neither direction may be set, not even 0: a standing walker calls stopMoving on each frame
    // and leaves the direction alone.
    EXPECT_EQ(count("Still.setDirection(0)") + count("Still.setDirection(1)"), 0);
    EXPECT_EQ(count("Still.stopMoving()"), 2);
    host_script<Fake>(still)->answers["isAlive"] = false;
    for (int i = 0; i < 3; ++i) still_ai->call("checkAI", from_object(still), kFrame);
    // Two calls came from the living frames, and three dead frames add just one more. The walker
    // acts on the death once and then does nothing.
    EXPECT_EQ(count("Still.stopMoving()"), 3);
    Array still_log = still_ai->call("getActions");
    EXPECT_EQ(still_log.size(), 2);

    // No unit yet: nothing is called and nothing is logged.
    Node *bare = plain("Bare", area);
    Node *bare_ai = scripted("ExtraScript", "res://scripts/extra/walker.gd", bare, new Node());
    bare_ai->call("checkAI", from_object(bare), kFrame);
    EXPECT_EQ(Array(bare_ai->call("getActions")).size(), 0);
    EXPECT_EQ(Log::errors_text(), "");
}

TEST_F(ScriptsTest, TheHazardStrikesTheLivingUnitsInReachAtItsInterval) {
    Node2D *area = dynamic_cast<Node2D *>(plain("Area", game));
    // The hazard and the units share this parent, so their distances are the same in both spaces,
    // but their world positions are shifted by 100. Mixing a local position with a world one would
    // miss every unit.
    area->set_position(Vector2(100, 0)); // reach is measured where the nodes stand in the world
    s.loader->call("setCurrentArea", from_object(area));
    auto unit = [&](const char *name, Vector2 at, std::map<std::string, Variant> answers) {
        // Without answers the node is a plain one with no isUnit method, which is how "Thing"
        // stands for something that is not a unit.
        Node *n = answers.empty() ? plain(name, area) : fake(name, area, answers);
        dynamic_cast<Node2D *>(n)->set_position(at);
        return n;
    };
    const std::map<std::string, Variant> alive = {
        {"isUnit", true}, {"isAlive", true}, {"hit", 30.0}, {"forceHit", 30.0}};
    // The hazard stands at (50, 0) with a reach of 8. Near is 4 away, Edge is exactly 8 away and
    // still counts, and Far at 9 does not. Dead and Thing stand right on the spot, so distance
    // cannot be what spares them.
    unit("Near", Vector2(46, 0), alive);
    unit("Edge", Vector2(50, 8), alive);
    unit("Far", Vector2(50, 9), alive);
    unit("Dead", Vector2(50, 0), {{"isUnit", true}, {"isAlive", false}, {"hit", 0.0}});
    unit("Thing", Vector2(50, 0), {});
    Node *hazard = scripted("Hazard", "res://scripts/objects/hazard.gd", area);
    dynamic_cast<Node2D *>(hazard)->set_position(Vector2(50, 0));
    hazard->set("damage", 30.0);
    hazard->set("interval", 8 * kFrame);
    hazard->set("radius", 8.0);
    g_calls.clear();
    // Seven of the interval's eight frames pass without a strike; the next one completes it.
    for (int i = 0; i < 7; ++i) tree.iteration(kFrame);
    EXPECT_EQ(int(hazard->call("getHitCount")), 0);
    tree.iteration(kFrame);
    // The isAlive questions are recorded as well, so the hits are picked out. They come in the
    // order in which the units were added.
    std::vector<std::string> hits;
    for (const std::string &c : g_calls)
        if (c.find(".hit(") != std::string::npos || c.find(".forceHit(") != std::string::npos) hits.push_back(c);
    EXPECT_EQ(hits, (std::vector<std::string>{"Near.hit(30, Hazard)", "Edge.hit(30, Hazard)"}));
    Array log = hazard->call("getHitLog");
    ASSERT_EQ(log.size(), 2);
    // The damage that was sent, then what the unit's hit method answered.
    EXPECT_EQ(String(log[0]), String("Near 30 -> 30"));

    // Forced hits pass the unit's hit window; a frame far longer than the interval strikes once.
    hazard->set("forced", true);
    g_calls.clear();
    // Called directly so that the frame length can be chosen. 100 s hold 400 intervals of 0.25 s,
    // yet Near and Edge are struck once each, which takes the count from 2 to 4.
    hazard->call("_physics_process", 100.0);
    EXPECT_EQ(calls_to("Near"), (std::vector<std::string>{"Near.isAlive()", "Near.forceHit(30, Hazard)"}));
    EXPECT_EQ(int(hazard->call("getHitCount")), 4);
    // A spot for one unit alone passes the others by.
    hazard->set("only", String("Edge"));
    g_calls.clear();
    hazard->call("_physics_process", 100.0);
    // Near is not even asked whether it is alive, so the name is checked before anything else
    // about the unit.
    EXPECT_EQ(calls_to("Near"), std::vector<std::string>{});
    EXPECT_EQ(calls_to("Edge"), (std::vector<std::string>{"Edge.isAlive()", "Edge.forceHit(30, Hazard)"}));
    EXPECT_EQ(int(hazard->call("getHitCount")), 5);
    // A spot without an interval, or a frame of no length, never strikes.
    for (const auto &[interval, delta] : {std::pair<double, double>{0.0, 1.0}, {1.0, 0.0}, {1.0, -5.0}}) {
        hazard->set("interval", interval);
        // Three calls each, so that time adding up over frames would show. An interval of 0 must
        // not mean a strike on every frame, and a negative frame length must not count as time
        // passed.
        for (int i = 0; i < 3; ++i) hazard->call("_physics_process", delta);
    }
    EXPECT_EQ(int(hazard->call("getHitCount")), 5);
    EXPECT_EQ(Log::errors_text(), "");
}

// ---- input ----

TEST_F(ScriptsTest, InputEventsReachThePlayerThenTheDisplayWithTheStateAlreadySet) {
    Node *area = plain("Area", game);
    s.loader->call("setCurrentArea", from_object(area));
    // Each receiver notes the event and the held state it sees.
    struct Seen : HostScript {
        static std::vector<std::string> &log() {
            static std::vector<std::string> l;
            return l;
        }
        void event_input(const Variant &event) {
            auto *ev = to_object_as<InputEvent>(event);
            std::string seen = owner_as<Node>()->get_name().std_str();
            // The event says what has just changed, and the input singleton says what is held now.
            // Noting both shows whether the held state was updated before the event was passed on.
            if (ev && ev->is_action_pressed("accept")) seen += " accept";
            if (InputSingleton::get()->is_action_pressed("accept")) seen += " held";
            log().push_back(seen);
        }
    };
    HostScriptBuilder<Seen>("res://test/pack_seen.gd", "Node").method("event_input", &Seen::event_input);
    Seen::log().clear();
    scripted("Player", "res://test/pack_seen.gd", area);
    scripted("Hud", "res://test/pack_seen.gd", game, new CanvasLayer());

    // The temporary Ref lives until the end of the full statement, so the bare pointer stays valid
    // for the whole call.
    InputSingleton::get()->parse_input_event(action_event("accept", true).ptr());
    InputSingleton::get()->parse_input_event(action_event("accept", false).ptr());
    // On the press both receivers already see the action as held, the player first. On the release
    // neither word is added, so the state was cleared before the event reached them.
    EXPECT_EQ(Seen::log(), (std::vector<std::string>{"Player accept held", "Hud accept held", "Player", "Hud"}));
    // Counts events and not receivers: two events were passed on, though four deliveries were
    // noted.
    EXPECT_EQ(int(s.input->call("getForwardedCount")), 2);
    EXPECT_EQ(Log::errors_text(), "");
}

// ---- the platform's side ----

TEST_F(ScriptsTest, TheScreenTonesAreDistinctAndTheSteamRecorderKeepsItsLog) {
    Node *layer = scripted("ScreenLayer", "res://scripts/screen_layer.gd", game, new CanvasLayer());
    std::vector<Color> tones;
    for (double t : {0.2, 0.4, 0.6, 0.8}) tones.push_back(layer->call("getColorTone", t));
    // A comparison with fully transparent black, so that a tone left at nothing does not pass.
    EXPECT_FALSE(tones[0] == Color(0, 0, 0, 0));
    // Compares each tone with the ones after it, six pairs for the four tones.
    for (size_t i = 0; i < tones.size(); ++i)
        for (size_t j = i + 1; j < tones.size(); ++j) EXPECT_FALSE(tones[i] == tones[j]) << i << " " << j;

    Node *steam = scripted("Steam", "res://scripts/steam.gd", game, new Node());
    EXPECT_TRUE(bool(steam->call("indicateAchievementProgress", "COINS", 2, 5)));
    EXPECT_TRUE(bool(steam->call("setAchievement", "COINS")));
    EXPECT_TRUE(bool(steam->call("isAchieved", "COINS")));
    EXPECT_FALSE(bool(steam->call("isAchieved", "OTHER")));
    // The isAchieved questions leave no entry, so the log holds just the two calls that report
    // something.
    EXPECT_TRUE(Array(steam->call("getCallLog")) ==
                Array::make("indicateAchievementProgress:COINS:2/5", "setAchievement:COINS"));
}

} // namespace
