/*
 * Works out visibility and transforms of 2D nodes by walking up the parents. Each node stores only
 * local values; global ones are composed on request, so moving a parent needs no update of its
 * children. Both walks stop at the first ancestor that is not a CanvasItem, and the global setters
 * treat such a parent as the origin of the world. The end of the code binds the methods and
 * properties by name so that they can be reached through Object's call, get and set.
 */
#include "runtime/Node2D.hpp"

#include <cmath>

namespace eng {

bool CanvasItem::is_visible_in_tree() const {
    for (const Node *n = this; n; n = n->get_parent()) {
        auto *ci = object_cast<CanvasItem>(n);
        if (!ci) break; // a plain node or a layer ends the visibility chain
        if (!ci->visible_) return false;
    }
    // An item outside the tree counts as not visible even when its whole chain is shown.
    return is_inside_tree();
}

Transform2D CanvasItem::get_global_transform() const {
    Transform2D t = get_transform();
    for (const Node *p = get_parent(); p; p = p->get_parent()) {
        auto *ci = object_cast<CanvasItem>(p);
        if (!ci) break;
        // The parent goes on the left because it applies last: a child at (10, 0) under a parent
        // at (100, 0) with scale 2 ends up at (120, 0).
        t = ci->get_transform() * t;
    }
    return t;
}

real_t Node2D::get_rotation_degrees() const { return real_t(rotation_ * 180.0 / M_PI); }
void Node2D::set_rotation_degrees(real_t d) { rotation_ = real_t(d * M_PI / 180.0); }

// The first two elements are the scaled x and y axes and the third is the origin. A quarter turn
// with scale (2, 3) gives the axes (0, 2) and (-3, 0), up to rounding.
Transform2D Node2D::get_transform() const {
    real_t c = real_t(std::cos(rotation_)), s = real_t(std::sin(rotation_));
    Transform2D t;
    t.elements[0] = Vector2(c * scale_.x, s * scale_.x);
    t.elements[1] = Vector2(-s * scale_.y, c * scale_.y);
    t.elements[2] = position_;
    return t;
}

// Only position, rotation and scale are kept, so any skew in the given matrix does not come back
// from get_transform.
void Node2D::set_transform(const Transform2D &t) {
    position_ = t.get_origin();
    rotation_ = t.get_rotation();
    scale_ = t.get_scale();
}

Vector2 Node2D::get_global_position() const { return get_global_transform().get_origin(); }

// The parent's inverse turns the global transform into a local one. Without a CanvasItem parent
// the two are the same.
void Node2D::set_global_transform(const Transform2D &t) {
    auto *parent = object_cast<CanvasItem>(get_parent());
    set_transform(parent ? parent->get_global_transform().affine_inverse() * t : t);
}

// Rotation and scale stay as they are. Under a parent at (100, 0) with scale 2, the global point
// (120, 0) is stored as (10, 0).
void Node2D::set_global_position(const Vector2 &p) {
    auto *parent = object_cast<CanvasItem>(get_parent());
    position_ = parent ? parent->get_global_transform().affine_inverse().xform(p) : p;
}

void Node2D::look_at(const Vector2 &point) {
    // The engine turns the node so that its x axis points at the target, whatever its own scale.
    Vector2 d = point - get_global_position();
    real_t parent_rot = 0;
    if (auto *parent = object_cast<CanvasItem>(get_parent())) parent_rot = parent->get_global_transform().get_rotation();
    // atan2 gives the angle in global space, and the parent's share is taken off because rotation_
    // is local: a target at 90 degrees under a parent turned by 30 stores 60, in radians.
    rotation_ = real_t(std::atan2(d.y, d.x)) - parent_rot;
}

Vector2 Node2D::to_local(const Vector2 &global) const { return get_global_transform().affine_inverse().xform(global); }
Vector2 Node2D::to_global(const Vector2 &local) const { return get_global_transform().xform(local); }

void CanvasItem::_bind_methods() {
    const char *C = "CanvasItem";
    bind_method<CanvasItem>("is_visible", &CanvasItem::is_visible);
    bind_method<CanvasItem>("set_visible", &CanvasItem::set_visible);
    bind_method<CanvasItem>("show", &CanvasItem::show);
    bind_method<CanvasItem>("hide", &CanvasItem::hide);
    bind_method<CanvasItem>("is_visible_in_tree", &CanvasItem::is_visible_in_tree);
    bind_method<CanvasItem>("get_modulate", &CanvasItem::get_modulate);
    bind_method<CanvasItem>("set_modulate", &CanvasItem::set_modulate);
    bind_method<CanvasItem>("get_self_modulate", &CanvasItem::get_self_modulate);
    bind_method<CanvasItem>("set_self_modulate", &CanvasItem::set_self_modulate);
    bind_method<CanvasItem>("get_global_transform", &CanvasItem::get_global_transform);
    // A property holds the names of its accessors, which Object looks up at each access, so both
    // must also be bound as methods.
    bind_property(C, "visible", "set_visible", "is_visible");
    bind_property(C, "modulate", "set_modulate", "get_modulate");
    bind_property(C, "self_modulate", "set_self_modulate", "get_self_modulate");
}

void Node2D::_bind_methods() {
    const char *C = "Node2D";
    bind_method<Node2D>("get_position", &Node2D::get_position);
    bind_method<Node2D>("set_position", &Node2D::set_position);
    bind_method<Node2D>("get_rotation", &Node2D::get_rotation);
    bind_method<Node2D>("set_rotation", &Node2D::set_rotation);
    bind_method<Node2D>("get_rotation_degrees", &Node2D::get_rotation_degrees);
    bind_method<Node2D>("set_rotation_degrees", &Node2D::set_rotation_degrees);
    bind_method<Node2D>("get_scale", &Node2D::get_scale);
    bind_method<Node2D>("set_scale", &Node2D::set_scale);
    bind_method<Node2D>("get_transform", &Node2D::get_transform);
    bind_method<Node2D>("set_transform", &Node2D::set_transform);
    bind_method<Node2D>("get_global_position", &Node2D::get_global_position);
    bind_method<Node2D>("set_global_position", &Node2D::set_global_position);
    bind_method<Node2D>("set_global_transform", &Node2D::set_global_transform);
    bind_method<Node2D>("look_at", &Node2D::look_at);
    bind_method<Node2D>("to_local", &Node2D::to_local);
    bind_method<Node2D>("to_global", &Node2D::to_global);
    bind_method<Node2D>("translate", &Node2D::translate);
    bind_property(C, "position", "set_position", "get_position");
    bind_property(C, "rotation", "set_rotation", "get_rotation");
    bind_property(C, "rotation_degrees", "set_rotation_degrees", "get_rotation_degrees");
    bind_property(C, "scale", "set_scale", "get_scale");
}

void register_canvas_classes() {
    // Base classes go first: ClassDB::add finds the parent by name and stores null if it is not
    // there yet.
    ClassDB::register_class<CanvasItem>();
    ClassDB::register_class<Node2D>();
}

} // namespace eng
