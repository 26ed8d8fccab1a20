#pragma once

#include "Node2D.hpp"
#include "Ref.hpp"
#include "Shape2D.hpp"

namespace godot {

class CollisionShape2D : public Node2D {
public:
    static const char *___get_class_name() { return "CollisionShape2D"; }
    static CollisionShape2D *_new();

    Ref<Shape2D> get_shape() const;
    void set_shape(const Ref<Shape2D> &shape);  // only a direct child of a collision object counts
    bool is_disabled() const;
    void set_disabled(bool disabled);           // a disabled shape collides with nothing
};

} // namespace godot
