/*
 * Registers the pack's script classes and builds the service nodes that carry three of them.
 * Registration runs once per process and comes before any node here gets its script, because
 * scripts are attached by path. Each service node is named, given its script and then put under
 * the root, and the typed lookups at the end lead from such a node back to its script object.
 */
#include "Services.hpp"

#include "scripts/CameraControllerScript.hpp"
#include "scripts/MapScript.hpp"
#include "scripts/PlatformScripts.hpp"
#include "scripts/RootScript.hpp"
#include "scripts/extra/BehaviourScripts.hpp"
#include "scripts/objects/ObjectScripts.hpp"
#include "scripts/ui/BubbleScript.hpp"
#include "scripts/ui/DialogScript.hpp"
#include "scripts/ui/MenuScript.hpp"

namespace datapack {

void register_scripts() {
    static bool done = false;
    if (done) return;
    // Shared by the whole process, so start_main_scene and add_services can both call this without
    // caring which comes first. A new script class needs its line below, or its path stays unknown
    // when a node asks for it.
    done = true;
    DataScript::register_class();
    LoaderScript::register_class();
    InputScript::register_class();
    RootScript::register_class();
    MapScript::register_class();
    ScreenLayerScript::register_class();
    SteamScript::register_class();
    CameraControllerScript::register_class();
    DialogScript::register_class();
    MenuScript::register_class();
    BubbleScript::register_class();
    LeverScript::register_class();
    SaveAreaScript::register_class();
    VendorScript::register_class();
    SwitchableScript::register_class();
    DestructibleScript::register_class();
    AreaChangeScript::register_class();
    AreaExtraScript::register_class();
    PatrolScript::register_class();
    FollowerScript::register_class();
    CasterScript::register_class();
    BossScript::register_class();
    WalkerScript::register_class();
    HazardScript::register_class();
    MineDriftScript::register_class();
}

namespace {

eng::Node *add_service(eng::SceneTree &tree, const char *name, const char *script) {
    auto *node = new eng::Node();
    // The name is set before the node joins the root, because others find the service by it:
    // DataScript, for one, looks up "loader" there.
    node->set_name(name);
    // Attached before it enters the tree, so that its ready and processing start with it.
    eng::attach_script(node, script);
    tree.get_root()->add_child(node);
    return node;
}

} // namespace

Services add_services(eng::SceneTree &tree, bool with_data, bool with_loader, bool with_input) {
    // Done here so that callers need no registration step of their own before asking for services.
    register_scripts();
    Services s;
    if (with_data) s.data = add_service(tree, "data", DataScript::kPath);
    if (with_loader) s.loader = add_service(tree, "loader", LoaderScript::kPath);
    if (with_input) s.input = add_service(tree, "input", InputScript::kPath);
    return s;
}

// The template argument picks the script class looked for on the node. Callers get the C++ object
// and can use it directly instead of calling by name.
DataScript *data_of(eng::Node *node) { return eng::host_script<DataScript>(node); }
LoaderScript *loader_of(eng::Node *node) { return eng::host_script<LoaderScript>(node); }
InputScript *input_of(eng::Node *node) { return eng::host_script<InputScript>(node); }

} // namespace datapack
