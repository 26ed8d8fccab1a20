#pragma once

#include "CanvasItem.hpp"
#include "Vector2.hpp"

namespace godot {

class Node2D : public CanvasItem {
public:
    static const char *___get_class_name() { return "Node2D"; }
    static Node2D *_new();

    Vector2 get_position() const;
    void set_position(const Vector2 &position);
    real_t get_rotation() const;                 // radians, as stored
    void set_rotation(real_t radians);           // not normalised
    real_t get_rotation_degrees() const;
    void set_rotation_degrees(real_t degrees);
    Vector2 get_scale() const;                   // as stored: a negative x stays negative
    void set_scale(const Vector2 &scale);
    Transform2D get_transform() const;
    void set_transform(const Transform2D &xform); // replaces rotation, scale and origin
    Vector2 get_global_position() const;
    void set_global_position(const Vector2 &position);
    void set_global_transform(const Transform2D &xform);
    void look_at(const Vector2 &point);          // x axis towards the point, whatever the scale
    Vector2 to_local(const Vector2 &global_point) const;
    Vector2 to_global(const Vector2 &local_point) const;
    void translate(const Vector2 &offset);
};

} // namespace godot
