// Wrappers of Object, Reference, Node, Viewport and SceneTree.

#include "WrapperTable.hpp"

#include <Godot.hpp>
#include <Node.hpp>
#include <Reference.hpp>
#include <Resource.hpp>
#include <SceneTree.hpp>
#include <Viewport.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

namespace godot {

// Each line defines a static registrar whose constructor runs while the library's static objects
// are initialised, before any wrapper is asked for by name. The macro turns its argument into
// text, so GODOT_WRAPPER(Node) registers "Node" with a factory returning a bare new Node; the C++
// name therefore has to match the engine's class name.
GODOT_WRAPPER(Object);
GODOT_WRAPPER(Reference);
GODOT_WRAPPER(Resource);
GODOT_WRAPPER(Node);
GODOT_WRAPPER(Viewport);
GODOT_WRAPPER(SceneTree);

namespace {
// A Variant result carries the engine object, not its wrapper, so methods returning a wrapper
// pointer spell out GODOT_BIND and ecall and pass the result through here instead of using
// GODOT_FORWARD.
template <class T> T *as(const Variant &v) { return Object::cast_to<T>(Object::___get_from_variant(v)); }
// Gives nullptr while the interface table is unset or when the engine offers no constructor for
// cls. Otherwise the engine makes the object first and wrapper_of then supplies the wrapper.
template <class T> T *construct(const char *cls) {
    if (!api) return nullptr;
    godot_class_constructor ctor = api->godot_get_class_constructor(cls);
    return ctor ? Object::cast_to<T>(detail::wrapper_of(ctor())) : nullptr;
}
} // namespace

Object *Object::___get_from_variant(const Variant &v) {
    void *raw = v.as_object();
    return raw ? detail::wrapper_of(static_cast<godot_object *>(raw)) : nullptr;
}
Object *Object::_new() { return construct<Object>("Object"); }

bool is_instance_valid(const Object *obj) {
    return obj && obj->_owner && api && api->godot_instance_from_id(api->godot_object_get_instance_id(obj->_owner)) == obj->_owner;
}

// Yields 0 when there is no engine object to ask, the same value instance_from_id treats as no
// object.
uint64_t Object::get_instance_id() const { return api && _owner ? api->godot_object_get_instance_id(_owner) : 0; }
// The macro keeps the method bind in a function-local static, so the lookup by class and method
// name happens on the first call only. The Variant that ecall returns is converted to the declared
// return type by the return statement.
String Object::get_class() const { GODOT_FORWARD("Object", "get_class"); }
bool Object::is_class(const String &cls) const { GODOT_FORWARD("Object", "is_class", cls); }
bool Object::has_method(const String &m) const { GODOT_FORWARD("Object", "has_method", m); }
// ptrs is a named local so that the argument pointers it supplies last until call_args has
// returned.
Variant Object::callv(const String &m, const Array &args) {
    ArgPointers ptrs(args);
    return call_args(m, ptrs.data(), ptrs.size());
}
Variant Object::call_args(const String &m, const Variant **args, int argc) {
    if (!api || !_owner) return Variant();
    // The engine's call by name on the object itself: neither the name and arguments boxed into a
    // method bind call, nor the object into a value.
    godot_variant r = api->godot_object_call(_owner, reinterpret_cast<const godot_string *>(&m),
                                             reinterpret_cast<const godot_variant **>(args), argc, nullptr);
    // r is a plain C block holding a live Variant, so C++ will not destroy it by itself. The value
    // is moved out, then the destructor is run by hand on what remains; leaving that out could
    // leak whatever the Variant still holds.
    Variant out = std::move(*reinterpret_cast<Variant *>(&r));
    reinterpret_cast<Variant *>(&r)->~Variant();
    return out;
}
namespace {
// The ids of the names the plug-in calls by, kept by the address of their text. An address met
// again is checked against the interned text, so a buffer reused for another name is looked up anew.
uint32_t method_id(const char *name) {
    // One direct-mapped slot: at is the caller's pointer, text the engine's interned copy and id
    // its number.
    struct Entry {
        const char *at = nullptr;
        const char *text = nullptr;
        uint32_t id = 0;
    };
    static Entry cache[1024];
    // The low two address bits are dropped and the next ten pick the slot: address 0x1008 gives
    // 0x402, and masking with 1023 leaves slot 2. Addresses 4096 bytes apart share a slot, and the
    // later one simply replaces the earlier.
    Entry &e = cache[(reinterpret_cast<uintptr_t>(name) >> 2) & 1023];
    // The pointer test comes first, so strcmp runs only on a slot that has been filled; an
    // untouched slot has a null at, which a non-null name cannot equal.
    if (e.at == name && std::strcmp(e.text, name) == 0) return e.id;
    e.id = api->godot_name_intern(name);
    // Keeping this pointer is fine because interned text never moves. The caller's own buffer may
    // change, which is why its address alone is not enough for a hit.
    e.text = api->godot_name_text(e.id);
    e.at = name;
    return e.id;
}
} // namespace

Variant Object::call_name(const char *m, const Variant **args, int argc) {
    if (!api || !_owner) return Variant();
    // A null name must not reach method_id: it would match the null at of an untouched slot and
    // hand strcmp a null text. It takes the String route instead.
    if (!m) return call_args(String(m), args, argc);
    godot_variant r = api->godot_object_call_name(_owner, method_id(m), reinterpret_cast<const godot_variant **>(args),
                                                  argc, nullptr);
    Variant out = std::move(*reinterpret_cast<Variant *>(&r));
    reinterpret_cast<Variant *>(&r)->~Variant();
    return out;
}

// GODOT_CALL differs from GODOT_FORWARD in having no return, so the Variant the engine hands back
// is dropped.
void Object::set_meta(const String &n, const Variant &v) { GODOT_CALL("Object", "set_meta", n, v); }
Variant Object::get_meta(const String &n) const { GODOT_FORWARD("Object", "get_meta", n); }
bool Object::has_meta(const String &n) const { GODOT_FORWARD("Object", "has_meta", n); }
void Object::add_user_signal(const String &s) { GODOT_CALL("Object", "add_user_signal", s); }
bool Object::has_signal(const String &s) const { GODOT_FORWARD("Object", "has_signal", s); }
// Written out because the result needs two conversions, Variant to int64_t and then to the Error
// enum. The target is boxed explicitly so that it travels as an object value.
Error Object::connect(const String &s, const Object *t, const String &m, const Array &binds, int64_t flags) {
    GODOT_BIND("Object", "connect");
    return Error(int64_t(detail::ecall(mb, _owner, s, Variant(t), m, binds, flags)));
}
void Object::disconnect(const String &s, const Object *t, const String &m) {
    GODOT_CALL("Object", "disconnect", s, Variant(t), m);
}
bool Object::is_connected(const String &s, const Object *t, const String &m) const {
    GODOT_FORWARD("Object", "is_connected", s, Variant(t), m);
}
Variant Object::get(const String &p) const { GODOT_FORWARD("Object", "get", p); }
void Object::set(const String &p, const Variant &v) { GODOT_CALL("Object", "set", p, v); }
void Object::set_deferred(const String &p, const Variant &v) { GODOT_CALL("Object", "set_deferred", p, v); }
String Object::tr(const String &m) const { GODOT_FORWARD("Object", "tr", m); }

int Reference::get_reference_count() const { GODOT_FORWARD("Reference", "get_reference_count"); }
String Resource::get_path() const { GODOT_FORWARD("Resource", "get_path"); }

Node *Node::_new() { return construct<Node>("Node"); }
String Node::get_name() const { GODOT_FORWARD("Node", "get_name"); }
void Node::set_name(const String &n) { GODOT_CALL("Node", "set_name", n); }
// Object arguments are wrapped in Variant here, while plain values such as legible are converted
// inside ecall.
void Node::add_child(Node *c, bool legible) { GODOT_CALL("Node", "add_child", Variant(c), legible); }
void Node::add_child_below_node(Node *n, Node *c, bool legible) {
    GODOT_CALL("Node", "add_child_below_node", Variant(n), Variant(c), legible);
}
void Node::remove_child(Node *c) { GODOT_CALL("Node", "remove_child", Variant(c)); }
void Node::move_child(Node *c, int64_t i) { GODOT_CALL("Node", "move_child", Variant(c), i); }
int64_t Node::get_child_count() const { GODOT_FORWARD("Node", "get_child_count"); }
// The child comes back as its wrapper through as, cast to Node.
Node *Node::get_child(int64_t i) const {
    GODOT_BIND("Node", "get_child");
    return as<Node>(detail::ecall(mb, _owner, i));
}
Array Node::get_children() const { GODOT_FORWARD("Node", "get_children"); }
int64_t Node::get_index() const { GODOT_FORWARD("Node", "get_index"); }
Node *Node::get_parent() const {
    GODOT_BIND("Node", "get_parent");
    return as<Node>(detail::ecall(mb, _owner));
}
Node *Node::get_node(const NodePath &p) const {
    GODOT_BIND("Node", "get_node");
    return as<Node>(detail::ecall(mb, _owner, p));
}
Node *Node::get_node_or_null(const NodePath &p) const {
    GODOT_BIND("Node", "get_node_or_null");
    return as<Node>(detail::ecall(mb, _owner, p));
}
bool Node::has_node(const NodePath &p) const { GODOT_FORWARD("Node", "has_node", p); }
NodePath Node::get_path() const { GODOT_FORWARD("Node", "get_path"); }
bool Node::is_a_parent_of(const Node *n) const { GODOT_FORWARD("Node", "is_a_parent_of", Variant(n)); }
bool Node::is_inside_tree() const { GODOT_FORWARD("Node", "is_inside_tree"); }
SceneTree *Node::get_tree() const {
    GODOT_BIND("Node", "get_tree");
    return as<SceneTree>(detail::ecall(mb, _owner));
}
void Node::queue_free() { GODOT_CALL("Node", "queue_free"); }
bool Node::is_queued_for_deletion() const { GODOT_FORWARD("Node", "is_queued_for_deletion"); }
void Node::set_physics_process(bool e) { GODOT_CALL("Node", "set_physics_process", e); }
bool Node::is_physics_processing() const { GODOT_FORWARD("Node", "is_physics_processing"); }

Viewport *SceneTree::get_root() const {
    GODOT_BIND("SceneTree", "get_root");
    return as<Viewport>(detail::ecall(mb, _owner));
}
int64_t SceneTree::get_frame() const { GODOT_FORWARD("SceneTree", "get_frame"); }

} // namespace godot

namespace godot {
// The reverse of get_instance_id. An id of 0, or one the engine finds no object for, gives
// nullptr.
Object *instance_from_id(uint64_t id) {
    if (!api || !id) return nullptr;
    godot_object *o = api->godot_instance_from_id(id);
    return o ? detail::wrapper_of(o) : nullptr;
}
} // namespace godot
