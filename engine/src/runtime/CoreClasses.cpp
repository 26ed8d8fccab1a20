// The engine methods of Object, Node and SceneTree that plug-ins and scripts reach by name.

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Resource.hpp"
#include "runtime/Script.hpp"

namespace eng {

namespace {
// Copies the arguments from index from up to argc into an Array. Deferred calls need this because
// the caller's pointer array may be gone by the time they run. If from is not below argc, the
// result is empty.
Array args_array(const Variant **args, int from, int argc) {
    Array a;
    for (int i = from; i < argc; ++i) a.append(*args[i]);
    return a;
}
} // namespace

// bind_method takes a member function with a fixed signature, while bind_vararg takes the least
// and greatest argument counts and a lambda that unpacks the raw arguments itself.
void Object::_bind_methods() {
    const char *C = "Object";
    bind_method<Object>("get_instance_id", &Object::get_instance_id);
    bind_method<Object>("get_class", &Object::get_class);
    bind_method<Object>("is_class", &Object::is_class);
    bind_method<Object>("has_method", &Object::has_method);
    bind_method<Object>("callv", &Object::callv);
    // At least one argument is required because a[0] holds the method name; -1 sets no upper
    // limit. For call("move_child", node, 2), n is 3 and the target receives the two arguments
    // starting at a + 1.
    bind_vararg(C, "call", 1, -1, [](Object *o, const Variant **a, int n) {
        return o->call(String(*a[0]), a + 1, n - 1);
    });
    // The arguments after the name are copied into an Array before queuing. The result is nil,
    // since the method has not run yet.
    bind_vararg(C, "call_deferred", 1, -1, [](Object *o, const Variant **a, int n) {
        o->call_deferred(String(*a[0]), args_array(a, 1, n));
        return Variant();
    });
    bind_vararg(C, "emit_signal", 1, -1, [](Object *o, const Variant **a, int n) {
        o->emit_signal(String(*a[0]), a + 1, n - 1);
        return Variant();
    });
    bind_vararg(C, "set_deferred", 2, 2, [](Object *o, const Variant **a, int) {
        // As the engine does it: the property is set at the next deferred flush.
        o->call_deferred("set", Array::make(*a[0], *a[1]));
        return Variant();
    });
    bind_method<Object>("set_meta", &Object::set_meta);
    bind_method<Object>("get_meta", &Object::get_meta);
    bind_method<Object>("has_meta", &Object::has_meta);
    bind_method<Object>("remove_meta", &Object::remove_meta);
    bind_method<Object>("get_meta_list", &Object::get_meta_list);
    bind_method<Object>("add_user_signal", &Object::add_user_signal);
    bind_method<Object>("has_signal", &Object::has_signal);
    // The lambda ignores the count and reads a[3] and a[4] each time, so it depends on the two
    // defaults below to fill them. A connect with three arguments therefore runs with an empty
    // bind array and flags 0. Keep the defaults in step with the range 3 to 5.
    bind_vararg(C, "connect", 3, 5, [](Object *o, const Variant **a, int) {
        return Variant(o->connect(String(*a[0]), to_object(*a[1]), String(*a[2]), Array(*a[3]), int(*a[4])));
    })->defaults = {Variant(Array()), Variant(0)};
    bind_vararg(C, "disconnect", 3, 3, [](Object *o, const Variant **a, int) {
        o->disconnect(String(*a[0]), to_object(*a[1]), String(*a[2]));
        return Variant();
    });
    bind_vararg(C, "is_connected", 3, 3, [](Object *o, const Variant **a, int) {
        return Variant(o->is_connected(String(*a[0]), to_object(*a[1]), String(*a[2])));
    });
    bind_vararg(C, "get", 1, 1, [](Object *o, const Variant **a, int) { return o->get(String(*a[0])); });
    // The setter has no result to report, so the binding returns nil.
    bind_vararg(C, "set", 2, 2, [](Object *o, const Variant **a, int) {
        o->set(String(*a[0]), *a[1]);
        return Variant();
    });
    bind_method<Object>("tr", &Object::tr);
    bind_method<Object>("to_string", &Object::to_string);
    bind_signal(C, "script_changed");
}

void Reference::_bind_methods() {
    // The lambda receives a plain Object, and the static_cast is valid because this method is
    // bound on Reference.
    bind_vararg("Reference", "reference", 0, 0, [](Object *o, const Variant **, int) {
        return Variant(static_cast<Reference *>(o)->reference());
    });
    bind_method<Reference>("get_reference_count", &Reference::get_reference_count);
}

void Node::_bind_methods() {
    const char *C = "Node";
    bind_method<Node>("get_name", &Node::get_name);
    bind_method<Node>("set_name", &Node::set_name);
    // The default belongs to the last parameter, so add_child(node) acts as add_child(node,
    // false).
    bind_method<Node>("add_child", &Node::add_child, {Variant(false)});
    bind_method<Node>("add_child_below_node", &Node::add_child_below_node, {Variant(false)});
    bind_method<Node>("remove_child", &Node::remove_child);
    bind_method<Node>("move_child", &Node::move_child);
    bind_method<Node>("get_child_count", &Node::get_child_count);
    bind_method<Node>("get_child", &Node::get_child);
    bind_method<Node>("get_children", &Node::get_children);
    bind_method<Node>("get_index", &Node::get_index);
    bind_method<Node>("get_parent", &Node::get_parent);
    bind_method<Node>("get_node", &Node::get_node);
    // In Godot this returns null quietly for a missing path, where get_node also logs an error.
    bind_method<Node>("get_node_or_null", &Node::get_node_or_null);
    bind_method<Node>("has_node", &Node::has_node);
    bind_method<Node>("get_path", &Node::get_path);
    bind_method<Node>("is_a_parent_of", &Node::is_a_parent_of);
    bind_method<Node>("is_inside_tree", &Node::is_inside_tree);
    bind_method<Node>("get_tree", &Node::get_tree);
    bind_method<Node>("queue_free", &Node::queue_free);
    bind_method<Node>("is_queued_for_deletion", &Node::is_queued_for_deletion);
    bind_method<Node>("set_physics_process", &Node::set_physics_process);
    bind_method<Node>("is_physics_processing", &Node::is_physics_processing);
    bind_method<Node>("add_to_group", &Node::add_to_group, {Variant(false)});
    bind_method<Node>("remove_from_group", &Node::remove_from_group);
    bind_method<Node>("is_in_group", &Node::is_in_group);
    bind_method<Node>("get_groups", &Node::get_groups);
    // The setter is named before the getter, and both refer to methods bound above under the same
    // class.
    bind_property(C, "name", "set_name", "get_name");
    bind_signal(C, "ready");
    bind_signal(C, "tree_entered");
    bind_signal(C, "tree_exiting");
    bind_signal(C, "tree_exited");
}

void Resource::_bind_methods() {
    bind_method<Resource>("get_path", &Resource::get_path);
    bind_method<Resource>("set_path", &Resource::set_path);
    bind_method<Resource>("get_name", &Resource::get_name);
    bind_method<Resource>("set_name", &Resource::set_name);
    // The property names differ from the method names: setting resource_path goes through
    // set_path, and reading resource_name goes through get_name.
    bind_property("Resource", "resource_path", "set_path", "get_path");
    bind_property("Resource", "resource_name", "set_name", "get_name");
}

void Viewport::_bind_methods() {}

// These are getters alone, so callers by name can read the root, frame and physics delta but not
// replace them.
void SceneTree::_bind_methods() {
    bind_method<SceneTree>("get_root", &SceneTree::get_root);
    bind_method<SceneTree>("get_frame", &SceneTree::get_frame);
    bind_method<SceneTree>("get_physics_delta", &SceneTree::get_physics_delta);
}

// Object is added by hand with an empty parent name because it is the root, and its methods are
// bound by an explicit call. Base classes come before those derived from them: Reference before
// Resource, Node before Viewport. ensure_initialized runs this group first, so the later groups
// find these bases in place.
void register_core_classes() {
    ClassDB::add("Object", "", []() -> Object * { return new Object; });
    Object::_bind_methods();
    ClassDB::register_abstract_class<Reference>();
    ClassDB::register_class<Resource>();
    ClassDB::register_class<Node>();
    ClassDB::register_class<Viewport>();
    ClassDB::register_abstract_class<SceneTree>();
}

} // namespace eng
