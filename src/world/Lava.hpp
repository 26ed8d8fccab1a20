#pragma once
// Lava: every unit with health left that sinks in is hit for 100, the player after the
// achievement tracker hears of it.

#include "world/GameObject.hpp"

namespace pelko {

class Lava : public GameObject {
    GODOT_CLASS(Lava, GameObject)
public:
    static void _register_methods();
    Lava();

    void _ready() override;
    void _onBodyEnter(godot::Object *body);

private:
    Handle<> achievementsCore;
};

} // namespace pelko
