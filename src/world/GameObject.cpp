/*
 * Common base of the world objects: it collects the service handles, gives each object its save
 * name and holds the flags that other scripts read and set by name. A kind sets typeName in its
 * constructor and calls readyBase from its own _ready, which fills the handles in a fixed order
 * and builds the save name last. Animations and projectiles go through the shared helpers, which
 * use the handles gathered there. The spawner and the used flag drive the spawn animation, and a
 * controller set here is the one that kinds such as Life and SeaMine tell when they are taken.
 */
#include "world/GameObject.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

namespace pelko {

void GameObject::_register_methods() {
    godot::register_method("_ready", &GameObject::_ready);
    godot::register_method("getType", &GameObject::getType);
    godot::register_method("getSaveName", &GameObject::getSaveName);
    godot::register_method("getSpawnedBy", &GameObject::getSpawnedBy);
    godot::register_method("getGivesScore", &GameObject::getGivesScore);
    godot::register_method("isUsed", &GameObject::isUsed);
    godot::register_method("loadData", &GameObject::loadData);
    godot::register_method("saveData", &GameObject::saveData);
    godot::register_method("setController", &GameObject::setController);
    godot::register_method("setFirst", &GameObject::setFirst);
    godot::register_method("setSpawnedBy", &GameObject::setSpawnedBy);
    godot::register_method("setSpawning", &GameObject::setSpawning);
    godot::register_method("setUsed", &GameObject::setUsed);
    godot::register_method("setGivesScore", &GameObject::setGivesScore);
    godot::register_method("deSpawn", &GameObject::deSpawn);
}

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

void GameObject::_ready() { readyBase(); }
// Empty on purpose of the base: a kind without an override keeps no record between visits.
void GameObject::saveData() {}
void GameObject::loadData() {}

// Stops at the first service that is missing, so the handles after it stay empty and so does
// saveName. A kind can therefore read an empty saveName as a sign that this step did not finish,
// as SeaMine does before it saves or loads.
bool GameObject::readyBase() {
    set_meta("type", typeName);
    PelkoNative *root = PelkoNative::instance();
    if (!root) return false;
    data.set(root->getData());
    if (!data) return failed("!data");
    loader.set(root->getLoader());
    if (!loader) return failed("!loader");
    spawn.set(root->getArea());
    if (!spawn) return failed("!spawn");
    // The animation player is optional: without such a child this step still succeeds, and
    // playAnimation does nothing.
    if (has_node("AnimationPlayer")) {
        animPlayer.set(getChildAs<godot::AnimationPlayer>(this, "AnimationPlayer"));
        if (!animPlayer) return failed("!animPlayer");
    }
    // Joins area and node name, so a node "Heart2" in an area named "cave" is saved as
    // "cave_Heart2". Renaming the node or the area changes the key, and older records are no
    // longer found.
    saveName = godot::String(callByName(spawn.get(), "getAreaName")) + "_" + get_name();
    return true;
}

void GameObject::playAnimation(const char *name) {
    if (godot::AnimationPlayer *a = animPlayer.get()) a->play(name, -1, 1.0, false);
}

// The handle is taken before the call because addSpell runs other code that may free the
// projectile; only one that is still alive and has no parent is queued for freeing.
void GameObject::addProjectile(godot::Node *projectile) {
    Handle<godot::Node> held(projectile);
    callByName(spawn.get(), "addSpell", projectile);
    if (godot::Node *p = held.get()) {
        if (!p->get_parent()) p->queue_free();
    }
}

godot::String GameObject::getType() { return typeName; }
godot::String GameObject::getSaveName() { return saveName; }
godot::String GameObject::getSpawnedBy() { return spawnerName; }
bool GameObject::getGivesScore() { return givesScore; }
bool GameObject::isUsed() { return used; }
void GameObject::setController(godot::Object *c) { controller.set(c); }
void GameObject::setFirst(bool value) { first = value; }
void GameObject::setSpawnedBy(godot::String name) { spawnerName = name; }
void GameObject::setGivesScore(bool value) { givesScore = value; }

// The flag is mirrored into the node's metadata, as the type is, so change it through here and not
// through the field, or the two disagree.
void GameObject::setUsed(bool value) {
    used = value;
    set_meta("used", value);
}

// The value is not stored; it only starts the animation, and an object already used does not play
// it.
void GameObject::setSpawning(bool value) {
    if (value && !used) playAnimation("Spawn");
}

void GameObject::deSpawn() {
    if (animPlayer) playAnimation("Despawn");
    else queue_free();
}

} // namespace pelko
