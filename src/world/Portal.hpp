#pragma once
// A portal: a world object of its own type, which the map draws; nothing else of its own.

#include "world/GameObject.hpp"

namespace pelko {

class Portal : public GameObject {
    GODOT_CLASS(Portal, GameObject)
public:
    static void _register_methods() { GameObject::_register_methods(); }
    Portal() { typeName = "portal"; }
};

} // namespace pelko
