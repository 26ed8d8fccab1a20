// Every failure mark the library can write, provoked: the reference game started with each service
// left out and with each resource the library loads missing, and each class's scene from the data
// pack readied in the demo level with each of its nodes taken out in turn. Nothing crashes, the
// node stays in the tree, and every mark in the library's sources is met at least once.

#include "GameFixture.hpp"

#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ScriptResources.hpp"

#include "core/PelkoNative.hpp"

#include <datapack/Services.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kSourceRoot = std::string(PELKO_TEST_FIXTURES) + "/../..";

// The marks written in the library's sources: the literal of every failMark and failed call, and
// the controllers' own area marks.
std::set<std::string> marksInSources() {
    std::set<std::string> out;
    const std::regex literal(R"re((?:failMark|failed|takeControllerServices\([^;]*)\(?\s*"(![^"]*)")re");
    for (auto &e : fs::recursive_directory_iterator(kSourceRoot + "/src")) {
        if (e.path().extension() != ".cpp") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it) out.insert((*it)[1]);
    }
    return out;
}

// The marks in what the library wrote: each starts with '!' and they follow each other unbroken.
std::set<std::string> marksIn(const std::string &written, const std::set<std::string> &known) {
    std::set<std::string> out;
    for (const std::string &m : known)
        if (written.find(m) != std::string::npos) out.insert(m);
    return out;
}

// The main scene's services, by path under the tree's root.
const char *const kServices[] = {"data", "loader", "input", "achievements_core", "PelkoNative", "Root/Hud", "Root/Map"};

// The resources the library loads by path.
const char *const kResources[] = {
    "scenes/cameraController.tscn", "scenes/player.tscn", "scenes/sword.tscn", "scenes/sword2.tscn",
    "scenes/sword3.tscn", "scenes/spells/shuriken.tscn", "scenes/spells/arrow.tscn", "scenes/spells/mine_spike.tscn",
    "scenes/spells/fireball.tscn", "scenes/ui/dialog_pop.tscn", "scenes/enemies/patroller.tscn",
    "scenes/pickups/heart.tscn"};

class FailureMarks : public ::testing::Test {
protected:
    void SetUp() override {
        ensureLibrary();
        datapack::register_scripts();
        previousRoot_ = eng::resource_root();
        known_ = marksInSources();
        ASSERT_FALSE(known_.empty());
    }
    void TearDown() override {
        eng::clear_native_library_overrides();
        eng::set_resource_root(previousRoot_);
        pelko::PelkoNative::resetInstanceForTests();
        std::string line;
        for (const std::string &m : known_)
            if (!provoked_.count(m)) line += " " + m;
        std::printf("failure marks: %zu provoked of %zu the library writes%s%s\n", provoked_.size(), known_.size(),
                    line.empty() ? "" : "; not provoked:", line.c_str());
    }

    // The game started from the resource root with `dropped` left out of the main scene; `edit`
    // runs on the level once it is ready. The marks written meanwhile are kept.
    void play(const std::string &root, const std::string &dropped,
              const std::function<void(eng::SceneTree &, eng::Node *)> &edit = nullptr) {
        pelko::PelkoNative::resetInstanceForTests();
        eng::set_resource_root(root);
        eng::set_native_library_override(
            "res://bin/libpelkonative.so",
            eng::LinkedPlugin{kLinkedLibrary, godot_gdnative_init, godot_nativescript_init, godot_gdnative_terminate});
        auto *tree = new eng::SceneTree();
        {
            MarkCapture marks;
            eng::Ref<eng::Resource> res = eng::load_resource("res://main.tscn", "PackedScene");
            auto *scene = dynamic_cast<eng::PackedScene *>(res.ptr());
            eng::Node *top = scene ? scene->instance() : nullptr;
            ASSERT_NE(top, nullptr);
            if (!dropped.empty()) eng::destroy(top->get_node(NodePath(dropped.c_str())));
            std::vector<eng::Node *> nodes = top->children();
            for (eng::Node *n : nodes) top->remove_child(n);
            eng::destroy(top);
            for (eng::Node *n : nodes) tree->get_root()->add_child(n);
            tree->step(3, 1.0 / 64);
            if (edit) edit(*tree, tree->get_root()->get_node_or_null(NodePath("Root/Level")));
            tree->step(2, 1.0 / 32);
            for (const std::string &m : marksIn(marks.take(), known_)) provoked_.insert(m);
        }
        delete tree;
        eng::clear_native_library_overrides();
    }

    std::set<std::string> known_, provoked_;
    std::string previousRoot_;
};

// The nodes of a scene below its top, by path, parents first.
void pathsBelow(const std::string &prefix, eng::Node *n, std::vector<std::string> &out) {
    for (eng::Node *c : n->children()) {
        std::string path = prefix + String(c->get_name()).std_str();
        out.push_back(path);
        pathsBelow(path + "/", c, out);
    }
}

} // namespace

