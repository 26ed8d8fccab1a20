/*
 * Decides once, from saved records, whether a door stands open, and lets scripts open, close and
 * query it by name. _physics_process makes that decision on its first run and then switches itself
 * off. Either key is enough to open the door, and a door with neither key opens too.
 */
#include "world/Door.hpp"

#include "core/Calls.hpp"

namespace pelko {

void Door::_register_methods() {
    GameObject::_register_methods();
    godot::register_property("enemyString", &Door::enemyString, godot::String(""));
    godot::register_property("leverString", &Door::leverString, godot::String(""));
    godot::register_method("_physics_process", &Door::_physics_process);
    godot::register_method("isOpen", &Door::isOpen);
    godot::register_method("isClosed", &Door::isClosed);
    godot::register_method("open", &Door::open);
    godot::register_method("close", &Door::close);
}

Door::Door() { typeName = "door"; }

void Door::_ready() {
    readyBase();
    animPlayer.set(getChildAs<godot::AnimationPlayer>(this, "AnimationPlayer"));
    if (!animPlayer) return failMark("!animPlayer");
    if (!is_visible()) queue_free();
}

// This cannot move to _ready: Godot readies children first, so a door inside the area is ready
// before GameArea::_ready calls the loader's loadData.
void Door::_physics_process(float) {
    godot::Object *store = data.get();
    // The record alone proves no kill: EnemyController also writes it with firstKill still true.
    if (!enemyString.empty() && bool(callByName(store, "hasGameData", enemyString))) {
        // The guarding controller's record: its enemy has been killed once "firstKill" is false.
        godot::Dictionary record = callByName(store, "getGameData", enemyString);
        if (!bool(record.get("firstKill", false))) open();
    }
    if (!leverString.empty() && bool(callByName(store, "hasGameData", leverString)) &&
        bool(callByName(store, "getGameData", leverString)))
        open();
    if (enemyString.empty() && leverString.empty()) open();
    // Saved state is read once, on the first frame.
    set_physics_process(false);
}

bool Door::isOpen() { return !closed; }
bool Door::isClosed() { return closed; }

void Door::open() {
    playAnimation("Open");
    closed = false;
}

void Door::close() {
    playAnimation("Close");
    closed = true;
}

} // namespace pelko
