#pragma once

#include "Object.hpp"

namespace godot {

class Performance : public Object {
public:
    static const char *___get_class_name() { return "Performance"; }
    static Performance *get_singleton();

    enum Monitor {
        TIME_FPS = 0,
        TIME_PROCESS = 1,          // seconds
        TIME_PHYSICS_PROCESS = 2,  // seconds
        MEMORY_STATIC = 3,         // bytes
        MEMORY_DYNAMIC = 4,        // bytes
        OBJECT_COUNT = 8,
        PHYSICS_2D_ACTIVE_OBJECTS = 20,
    };

    real_t get_monitor(int64_t monitor) const; // engine error and 0 for an unknown monitor
};

} // namespace godot
