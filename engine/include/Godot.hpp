#pragma once
// What a plug-in class needs: the value types, the wrappers' base, and the registration helpers
// that go through the NativeScript table.

#include "Array.hpp"
#include "Color.hpp"
#include "Defs.hpp"
#include "Dictionary.hpp"
#include "GodotGlobal.hpp"
#include "NodePath.hpp"
#include "Object.hpp"
#include "PoolArrays.hpp"
#include "Rect2.hpp"
#include "Ref.hpp"
#include "String.hpp"
#include "Transform2D.hpp"
#include "Variant.hpp"
#include "Vector2.hpp"
#include "Vector3.hpp"

#include <gdnative_api.h>

#include <new>
#include <type_traits>
#include <utility>

// Names a plug-in class and its registered base for the registration helpers.
#define GODOT_CLASS(Name, Base)                                                                 \
public:                                                                                         \
    static const char *___get_class_name() { return #Name; }                                    \
    static const char *___get_base_class_name() { return Base::___get_class_name(); }           \
                                                                                                \
private:

namespace godot {

namespace detail {

// ---- argument and result conversion of the method wrappers ----

template <class T, class = void> struct ArgCast {
    static T get(const Variant &v) { return T(v); }
};
template <class T> struct ArgCast<T *, std::enable_if_t<std::is_base_of<Object, T>::value>> {
    static T *get(const Variant &v) { return Object::cast_to<T>(Object::___get_from_variant(v)); }
};
template <class T> struct ArgCast<Ref<T>> {
    static Ref<T> get(const Variant &v) { return Ref<T>(v); }
};
template <> struct ArgCast<Variant> {
    static Variant get(const Variant &v) { return v; }
};
template <> struct ArgCast<Object *> {
    static Object *get(const Variant &v) { return Object::___get_from_variant(v); }
};

template <class R, class = void> struct RetCast {
    static Variant put(const R &r) { return Variant(r); }
};
template <class T> struct RetCast<T *, std::enable_if_t<std::is_base_of<Object, T>::value>> {
    static Variant put(T *r) { return r ? Variant(static_cast<const Object *>(r)) : Variant(); }
};
template <class T> struct RetCast<Ref<T>> {
    static Variant put(const Ref<T> &r) { return Variant(r); }
};

inline godot_variant to_c(Variant v) {
    godot_variant out;
    new (&out) Variant(std::move(v));
    return out;
}
inline const Variant &from_c(const godot_variant *v) { return *reinterpret_cast<const Variant *>(v); }

// A plug-in instance from the userdata the engine hands back (always created as an Object*).
template <class T> T *instance_of(void *userdata) { return static_cast<T *>(static_cast<Object *>(userdata)); }

void report_argument_count(const char *method, int expected, int got);

template <class T, class R, class... A, size_t... I>
Variant invoke(T *obj, R (T::*m)(A...), godot_variant **argv, std::index_sequence<I...>) {
    if constexpr (std::is_void<R>::value) {
        (obj->*m)(ArgCast<std::decay_t<A>>::get(from_c(argv[I]))...);
        return Variant();
    } else {
        return RetCast<std::decay_t<R>>::put((obj->*m)(ArgCast<std::decay_t<A>>::get(from_c(argv[I]))...));
    }
}

template <class T, class R, class... A> struct MethodHolder {
    R (T::*method)(A...);
    const char *name;
};

template <class T, class R, class... A>
godot_variant method_wrapper(godot_object *, void *method_data, void *userdata, int argc, godot_variant **argv) {
    auto *h = static_cast<MethodHolder<T, R, A...> *>(method_data);
    // Scripts may call with anything: never read past argc, never run on a missing instance.
    if (argc < int(sizeof...(A))) {
        report_argument_count(h->name, int(sizeof...(A)), argc);
        return to_c(Variant());
    }
    if (!userdata) return to_c(Variant());
    return to_c(invoke(instance_of<T>(userdata), h->method, argv, std::index_sequence_for<A...>()));
}

template <class T, class R, class... A> void free_holder(void *p) { delete static_cast<MethodHolder<T, R, A...> *>(p); }

template <class T, class P> struct PropertyHolder {
    P T::*field;
};

template <class T, class P> void property_setter(godot_object *, void *md, void *userdata, godot_variant *value) {
    if (!userdata || !value) return;
    auto *h = static_cast<PropertyHolder<T, P> *>(md);
    instance_of<T>(userdata)->*(h->field) = ArgCast<P>::get(from_c(value));
}

template <class T, class P> godot_variant property_getter(godot_object *, void *md, void *userdata) {
    if (!userdata) return to_c(Variant());
    auto *h = static_cast<PropertyHolder<T, P> *>(md);
    return to_c(RetCast<P>::put(instance_of<T>(userdata)->*(h->field)));
}

template <class T, class P> void free_property(void *p) { delete static_cast<PropertyHolder<T, P> *>(p); }

void register_method_raw(const char *cls, const char *name, godot_instance_method method, godot_method_rpc_mode mode,
                         int num_args, const int *arg_types);

// The engine value type a parameter of C++ type T takes (NIL for Variant: any).
template <class T, class = void> struct ArgType {
    static int get() { return int(Variant(T()).get_type()); }
};
template <class T> struct ArgType<T *, std::enable_if_t<std::is_base_of<Object, T>::value>> {
    static int get() { return int(Variant::OBJECT); }
};
template <class T> struct ArgType<Ref<T>> {
    static int get() { return int(Variant::OBJECT); }
};
template <> struct ArgType<Variant> {
    static int get() { return int(Variant::NIL); }
};
void register_property_raw(const char *cls, const char *name, const Variant &default_value, int usage,
                           godot_property_set_func set, godot_property_get_func get);
void register_signal_raw(const char *cls, const char *name);

} // namespace detail

// Registers a class with its create and destroy callbacks under its registered base.
void register_class_raw(const char *name, const char *base, godot_instance_create_func create,
                        godot_instance_destroy_func destroy);

// Registers a method of T under T's class name; the wrapper checks the argument count and
// converts every argument by the engine's value rules.
template <class T, class R, class... A>
void register_method(const char *name, R (T::*method)(A...),
                     godot_method_rpc_mode mode = GODOT_METHOD_RPC_MODE_DISABLED) {
    auto *h = new detail::MethodHolder<T, R, A...>{method, name};
    godot_instance_method m{&detail::method_wrapper<T, R, A...>, h, &detail::free_holder<T, R, A...>};
    const int types[sizeof...(A) + 1] = {detail::ArgType<std::decay_t<A>>::get()..., 0};
    detail::register_method_raw(T::___get_class_name(), name, m, mode, int(sizeof...(A)), types);
}

// A stored, editor-visible script variable addressing the field directly.
template <class T, class P>
void register_property(const char *name, P T::*field, P default_value,
                       int usage = GODOT_PROPERTY_USAGE_DEFAULT | GODOT_PROPERTY_USAGE_SCRIPT_VARIABLE) {
    auto *hs = new detail::PropertyHolder<T, P>{field};
    auto *hg = new detail::PropertyHolder<T, P>{field};
    godot_property_set_func s{&detail::property_setter<T, P>, hs, &detail::free_property<T, P>};
    godot_property_get_func g{&detail::property_getter<T, P>, hg, &detail::free_property<T, P>};
    detail::register_property_raw(T::___get_class_name(), name, detail::RetCast<P>::put(default_value), usage, s, g);
}

// A signal without arguments.
template <class T> void register_signal(const char *name) { detail::register_signal_raw(T::___get_class_name(), name); }

} // namespace godot
