#pragma once
// The heart pickup: taken once by the player's body, for one unit of health (and a score bonus as
// a controller's first pickup); tells its controller.

#include "world/GameObject.hpp"

namespace pelko {

class Life : public GameObject {
    GODOT_CLASS(Life, GameObject)
public:
    static void _register_methods();
    Life();

    void _ready() override;
    void _onBodyEnter(godot::Object *body);

private:
    void take(godot::Node *body);
};

} // namespace pelko
