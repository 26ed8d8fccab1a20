/*
 * Pairs engine objects with C++ wrappers and sends wrapper calls to the engine through api.
 * Registrars fill a table of factories by class name; wrapper_of reads it to build a wrapper and
 * stores that as the object's binding, so later lookups return the same pointer. While api is
 * unset, lookups give null and calls give an empty Variant.
 */
#include "WrapperTable.hpp"

#include <Godot.hpp>

#include <string>
#include <unordered_map>

namespace godot {
namespace detail {

// A function-local static is built on first use, so registrars in different source files can run
// in any order.
std::unordered_map<std::string, Object *(*)()> &wrapper_factories() {
    static std::unordered_map<std::string, Object *(*)()> t;
    return t;
}

WrapperRegistrar::WrapperRegistrar(const char *cls, Object *(*factory)()) { wrapper_factories()[cls] = factory; }

godot_method_bind *get_bind(const char *cls, const char *method) {
    return api ? api->godot_method_bind_get_method(cls, method) : nullptr;
}

Variant call_bind(godot_method_bind *mb, godot_object *owner, const Variant **args, int argc) {
    if (!api || !mb || !owner) return Variant();
    godot_variant_call_error err;
    godot_variant r = api->godot_method_bind_call(mb, owner, reinterpret_cast<const godot_variant **>(args), argc, &err);
    // The C struct r has no destructor, so its contents are moved out and the rest is destroyed by
    // hand.
    Variant out = std::move(*reinterpret_cast<Variant *>(&r));
    reinterpret_cast<Variant *>(&r)->~Variant();
    return out;
}

Object *wrapper_of(godot_object *owner) {
    if (!owner || !api) return nullptr;
    if (void *b = api->godot_object_get_binding(owner)) return static_cast<Object *>(b);
    // The most derived engine class this library has a wrapper for.
    auto &t = wrapper_factories();
    Object *(*factory)() = nullptr;
    for (const char *cls = api->godot_object_get_class(owner); cls && !factory; cls = api->godot_class_get_parent(cls)) {
        auto it = t.find(cls);
        if (it != t.end()) factory = it->second;
    }
    Object *w = factory ? factory() : new Object();
    w->_owner = owner;
    // The binding owns the wrapper, and this callback deletes it.
    api->godot_object_set_binding(owner, w, [](void *p) { delete static_cast<Object *>(p); });
    return w;
}

void report_argument_count(const char *method, int expected, int got) {
    Godot::print_error(String("Method '") + method + "' expects " + String::num_int64(expected) + " arguments, got " +
                           String::num_int64(got),
                       "method_wrapper", __FILE__, __LINE__);
}

} // namespace detail

// A null object, or one without an engine object, becomes nil.
Variant::Variant(const Object *o) : Variant(o && o->_owner ? Variant::from_object(o->_owner) : Variant()) {}

Variant::operator Object *() const { return Object::___get_from_variant(*this); }

} // namespace godot
