/*
 * Holds the shape resources' edits and passes changes on to the physics space by two routes.
 * Editing a resource bumps one global generation number, which makes the space's next query
 * re-read every box. Changing a CollisionShape2D node marks only its parent object dirty.
 */
#include "runtime/physics/Shapes.hpp"

#include "runtime/Log.hpp"
#include "runtime/physics/CollisionObject.hpp"
#include "runtime/physics/Space.hpp"

#include <cmath>

namespace eng {

namespace {
uint64_t g_shape_generation = 1;
}

uint64_t Shape2D::generation() { return g_shape_generation; }
void Shape2D::changed() { ++g_shape_generation; }

void RectangleShape2D::set_extents(const Vector2 &e) {
    // Zero extents are accepted. A rejected value leaves the old extents and the generation
    // untouched.
    if (!std::isfinite(e.x) || !std::isfinite(e.y) || e.x < 0 || e.y < 0) {
        Log::error("RectangleShape2D::set_extents: the extents must be finite and not negative.");
        return;
    }
    extents_ = e;
    changed();
}

void CollisionShape2D::set_shape(const Ref<Shape2D> &shape) {
    shape_ = shape;
    owner_changed();
}

void CollisionShape2D::set_disabled(bool d) {
    disabled_ = d;
    owner_changed();
}

// Does nothing unless the direct parent is a collision object inside a tree. The parent's cached
// list of shape children stays valid, since only a child's content changed, so mark_dirty is
// enough.
void CollisionShape2D::owner_changed() {
    if (auto *owner = object_cast<CollisionObject2D>(get_parent()))
        if (PhysicsSpace *s = PhysicsSpace::of(owner)) s->mark_dirty(owner);
}

void Shape2D::_bind_methods() {}

void RectangleShape2D::_bind_methods() {
    bind_method<RectangleShape2D>("get_extents", &RectangleShape2D::get_extents);
    bind_method<RectangleShape2D>("set_extents", &RectangleShape2D::set_extents);
    bind_property("RectangleShape2D", "extents", "set_extents", "get_extents");
}

void CollisionShape2D::_bind_methods() {
    const char *C = "CollisionShape2D";
    bind_method<CollisionShape2D>("get_shape", &CollisionShape2D::get_shape);
    bind_method<CollisionShape2D>("set_shape", &CollisionShape2D::set_shape);
    bind_method<CollisionShape2D>("is_disabled", &CollisionShape2D::is_disabled);
    bind_method<CollisionShape2D>("set_disabled", &CollisionShape2D::set_disabled);
    bind_property(C, "shape", "set_shape", "get_shape");
    bind_property(C, "disabled", "set_disabled", "is_disabled");
}

} // namespace eng
