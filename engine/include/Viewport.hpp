/*
 * Declares the node type that SceneTree::get_root returns, adding only its class name.
 */
#pragma once

#include "Node.hpp"

namespace godot {

class Viewport : public Node {
public:
    static const char *___get_class_name() { return "Viewport"; }
};

} // namespace godot
