/*
 * Declares a Node2D class that offers scripts one method and keeps no state.
 */
#pragma once

#include <Godot.hpp>
#include <Node2D.hpp>

namespace pelko {

class GameEntity : public godot::Node2D {
    GODOT_CLASS(GameEntity, godot::Node2D)
public:
    static void _register_methods();
    void _init();
    godot::String test();
};

} // namespace pelko
