#pragma once
// The tree's 2D world as scripts reach it: CanvasItem::get_world_2d() → World2D →
// get_direct_space_state() → ray queries against the tree's physics space.

#include "runtime/Resource.hpp"

namespace eng {

class PhysicsSpace;

class Physics2DDirectSpaceState : public Object {
    ENG_CLASS(Physics2DDirectSpaceState, Object)
public:
    // Global coordinates; an empty Dictionary when nothing is hit.
    Dictionary intersect_ray(const Vector2 &from, const Vector2 &to, const Array &exclude, int64_t collision_mask,
                             bool collide_with_bodies, bool collide_with_areas);

private:
    friend class World2D;
    PhysicsSpace *space_ = nullptr;
};

// One per tree, made by its space on first request; it outlives the tree only as a husk whose
// queries are engine errors.
class World2D : public Resource {
    ENG_CLASS(World2D, Resource)
public:
    Physics2DDirectSpaceState *get_direct_space_state();

    void attach(PhysicsSpace *space);
    void detach() { attach(nullptr); }

protected:
    void predelete() override;

private:
    PhysicsSpace *space_ = nullptr;
    Physics2DDirectSpaceState *state_ = nullptr;
};

} // namespace eng
