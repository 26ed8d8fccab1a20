#pragma once

#include "Array.hpp"
#include "CollisionObject2D.hpp"

namespace godot {

// Signals body_entered(body), body_exited(body), area_entered(area), area_exited(area), delivered
// at the start of the frame after the physics step that found them.
class Area2D : public CollisionObject2D {
public:
    static const char *___get_class_name() { return "Area2D"; }
    static Area2D *_new();

    bool is_monitoring() const;
    void set_monitoring(bool enable);       // off: exits for everything tracked, at once
    bool is_monitorable() const;
    void set_monitorable(bool enable);
    Array get_overlapping_bodies() const;   // as reported so far
    Array get_overlapping_areas() const;    // as reported so far
};

} // namespace godot
