// Wrappers of CanvasItem and Node2D.

#include "WrapperTable.hpp"

#include <CanvasItem.hpp>
#include <Godot.hpp>
#include <Node2D.hpp>
#include <World2D.hpp>

namespace godot {

GODOT_WRAPPER(CanvasItem);
GODOT_WRAPPER(Node2D);

// GODOT_FORWARD has to supply the return statement, as the body holds nothing else; GODOT_CALL is
// its counterpart for methods without a result. The class and method strings are looked up at run
// time, so a misspelt name still compiles.
bool CanvasItem::is_visible() const { GODOT_FORWARD("CanvasItem", "is_visible"); }
void CanvasItem::set_visible(bool v) { GODOT_CALL("CanvasItem", "set_visible", v); }
void CanvasItem::show() { GODOT_CALL("CanvasItem", "show"); }
void CanvasItem::hide() { GODOT_CALL("CanvasItem", "hide"); }
// Unlike is_visible, which reads the node's own flag, this also depends on its ancestors: a
// visible child of a hidden parent gives false.
bool CanvasItem::is_visible_in_tree() const { GODOT_FORWARD("CanvasItem", "is_visible_in_tree"); }
Color CanvasItem::get_modulate() const { GODOT_FORWARD("CanvasItem", "get_modulate"); }
void CanvasItem::set_modulate(const Color &c) { GODOT_CALL("CanvasItem", "set_modulate", c); }
// Self modulate tints this item alone, while modulate also carries over to its children.
Color CanvasItem::get_self_modulate() const { GODOT_FORWARD("CanvasItem", "get_self_modulate"); }
void CanvasItem::set_self_modulate(const Color &c) { GODOT_CALL("CanvasItem", "set_self_modulate", c); }
Transform2D CanvasItem::get_global_transform() const { GODOT_FORWARD("CanvasItem", "get_global_transform"); }
Ref<World2D> CanvasItem::get_world_2d() const {
    // Written out because the result becomes a Ref. The temporary result lives until the return
    // expression ends, so the Ref takes its own reference before that one is dropped.
    GODOT_BIND("CanvasItem", "get_world_2d");
    return Ref<World2D>(detail::ecall(mb, _owner));
}

// Gives null when the interface is not set up or the engine has no such constructor. Nodes are not
// reference-counted, so the caller has to free the node or add it to a parent.
Node2D *Node2D::_new() {
    if (!api) return nullptr;
    godot_class_constructor ctor = api->godot_get_class_constructor("Node2D");
    return ctor ? Object::cast_to<Node2D>(detail::wrapper_of(ctor())) : nullptr;
}
Vector2 Node2D::get_position() const { GODOT_FORWARD("Node2D", "get_position"); }
void Node2D::set_position(const Vector2 &p) { GODOT_CALL("Node2D", "set_position", p); }
// In radians; the _degrees pair below is the same angle in degrees.
real_t Node2D::get_rotation() const { GODOT_FORWARD("Node2D", "get_rotation"); }
void Node2D::set_rotation(real_t r) { GODOT_CALL("Node2D", "set_rotation", r); }
real_t Node2D::get_rotation_degrees() const { GODOT_FORWARD("Node2D", "get_rotation_degrees"); }
void Node2D::set_rotation_degrees(real_t d) { GODOT_CALL("Node2D", "set_rotation_degrees", d); }
Vector2 Node2D::get_scale() const { GODOT_FORWARD("Node2D", "get_scale"); }
void Node2D::set_scale(const Vector2 &s) { GODOT_CALL("Node2D", "set_scale", s); }
Transform2D Node2D::get_transform() const { GODOT_FORWARD("Node2D", "get_transform"); }
void Node2D::set_transform(const Transform2D &t) { GODOT_CALL("Node2D", "set_transform", t); }
// Measured from the canvas origin, not the parent: position (5, 0) under an unrotated, unscaled
// parent at (100, 0) gives (105, 0).
Vector2 Node2D::get_global_position() const { GODOT_FORWARD("Node2D", "get_global_position"); }
void Node2D::set_global_position(const Vector2 &p) { GODOT_CALL("Node2D", "set_global_position", p); }
void Node2D::set_global_transform(const Transform2D &t) { GODOT_CALL("Node2D", "set_global_transform", t); }
void Node2D::look_at(const Vector2 &p) { GODOT_CALL("Node2D", "look_at", p); }
// The inverse of to_global. For an unrotated, unscaled node at global (10, 0), the point (12, 3)
// becomes (2, 3).
Vector2 Node2D::to_local(const Vector2 &p) const { GODOT_FORWARD("Node2D", "to_local", p); }
Vector2 Node2D::to_global(const Vector2 &p) const { GODOT_FORWARD("Node2D", "to_global", p); }
void Node2D::translate(const Vector2 &o) { GODOT_CALL("Node2D", "translate", o); }

} // namespace godot
