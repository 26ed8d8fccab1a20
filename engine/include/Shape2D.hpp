/*
 * Adds only a class name to Resource, as the base of shapes.
 */
#pragma once

#include "Resource.hpp"

namespace godot {

class Shape2D : public Resource {
public:
    static const char *___get_class_name() { return "Shape2D"; }
};

} // namespace godot
