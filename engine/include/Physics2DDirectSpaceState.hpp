#pragma once

#include "Array.hpp"
#include "Dictionary.hpp"
#include "Object.hpp"
#include "Vector2.hpp"

namespace godot {

class Physics2DDirectSpaceState : public Object {
public:
    static const char *___get_class_name() { return "Physics2DDirectSpaceState"; }

    // The nearest hit on the segment in global coordinates: {"position", "normal", "collider",
    // "collider_id", "rid", "shape", "metadata"}, or an empty Dictionary. A start inside a box
    // hits at the start; exclude holds objects or their rids.
    Dictionary intersect_ray(const Vector2 &from, const Vector2 &to, const Array &exclude = Array(),
                             int64_t collision_mask = 0x7FFFFFFF, bool collide_with_bodies = true,
                             bool collide_with_areas = false);
};

} // namespace godot
