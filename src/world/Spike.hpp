#pragma once
// Spikes: every living unit that touches them is hit for 1 and thrown along `throwVector`.

#include "world/GameObject.hpp"

namespace pelko {

class Spike : public GameObject {
    GODOT_CLASS(Spike, GameObject)
public:
    static void _register_methods();
    Spike();

    void _ready() override;
    void _onBodyEnter(godot::Object *body);

    // Property set by the spike's scene: direction and strength of the throw.
    godot::Vector2 throwVector;
};

} // namespace pelko
