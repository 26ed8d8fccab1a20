#pragma once
// Small helpers the pack's scripts share: calls that are made only when the target answers them,
// the service nodes under the root, and script variables bound to C++ fields.

#include "runtime/Node.hpp"
#include "runtime/Script.hpp"

#include <string>

namespace datapack {

// A missing object answers nil, as the scripts' `null`, rather than an object Variant holding nothing.
eng::Variant object_or_nil(const eng::Object *obj);

// Calls a method by name when the object has it (the game library's classes may not exist yet);
// nil, and no engine error, otherwise.
template <class... A> eng::Variant call_if(eng::Object *obj, const char *method, const A &...args) {
    if (!obj || !obj->has_method(method)) return eng::Variant();
    return obj->call(method, args...);
}

// The child of the tree's root with that name ("loader", "data"...), seen from a script's owner.
eng::Node *root_child(const eng::Object *from, const char *name);
// A node under the owner at a relative path, or null (no engine error: the child is optional).
eng::Node *child_of(const eng::Object *owner, const char *path);

// Binds a script variable to a field of host script S: scenes set it through the property line,
// the game library and tests read it with get/set by name.
template <class S, class T> void add_property(eng::ScriptClass *cls, const char *name, T S::*field) {
    eng::ScriptProperty p;
    p.name = name;
    p.default_value = eng::Variant(T());
    p.type = p.default_value.get_type();
    p.get = [field](eng::Object *, void *ud) -> eng::Variant {
        return eng::Variant(static_cast<S *>(static_cast<eng::HostScript *>(ud))->*field);
    };
    p.set = [field](eng::Object *, void *ud, const eng::Variant &v) {
        static_cast<S *>(static_cast<eng::HostScript *>(ud))->*field = T(v);
    };
    const std::string key = p.name; // put() takes the property by value
    cls->properties.put(key, std::move(p));
}

// Keeps the newest `cap` entries of a call log: the recorders run for whole games, and what a
// test or a trace reads is what happened lately.
void append_capped(eng::Array &log, const eng::Variant &entry, int cap = 256);

} // namespace datapack
