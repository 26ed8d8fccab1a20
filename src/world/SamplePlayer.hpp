#pragma once
// Short sound effects by name: one child audio player per sound, named after it.

#include "core/Handle.hpp"

#include <Godot.hpp>
#include <Node2D.hpp>

namespace pelko {

class SamplePlayer : public godot::Node2D {
    GODOT_CLASS(SamplePlayer, godot::Node2D)
public:
    static void _register_methods();

    void _ready();
    void play(godot::String name);

private:
    Handle<> loader;
    // Child name to its player node, as the children stood when the node became ready.
    godot::Dictionary sounds;
};

} // namespace pelko
