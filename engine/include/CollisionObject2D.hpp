#pragma once

#include "Node2D.hpp"

namespace godot {

class CollisionObject2D : public Node2D {
public:
    static const char *___get_class_name() { return "CollisionObject2D"; }

    int64_t get_collision_layer() const;            // 1 by default
    void set_collision_layer(int64_t layer);        // counts from the next query or step
    int64_t get_collision_mask() const;             // 1 by default
    void set_collision_mask(int64_t mask);          // counts from the next query or step
    bool get_collision_layer_bit(int64_t bit) const;
    void set_collision_layer_bit(int64_t bit, bool value);
    bool get_collision_mask_bit(int64_t bit) const;
    void set_collision_mask_bit(int64_t bit, bool value);
};

} // namespace godot
