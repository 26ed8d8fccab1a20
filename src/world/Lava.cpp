#include "world/Lava.hpp"

#include "core/Calls.hpp"

#include <Area2D.hpp>
#include <SceneTree.hpp>
#include <Viewport.hpp>

namespace pelko {

namespace {
constexpr int kLavaDamage = 100;
}

void Lava::_register_methods() {
    GameObject::_register_methods();
    godot::register_method("_onBodyEnter", &Lava::_onBodyEnter);
}

Lava::Lava() { typeName = "lava"; }

void Lava::_ready() {
    readyBase();
    godot::SceneTree *tree = is_inside_tree() ? get_tree() : nullptr;
    if (!tree) return failMark("!tree");
    godot::Viewport *root = tree->get_root();
    if (!root) return failMark("!root");
    // Without the tracker the lava stays unconnected and hurts nothing.
    achievementsCore.set(findNode(root, "achievements_core"));
    if (!achievementsCore) return failMark("!achievements_core");
    auto *area = getChildAs<godot::Area2D>(this, "Area2D");
    if (!area) return failMark("!area2d");
    area->connect("body_entered", this, "_onBodyEnter");
}

void Lava::_onBodyEnter(godot::Object *body) {
    // Each answer comes from the body's own script, which may free it: it is looked up again each time.
    Handle<> held(body);
    if (!held || !held->has_method("isUnit") || !bool(callByName(held.get(), "isUnit"))) return;
    if (!(double(callByName(held.get(), "getHealth")) > 0.0)) return;
    if (bool(callByName(held.get(), "isPlayer"))) callByName(achievementsCore.get(), "onLavaDeath");
    callByName(held.get(), "forceHit", kLavaDamage, static_cast<godot::Object *>(nullptr));
}

} // namespace pelko
