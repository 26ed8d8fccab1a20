/*
 * Passes classes, methods, properties and signals from the plug-in to the engine's NativeScript
 * table, under the handle stored at start-up. gdnative_init and nativescript_init have to run
 * first; without the table nothing is registered, and the method and property functions release
 * the callback data they were given. Strings and variants built for a call live only until it
 * returns.
 */
#include <Godot.hpp>

#include <new>

namespace godot {

void register_class_raw(const char *name, const char *base, godot_instance_create_func create,
                        godot_instance_destroy_func destroy) {
    if (!nativescript_api) return;
    nativescript_api->godot_nativescript_register_class(nativescript_handle, name, base, create, destroy);
}

namespace detail {

void register_method_raw(const char *cls, const char *name, godot_instance_method method, godot_method_rpc_mode mode,
                         int num_args, const int *arg_types) {
    if (!nativescript_api) {
        // The caller has already handed over method_data, so it is released here or nobody would
        // do it.
        if (method.free_func) method.free_func(method.method_data);
        return;
    }
    godot_method_attributes attr{mode};
    nativescript_api->godot_nativescript_register_method(nativescript_handle, cls, name, attr, method);
    // An optional entry: a table may leave it null, and the method then stays registered without
    // argument details.
    if (nativescript_api->godot_nativescript_set_method_argument_information)
        nativescript_api->godot_nativescript_set_method_argument_information(nativescript_handle, cls, name, num_args,
                                                                             arg_types);
}

void register_property_raw(const char *cls, const char *name, const Variant &default_value, int usage,
                           godot_property_set_func set, godot_property_get_func get) {
    if (!nativescript_api) {
        if (set.free_func) set.free_func(set.method_data);
        if (get.free_func) get.free_func(get.method_data);
        return;
    }
    godot_property_attributes attr;
    attr.rset_type = GODOT_METHOD_RPC_MODE_DISABLED;
    // The declared type follows from the default value, so a default of the wrong type gives the
    // property that type too.
    attr.type = int(default_value.get_type());
    attr.hint = GODOT_PROPERTY_HINT_NONE;
    // The field is raw storage, so the String is constructed in place; assigning to it
    // unconstructed would be undefined.
    String *hint = new (&attr.hint_string) String();
    attr.usage = usage;
    Variant *def = new (&attr.default_value) Variant(default_value);
    nativescript_api->godot_nativescript_register_property(nativescript_handle, cls, name, &attr, set, get);
    // attr does not destroy the objects built inside it, so both are ended by hand, after the
    // engine has read them.
    hint->~String();
    def->~Variant();
}

void register_signal_raw(const char *cls, const char *name) {
    if (!nativescript_api) return;
    godot_signal s;
    String *sname = new (&s.name) String(name);
    s.num_args = 0;
    s.args = nullptr;
    s.num_default_args = 0;
    s.default_args = nullptr;
    nativescript_api->godot_nativescript_register_signal(nativescript_handle, cls, &s);
    sname->~String();
}

} // namespace detail
} // namespace godot
