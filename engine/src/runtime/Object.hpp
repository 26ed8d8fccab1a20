#pragma once
// The runtime's object model: instance ids, metadata, signals, calls by name through the script
// chain and the engine class table, properties by name, and reference counting.

#include <Array.hpp>
#include <Dictionary.hpp>
#include <String.hpp>
#include <Variant.hpp>
#include <gdnative_api.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

using godot::Array;
using godot::Color;
using godot::Dictionary;
using godot::NodePath;
using godot::Rect2;
using godot::String;
using godot::Transform2D;
using godot::Variant;
using godot::Vector2;
using godot::Vector3;
using godot::real_t;

class Object;
struct ScriptInstance;
struct ClassInfo;

// ---- engine class table ----

// The most parameters a bound method takes: its arguments and defaults are gathered on the stack.
constexpr int kMaxBoundArgs = 16;

struct MethodBind {
    std::string name;
    int required = 0;             // arguments without a default
    int max_args = 0;
    std::vector<Variant> defaults; // for the last max_args - required parameters
    // Receives max_args arguments (defaults filled in by the caller); a vararg method (max_args
    // -1) receives what the caller gave.
    std::function<Variant(Object *, const Variant **, int)> fn;
};

struct PropertyBind {
    std::string setter, getter;
};

struct ClassInfo {
    std::string name;
    ClassInfo *parent = nullptr;
    Object *(*creator)() = nullptr;
    godot_object *(*c_creator)() = nullptr; // the same, as the plug-in table hands it out
    std::unordered_map<std::string, std::unique_ptr<MethodBind>> methods;
    std::vector<std::string> signals;
    std::unordered_map<std::string, PropertyBind> properties;

    MethodBind *find_method(const std::string &m) const; // through the parents
    bool has_signal(const std::string &s) const;
    const PropertyBind *find_property(const std::string &p) const;
    bool inherits(const std::string &cls) const;
};

class ClassDB {
public:
    static ClassInfo *get(const std::string &name);
    static ClassInfo *add(const std::string &name, const std::string &parent, Object *(*creator)());
    template <class T> static void register_class();
    template <class T> static void register_abstract_class();
    static Object *instantiate(const std::string &name); // null for unknown or abstract classes
    static ClassInfo *find_initialized(const char *name); // get() once every class is registered
    static void ensure_initialized();                     // registers every engine class once
};

// ---- signals ----

struct Connection {
    uint64_t target_id = 0;
    std::string method;
    Array binds;
    int flags = 0;
};

enum ConnectFlags { CONNECT_DEFERRED = 1, CONNECT_PERSIST = 2, CONNECT_ONESHOT = 4 };

// ---- Object ----

