#pragma once

#include "Node2D.hpp"

namespace godot {

// A marker node: only its transform is read.
class Position2D : public Node2D {
public:
    static const char *___get_class_name() { return "Position2D"; }
    static Position2D *_new();
};

} // namespace godot
