#include "runtime/physics/Bodies.hpp"

#include "runtime/Log.hpp"
#include "runtime/physics/Motion.hpp"
#include "runtime/physics/Space.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

using phys::Box;
using phys::Vec;

// ---- KinematicBody2D ----

namespace {
// What remains of a motion component after a push the same way.
double absorb(double motion, double push) {
    if (motion > 0 && push > 0) return std::max(0.0, motion - push);
    if (motion < 0 && push < 0) return std::min(0.0, motion - push);
    return motion;
}

// A slide's working storage, kept from one slide to the next so that a warm slide allocates
// nothing. A slide runs no script code until it is done with it, so one set serves every body.
struct SlideStorage {
    std::vector<CollisionShape2D *> owners;
    std::vector<ShapeBox> mine;
    std::vector<Obstacle> obstacles;
    std::vector<phys::Pushed> pushed;
};
SlideStorage &slide_storage() {
    static SlideStorage s;
    return s;
}
} // namespace

bool KinematicBody2D::record_contact(const phys::Vec &normal, const phys::Vec &up, double cos_max,
                                     const phys::Vec &collider_velocity, uint64_t collider_id) {
    if (up.is_zero()) {
        on_wall_ = true; // no floor direction: everything is a wall
    } else if (normal.dot(up) >= cos_max) {
        on_floor_ = true;
        floor_velocity_ = collider_velocity.v2();
        floor_id_ = collider_id;
        return true;
    } else if (normal.dot(-up) >= cos_max) {
        on_ceiling_ = true;
    } else {
        on_wall_ = true;
    }
    return false;
}

Vector2 KinematicBody2D::move_and_slide(const Vector2 &linear_velocity, const Vector2 &floor_normal,
                                        bool stop_on_slope, int64_t max_slides, real_t floor_max_angle, bool) {
    PhysicsSpace *space = PhysicsSpace::of(this);
    if (!space) {
        Log::error("move_and_slide: the body is not inside the tree.");
        return Vector2();
    }
    // The engine's step, not the caller's delta: the library relies on the two being one.
    double delta = space->tree()->get_physics_delta();
    Vec lv(linear_velocity), up(floor_normal);
    Vec floor_motion(floor_velocity_);
    if (on_floor_) space->body_velocity(floor_id_, floor_motion); // gone: the velocity it last had
    Vec motion = (floor_motion + lv) * delta;
    if (!motion.finite() || !up.finite() || !std::isfinite(floor_max_angle)) {
        Log::error("move_and_slide: the motion is not finite; the body does not move.");
        return Vector2();
    }
    on_floor_ = on_wall_ = on_ceiling_ = false;
    floor_velocity_ = Vector2();
    floor_id_ = 0;

    SlideStorage &work = slide_storage();
    std::vector<ShapeBox> &mine = work.mine;
    mine.clear();
    Vec origin(collect_boxes(mine, work.owners).get_origin()), offset;
    if (mine.empty()) {
        if (max_slides > 0) offset = motion; // nothing to collide with
    } else {
        Box bounds = mine[0].box;
        for (const ShapeBox &s : mine) bounds = bounds.merged(s.box);
        // Far enough for the whole motion and for pushing out of what the start overlaps.
        double reach = motion.length() + std::max(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0) + 2 * SAFE_MARGIN + 1;
        std::vector<Obstacle> &obstacles = work.obstacles;
        obstacles.clear();
        space->gather_obstacles(this, bounds.grown(reach), obstacles);
        std::vector<phys::Pushed> &pushed = work.pushed;
        pushed.clear();
        offset = phys::depenetrate(mine, obstacles, SAFE_MARGIN, pushed);
        // A push out along the motion already covers that much of it: a platform rising into the
        // body lifts it once, not once by the push and again by the floor's velocity.
        motion.x = absorb(motion.x, offset.x);
        motion.y = absorb(motion.y, offset.y);
        double cos_max = std::cos(double(floor_max_angle));
        Vec lv_dir = lv.length() > 0 ? lv * (1 / lv.length()) : Vec();
        bool stopped = false;
        for (int64_t slides = std::min<int64_t>(max_slides, 64); slides > 0 && !motion.is_zero(); --slides) {
            phys::Contact c;
            if (!phys::sweep(mine, offset, motion, obstacles, SAFE_MARGIN, c)) {
                offset += motion;
                break;
            }
            offset += c.travel;
            bool floor = record_contact(c.normal, up, cos_max, c.collider_velocity, c.collider_id);
            // Pushed straight into the floor, the body stays where it first touched it.
            if (floor && stop_on_slope && (lv_dir + up).length() < 0.01 && c.travel.length() < 1) {
                offset = offset - c.travel.slide(up);
                lv = Vec();
                stopped = true;
                break;
            }
            motion = c.remainder.slide(c.normal);
            lv = lv.slide(c.normal);
        }
        // What the start was pushed out of and the body still rests against is a contact too.
        for (const phys::Pushed &p : pushed) {
            if (stopped || !phys::resting_on(mine, offset, p, SAFE_MARGIN)) continue;
            record_contact(p.normal, up, cos_max, p.obstacle->velocity, p.obstacle->collider_id);
            if (lv.dot(p.normal) < 0) lv = lv.slide(p.normal);
        }
    }
    if (!offset.is_zero() && (origin + offset).finite()) {
        set_global_position((origin + offset).v2());
        space->mark_subtree_dirty(this);
    }
    return lv.v2();
}

