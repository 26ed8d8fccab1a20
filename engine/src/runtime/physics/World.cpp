/*
 * Answers scripts' ray casts by passing them to the physics space. World2D creates one query
 * object on the first request, hands out the same one afterwards and destroys it in predelete().
 * Both keep a plain pointer to the space, and attach() sets the two together.
 */
#include "runtime/physics/World.hpp"

#include "runtime/Log.hpp"
#include "runtime/physics/Space.hpp"

namespace eng {

Dictionary Physics2DDirectSpaceState::intersect_ray(const Vector2 &from, const Vector2 &to, const Array &exclude,
                                                    int64_t collision_mask, bool collide_with_bodies,
                                                    bool collide_with_areas) {
    if (!space_) {
        Log::error("intersect_ray: the space of this state is gone.");
        return Dictionary();
    }
    RayQuery q;
    q.from = from;
    q.to = to;
    q.exclude = exclude;
    // Keeps the low 32 bits, so a script's -1 becomes 0xFFFFFFFF, with each mask bit set.
    q.mask = uint32_t(collision_mask);
    q.bodies = collide_with_bodies;
    q.areas = collide_with_areas;
    return space_->intersect_ray(q);
}

void World2D::attach(PhysicsSpace *space) {
    space_ = space;
    // Scripts may still hold the state, so it has to follow the change; after detach() its queries
    // end in the error branch.
    if (state_) state_->space_ = space;
}

Physics2DDirectSpaceState *World2D::get_direct_space_state() {
    if (!state_) {
        state_ = new Physics2DDirectSpaceState();
        state_->space_ = space_;
    }
    return state_;
}

void World2D::predelete() {
    if (state_) destroy(state_);
    state_ = nullptr;
}

void Physics2DDirectSpaceState::_bind_methods() {
    bind_method<Physics2DDirectSpaceState>("intersect_ray", &Physics2DDirectSpaceState::intersect_ray,
                                           {Variant(Array()), Variant(int64_t(0x7FFFFFFF)), Variant(true),
                                            Variant(false)});
}

void World2D::_bind_methods() {
    bind_method<World2D>("get_direct_space_state", &World2D::get_direct_space_state);
}

} // namespace eng
