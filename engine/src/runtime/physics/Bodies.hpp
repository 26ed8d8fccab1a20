#pragma once
// The moving bodies: KinematicBody2D (moved by move_and_slide) and RigidBody2D (integrated by
// the physics step; no contact response).

#include "runtime/physics/CollisionObject.hpp"

namespace eng {

class KinematicBody2D : public PhysicsBody2D {
    ENG_CLASS(KinematicBody2D, PhysicsBody2D)
public:
    // Moves by (floor velocity + v) × the tree's physics step, sliding along what it meets, and
    // answers v without its blocked components. The floor's velocity is the one the body stood
    // on has now, so a platform that turns round carries without a frame's lag.
    Vector2 move_and_slide(const Vector2 &linear_velocity, const Vector2 &floor_normal, bool stop_on_slope,
                           int64_t max_slides, real_t floor_max_angle, bool infinite_inertia);
    bool is_on_floor() const { return on_floor_; }
    bool is_on_wall() const { return on_wall_; }
    bool is_on_ceiling() const { return on_ceiling_; }
    Vector2 get_floor_velocity() const { return floor_velocity_; }
    BodyKind body_kind() const override { return BodyKind::KINEMATIC; }

    // The gap kept to what the body rests on or slides along.
    static constexpr double SAFE_MARGIN = 0.08;

private:
    bool on_floor_ = false, on_wall_ = false, on_ceiling_ = false;
    Vector2 floor_velocity_;
    uint64_t floor_id_ = 0; // what the body stood on in the last move
    // Sets the contact flag the normal stands for; true for a floor.
    bool record_contact(const phys::Vec &normal, const phys::Vec &up, double cos_max, const phys::Vec &collider_velocity,
                        uint64_t collider_id);
};

class RigidBody2D : public PhysicsBody2D {
    ENG_CLASS(RigidBody2D, PhysicsBody2D)
public:
    enum Mode { MODE_RIGID = 0, MODE_STATIC = 1, MODE_CHARACTER = 2, MODE_KINEMATIC = 3 };

    int64_t get_mode() const { return mode_; }
    void set_mode(int64_t mode);
    Vector2 get_linear_velocity() const { return linear_velocity_; }
    void set_linear_velocity(const Vector2 &v);
    real_t get_gravity_scale() const { return gravity_scale_; }
    void set_gravity_scale(real_t s);
    real_t get_linear_damp() const { return linear_damp_; }
    void set_linear_damp(real_t d);

    BodyKind body_kind() const override {
        return mode_ == MODE_KINEMATIC ? BodyKind::KINEMATIC : mode_ == MODE_STATIC ? BodyKind::STATIC : BodyKind::RIGID;
    }
    // The step's velocity for a body moved by its transform (KINEMATIC mode).
    void set_derived_velocity(const Vector2 &v) { linear_velocity_ = v; }

private:
    int64_t mode_ = MODE_RIGID;
    Vector2 linear_velocity_;
    real_t gravity_scale_ = 1;
    real_t linear_damp_ = -1; // the world's default
};

} // namespace eng