void KinematicBody2D::_bind_methods() {
    // The defaults belong to the last five parameters, leaving linear_velocity required; 0.785398
    // is 45 degrees in radians.
    bind_method<KinematicBody2D>("move_and_slide", &KinematicBody2D::move_and_slide,
                                 {Variant(Vector2()), Variant(false), Variant(4), Variant(0.785398), Variant(true)});
    bind_method<KinematicBody2D>("is_on_floor", &KinematicBody2D::is_on_floor);
    bind_method<KinematicBody2D>("is_on_wall", &KinematicBody2D::is_on_wall);
    bind_method<KinematicBody2D>("is_on_ceiling", &KinematicBody2D::is_on_ceiling);
    bind_method<KinematicBody2D>("get_floor_velocity", &KinematicBody2D::get_floor_velocity);
}

// ---- RigidBody2D ----

void RigidBody2D::set_mode(int64_t mode) {
    // The range test relies on MODE_RIGID being the lowest mode and MODE_KINEMATIC the highest.
    if (mode < MODE_RIGID || mode > MODE_KINEMATIC) {
        Log::error("RigidBody2D::set_mode: unknown mode " + std::to_string(mode) + ".");
        return;
    }
    mode_ = mode;
}

void RigidBody2D::set_linear_velocity(const Vector2 &v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
        Log::error("RigidBody2D::set_linear_velocity: the velocity must be finite.");
        return;
    }
    linear_velocity_ = v;
}

void RigidBody2D::set_gravity_scale(real_t s) {
    if (!std::isfinite(s)) {
        Log::error("RigidBody2D::set_gravity_scale: the scale must be finite.");
        return;
    }
    gravity_scale_ = s;
}

void RigidBody2D::set_linear_damp(real_t d) {
    // NaN compares false with any number, so the range test alone would let it through.
    if (!std::isfinite(d) || d < -1) {
        Log::error("RigidBody2D::set_linear_damp: the damping must be finite and at least -1.");
        return;
    }
    linear_damp_ = d;
}

void RigidBody2D::_bind_methods() {
    const char *C = "RigidBody2D";
    bind_method<RigidBody2D>("get_mode", &RigidBody2D::get_mode);
    bind_method<RigidBody2D>("set_mode", &RigidBody2D::set_mode);
    bind_method<RigidBody2D>("get_linear_velocity", &RigidBody2D::get_linear_velocity);
    bind_method<RigidBody2D>("set_linear_velocity", &RigidBody2D::set_linear_velocity);
    bind_method<RigidBody2D>("get_gravity_scale", &RigidBody2D::get_gravity_scale);
    bind_method<RigidBody2D>("set_gravity_scale", &RigidBody2D::set_gravity_scale);
    bind_method<RigidBody2D>("get_linear_damp", &RigidBody2D::get_linear_damp);
    bind_method<RigidBody2D>("set_linear_damp", &RigidBody2D::set_linear_damp);
    bind_property(C, "mode", "set_mode", "get_mode");
    bind_property(C, "linear_velocity", "set_linear_velocity", "get_linear_velocity");
    bind_property(C, "gravity_scale", "set_gravity_scale", "get_gravity_scale");
    bind_property(C, "linear_damp", "set_linear_damp", "get_linear_damp");
}

} // namespace eng
