/*
 * Common base of bodies such as KinematicBody2D, adding only its class name.
 */
#pragma once

#include "CollisionObject2D.hpp"

namespace godot {

class PhysicsBody2D : public CollisionObject2D {
public:
    static const char *___get_class_name() { return "PhysicsBody2D"; }
};

} // namespace godot
