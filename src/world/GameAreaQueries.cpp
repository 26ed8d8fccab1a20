// Look-ups in the area's containers: by name, path, type and distance, and stepping through doors,
// levers and save areas. Every walk reads the child count again after each child and keeps nothing.

#include "world/GameArea.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

namespace pelko {

namespace {
// Within this distance of the position an object counts as the current one.
constexpr float kCurrentRadius = 32.0f;

// The metadata "type" read as a String, for the stepping walks.
bool typeReads(const godot::Node *child, const godot::String &type) {
    return child->has_meta("type") && godot::String(child->get_meta("type")) == type;
}

// A child's position in its container; a child without one is never near anything.
bool positionOf(godot::Node *child, godot::Vector2 &out) {
    auto *n2d = godot::Object::cast_to<godot::Node2D>(child);
    if (!n2d) return false;
    out = n2d->get_position();
    return true;
}
} // namespace

bool GameArea::hasType(const godot::Node *child, const godot::String &type) {
    return child->has_meta("type") && child->get_meta("type") == godot::Variant(type);
}

godot::Object *GameArea::getEnemies() { return enemiesContainer.get(); }
godot::Object *GameArea::getNpcs() { return npcsContainer.get(); }
godot::Object *GameArea::getObjects() { return objectsContainer.get(); }
godot::Object *GameArea::getStaticObjects() { return staticObjectsContainer.get(); }
godot::Object *GameArea::getPickups() { return pickupsContainer.get(); }
godot::Object *GameArea::getTileMap() { return tileMapLayer.get(); }
godot::Object *GameArea::getAnimMap() { return animMapLayer.get(); }
godot::Object *GameArea::getSecretMap() { return secretMapLayer.get(); }

int64_t GameArea::getEnemyCount() {
    godot::Node *enemies = enemiesContainer.get();
    return enemies ? enemies->get_child_count() : 0;
}

godot::Object *GameArea::nodeNamed(godot::Node *container, const godot::String &name) {
    if (!container) return nullptr;
    const godot::Variant wanted(name);
    for (int64_t i = 0; i < container->get_child_count(); ++i) {
        godot::Node *child = container->get_child(i);
        if (child && callByName(child, "getName") == wanted) return child;
    }
    return nullptr;
}

godot::Object *GameArea::getEnemy(godot::String name) { return nodeNamed(enemiesContainer.get(), name); }
godot::Object *GameArea::getNpc(godot::String name) { return nodeNamed(npcsContainer.get(), name); }

godot::Object *GameArea::getUnit(godot::String name) {
    if (name == godot::String("player")) return getPlayer();
    if (godot::Object *npc = getNpc(name)) return npc;
    return getEnemy(name);
}

godot::Object *GameArea::getBoss() {
    godot::Node *enemies = enemiesContainer.get();
    for (int64_t i = 0; enemies && i < enemies->get_child_count(); ++i) {
        godot::Node *child = enemies->get_child(i);
        if (child && bool(callByName(child, "isBoss"))) return child;
    }
    return nullptr;
}

godot::Node *GameArea::objectAt(const godot::String &path) {
    return findNode(objectsContainer.get(), path.utf8().get_data());
}

godot::Object *GameArea::getObject(godot::String path) { return objectAt(path); }

godot::Object *GameArea::getObjectByType(godot::String type) {
    godot::Node *objects = objectsContainer.get();
    for (int64_t i = 0; objects && i < objects->get_child_count(); ++i) {
        godot::Node *child = objects->get_child(i);
        if (child && hasType(child, type)) return child;
    }
    return nullptr;
}

godot::Object *GameArea::getDoor() { return getObjectByType("door"); }
godot::Object *GameArea::getLever() { return getObjectByType("lever"); }
godot::Object *GameArea::getSaveArea() { return getObjectByType("savearea"); }

// The last match within the distance, not the nearest: callers rely on the child order.
godot::Object *GameArea::lastNear(godot::Node *container, const godot::String *type, godot::Vector2 position,
                                  float distance) {
    godot::Object *result = nullptr;
    for (int64_t i = 0; container && i < container->get_child_count(); ++i) {
        godot::Node *child = container->get_child(i);
        godot::Vector2 at;
        if (!child || (type && !hasType(child, *type)) || !positionOf(child, at)) continue;
        if (at.distance_to(position) < distance) result = child;
    }
    return result;
}

godot::Object *GameArea::getEnemyNear(godot::Vector2 position, float distance) {
    return lastNear(enemiesContainer.get(), nullptr, position, distance);
}
godot::Object *GameArea::getObjectNear(godot::Vector2 position, float distance) {
    return lastNear(objectsContainer.get(), nullptr, position, distance);
}
godot::Object *GameArea::getObjectNearByType(godot::String type, godot::Vector2 position, float distance) {
    return lastNear(objectsContainer.get(), &type, position, distance);
}

godot::Object *GameArea::getNextObjectByType(godot::String type, godot::Vector2 position) {
    godot::Node *objects = objectsContainer.get();
    bool marked = false;
    for (int64_t i = 0; objects && i < objects->get_child_count(); ++i) {
        godot::Node *child = objects->get_child(i);
        godot::Vector2 at;
        if (!child || !typeReads(child, type) || !positionOf(child, at)) continue;
        if (at.distance_to(position) < kCurrentRadius) marked = true;
        else if (marked) return child;
    }
    // No current object, or the current one is the last of its type: start again at the first.
    return getObjectByType(type);
}

godot::Object *GameArea::getNextDoor(godot::Vector2 position) { return getNextObjectByType("door", position); }
godot::Object *GameArea::getNextLever(godot::Vector2 position) { return getNextObjectByType("lever", position); }

godot::Object *GameArea::stepSaveArea(godot::Vector2 position, bool forwards) {
    PelkoNative *root = PelkoNative::instance();
    godot::Object *map = root ? root->getMap() : nullptr;
    if (!map) return nullptr; // without the map nothing counts as discovered
    const godot::String type("savearea");
    bool marked = false;
    // Two walks: the mark survives into the second, so the step wraps past the end.
    for (int walk = 0; walk < 2; ++walk) {
        godot::Node *objects = objectsContainer.get();
        if (!objects) return nullptr;
        const int64_t step = forwards ? 1 : -1;
        for (int64_t i = forwards ? 0 : objects->get_child_count() - 1; i >= 0 && i < objects->get_child_count();
             i += step) {
            godot::Node *child = objects->get_child(i);
            godot::Vector2 at;
            if (!child || !typeReads(child, type) || !positionOf(child, at)) continue;
            if (!bool(callByName(map, "isPositionDiscovered", at))) continue;
            if (at.distance_to(position) < kCurrentRadius) marked = true;
            else if (marked) return child;
        }
    }
    return nullptr;
}

godot::Object *GameArea::getNextSaveArea(godot::Vector2 position) { return stepSaveArea(position, true); }
godot::Object *GameArea::getPrevSaveArea(godot::Vector2 position) { return stepSaveArea(position, false); }

} // namespace pelko
