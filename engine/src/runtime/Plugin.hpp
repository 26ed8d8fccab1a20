#pragma once
// The NativeScript host: the interface tables handed to plug-ins, and the plug-in loader.

#include "runtime/Object.hpp"

#include <gdnative_api.h>

#include <string>

namespace eng {

// The core table (with its NativeScript extension) that every plug-in receives.
const godot_gdnative_core_api_struct *core_api();

// Engine singletons fetched by name.
void register_singleton(const std::string &name, Object *obj);
Object *get_singleton(const std::string &name);

struct PluginLibrary {
    std::string path;
    void *handle = nullptr; // dlopen handle; null for a library linked into the process
    godot_gdnative_init_fn init = nullptr;
    godot_gdnative_terminate_fn terminate = nullptr;
    godot_nativescript_init_fn nativescript_init = nullptr;
};

// Loads a plug-in once per path: dlopen, the three exports, init, then NativeScript registration.
// Null (and an engine error) when it cannot be loaded.
PluginLibrary *load_plugin(const std::string &path);
// A plug-in linked into this process (tests): the same start-up through the given entry points.
PluginLibrary *load_linked_plugin(const std::string &name, godot_gdnative_init_fn init,
                                  godot_nativescript_init_fn nativescript_init,
                                  godot_gdnative_terminate_fn terminate);
// Calls every loaded plug-in's terminate entry (shutdown).
void terminate_plugins();

} // namespace eng
