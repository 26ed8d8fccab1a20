#pragma once
// A moving platform: its child swings on the sine path and carries the player standing in its area.

#include "world/SwingObject.hpp"

namespace pelko {

class Platform : public SwingObject {
    GODOT_CLASS(Platform, GameObject)
public:
    static void _register_methods();
    Platform();

    void _ready() override;
    void _onBodyEnter(godot::Object *body);
    void _onBodyExit(godot::Object *body);
};

} // namespace pelko
