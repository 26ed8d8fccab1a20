/*
 * Plays child audio players by name. _ready works out how far sounds should carry from the
 * loader's scale and base width, applies that to the positional children and lists every audio
 * child under its node name. play then looks the name up and starts that child, so nothing can be
 * played until _ready has run through.
 */
#include "world/SamplePlayer.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

#include <AudioStreamPlayer.hpp>
#include <AudioStreamPlayer2D.hpp>

namespace pelko {

void SamplePlayer::_register_methods() {
    godot::register_method("_ready", &SamplePlayer::_ready);
    godot::register_method("play", &SamplePlayer::play);
}

void SamplePlayer::_ready() {
    PelkoNative *root = PelkoNative::instance();
    if (!root) return; // "!sn" is already written
    loader.set(root->getLoader());
    godot::Object *l = loader.get();
    if (!l) return failMark("!loader");
    float baseWidth = float(callByName(l, "getBaseWidth"));
    float scale = float(callByName(l, "getScale"));
    // The audible range is the scaled base width: width 400 at scale 2 gives 800.
    float range = scale * baseWidth;
    // Areas without a mini-map are small rooms: their sounds carry everywhere.
    bool attenuate = true;
    // Without an area the default stays, and sounds fade with distance.
    if (godot::Object *area = root->getArea()) attenuate = !bool(callByName(area, "isDisableMiniMap"));

    for (int64_t i = 0; i < get_child_count(); ++i) {
        godot::Node *child = get_child(i);
        if (!child) continue;
        if (auto *positional = godot::Object::cast_to<godot::AudioStreamPlayer2D>(child)) {
            if (attenuate) {
                positional->set_attenuation(2.0);
                positional->set_max_distance(range);
            } else {
                // An exponent of 0 means no fading with distance; the maximum distance stays as
                // the scene set it.
                positional->set_attenuation(0.0);
            }
            // Listed once, here: a child added or renamed later is not found under its new name.
            sounds[child->get_name()] = child;
        } else if (godot::Object::cast_to<godot::AudioStreamPlayer>(child)) {
            sounds[child->get_name()] = child;
        }
    }
}

void SamplePlayer::play(godot::String name) {
    // A child the data pack freed since counts as a name this player does not have.
    godot::Object *node = sounds.has(name) ? asObject(sounds[name]) : nullptr;
    // The two player types share no base that has play, so each is tried in turn. A null node
    // fails both casts and ends at the message, as does every name when _ready stopped early.
    if (auto *positional = godot::Object::cast_to<godot::AudioStreamPlayer2D>(node)) return positional->play(0.0);
    if (auto *plain = godot::Object::cast_to<godot::AudioStreamPlayer>(node)) return plain->play(0.0);
    godot::Godot::print("SamplePlayer::play: " + name + " not found");
}

} // namespace pelko
