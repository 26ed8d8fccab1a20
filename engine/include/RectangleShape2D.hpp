#pragma once

#include "Shape2D.hpp"
#include "Vector2.hpp"

namespace godot {

class RectangleShape2D : public Shape2D {
public:
    static const char *___get_class_name() { return "RectangleShape2D"; }
    static RectangleShape2D *_new();    // a new shape, held by no reference yet

    Vector2 get_extents() const;        // half the size; (10, 10) by default
    void set_extents(const Vector2 &extents);
};

} // namespace godot
