#pragma once

#include "PhysicsBody2D.hpp"
#include "Vector2.hpp"

namespace godot {

class KinematicBody2D : public PhysicsBody2D {
public:
    static const char *___get_class_name() { return "KinematicBody2D"; }
    static KinematicBody2D *_new();

    // Moves by (floor velocity + velocity) × the engine's physics step, sliding along contacts up to
    // max_slides times; answers the velocity without its blocked components (and without the floor's).
    Vector2 move_and_slide(const Vector2 &linear_velocity, const Vector2 &floor_normal = Vector2(0, 0),
                           bool stop_on_slope = false, int64_t max_slides = 4, double floor_max_angle = 0.785398,
                           bool infinite_inertia = true);
    bool is_on_floor() const;             // from the last move_and_slide
    bool is_on_wall() const;              // from the last move_and_slide
    bool is_on_ceiling() const;           // from the last move_and_slide
    Vector2 get_floor_velocity() const;   // the velocity of the body stood on in the last move
};

} // namespace godot
