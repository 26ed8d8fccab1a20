#pragma once
// The wrapper of an engine object. A plug-in class derives from the wrapper of its base class and
// keeps the engine object that carries it in `_owner`.

#include "Array.hpp"
#include "Defs.hpp"
#include "Dictionary.hpp"
#include "String.hpp"
#include "Variant.hpp"
#include "Wrapped.hpp"

#include <gdnative_api.h>

#include <type_traits>

namespace godot {

class Object {
public:
    godot_object *_owner = nullptr;

    static const char *___get_class_name() { return "Object"; }
    static Object *___get_from_variant(const Variant &v);         // the wrapper, or null (freed objects too)
    static Object *_new();                                         // a new engine Object

    virtual ~Object() = default;

    // Null for null, for another engine class, and for plug-in classes (reach those by name).
    template <class T> static T *cast_to(const Object *obj) {
        if (!obj || !obj->_owner || !obj->is_class(T::___get_class_name())) return nullptr;
        return dynamic_cast<T *>(detail::wrapper_of(obj->_owner));
    }

    uint64_t get_instance_id() const;                              // unique: never answers another object, even after this one is freed
    String get_class() const;                                      // the engine class name
    bool is_class(const String &cls) const;                        // the engine class or an ancestor
    bool has_method(const String &method) const;                   // script chain or engine class
    Variant callv(const String &method, const Array &args);        // by name: script chain, then engine
    // The same with the arguments on the stack: a call of a few arguments allocates no array.
    template <class... A> Variant call(const String &method, const A &...a) {
        const Variant args[sizeof...(A) + 1] = {Variant(a)...};
        const Variant *ptrs[sizeof...(A) + 1];
        for (size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = &args[i];
        ptrs[sizeof...(A)] = nullptr;
        return call_args(method, ptrs, int(sizeof...(A)));
    }
    Variant call_args(const String &method, const Variant **args, int argc);
    // A method named by a text that outlives the call (a literal, as a rule): its name is
    // interned with the engine once, and the call then passes the name's id.
    template <class... A> Variant call(const char *method, const A &...a) {
        const Variant args[sizeof...(A) + 1] = {Variant(a)...};
        const Variant *ptrs[sizeof...(A) + 1];
        for (size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = &args[i];
        ptrs[sizeof...(A)] = nullptr;
        return call_name(method, ptrs, int(sizeof...(A)));
    }
    Variant call_name(const char *method, const Variant **args, int argc);
    template <class... A> void call_deferred(const String &method, const A &...a) {
        GODOT_BIND("Object", "call_deferred");
        detail::ecall(mb, _owner, method, a...);
    }
    template <class... A> void emit_signal(const String &signal, const A &...a) {
        GODOT_BIND("Object", "emit_signal");
        detail::ecall(mb, _owner, signal, a...);
    }
    void set_meta(const String &name, const Variant &value);       // nil erases
    Variant get_meta(const String &name) const;                    // engine error when missing
    bool has_meta(const String &name) const;
    void add_user_signal(const String &signal);
    bool has_signal(const String &signal) const;
    Error connect(const String &signal, const Object *target, const String &method, const Array &binds = Array(),
                  int64_t flags = 0);                              // engine error for a duplicate
    void disconnect(const String &signal, const Object *target, const String &method);
    bool is_connected(const String &signal, const Object *target, const String &method) const;
    Variant get(const String &property) const;
    void set(const String &property, const Variant &value);
    void set_deferred(const String &property, const Variant &value); // at the next deferred flush
    String tr(const String &message) const;                        // the translation, or the text itself
};

// True when the engine object behind a wrapper still exists.
bool is_instance_valid(const Object *obj);

} // namespace godot
