#pragma once
// What the two spawn controllers share: their service nodes, their save name, the game clock they
// count on and the scenes they spawn.

#include "core/Handle.hpp"

#include <Godot.hpp>
#include <Node.hpp>
#include <PackedScene.hpp>

namespace pelko {

// Takes `data`, `loader` and the current area from the root object; false after the failure mark
// of the first one missing ("!sn", "!data", "!loader", then `areaMark`).
bool takeControllerServices(Handle<> &data, Handle<> &loader, Handle<> &area, const char *areaMark);

// The area's name, "_" and the controller's node name; an unnamed area is warned about.
godot::String controllerSaveName(godot::Object *area, const godot::Node *controller);

// The game clock as the `data` node keeps it in its "gameData" metadata; 0 without one.
float gameClock(godot::Object *data);

// A scene by resource path, through the engine's loader with its cache; empty when it does not load.
godot::Ref<godot::PackedScene> loadSpawnScene(const godot::String &path);

} // namespace pelko
