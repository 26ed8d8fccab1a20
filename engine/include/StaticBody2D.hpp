/*
 * Declares a physics body that adds only its class name and factory.
 */
#pragma once

#include "PhysicsBody2D.hpp"

namespace godot {

class StaticBody2D : public PhysicsBody2D {
public:
    static const char *___get_class_name() { return "StaticBody2D"; }
    static StaticBody2D *_new();
};

} // namespace godot
