/*
 * Adds a damage area to the swing of SwingObject. _ready sets the moving child, connects the area
 * below it and restores the saved swing; after that _physics_process carries child and area along,
 * and a living unit that enters is hit with the child's position at that moment.
 */
#include "world/SpikeTrap.hpp"

#include "core/Calls.hpp"

#include <Area2D.hpp>

namespace pelko {

void SpikeTrap::_register_methods() {
    GameObject::_register_methods();
    godot::register_property<SpikeTrap, godot::Vector2>("motion", &SpikeTrap::motion, godot::Vector2(0, 0));
    godot::register_property<SpikeTrap, float>("cycle", &SpikeTrap::cycle, 1.0f);
    // Inherited methods go through registerAs, which casts their SwingObject pointers to SpikeTrap
    // ones, so they register under this class.
    registerAs<SpikeTrap>("_physics_process", &SpikeTrap::_physics_process);
    registerAs<SpikeTrap>("_onDamageArea_bodyEnter", &SpikeTrap::_onDamageArea_bodyEnter);
    registerAs<SpikeTrap>("getPosition", &SpikeTrap::getPosition);
    registerAs<SpikeTrap>("setMotion", &SpikeTrap::setMotion);
    registerAs<SpikeTrap>("setCycle", &SpikeTrap::setCycle);
    registerAs<SpikeTrap>("saveData", &SpikeTrap::saveData);
    registerAs<SpikeTrap>("loadData", &SpikeTrap::loadData);
}

SpikeTrap::SpikeTrap() { typeName = "spikeTrap"; }

void SpikeTrap::_ready() {
    readyBase(); // without the services the trap still moves and hurts; it only keeps no record
    moving.set(getChildAs<godot::Node2D>(this, "SpikeTrap"));
    if (auto *area = getChildAs<godot::Area2D>(this, "SpikeTrap/DamageArea"))
        area->connect("body_entered", this, "_onDamageArea_bodyEnter");
    // Comes after moving is set, since loadData returns at once without the child.
    loadData();
}

void SpikeTrap::_onDamageArea_bodyEnter(godot::Object *body) {
    godot::Node2D *spikes = moving.get();
    if (!body || !spikes || !body->has_method("isUnit")) return;
    if (!bool(callByName(body, "isUnit")) || !bool(callByName(body, "isAlive"))) return;
    // The global position is passed because the child's own one is relative to the trap.
    callByName(body, "hitThrowBackPos", 1, spikes->get_global_position());
}

} // namespace pelko
