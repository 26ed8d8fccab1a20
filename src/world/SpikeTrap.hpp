#pragma once
// A spike trap: its spikes swing on the sine path and throw back any living unit they touch.

#include "world/SwingObject.hpp"

namespace pelko {

class SpikeTrap : public SwingObject {
    GODOT_CLASS(SpikeTrap, GameObject)
public:
    static void _register_methods();
    SpikeTrap();

    void _ready() override;
    void _onDamageArea_bodyEnter(godot::Object *body);
};

} // namespace pelko
