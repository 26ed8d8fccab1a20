/*
 * Turns the shape children of a collision object into global boxes and edits its layer and mask
 * bits. collect_boxes gathers the children through shape_owners, reads the global transform once
 * and hands both to boxes_of, which also serves callers that keep a child list of their own. The
 * single-bit calls check the bit number first, and the setters among them then go through the
 * whole-word setters. Those change the stored word and nothing else.
 */
#include "runtime/physics/CollisionObject.hpp"

#include "runtime/Log.hpp"
#include "runtime/physics/Shapes.hpp"
#include "runtime/physics/Space.hpp"

namespace eng {

void CollisionObject2D::set_collision_layer(int64_t layer) {
    // The cast keeps the low 32 bits, so -1 sets every layer.
    layer_ = uint32_t(layer);
}

void CollisionObject2D::set_collision_mask(int64_t mask) {
    mask_ = uint32_t(mask);
}

namespace {
bool bit_ok(int64_t bit, const char *fn) {
    if (bit >= 0 && bit < 32) return true;
    Log::error(std::string(fn) + ": the bit must be 0..31.");
    return false;
}
uint32_t with_bit(uint32_t v, int64_t bit, bool on) {
    // The shift is defined for 0..31 only, so bit_ok has to come first. With v = 5, switching bit
    // 1 on gives 7 and switching bit 0 off gives 4.
    uint32_t b = 1u << uint32_t(bit);
    return on ? (v | b) : (v & ~b);
}
} // namespace

bool CollisionObject2D::get_collision_layer_bit(int64_t bit) const {
    // A bit out of range is logged and reads as false, without reaching the shift.
    return bit_ok(bit, "get_collision_layer_bit") && (layer_ >> uint32_t(bit)) & 1u;
}
void CollisionObject2D::set_collision_layer_bit(int64_t bit, bool value) {
    if (bit_ok(bit, "set_collision_layer_bit")) set_collision_layer(with_bit(layer_, bit, value));
}
bool CollisionObject2D::get_collision_mask_bit(int64_t bit) const {
    return bit_ok(bit, "get_collision_mask_bit") && (mask_ >> uint32_t(bit)) & 1u;
}
void CollisionObject2D::set_collision_mask_bit(int64_t bit, bool value) {
    if (bit_ok(bit, "set_collision_mask_bit")) set_collision_mask(with_bit(mask_, bit, value));
}

void CollisionObject2D::shape_owners(std::vector<CollisionShape2D *> &out) const {
    for (Node *c : children())
        if (auto *cs = object_cast<CollisionShape2D>(c)) out.push_back(cs);
}

void CollisionObject2D::boxes_of(const Transform2D &global, const std::vector<CollisionShape2D *> &owners,
                                 std::vector<ShapeBox> &out) {
    for (size_t i = 0; i < owners.size(); ++i) {
        const CollisionShape2D *cs = owners[i];
        Vector2 e;
        // A skipped child still uses up its index, so ShapeBox::shape stays an index into owners:
        // with child 0 disabled, the first box carries shape 1.
        if (cs->is_disabled() || !cs->get_shape().is_valid() || !cs->get_shape()->rect_extents(e)) continue;
        // The rectangle is centred on the shape node: extents (10, 10) at global (100, 50),
        // unrotated and unscaled, give 90..110 by 40..60.
        phys::Box b = phys::Box::of_rect(global * cs->get_transform(), -e.x, -e.y, e.x, e.y);
        if (b.finite()) out.push_back(ShapeBox{b, int(i)});
    }
}

Transform2D CollisionObject2D::collect_boxes(std::vector<ShapeBox> &out, std::vector<CollisionShape2D *> &owners) const {
    // Only owners is emptied; out keeps what it held, so the boxes of several objects can share
    // one list.
    owners.clear();
    shape_owners(owners);
    Transform2D global = get_global_transform();
    boxes_of(global, owners, out);
    return global;
}

void CollisionObject2D::_bind_methods() {
    const char *C = "CollisionObject2D";
    bind_method<CollisionObject2D>("get_collision_layer", &CollisionObject2D::get_collision_layer);
    bind_method<CollisionObject2D>("set_collision_layer", &CollisionObject2D::set_collision_layer);
    bind_method<CollisionObject2D>("get_collision_mask", &CollisionObject2D::get_collision_mask);
    bind_method<CollisionObject2D>("set_collision_mask", &CollisionObject2D::set_collision_mask);
    bind_method<CollisionObject2D>("get_collision_layer_bit", &CollisionObject2D::get_collision_layer_bit);
    bind_method<CollisionObject2D>("set_collision_layer_bit", &CollisionObject2D::set_collision_layer_bit);
    bind_method<CollisionObject2D>("get_collision_mask_bit", &CollisionObject2D::get_collision_mask_bit);
    bind_method<CollisionObject2D>("set_collision_mask_bit", &CollisionObject2D::set_collision_mask_bit);
    bind_property(C, "collision_layer", "set_collision_layer", "get_collision_layer");
    bind_property(C, "collision_mask", "set_collision_mask", "get_collision_mask");
}

void PhysicsBody2D::_bind_methods() {}
void StaticBody2D::_bind_methods() {}

} // namespace eng
