/*
 * Turns a scene file into running nodes under the tree's root. The scripts are registered, the
 * scene is loaded and instanced, and its top node is either taken apart into its children or kept
 * whole. The "data" node is then configured while everything is still outside the tree, and the
 * nodes are added one by one. Failures come back as null with a reason.
 */
#include "MainScene.hpp"

#include "Services.hpp"
#include "runtime/Log.hpp"
#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"

#include <vector>

namespace datapack {

namespace {

// The engine errors the failed load wrote, which name the file and line.
std::string recent_errors(size_t from) {
    std::string out;
    const auto &lines = eng::Log::lines();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].kind == eng::LogLine::ERROR) out += "\n  " + lines[i].text;
    return out;
}

} // namespace

eng::Node *start_main_scene(eng::SceneTree &tree, const std::string &path, const MainSceneOptions &options,
                            std::string *error) {
    register_scripts();
    auto fail = [error](const std::string &why) -> eng::Node * {
        if (error) *error = why;
        return nullptr;
    };
    size_t log_start = eng::Log::lines().size();
    eng::Ref<eng::Resource> res = eng::load_resource(path, "PackedScene");
    // Null both when nothing was loaded and when the resource is of another type, so one check
    // covers the two.
    auto *scene = dynamic_cast<eng::PackedScene *>(res.ptr());
    if (!scene) return fail("the scene " + path + " does not load" + recent_errors(log_start));
    eng::Node *top = scene->instance();
    if (!top) return fail("the scene " + path + " does not instance" + recent_errors(log_start));

    std::vector<eng::Node *> nodes;
    bool stands_for_root = top->get_name() == eng::String("root");
    if (stands_for_root) {
        nodes = top->children();
        // The loop runs over the copied list, since remove_child changes the top node's own. The
        // children must be detached before their old parent is destroyed.
        for (eng::Node *n : nodes) top->remove_child(n);
        eng::destroy(top);
    } else {
        nodes.push_back(top);
    }
    // Before anything is ready: the first _ready may already read the saves.
    for (eng::Node *n : nodes)
        if (!options.user_dir.empty() && n->get_name() == eng::String("data") && n->has_method("setUserDir"))
            n->call("setUserDir", eng::String(options.user_dir));
    for (eng::Node *n : nodes)
        if (options.mode >= 0 && n->get_name() == eng::String("data") && n->has_method("setGameData"))
            n->call("setGameData", "mode", int64_t(options.mode));
    // A node may be gone once add_child returns, as its ready code runs in there. The id is
    // therefore taken beforehand and looked up afterwards, without touching n itself.
    eng::Node *last = nullptr;
    for (eng::Node *n : nodes) {
        uint64_t id = n->get_instance_id();
        tree.get_root()->add_child(n);
        if (eng::ObjectDB::get(id) == n) last = n;
    }
    if (!last) return fail("the scene " + path + " holds no node to run");
    return last;
}

} // namespace datapack
