/*
 * Starts the data pack's main scene on a new tree for each test, after pointing resource paths at
 * the pack and its native library at the linked code.
 */
#include "DemoFixture.hpp"

#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ScriptResources.hpp"

#include <datapack/MainScene.hpp>

namespace testing_support {

void DemoTest::SetUp() {
    GameTest::SetUp();
    eng::set_resource_root(PELKO_DATA_DIR);
    // The pack's library entry names the plug-in this test links in.
    eng::set_native_library_override(
        "res://bin/libpelkonative.so",
        eng::LinkedPlugin{kLinkedLibrary, godot_gdnative_init, godot_nativescript_init, godot_gdnative_terminate});
    std::string error;
    game = datapack::start_main_scene(*tree, "res://main.tscn", {}, &error);
    ASSERT_NE(game, nullptr) << error;
}

void DemoTest::TearDown() {
    // The overrides are not tied to the tree, so they are cleared separately.
    eng::clear_native_library_overrides();
    GameTest::TearDown();
}

} // namespace testing_support
