#include "world/Life.hpp"

#include "core/Calls.hpp"

#include <Area2D.hpp>

namespace pelko {

void Life::_register_methods() {
    GameObject::_register_methods();
    godot::register_method("_onBodyEnter", &Life::_onBodyEnter);
}

Life::Life() { typeName = "heart"; }

void Life::_ready() {
    readyBase();
    auto *area = getChildAs<godot::Area2D>(this, "Area2D");
    if (!area) return failMark("!area2d");
    area->connect("body_entered", this, "_onBodyEnter");
}

void Life::_onBodyEnter(godot::Object *body) {
    // Scripts may call the handler with anything; only a node can be the player's body.
    auto *node = godot::Object::cast_to<godot::Node>(body);
    if (!node || used || node->get_name() != godot::String("Player")) return;
    take(node);
}

void Life::take(godot::Node *body) {
    setUsed(true); // first, so a second touch while the heart fades finds it taken
    Handle<> held(body);
    callByName(held.get(), "increaseHealth", 1);
    // The bonus belongs to a controller's first heart only; a heart placed in the scene has none.
    if (first) {
        setFirst(false);
        if (givesScore) callByName(held.get(), "addScore", 5);
    }
    callByName(held.get(), "playSfx", godot::String("Life"));
    playAnimation("Fade");
    callByName(controller.get(), "onTaken");
}

} // namespace pelko
