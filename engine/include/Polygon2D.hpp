/*
 * A Node2D with a list of points and one color.
 */
#pragma once

#include "Color.hpp"
#include "Node2D.hpp"
#include "PoolArrays.hpp"

namespace godot {

class Polygon2D : public Node2D {
public:
    static const char *___get_class_name() { return "Polygon2D"; }
    static Polygon2D *_new();

    PoolVector2Array get_polygon() const;
    // The array has value semantics, so edits to get_polygon()'s result must be passed back here.
    void set_polygon(const PoolVector2Array &polygon);
    Color get_color() const;                // white by default
    void set_color(const Color &color);
};

} // namespace godot
