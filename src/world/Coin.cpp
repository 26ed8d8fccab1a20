#include "world/Coin.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

#include <Area2D.hpp>

namespace pelko {

void Coin::_register_methods() {
    GameObject::_register_methods();
    godot::register_method("_onBodyEnter", &Coin::_onBodyEnter);
}

Coin::Coin() { typeName = "coin"; }

void Coin::_ready() {
    readyBase();
    PelkoNative *root = PelkoNative::instance();
    if (!root) return;
    achievementsCore.set(root->getAchievementsCore());
    if (!achievementsCore) return failMark("!achievements_core");
    animPlayer.set(getChildAs<godot::AnimationPlayer>(this, "AnimationPlayer"));
    if (!animPlayer) return failMark("!animPlayer");
    auto *area = getChildAs<godot::Area2D>(this, "Area2D");
    if (!area) return failMark("!area2d");
    area->connect("body_entered", this, "_onBodyEnter");
    loadData();
}

void Coin::_onBodyEnter(godot::Object *body) {
    // Scripts may call the handler with anything; only a node can be the player's body.
    auto *node = godot::Object::cast_to<godot::Node>(body);
    if (!node || used || node->get_name() != godot::String("Player")) return;
    collect(node);
}

void Coin::collect(godot::Node *body) {
    setUsed(true); // first, so a second touch while the coin fades finds it taken
    callByName(body, "addGold", 1);
    callByName(body, "addScore", 5);
    callByName(body, "playSfx", godot::String("Coin"));
    callByName(achievementsCore.get(), "onPickup", get_name());
    playAnimation("Fade");
    saveData();
}

void Coin::saveData() {
    // Only a taken coin has a record: the area saves every object, and an untaken coin recorded
    // as taken would vanish at the next build. An object without a save name has no key of its own.
    if (!used || saveName.empty()) return;
    callByName(data.get(), "setGameData", saveName, true);
}

void Coin::loadData() {
    if (saveName.empty() || !data) return;
    if (!bool(callByName(data.get(), "hasGameData", saveName))) return;
    setUsed(true);
    queue_free();
}

} // namespace pelko
