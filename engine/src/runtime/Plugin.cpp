/*
 * Exposes the engine to plug-ins through C function tables, and loads and starts the plug-ins.
 * Each core entry turns opaque C handles and raw value storage back into Object, Variant and
 * String, calls the engine and hands the result out in the same storage. Start-up passes a plug-in
 * the core table first and then runs its NativeScript entry, whose registrations end up as
 * ScriptClass records in ScriptRegistry with the C callbacks wrapped in lambdas. A class has to be
 * registered before its methods, properties and signals, because those find it by name. The
 * tables, the singletons and the loaded libraries are function-local statics shared by the whole
 * process.
 */
#include "runtime/Plugin.hpp"

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Script.hpp"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <new>
#include <type_traits>

namespace eng {

// The C structs serve as raw storage in which engine values are built and read in place, so a
// Variant or String that outgrows them must stop the build instead of overrunning memory.
static_assert(sizeof(godot_variant) >= sizeof(Variant), "godot_variant must hold a Variant");
static_assert(alignof(Variant) <= 8, "Variant alignment");
static_assert(sizeof(godot_string) >= sizeof(String), "godot_string must hold a String");

namespace {

Variant &as_variant(godot_variant *v) { return *reinterpret_cast<Variant *>(v); }

const String &as_string(const godot_string *s) { return *reinterpret_cast<const String *>(s); }
Object *as_obj(const godot_object *o) { return reinterpret_cast<Object *>(const_cast<godot_object *>(o)); }

// Builds the Variant inside the C storage and never destroys it here: whoever receives the struct
// owns the value and has to end its life, as unwrap does.
godot_variant wrap(Variant v) {
    godot_variant out;
    new (&out) Variant(std::move(v));
    return out;
}
// The counterpart of wrap. It moves the value out and destroys what is left in the storage, so v
// holds no live Variant afterwards and must not be unwrapped a second time.
Variant unwrap(godot_variant &v) {
    Variant out = std::move(as_variant(&v));
    as_variant(&v).~Variant();
    return out;
}

// The pointers are borrowed: nothing here destroys a registered object, so it has to outlive the
// lookups that may return it.
std::map<std::string, Object *> &singletons() {
    static std::map<std::string, Object *> s;
    return s;
}

std::string where(const char *function, const char *file, int line) {
    return std::string(" (") + (function ? function : "?") + " at " + (file ? file : "?") + ":" + std::to_string(line) + ")";
}

// ---- core entries ----

godot_object *c_global_get_singleton(const char *name) {
    Object *o = get_singleton(name ? name : "");
    // get_singleton stays silent on a miss, so the message comes from this plug-in entry alone.
    // The plug-in still receives null.
    if (!o) Log::error(std::string("Failed to retrieve non-existent singleton '") + (name ? name : "") + "'.");
    return reinterpret_cast<godot_object *>(o);
}

godot_class_constructor c_get_class_constructor(const char *classname) {
    ClassDB::ensure_initialized();
    ClassInfo *ci = classname ? ClassDB::get(classname) : nullptr;
    return ci ? ci->c_creator : nullptr;
}

godot_method_bind *c_method_bind_get_method(const char *classname, const char *methodname) {
    ClassDB::ensure_initialized();
    ClassInfo *ci = ClassDB::get(classname ? classname : "");
    MethodBind *mb = ci ? ci->find_method(methodname ? methodname : "") : nullptr;
    if (!mb)
        Log::error(std::string("Method bind not found: ") + (classname ? classname : "?") + "::" +
                   (methodname ? methodname : "?"));
    // The handle is the MethodBind pointer itself, and c_method_bind_call casts it straight back,
    // so no other kind of pointer may be passed there.
    return reinterpret_cast<godot_method_bind *>(mb);
}

godot_variant c_method_bind_call(godot_method_bind *bind, godot_object *obj, const godot_variant **args, int argc,
                                 godot_variant_call_error *error) {
    if (error) *error = {GODOT_CALL_ERROR_CALL_OK, 0, 0};
    auto *mb = reinterpret_cast<MethodBind *>(bind);
    Object *o = as_obj(obj);
    if (!mb || !o) {
        // When both the bind and the object are null, the missing method is the one reported.
        if (error) error->error = !mb ? GODOT_CALL_ERROR_CALL_ERROR_INVALID_METHOD : GODOT_CALL_ERROR_CALL_ERROR_INSTANCE_IS_NULL;
        return wrap(Variant());
    }
    // Too few arguments are reported but do not stop the call: with required at 2 and argc at 1,
    // the error is set and call_bind still runs with argc 1.
    if (argc < mb->required && error) error->error = GODOT_CALL_ERROR_CALL_ERROR_TOO_FEW_ARGUMENTS;
    return wrap(call_bind(mb, o, reinterpret_cast<const Variant **>(args), argc, o->get_class_name()));
}

godot_variant c_variant_call(godot_variant *self, const godot_string *method, const godot_variant **args, int argc,
                             godot_variant_call_error *error) {
    if (error) *error = {GODOT_CALL_ERROR_CALL_OK, 0, 0};
    Object *o = self ? to_object(as_variant(self)) : nullptr;
    if (!o || !method) {
        // A null method name gets the same error code as a missing object.
        if (error) error->error = GODOT_CALL_ERROR_CALL_ERROR_INSTANCE_IS_NULL;
        return wrap(Variant());
    }
    // Starts true because the callee reports an unknown method by clearing it.
    bool found = true;
    Variant r = o->call(as_string(method), reinterpret_cast<const Variant **>(args), argc, &found);
    if (!found && error) error->error = GODOT_CALL_ERROR_CALL_ERROR_INVALID_METHOD;
    return wrap(std::move(r));
}

// A call by name on an object the plug-in holds, the name given as text or as its id.
template <class Name>
godot_variant object_call(godot_object *obj, const Name &name, const godot_variant **args, int argc,
                          godot_variant_call_error *error) {
    if (error) *error = {GODOT_CALL_ERROR_CALL_OK, 0, 0};
    Object *o = as_obj(obj);
    if (!o) {
        if (error) error->error = GODOT_CALL_ERROR_CALL_ERROR_INSTANCE_IS_NULL;
        return wrap(Variant());
    }
    // A reference the call drops the last hold on lives until the call is over, as it does when
    // the call is made on a value holding it.
    Variant keep = o->is_reference() ? from_object(o) : Variant();
    bool found = true;
    const Variant **a = reinterpret_cast<const Variant **>(args);
    // The result is built directly in the C storage while keep still holds the object; keep lets
    // go only on return, when the result is complete. The type of Name picks the route: a uint32_t
    // id goes to call_name, text goes to call.
    godot_variant r;
    if constexpr (std::is_same_v<Name, uint32_t>) new (&r) Variant(o->call_name(name, a, argc, &found));
    else new (&r) Variant(o->call(name, a, argc, &found));
    if (!found && error) error->error = GODOT_CALL_ERROR_CALL_ERROR_INVALID_METHOD;
    return r;
}

godot_variant c_object_call(godot_object *obj, const godot_string *method, const godot_variant **args, int argc,
                            godot_variant_call_error *error) {
    // This has to come before as_string, which dereferences the pointer to form its reference.
    if (!method) {
        if (error) *error = {GODOT_CALL_ERROR_CALL_ERROR_INSTANCE_IS_NULL, 0, 0};
        return wrap(Variant());
    }
    return object_call(obj, as_string(method), args, argc, error);
}

godot_variant c_object_call_name(godot_object *obj, uint32_t name, const godot_variant **args, int argc,
                                 godot_variant_call_error *error) {
    return object_call(obj, name, args, argc, error);
}

uint32_t c_name_intern(const char *name) { return names::intern(name ? name : ""); }
const char *c_name_text(uint32_t id) { return names::text(id).c_str(); }

void c_print(const godot_string *text) { Log::print(text ? as_string(text).std_str() : std::string()); }
void c_print_warning(const char *d, const char *f, const char *file, int line) {
    Log::warning(std::string(d ? d : "") + where(f, file, line));
}
void c_print_error(const char *d, const char *f, const char *file, int line) {
    Log::error(std::string(d ? d : "") + where(f, file, line));
}

// Zero can stand for "no object" because make_id adds kFirstId to the slot index, so the low half
// of an id starts at 1000.
uint64_t c_object_get_instance_id(const godot_object *o) { return o ? as_obj(o)->get_instance_id() : 0; }
// A stale id yields null even when its slot is in use again: the first object in slot 0 has id
// 1000, the next one there has 4294968296 (generation 1), and 1000 no longer matches.
godot_object *c_instance_from_id(uint64_t id) { return reinterpret_cast<godot_object *>(ObjectDB::get(id)); }
const char *c_object_get_class(const godot_object *o) { return o ? as_obj(o)->get_class_name() : "Object"; }
const char *c_class_get_parent(const char *cls) {
    ClassDB::ensure_initialized();
    ClassInfo *ci = ClassDB::get(cls ? cls : "");
    // Null means either an unknown class or a class without a parent; callers cannot tell the two
    // apart.
    return ci && ci->parent ? ci->parent->name.c_str() : nullptr;
}
bool c_object_reference(godot_object *o) {
    Object *obj = as_obj(o);
    if (!obj || !obj->is_reference()) return false;
    return static_cast<Reference *>(obj)->reference();
}
// True means that this call dropped the last hold and destroyed the object, so the caller must
// neither use the pointer again nor destroy it. False also covers null and objects that are not
// reference-counted.
bool c_object_unreference(godot_object *o) {
    Object *obj = as_obj(o);
    if (!obj || !obj->is_reference()) return false;
    if (!static_cast<Reference *>(obj)->unreference()) return false;
    destroy(obj);
    return true;
}
// Destroys without consulting a reference count, unlike c_object_unreference.
void c_object_destroy(godot_object *o) { destroy(as_obj(o)); }
void *c_object_get_binding(const godot_object *o) { return o ? as_obj(o)->binding() : nullptr; }
void c_object_set_binding(godot_object *o, void *b, void (*free_fn)(void *)) {
    if (o) as_obj(o)->set_binding(b, free_fn);
}

// ---- NativeScript entries ----

void ns_register_class(void *, const char *name, const char *base, godot_instance_create_func create,
                       godot_instance_destroy_func destroy_fn) {
    if (!name || !base) return;
    // Registering a known name again returns the existing ScriptClass: its base and callbacks are
    // replaced, while methods, properties and signals already put there stay.
    ScriptClass *c = ScriptRegistry::add(name, base);
    // This flag lets native_class and ns_get_userdata accept the class, and marks it for
    // ScriptRegistry::remove_native.
    c->native = true;
    c->create = [create](Object *owner) -> void * {
        return create.create_func ? create.create_func(reinterpret_cast<godot_object *>(owner), create.method_data)
                                  : nullptr;
    };
    // ud is the pointer that create_func returned for this owner, kept in the script instance in
    // between.
    c->destroy = [destroy_fn](Object *owner, void *ud) {
        if (destroy_fn.destroy_func)
            destroy_fn.destroy_func(reinterpret_cast<godot_object *>(owner), destroy_fn.method_data, ud);
    };
}

ScriptClass *native_class(const char *name) {
    ScriptClass *c = name ? ScriptRegistry::find(name) : nullptr;
    // A script class that did not come through ns_register_class counts as unregistered here, so a
    // plug-in cannot add members to it.
    if (!c || !c->native) {
        Log::error(std::string("NativeScript: class '") + (name ? name : "?") + "' is not registered.");
        return nullptr;
    }
    return c;
}

void ns_register_method(void *, const char *name, const char *function_name, godot_method_attributes attr,
                        godot_instance_method method) {
    ScriptClass *c = native_class(name);
    if (!c || !function_name) return;
    // Ties method_data to the lifetime of the callback: copies of the lambda below share this
    // owner, and free_func runs once, when the last copy is gone. A shared_ptr runs its deleter
    // for a null pointer too, so free_func is also called when method_data is null.
    auto keep = std::shared_ptr<void>(method.method_data, [f = method.free_func](void *p) {
        if (f) f(p);
    });
    ScriptMethod sm;
    sm.name = function_name;
    sm.rpc_mode = attr.rpc_type;
    // keep is captured only for its lifetime; without it method_data would be freed as soon as
    // registration returns.
    sm.fn = [method, keep](Object *owner, void *ud, const Variant **args, int argc) -> Variant {
        godot_variant r = method.method(reinterpret_cast<godot_object *>(owner), method.method_data, ud, argc,
                                        reinterpret_cast<godot_variant **>(const_cast<Variant **>(args)));
        return unwrap(r);
    };
    c->methods.put(function_name, std::move(sm));
}

void ns_register_property(void *, const char *name, const char *path, godot_property_attributes *attr,
                          godot_property_set_func set_func, godot_property_get_func get_func) {
    ScriptClass *c = native_class(name);
    if (!c || !path || !attr) return;
    // Setter and getter data have separate owners, so each free_func runs for its own pointer.
    auto keep_set = std::shared_ptr<void>(set_func.method_data, [f = set_func.free_func](void *p) {
        if (f) f(p);
    });
    auto keep_get = std::shared_ptr<void>(get_func.method_data, [f = get_func.free_func](void *p) {
        if (f) f(p);
    });
    ScriptProperty sp;
    sp.name = path;
    sp.type = attr->type;
    // The default value and the hint string are copied out of the attributes; the plug-in's own
    // values stay where they are, for the plug-in to release.
    sp.default_value = as_variant(&attr->default_value);
    sp.usage = attr->usage;
    sp.hint = attr->hint;
    sp.hint_string = as_string(&attr->hint_string);
    sp.rset_mode = attr->rset_type;
    sp.set = [set_func, keep_set](Object *owner, void *ud, const Variant &v) {
        // The C setter takes a non-const value, so it gets a private copy. Changes to it do not
        // reach the caller, and the pointer is dead once the setter returns.
        Variant copy = v;
        if (set_func.set_func)
            set_func.set_func(reinterpret_cast<godot_object *>(owner), set_func.method_data, ud,
                              reinterpret_cast<godot_variant *>(&copy));
    };
    sp.get = [get_func, keep_get](Object *owner, void *ud) -> Variant {
        // A property without a getter reads as an empty Variant, just as a write without a setter
        // does nothing.
        if (!get_func.get_func) return Variant();
        godot_variant r = get_func.get_func(reinterpret_cast<godot_object *>(owner), get_func.method_data, ud);
        return unwrap(r);
    };
    c->properties.put(path, std::move(sp));
}

void ns_register_signal(void *, const char *name, const godot_signal *signal) {
    ScriptClass *c = native_class(name);
    if (!c || !signal) return;
    std::string sname = as_string(&signal->name).std_str();
    c->signals.put(sname, ScriptSignal{sname, signal->num_args});
}

void ns_set_method_argument_information(void *, const char *name, const char *function_name, int num_args,
                                        const int *arg_types) {
    ScriptClass *c = native_class(name);
    if (!c || !function_name) return;
    const ScriptMethod *m = c->methods.find(function_name);
    if (!m) return;
    // find gives read-only access, so the method is copied, changed and put back. The copied
    // callback shares the owner of method_data, so replacing the entry does not free data still in
    // use.
    ScriptMethod copy = *m;
    copy.num_args = num_args;
    // The range is empty when the count is not positive or the array is null: num_args 3 with null
    // arg_types records 3 arguments and no types.
    copy.arg_types.assign(arg_types, arg_types + (num_args > 0 && arg_types ? num_args : 0));
    c->methods.put(function_name, std::move(copy));
}

void *ns_get_userdata(godot_object *o) {
    Object *obj = as_obj(o);
    ScriptInstance *si = obj ? obj->get_script_instance() : nullptr;
    // Userdata of a script class that is not native was not made by a plug-in's create callback,
    // so it is withheld.
    return si && si->cls->native ? si->userdata : nullptr;
}

// The struct points into itself: core.extensions refers to extensions, whose entry refers to ns. A
// copied or moved Tables would still point at the old one, so the single instance stays put as a
// static in core_api.
struct Tables {
    godot_gdnative_ext_nativescript_api_struct ns{};
    const godot_gdnative_api_struct *extensions[1];
    godot_gdnative_core_api_struct core{};
    Tables() {
        ns.type = GDNATIVE_API_EXT_NATIVESCRIPT;
        ns.version = {1, 0};
        ns.next = nullptr;
        ns.godot_nativescript_register_class = ns_register_class;
        ns.godot_nativescript_register_method = ns_register_method;
        ns.godot_nativescript_register_property = ns_register_property;
        ns.godot_nativescript_register_signal = ns_register_signal;
        ns.godot_nativescript_get_userdata = ns_get_userdata;
        ns.godot_nativescript_set_method_argument_information = ns_set_method_argument_information;
        extensions[0] = reinterpret_cast<const godot_gdnative_api_struct *>(&ns);

        core.type = GDNATIVE_API_CORE;
        core.version = {1, 0};
        core.next = nullptr;
        core.num_extensions = 1;
        core.extensions = extensions;
        core.godot_global_get_singleton = c_global_get_singleton;
        core.godot_get_class_constructor = c_get_class_constructor;
        core.godot_method_bind_get_method = c_method_bind_get_method;
        core.godot_method_bind_call = c_method_bind_call;
        core.godot_variant_call = c_variant_call;
        core.godot_object_call = c_object_call;
        core.godot_name_intern = c_name_intern;
        core.godot_name_text = c_name_text;
        core.godot_object_call_name = c_object_call_name;
        core.godot_print = c_print;
        core.godot_print_warning = c_print_warning;
        core.godot_print_error = c_print_error;
        core.godot_object_get_instance_id = c_object_get_instance_id;
        core.godot_instance_from_id = c_instance_from_id;
        core.godot_object_get_class = c_object_get_class;
        core.godot_class_get_parent = c_class_get_parent;
        core.godot_object_reference = c_object_reference;
        core.godot_object_unreference = c_object_unreference;
        core.godot_object_destroy = c_object_destroy;
        core.godot_object_get_binding = c_object_get_binding;
        core.godot_object_set_binding = c_object_set_binding;
    }
};

// Linked plug-ins are stored here under their name beside loaded ones under their path, so the two
// share one set of keys. The unique_ptr keeps each PluginLibrary at a fixed address.
std::map<std::string, std::unique_ptr<PluginLibrary>> &libraries() {
    static std::map<std::string, std::unique_ptr<PluginLibrary>> l;
    return l;
}

PluginLibrary *start(std::unique_ptr<PluginLibrary> lib) {
    // The options carry only a pointer to this local String, so it has to live through init, and a
    // plug-in that needs the path later must copy it.
    String path(lib->path.c_str());
    godot_gdnative_init_options opts{};
    opts.api_struct = core_api();
    opts.active_library_path = reinterpret_cast<const godot_string *>(&path);
    lib->init(&opts);
    lib->nativescript_init(lib.get());
    PluginLibrary *raw = lib.get();
    // The library is entered only after both entry points have run, so a lookup of the same path
    // made during start-up does not find it yet.
    libraries()[raw->path] = std::move(lib);
    return raw;
}

} // namespace

const godot_gdnative_core_api_struct *core_api() {
    static Tables t;
    ClassDB::ensure_initialized();
    return &t.core;
}

void register_singleton(const std::string &name, Object *obj) { singletons()[name] = obj; }

Object *get_singleton(const std::string &name) {
    ClassDB::ensure_initialized();
    auto it = singletons().find(name);
    return it == singletons().end() ? nullptr : it->second;
}

PluginLibrary *load_plugin(const std::string &path) {
    auto it = libraries().find(path);
    if (it != libraries().end()) return it->second.get();
    // RTLD_NOW makes an unresolved symbol fail here rather than in a later call. RTLD_LOCAL keeps
    // the plug-in's symbols out of the resolution of other libraries, which matters because
    // plug-ins export the same entry names.
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char *e = dlerror();
        Log::error("Can't open dynamic library: " + path + ": " + (e ? e : "unknown error"));
        return nullptr;
    }
    auto lib = std::make_unique<PluginLibrary>();
    lib->path = path;
    lib->handle = h;
    lib->init = reinterpret_cast<godot_gdnative_init_fn>(dlsym(h, "godot_gdnative_init"));
    lib->terminate = reinterpret_cast<godot_gdnative_terminate_fn>(dlsym(h, "godot_gdnative_terminate"));
    lib->nativescript_init = reinterpret_cast<godot_nativescript_init_fn>(dlsym(h, "godot_nativescript_init"));
    // The terminate export is optional; terminate_plugins skips libraries without one.
    if (!lib->init || !lib->nativescript_init) {
        Log::error("No valid library entry points in " + path);
        dlclose(h);
        return nullptr;
    }
    return start(std::move(lib));
}

PluginLibrary *load_linked_plugin(const std::string &name, godot_gdnative_init_fn init,
                                  godot_nativescript_init_fn nativescript_init, godot_gdnative_terminate_fn terminate) {
    auto it = libraries().find(name);
    if (it != libraries().end()) return it->second.get();
    // start calls init and nativescript_init unchecked, so both must be non-null. The handle stays
    // null because nothing was opened.
    auto lib = std::make_unique<PluginLibrary>();
    lib->path = name;
    lib->init = init;
    lib->nativescript_init = nativescript_init;
    lib->terminate = terminate;
    return start(std::move(lib));
}

void terminate_plugins() {
    // Runs in key order, not load order. Libraries stay open and in the map, so plug-in callbacks
    // still held by script classes keep pointing at mapped code.
    for (auto &e : libraries()) {
        if (!e.second->terminate) continue;
        godot_gdnative_terminate_options t{};
        e.second->terminate(&t);
    }
}

} // namespace eng
