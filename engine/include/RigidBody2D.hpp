#pragma once

#include "PhysicsBody2D.hpp"
#include "Vector2.hpp"

namespace godot {

class RigidBody2D : public PhysicsBody2D {
public:
    static const char *___get_class_name() { return "RigidBody2D"; }
    static RigidBody2D *_new();

    enum Mode { MODE_RIGID = 0, MODE_STATIC = 1, MODE_CHARACTER = 2, MODE_KINEMATIC = 3 };

    int64_t get_mode() const;
    void set_mode(int64_t mode);
    Vector2 get_linear_velocity() const;           // global space; in KINEMATIC mode derived from the moves
    void set_linear_velocity(const Vector2 &velocity);
    double get_gravity_scale() const;              // 1 by default
    void set_gravity_scale(double scale);
    double get_linear_damp() const;                // -1 (the world's 0.1) by default
    void set_linear_damp(double damp);
};

} // namespace godot
