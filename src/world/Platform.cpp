/*
 * Connects the swinging child's area to the player, who is told on entering which node to follow
 * and on leaving that the carry is over. The movement itself and its settings come from
 * SwingObject; this class adds the lookup of the moving child and the two body handlers. _ready
 * has to find that child before a body enters, as its handle is what the player receives.
 */
#include "world/Platform.hpp"

#include "core/Calls.hpp"

#include <Area2D.hpp>

namespace pelko {

void Platform::_register_methods() {
    GameObject::_register_methods();
    // motion and cycle are inherited, so a pointer to them has the base class in its type; the
    // template arguments are written out to register them for Platform.
    godot::register_property<Platform, godot::Vector2>("motion", &Platform::motion, godot::Vector2(0, 0));
    godot::register_property<Platform, float>("cycle", &Platform::cycle, 1.0f);
    registerAs<Platform>("_physics_process", &Platform::_physics_process);
    registerAs<Platform>("_onBodyEnter", &Platform::_onBodyEnter);
    registerAs<Platform>("_onBodyExit", &Platform::_onBodyExit);
    registerAs<Platform>("getPosition", &Platform::getPosition);
    registerAs<Platform>("setMotion", &Platform::setMotion);
    registerAs<Platform>("setCycle", &Platform::setCycle);
    registerAs<Platform>("saveData", &Platform::saveData);
    registerAs<Platform>("loadData", &Platform::loadData);
}

// Set in the constructor because readyBase copies it into the metadata during _ready.
Platform::Platform() { typeName = "platform"; }

void Platform::_ready() {
    readyBase(); // without the services the platform still moves; it only keeps no record
    moving.set(getChildAs<godot::Node2D>(this, "Platform"));
    // The area is a child of the moving node and so travels with it. Without the area the platform
    // carries nobody, but the rest of _ready still runs.
    if (auto *area = getChildAs<godot::Area2D>(this, "Platform/Area2D")) {
        area->connect("body_entered", this, "_onBodyEnter");
        area->connect("body_exited", this, "_onBodyExit");
    }
    loadData();
}

namespace {
godot::Node *playerBody(godot::Object *body) {
    auto *node = godot::Object::cast_to<godot::Node>(body);
    return node && node->get_name() == godot::String("Player") ? node : nullptr;
}
} // namespace

void Platform::_onBodyEnter(godot::Object *body) {
    godot::Node *player = playerBody(body);
    if (!player) return;
    callByName(player, "setOnPlatform", true);
    // The player gets the moving child, not this node, which does not swing itself.
    callByName(player, "setPlatform", moving.get());
}

void Platform::_onBodyExit(godot::Object *body) {
    // Leaving any platform ends the carry, also while the player still stands on another one.
    if (godot::Node *player = playerBody(body)) callByName(player, "setOnPlatform", false);
}

} // namespace pelko
