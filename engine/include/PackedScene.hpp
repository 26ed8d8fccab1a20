#pragma once

#include "Node.hpp"
#include "Resource.hpp"

namespace godot {

class PackedScene : public Resource {
public:
    static const char *___get_class_name() { return "PackedScene"; }

    // A new node tree outside the scene tree, scripts attached and stored values set; null when it can't be built.
    Node *instance(int64_t edit_state = 0) const;
    bool can_instance() const; // the scene holds a root node
};

} // namespace godot