TEST_F(FailureMarks, EveryMarkTheLibraryWritesIsProvokedAndNoNodeIsLost) {
    // Each node of the main scene left out in turn: the services, and the display's and the map's own nodes.
    {
        eng::set_resource_root(PELKO_DATA_DIR);
        eng::Ref<eng::Resource> res = eng::load_resource("res://main.tscn", "PackedScene");
        auto *scene = dynamic_cast<eng::PackedScene *>(res.ptr());
        eng::Node *top = scene ? scene->instance() : nullptr;
        ASSERT_NE(top, nullptr);
        std::vector<std::string> parts;
        pathsBelow("", top, parts);
        eng::destroy(top);
        for (const char *service : kServices) ASSERT_NE(std::find(parts.begin(), parts.end(), service), parts.end());
        for (const std::string &part : parts) {
            SCOPED_TRACE("main scene without " + part);
            play(PELKO_DATA_DIR, part);
        }
    }

    // Each resource missing: a copy of the data pack without it.
    fs::path copy = fs::temp_directory_path() / ("pelko-marks-" + std::to_string(getpid()));
    for (const char *resource : kResources) {
        SCOPED_TRACE(resource);
        fs::remove_all(copy);
        fs::copy(PELKO_DATA_DIR, copy, fs::copy_options::recursive);
        ASSERT_TRUE(fs::remove(copy / resource)) << resource;
        play(copy.string(), "");
    }
    // The camera controller's scene without its camera.
    {
        fs::remove_all(copy);
        fs::copy(PELKO_DATA_DIR, copy, fs::copy_options::recursive);
        fs::path file = copy / "scenes/cameraController.tscn";
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        size_t at = text.find("[node name=\"Camera2D\"");
        ASSERT_NE(at, std::string::npos);
        size_t next = text.find("\n[", at + 1);
        text.erase(at, next == std::string::npos ? std::string::npos : next + 1 - at);
        std::ofstream(file) << text;
        play(copy.string(), "");
    }
    fs::remove_all(copy);

    // Each class's scene readied in the level with one of its nodes taken out; it stays in the tree.
    std::vector<std::string> scenes;
    for (auto &e : fs::recursive_directory_iterator(std::string(PELKO_DATA_DIR) + "/scenes"))
        if (e.path().extension() == ".tscn") scenes.push_back(e.path().string());
    std::sort(scenes.begin(), scenes.end());
    for (const std::string &file : scenes) {
        std::string path = "res://" + file.substr(std::string(PELKO_DATA_DIR).size() + 1);
        eng::set_resource_root(PELKO_DATA_DIR);
        eng::Ref<eng::Resource> res = eng::load_resource(path, "PackedScene");
        auto *scene = dynamic_cast<eng::PackedScene *>(res.ptr());
        eng::Node *probe = scene ? scene->instance() : nullptr;
        if (!probe) continue;
        bool library = probe->get_script_instance() && probe->get_script_instance()->cls->native;
        std::vector<std::string> parts{""};
        pathsBelow("", probe, parts);
        eng::destroy(probe);
        if (!library) continue;
        for (const std::string &part : parts) {
            SCOPED_TRACE(path + " without " + (part.empty() ? "nothing" : part));
            play(PELKO_DATA_DIR, "", [&](eng::SceneTree &tree, eng::Node *level) {
                ASSERT_NE(level, nullptr);
                eng::Node *area = level->get_child_count() ? level->get_child(0) : nullptr;
                ASSERT_NE(area, nullptr);
                eng::Node *n = scene->instance();
                if (!part.empty()) eng::destroy(n->get_node(NodePath(part.c_str())));
                uint64_t id = n->get_instance_id();
                area->get_node(NodePath("Objects"))->add_child(n);
                tree.step(2, 1.0 / 32);
                auto *still = dynamic_cast<eng::Node *>(eng::ObjectDB::get(id));
                EXPECT_TRUE(still && still->is_inside_tree()) << "the node left the tree";
            });
        }
    }

    // No area at all: the main scene without its "Root", each class's scene under the tree's root.
    for (const std::string &file : scenes) {
        std::string path = "res://" + file.substr(std::string(PELKO_DATA_DIR).size() + 1);
        SCOPED_TRACE(path + " without an area");
        play(PELKO_DATA_DIR, "Root", [&](eng::SceneTree &tree, eng::Node *) {
            // The root object is readied as the game's root would ready it, with no level to hand out.
            tree.get_root()->get_node(NodePath("PelkoNative"))->call("onReady");
            eng::Ref<eng::Resource> res = eng::load_resource(path, "PackedScene");
            auto *scene = dynamic_cast<eng::PackedScene *>(res.ptr());
            eng::Node *n = scene ? scene->instance() : nullptr;
            if (!n) return;
            uint64_t id = n->get_instance_id();
            tree.get_root()->add_child(n);
            tree.step(2, 1.0 / 32);
            auto *still = dynamic_cast<eng::Node *>(eng::ObjectDB::get(id));
            EXPECT_TRUE(still && still->is_inside_tree()) << "the node left the tree";
        });
    }

    // Set-up run by name on a node outside any tree, and the map helper given no scene.
    {
        MarkCapture marks;
        for (eng::ScriptClass *cls : eng::ScriptRegistry::order()) {
            if (!cls->native || cls->name == "Probe") continue;
            eng::Node *n = makeNode(cls->engine_base.c_str(), "Outside", cls->name.c_str());
            n->call("_ready");
            if (cls->name == "MapHelper") n->call("init", Variant());
            eng::destroy(n);
        }
        for (const std::string &m : marksIn(marks.take(), known_)) provoked_.insert(m);
    }

    // A character whose drop is a scene that is not there, killed.
    play(PELKO_DATA_DIR, "", [&](eng::SceneTree &tree, eng::Node *level) {
        eng::Node *npc = level->get_node_or_null(NodePath("demo/Npcs/Patroller"));
        ASSERT_NE(npc, nullptr);
        npc->set("dropItem", "res://scenes/pickups/nothing.tscn");
        npc->call("setSpawning", false);
        npc->call("hit", 1000.0, Variant());
        tree.step(60, 1.0 / 32);
    });

    // What no data pack can bring about: the fallback root object not allocated, a tree without a
    // root viewport, an arrow scene that loads but does not instance.
    const std::set<std::string> unreachable = {"!sn", "!root", "!bi"};
    for (const std::string &m : known_)
        if (!unreachable.count(m)) EXPECT_TRUE(provoked_.count(m)) << m << " is never provoked";
}
