#pragma once
// How every wrapper reaches the engine: a method bind resolved once per (class, method), then a call
// with Variant arguments.

#include "Variant.hpp"

#include <gdnative_api.h>

namespace godot {

class Object;

namespace detail {

godot_method_bind *get_bind(const char *cls, const char *method);
Variant call_bind(godot_method_bind *mb, godot_object *owner, const Variant **args, int argc);

template <class... A> Variant ecall(godot_method_bind *mb, godot_object *owner, const A &...a) {
    Variant vs[sizeof...(A) + 1] = {Variant(a)...};
    const Variant *ptrs[sizeof...(A) + 1];
    for (size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = &vs[i];
    return call_bind(mb, owner, ptrs, int(sizeof...(A)));
}

// The wrapper of an engine object (made on first use, freed with the object).
Object *wrapper_of(godot_object *owner);

} // namespace detail
} // namespace godot

// Resolves this wrapper function's method bind once.
#define GODOT_BIND(cls, method) static godot_method_bind *mb = ::godot::detail::get_bind(cls, method)
