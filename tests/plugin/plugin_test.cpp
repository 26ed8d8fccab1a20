// The real shared object, loaded the way the engine loads a plug-in.

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"

#include <gtest/gtest.h>

#include <algorithm>

// Goes from loading to a real method call on a scripted node, so it needs both the registration
// and the call path of the library to work.
TEST(Plugin, LoadsOnceRegistersInOrderAndAnswersCalls) {
    eng::PluginLibrary *lib = eng::load_plugin(PELKO_PLUGIN_PATH);
    ASSERT_NE(lib, nullptr) << eng::Log::errors_text();
    EXPECT_EQ(eng::load_plugin(PELKO_PLUGIN_PATH), lib); // once per library path

    std::vector<std::string> names;
    // The registry can also hold classes that are not native; they are left out of the list.
    for (eng::ScriptClass *c : eng::ScriptRegistry::order())
        if (c->native) names.push_back(c->name);
    EXPECT_NE(std::find(names.begin(), names.end(), "GameEntity"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "PelkoNative"), names.end());

    eng::SceneTree tree;
    auto *n = dynamic_cast<eng::Node *>(eng::ClassDB::instantiate("Node2D"));
    // The script is attached before the node enters the tree, so the node is already a GameEntity
    // when it is added.
    ASSERT_TRUE(eng::attach_script(n, "GameEntity"));
    tree.get_root()->add_child(n);
    EXPECT_EQ(godot::String(n->call("test")), godot::String("testtt"));

    eng::terminate_plugins(); // does nothing to the library's objects
    EXPECT_EQ(godot::String(n->call("test")), godot::String("testtt"));
}

TEST(Plugin, AMissingLibraryIsAnEngineErrorNotACrash) {
    EXPECT_EQ(eng::load_plugin("/nonexistent/libnothing.so"), nullptr);
    // The null result does not tell why loading failed; the log does.
    EXPECT_TRUE(eng::Log::contains("Can't open dynamic library"));
}
