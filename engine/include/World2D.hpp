#pragma once

#include "Physics2DDirectSpaceState.hpp"
#include "Resource.hpp"

namespace godot {

class World2D : public Resource {
public:
    static const char *___get_class_name() { return "World2D"; }
    Physics2DDirectSpaceState *get_direct_space_state(); // owned by the world
};

} // namespace godot
