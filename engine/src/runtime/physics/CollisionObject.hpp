#pragma once
// Collision objects: layers and masks, and the boxes of their shape owners in global space.

#include "runtime/Node2D.hpp"
#include "runtime/physics/Box.hpp"

#include <cstdint>
#include <vector>

namespace eng {

class CollisionShape2D;

// What a collision object answers when the space asks for its global boxes; `shape` is the
// index of the owning CollisionShape2D among the object's shape children.
struct ShapeBox {
    phys::Box box;
    int shape = 0;
};

// Two objects interact when either one's layer is in the other's mask.
inline bool layers_pair(uint32_t layer_a, uint32_t mask_a, uint32_t layer_b, uint32_t mask_b) {
    return (layer_a & mask_b) || (layer_b & mask_a);
}

// How the space treats an object: what moves it, and whether it is an area.
enum class BodyKind { STATIC, KINEMATIC, RIGID, AREA };

class CollisionObject2D : public Node2D {
    ENG_CLASS(CollisionObject2D, Node2D)
public:
    int64_t get_collision_layer() const { return layer_; }
    void set_collision_layer(int64_t layer);
    int64_t get_collision_mask() const { return mask_; }
    void set_collision_mask(int64_t mask);
    bool get_collision_layer_bit(int64_t bit) const;
    void set_collision_layer_bit(int64_t bit, bool value);
    bool get_collision_mask_bit(int64_t bit) const;
    void set_collision_mask_bit(int64_t bit, bool value);

    uint32_t layer() const { return layer_; }
    uint32_t mask() const { return mask_; }
    // Appends the global box of every enabled rectangle shape child and answers the object's
    // global transform. Rotations other than quarter turns give the rotated rectangle's bounds.
    Transform2D collect_boxes(std::vector<ShapeBox> &out, std::vector<CollisionShape2D *> &owners) const;
    // The same from a known list of shape children.
    static void boxes_of(const Transform2D &global, const std::vector<CollisionShape2D *> &owners,
                         std::vector<ShapeBox> &out);
    // The CollisionShape2D children, in child order.
    void shape_owners(std::vector<CollisionShape2D *> &out) const;

    virtual BodyKind body_kind() const { return BodyKind::STATIC; }
    bool is_area() const { return body_kind() == BodyKind::AREA; }

    // The space's bookkeeping slot while the object is in a tree.
    int space_slot = -1;

private:
    // Read afresh by every query and step, so a change counts from the next one.
    uint32_t layer_ = 1, mask_ = 1;
};

class PhysicsBody2D : public CollisionObject2D {
    ENG_CLASS(PhysicsBody2D, CollisionObject2D)
};

class StaticBody2D : public PhysicsBody2D {
    ENG_CLASS(StaticBody2D, PhysicsBody2D)
};

} // namespace eng