#define ENG_CLASS(Name, Parent)                                                         \
public:                                                                                 \
    using Super = Parent;                                                               \
    using Self = Name;                                                                  \
    static const char *class_name_static() { return #Name; }                            \
    const char *get_class_name() const override { return #Name; }                       \
    static ClassInfo *class_info_static() {                                             \
        static ClassInfo *ci = nullptr;                                                 \
        if (!ci) ci = ::eng::ClassDB::find_initialized(#Name);                          \
        return ci;                                                                      \
    }                                                                                   \
    ClassInfo *class_info() const override { return class_info_static(); }              \
    static void _bind_methods();                                                        \
                                                                                        \
private:

class Object {
public:
    using Super = void;
    using Self = Object;
    static const char *class_name_static() { return "Object"; }
    static ClassInfo *class_info_static() { return ClassDB::find_initialized("Object"); }
    virtual const char *get_class_name() const { return "Object"; }
    static void _bind_methods();

    Object();
    virtual ~Object();
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    uint64_t get_instance_id() const { return id_; }
    String get_class() const { return String(get_class_name()); }
    bool is_class(const String &cls) const;
    virtual ClassInfo *class_info() const; // the engine class (by name for classes outside the table)

    // Scripts.
    ScriptInstance *get_script_instance() const { return script_.get(); }
    void set_script_instance(std::unique_ptr<ScriptInstance> si);
    void destroy_script_instance();

    // Calls by name: the script chain from the leaf, then the engine class table.
    Variant call(const String &method, const Variant **args, int argc, bool *found = nullptr);
    // The same by the id of the method's name (see Names.hpp).
    Variant call_name(uint32_t name, const Variant **args, int argc, bool *found = nullptr);
    Variant callv(const String &method, const Array &args);
    template <class... A> Variant call(const String &method, const A &...a) {
        Variant vs[sizeof...(A) + 1] = {Variant(a)...};
        const Variant *ptrs[sizeof...(A) + 1];
        for (size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = &vs[i];
        return call(method, ptrs, int(sizeof...(A)));
    }
    bool has_method(const String &method) const;
    // Engine callbacks reach every script level that has them.
    void call_multilevel(const std::string &method, const Variant **args, int argc);          // leaf first
    void call_multilevel_reversed(const std::string &method, const Variant **args, int argc); // base first
    void call_deferred(const String &method, const Array &args);

    // Properties by name: script properties first, then the engine's.
    Variant get(const String &prop, bool *valid = nullptr) const;
    bool set(const String &prop, const Variant &value);

    // Metadata.
    void set_meta(const String &name, const Variant &value);
    Variant get_meta(const String &name) const;
    bool has_meta(const String &name) const;
    void remove_meta(const String &name);
    Array get_meta_list() const;

    // Signals.
    void add_user_signal(const String &name);
    bool has_signal(const String &name) const;
    int connect(const String &signal, Object *target, const String &method, const Array &binds = Array(),
                int flags = 0);
    void disconnect(const String &signal, Object *target, const String &method);
    bool is_connected(const String &signal, Object *target, const String &method) const;
    void emit_signal(const String &signal, const Variant **args, int argc);
    template <class... A> void emit(const String &signal, const A &...a) {
        Variant vs[sizeof...(A) + 1] = {Variant(a)...};
        const Variant *ptrs[sizeof...(A) + 1];
        for (size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = &vs[i];
        emit_signal(signal, ptrs, int(sizeof...(A)));
    }
    int connection_count(const String &signal) const;
    int connection_total() const; // connections from this object's signals, all signals

    String tr(const String &text) const;
    String to_string() const; // "[Class:id]"

    // The plug-in's C++ wrapper of this object.
    void *binding() const { return binding_; }
    void set_binding(void *b, void (*free_fn)(void *)) { binding_ = b; binding_free_ = free_fn; }

    virtual bool is_reference() const { return false; }

protected:
    friend void destroy(Object *);
    virtual void predelete() {} // before the script instance goes: nodes free their children here
    // The engine class's method of that name, or the engine error of a missing one.
    Variant call_class_method(const std::string &m, const Variant **args, int argc, bool *found);

private:
    uint64_t id_;
    std::unique_ptr<ScriptInstance> script_;
    Dictionary meta_;
    std::vector<std::string> user_signals_;
    std::map<std::string, std::vector<Connection>> connections_;
    std::vector<std::pair<uint64_t, std::string>> incoming_; // (source id, signal) of connections to us
    void *binding_ = nullptr;
    void (*binding_free_)(void *) = nullptr;
    bool destroying_ = false;

    void drop_incoming();
    void drop_connections(); // both directions, when the object dies
};

// Reference-counted objects start at zero; the last unreference frees them.
class Reference : public Object {
    ENG_CLASS(Reference, Object)
public:
    bool reference() { ++refcount_; return true; }
    bool unreference(); // true when the count reached zero (the caller frees)
    int get_reference_count() const { return refcount_; }
    bool is_reference() const override { return true; }

private:
    int refcount_ = 0;
};

// Frees an object the engine way: predelete (children), script instance, connections, binding.
void destroy(Object *obj);

// A counted handle to a runtime reference.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(T *p) { reset(p); }
    Ref(const Ref &o) { reset(o.ptr_); }
    template <class U> Ref(const Ref<U> &o) { reset(dynamic_cast<T *>(o.ptr())); }
    Ref &operator=(const Ref &o) { reset(o.ptr_); return *this; }
    ~Ref() { reset(nullptr); }
    void reset(T *p) {
        if (p == ptr_) return;
        if (p) p->reference();
        T *old = ptr_;
        ptr_ = p;
        if (old && old->unreference()) destroy(old);
    }
    T *ptr() const { return ptr_; }
    T *operator->() const { return ptr_; }
    T &operator*() const { return *ptr_; }
    bool is_valid() const { return ptr_ != nullptr; }
    bool is_null() const { return ptr_ == nullptr; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    T *ptr_ = nullptr;
};

// ---- object ids ----

class ObjectDB {
public:
    static Object *get(uint64_t id);
    static bool alive(const Object *obj, uint64_t id) { return obj && get(id) == obj; }
    static size_t count();    // objects alive
    static size_t capacity(); // slots in the table: the most objects alive at once
    static uint64_t add(Object *obj);
    static void remove(uint64_t id);
};

// A checked down-cast by the engine's class table (pointer walks, no type-name comparisons), for
// classes declared with ENG_CLASS; anything else goes through dynamic_cast.
template <class T, class = void> struct IsEngineClass : std::false_type {};
template <class T> struct IsEngineClass<T, std::void_t<typename T::Self>> : std::is_same<typename T::Self, T> {};

template <class T> T *object_cast(const Object *o) {
    if (!o) return nullptr;
    if constexpr (IsEngineClass<T>::value) {
        ClassInfo *want = T::class_info_static();
        ClassInfo *have = o->class_info();
        if (want && have) {
            for (const ClassInfo *c = have; c; c = c->parent)
                if (c == want) return static_cast<T *>(const_cast<Object *>(o));
            return nullptr;
        }
    }
    return dynamic_cast<T *>(const_cast<Object *>(o));
}

// Object from a Variant: null when it is no object or the object is gone.
Object *to_object(const Variant &v);
template <class T> T *to_object_as(const Variant &v) { return object_cast<T>(to_object(v)); }
Variant from_object(const Object *obj);

// ---- translation ----
void set_translation(const String &key, const String &text);
void clear_translations();

// ---- conversion of bound arguments ----

namespace detail {

template <class T, class = void> struct ArgCast {
    static T get(const Variant &v) { return T(v); }
};
template <class T> struct ArgCast<T *, std::enable_if_t<std::is_base_of<Object, T>::value>> {
    static T *get(const Variant &v) { return object_cast<T>(to_object(v)); }
};
template <class T> struct ArgCast<Ref<T>> {
    static Ref<T> get(const Variant &v) { return Ref<T>(object_cast<T>(to_object(v))); }
};
template <> struct ArgCast<Variant> {
    static Variant get(const Variant &v) { return v; }
};
template <> struct ArgCast<std::string> {
    static std::string get(const Variant &v) { return String(v).std_str(); }
};

template <class R, class = void> struct RetCast {
    static Variant put(const R &r) { return Variant(r); }
};
template <class T> struct RetCast<T *, std::enable_if_t<std::is_base_of<Object, T>::value>> {
    static Variant put(T *r) { return from_object(r); }
};
template <class T> struct RetCast<Ref<T>> {
    static Variant put(const Ref<T> &r) { return from_object(r.ptr()); }
};
template <> struct RetCast<std::string> {
    static Variant put(const std::string &r) { return Variant(String(r)); }
};

template <class T, class R, class... A, size_t... I>
Variant invoke(T *obj, R (T::*m)(A...), const Variant **args, std::index_sequence<I...>) {
    if constexpr (std::is_void<R>::value) {
        (obj->*m)(ArgCast<std::decay_t<A>>::get(*args[I])...);
        return Variant();
    } else {
        return RetCast<std::decay_t<R>>::put((obj->*m)(ArgCast<std::decay_t<A>>::get(*args[I])...));
    }
}
template <class T, class R, class... A, size_t... I>
Variant invoke(T *obj, R (T::*m)(A...) const, const Variant **args, std::index_sequence<I...>) {
    if constexpr (std::is_void<R>::value) {
        (obj->*m)(ArgCast<std::decay_t<A>>::get(*args[I])...);
        return Variant();
    } else {
        return RetCast<std::decay_t<R>>::put((obj->*m)(ArgCast<std::decay_t<A>>::get(*args[I])...));
    }
}

template <class M> struct MethodTraits;
template <class T, class R, class... A> struct MethodTraits<R (T::*)(A...)> {
    using Class = T;
    static constexpr int arity = sizeof...(A);
};
template <class T, class R, class... A> struct MethodTraits<R (T::*)(A...) const> {
    using Class = T;
    static constexpr int arity = sizeof...(A);
};

} // namespace detail

// Binds a C++ member as an engine method of class T (the object is cast to T first).
template <class T, class M>
MethodBind *bind_method(const char *name, M m, std::vector<Variant> defaults = {}) {
    using Tr = detail::MethodTraits<M>;
    ClassInfo *ci = ClassDB::get(T::class_name_static());
    auto mb = std::make_unique<MethodBind>();
    mb->name = name;
    mb->max_args = Tr::arity;
    mb->required = Tr::arity - int(defaults.size());
    mb->defaults = std::move(defaults);
    mb->fn = [m](Object *o, const Variant **args, int) -> Variant {
        auto *t = object_cast<typename Tr::Class>(o);
        if (!t) return Variant();
        return detail::invoke(t, m, args, std::make_index_sequence<Tr::arity>());
    };
    MethodBind *raw = mb.get();
    ci->methods[name] = std::move(mb);
    return raw;
}

// A method written directly against the argument array.
MethodBind *bind_vararg(const char *cls, const char *name, int required, int max_args,
                        std::function<Variant(Object *, const Variant **, int)> fn);
void bind_signal(const char *cls, const char *signal);
void bind_property(const char *cls, const char *name, const char *setter, const char *getter);

// Calls a bound method, filling defaults; reports too few arguments as an engine error.
Variant call_bind(MethodBind *mb, Object *obj, const Variant **args, int argc, const char *cls);

template <class T> void ClassDB::register_class() {
    ClassInfo *ci = add(T::class_name_static(), T::Super::class_name_static(), []() -> Object * { return new T; });
    ci->c_creator = []() -> godot_object * { return reinterpret_cast<godot_object *>(static_cast<Object *>(new T)); };
    T::_bind_methods();
}
template <class T> void ClassDB::register_abstract_class() {
    add(T::class_name_static(), T::Super::class_name_static(), nullptr);
    T::_bind_methods();
}

} // namespace eng
