#include "GameFixture.hpp"

#include "core/PelkoNative.hpp"
#include "core/Calls.hpp"

#include "runtime/world/Input.hpp"

#include "scenes/UnitScene.hpp"

#include <datapack/Services.hpp>

#include <cctype>

namespace testing_support {

void ensureLibrary() {
    static bool loaded = false;
    if (loaded) return;
    // Set before the work starts, so a nested call returns at once.
    loaded = true;
    datapack::register_scripts();
    eng::load_linked_plugin(kLinkedLibrary, godot_gdnative_init, godot_nativescript_init, godot_gdnative_terminate);
}

eng::Node *makeNode(const char *engine_class, const char *name, const char *script) {
    return scenes::node(engine_class, name, script);
}

std::string testName(const std::string &label) {
    std::string name = label.empty() ? "none" : label;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// Translations, input actions and their state live for the process: a test that failed before
// its own clean-up must not hand them to the next.
void GameTest::clearSharedState() {
    eng::clear_translations();
    eng::InputMap::get()->clear();
    eng::InputSingleton::get()->reset();
}

void GameTest::SetUp() {
    ensureLibrary();
    pelko::PelkoNative::resetInstanceForTests();
    pelko::Random::seed(1);
    eng::Log::clear();
    clearSharedState();
    tree = new eng::SceneTree();
}

void GameTest::TearDown() {
    delete tree;
    tree = nullptr;
    pelko::PelkoNative::resetInstanceForTests();
    clearSharedState();
}

} // namespace testing_support
