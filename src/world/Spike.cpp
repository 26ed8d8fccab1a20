/*
 * Links the spike's area to _onBodyEnter, which filters out whatever is not a living unit and
 * deals the rest a forced throw through calls by name.
 */
#include "world/Spike.hpp"

#include "core/Calls.hpp"

#include <Area2D.hpp>

namespace pelko {

namespace {
constexpr int kSpikeDamage = 1;
}

void Spike::_register_methods() {
    GameObject::_register_methods();
    godot::register_property("throwVector", &Spike::throwVector, godot::Vector2(0, 0));
    // connect() finds the handler by this name, so both strings must stay equal.
    godot::register_method("_onBodyEnter", &Spike::_onBodyEnter);
}

Spike::Spike() { typeName = "spike"; }

void Spike::_ready() {
    readyBase();
    // A spike without its area is only scenery; it writes no mark.
    auto *area = getChildAs<godot::Area2D>(this, "Area2D");
    if (!area) return;
    area->connect("body_entered", this, "_onBodyEnter");
}

void Spike::_onBodyEnter(godot::Object *body) {
    Handle<> held(body);
    // has_method comes first: a body without isUnit is passed over before the call is tried.
    if (!held || !held->has_method("isUnit") || !bool(callByName(held.get(), "isUnit"))) return;
    if (!bool(callByName(held.get(), "isAlive"))) return;
    callByName(held.get(), "hitThrowBackForced", kSpikeDamage, throwVector);
}

} // namespace pelko
