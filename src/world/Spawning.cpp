/*
 * Finds the nodes and values a spawn controller works with. The data and area handles that
 * takeControllerServices fills are what gameClock and controllerSaveName are built to read. Both
 * go through metadata or calls by name, so a renamed key or method shows up only at run time.
 */
#include "world/Spawning.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"
#include "core/Resources.hpp"

#include <Dictionary.hpp>

namespace pelko {

// Handles filled before a failure stay set, so the returned bool is what tells whether all three
// are there.
bool takeControllerServices(Handle<> &data, Handle<> &loader, Handle<> &area, const char *areaMark) {
    PelkoNative *root = PelkoNative::instance();
    if (!root) return false; // "!sn" is the accessor's
    data.set(root->getData());
    if (!data) return failed("!data");
    loader.set(root->getLoader());
    if (!loader) return failed("!loader");
    area.set(root->getArea());
    if (!area) return failed(areaMark);
    return true;
}

godot::String controllerSaveName(godot::Object *area, const godot::Node *controller) {
    godot::String name = callByName(area, "getAreaName");
    if (name.empty()) godot::Godot::print("warning: unspecified area name");
    return name + "_" + controller->get_name();
}

float gameClock(godot::Object *data) {
    if (!data || !data->has_meta("gameData")) return 0.0f;
    godot::Variant store = data->get_meta("gameData");
    // Metadata can hold a value of another type; that counts as no clock.
    if (store.get_type() != godot::Variant::DICTIONARY) return 0.0f;
    return float(godot::Dictionary(store).get("gameTime"));
}

godot::Ref<godot::PackedScene> loadSpawnScene(const godot::String &path) {
    // An empty path yields an empty scene without asking the loader.
    return path.empty() ? godot::Ref<godot::PackedScene>() : loadScene(path);
}

} // namespace pelko
