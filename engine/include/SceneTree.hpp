#pragma once

#include "Object.hpp"

namespace godot {

class Viewport;

class SceneTree : public Object {
public:
    static const char *___get_class_name() { return "SceneTree"; }
    Viewport *get_root() const;       // the root viewport, named "root"
    int64_t get_frame() const;        // physics frames run so far
};

} // namespace godot
