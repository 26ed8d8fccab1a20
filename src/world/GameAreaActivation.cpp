// Activation near a position, switching and removing objects, projectiles, and the behaviour
// script's hooks.

#include "world/GameArea.hpp"

#include "core/Calls.hpp"

namespace pelko {

namespace {
// Within this distance of the position an object or character can be activated.
constexpr float kActivationRadius = 32.0f;

bool closeTo(godot::Node *child, const godot::Vector2 &position) {
    auto *n2d = godot::Object::cast_to<godot::Node2D>(child);
    return n2d && n2d->get_position().distance_to(position) < kActivationRadius;
}

// Asks a child whether it can be activated at the position and, when it can, activates it; the
// answer's script may free the child, so it is looked up again by its id before the second call.
void activateIfAble(godot::Node *child, const godot::Vector2 &position) {
    Handle<godot::Node> held(child);
    if (!bool(callByName(child, "canActivate", position))) return;
    callByName(held.get(), "onActivate");
}
} // namespace

bool GameArea::canActivateNear(godot::Vector2 position) {
    godot::Node *objects = objectsContainer.get();
    for (int64_t i = 0; objects && i < objects->get_child_count(); ++i) {
        godot::Node *child = objects->get_child(i);
        if (!child || !closeTo(child, position) || !child->has_method("canActivate")) continue;
        if (bool(callByName(child, "canActivate", position))) return true;
    }
    // Every character answers canActivate (the unit base has it), so it is not asked for first.
    godot::Node *npcs = npcsContainer.get();
    for (int64_t i = 0; npcs && i < npcs->get_child_count(); ++i) {
        godot::Node *child = npcs->get_child(i);
        if (child && closeTo(child, position) && bool(callByName(child, "canActivate", position))) return true;
    }
    return false;
}

void GameArea::onActivateNear(godot::Vector2 position) {
    // No distance limit: each object's own canActivate decides, and every one that agrees is used.
    godot::Node *objects = objectsContainer.get();
    for (int64_t i = 0; objects && i < objects->get_child_count(); ++i) {
        godot::Node *child = objects->get_child(i);
        if (child && child->has_method("canActivate")) activateIfAble(child, position);
    }
    godot::Node *npcs = npcsContainer.get();
    for (int64_t i = 0; npcs && i < npcs->get_child_count(); ++i) {
        if (godot::Node *child = npcs->get_child(i)) activateIfAble(child, position);
    }
}

void GameArea::enableObject(godot::String path) { callByName(objectAt(path), "enable"); }
void GameArea::disableObject(godot::String path) { callByName(objectAt(path), "disable"); }

void GameArea::despawnObjectsByType(godot::String type) {
    // The objects made from tiles are of the same types ("spike", "lava"), so both containers count.
    for (godot::Node *container : {objectsContainer.get(), static_cast<godot::Node *>(staticObjectsContainer.get())}) {
        for (int64_t i = 0; container && i < container->get_child_count(); ++i) {
            godot::Node *child = container->get_child(i);
            if (child && hasType(child, type)) callByName(child, "deSpawn");
        }
    }
}

void GameArea::despawnSpawnedBy(godot::String name) {
    // An empty spawner name means "placed in the scene": matching it would remove every placed
    // object and every enemy that is nobody's minion.
    if (name.empty()) return;
    const godot::Variant spawner(name);
    godot::Node *enemies = enemiesContainer.get();
    for (int64_t i = 0; enemies && i < enemies->get_child_count(); ++i) {
        godot::Node *child = enemies->get_child(i);
        if (child && callByName(child, "getSpawnedBy") == spawner) callByName(child, "deSpawn");
    }
    godot::Node *objects = objectsContainer.get();
    for (int64_t i = 0; objects && i < objects->get_child_count(); ++i) {
        godot::Node *child = objects->get_child(i);
        if (child && child->has_method("getSpawnedBy") && callByName(child, "getSpawnedBy") == spawner)
            callByName(child, "deSpawn");
    }
}

void GameArea::addSpell(godot::Object *spell) {
    godot::Node2D *spells = spellsContainer.get();
    auto *node = godot::Object::cast_to<godot::Node>(spell);
    if (spells && node) spells->add_child(node);
}

bool GameArea::customEvent(int64_t id) {
    return bool(callHook(behaviourScript.get(), hooks::customEvent, false, this, id));
}

void GameArea::onPlayerHit(int64_t value) {
    callHook(behaviourScript.get(), hooks::onPlayerHit, godot::Variant(), this, value);
}

void GameArea::onActivateObject(godot::Object *object) {
    callHook(behaviourScript.get(), hooks::onActivateObject, godot::Variant(), this, object);
}

void GameArea::skipCutscene() { callHook(behaviourScript.get(), hooks::skipCutscene, godot::Variant(), this); }

godot::String GameArea::musicTrack() {
    if (!hookAvailable(behaviourScript.get(), hooks::musicTrack)) return musicTheme;
    return godot::String(callByName(behaviourScript.get(), hooks::musicTrack.name));
}

} // namespace pelko
