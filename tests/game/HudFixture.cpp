/*
 * Instances the data pack's display scene and builds the small tree it runs in. start() assembles
 * "Root" with the map double and the display while detached, then puts the root object and "Root"
 * into the tree. What a test changes in process-wide state is put back, by instanceDisplayScene
 * itself or by TearDown.
 */
#include "HudFixture.hpp"

#include "runtime/Singletons.hpp"
#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ScriptResources.hpp"

namespace testing_support {

eng::Node *instanceDisplayScene() {
    ensureLibrary();
    std::string previous = eng::resource_root();
    eng::set_resource_root(PELKO_DATA_DIR);
    // The pack's library entry names the plug-in this test links in.
    eng::set_native_library_override(
        "res://bin/libpelkonative.so",
        eng::LinkedPlugin{kLinkedLibrary, godot_gdnative_init, godot_nativescript_init, godot_gdnative_terminate});
    eng::Ref<eng::Resource> res = eng::load_resource("res://scenes/ui/hud.tscn", "PackedScene");
    // A failed load or another resource type ends as null rather than an early return, so the
    // override and the resource root are still restored below.
    auto *scene = dynamic_cast<eng::PackedScene *>(res.ptr());
    eng::Node *node = scene ? scene->instance() : nullptr;
    eng::clear_native_library_overrides();
    eng::set_resource_root(previous);
    return node;
}

void HudTest::SetUp() {
    GameTest::SetUp();
    Recorder::registerScript();
    Recorder::log().clear();
    services = datapack::Services{};
    hud = map = nullptr;
}

void HudTest::TearDown() {
    eng::PerformanceSingleton::get()->clear_monitor_overrides();
    GameTest::TearDown();
}

void HudTest::start(bool withServices, const std::function<void(eng::Node *)> &edit) {
    if (withServices) services = datapack::add_services(*tree);
    eng::Node *r = makeNode("Node2D", "Root");
    map = makeRecorder("Node", "Map");
    r->add_child(map);
    hud = instanceDisplayScene();
    ASSERT_NE(hud, nullptr);
    if (edit) edit(hud);
    r->add_child(hud);
    eng::Node *pn = makeNode("Node", "PelkoNative", "PelkoNative");
    root()->add_child(pn);
    root()->add_child(r);
    // The root object entered the tree before "Root" did, so its lookup is run by hand now that
    // "Hud" and "Map" can be found.
    pn->call("onReady");
}

} // namespace testing_support
