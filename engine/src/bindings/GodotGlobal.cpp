/*
 * Sets up and holds the global state through which the bindings reach the engine: the core table,
 * the NativeScript table and the registration handle. gdnative_init has to run first, as it stores
 * the tables and installs the hooks that let the value types work with engine objects;
 * nativescript_init then keeps the handle for the registration functions. The print functions do
 * nothing until the core table is set.
 */
#include <Godot.hpp>
#include <ObjectHooks.hpp>

namespace godot {

const godot_gdnative_core_api_struct *api = nullptr;
const godot_gdnative_ext_nativescript_api_struct *nativescript_api = nullptr;
void *nativescript_handle = nullptr;

namespace {
// This library's copy of the value types reaches objects through the engine's table.
void install_object_hooks() {
    auto &h = detail::object_hooks();
    // The hooks capture nothing and read the global api at each call without a null test, so they
    // may be installed only once api is set.
    h.get_instance_id = [](void *o) -> uint64_t { return api->godot_object_get_instance_id(static_cast<godot_object *>(o)); };
    h.from_instance_id = [](uint64_t id) -> void * { return api->godot_instance_from_id(id); };
    h.to_string = [](void *o) -> String {
        GODOT_BIND("Object", "to_string");
        return String(detail::ecall(mb, static_cast<godot_object *>(o)));
    };
    h.reference = [](void *o) -> bool { return api->godot_object_reference(static_cast<godot_object *>(o)); };
    h.unreference = [](void *o) { api->godot_object_unreference(static_cast<godot_object *>(o)); };
}
} // namespace

void Godot::gdnative_init(godot_gdnative_init_options *options) {
    // Leaves before touching the globals, so a bad call does not disturb an earlier setup.
    if (!options || !options->api_struct) return;
    api = options->api_struct;
    nativescript_api = nullptr;
    for (unsigned i = 0; i < api->num_extensions; ++i) {
        const godot_gdnative_api_struct *ext = api->extensions[i];
        // There is no break, so the last matching entry wins. The cast relies on the header
        // members that both structs begin with.
        if (ext && ext->type == GDNATIVE_API_EXT_NATIVESCRIPT && ext->version.major == 1)
            nativescript_api = reinterpret_cast<const godot_gdnative_ext_nativescript_api_struct *>(ext);
    }
    install_object_hooks();
    // Can already report through the engine, because api was set above.
    if (!nativescript_api) print_error("NativeScript 1.0 interface missing; nothing will be registered", "gdnative_init", __FILE__, __LINE__);
}

void Godot::gdnative_terminate(godot_gdnative_terminate_options *) {}

void Godot::nativescript_init(void *handle) { nativescript_handle = handle; }

void Godot::print(const String &message) {
    if (api) api->godot_print(reinterpret_cast<const godot_string *>(&message));
}

void Godot::print_warning(const String &description, const String &function, const String &file, int line) {
    // The temporaries made by utf8() live until the end of the full expression, so the C strings
    // stay valid throughout the call.
    if (api) api->godot_print_warning(description.utf8().get_data(), function.utf8().get_data(), file.utf8().get_data(), line);
}

void Godot::print_error(const String &description, const String &function, const String &file, int line) {
    if (api) api->godot_print_error(description.utf8().get_data(), function.utf8().get_data(), file.utf8().get_data(), line);
}

} // namespace godot
