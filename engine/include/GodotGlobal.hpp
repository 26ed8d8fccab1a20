#pragma once
// The plug-in side's hold on the engine: the interface tables kept from initialisation.

#include "String.hpp"

#include <gdnative_api.h>

namespace godot {

extern const godot_gdnative_core_api_struct *api;
extern const godot_gdnative_ext_nativescript_api_struct *nativescript_api;
extern void *nativescript_handle;

class Godot {
public:
    static void gdnative_init(godot_gdnative_init_options *options);     // keeps the tables
    static void gdnative_terminate(godot_gdnative_terminate_options *options);
    static void nativescript_init(void *handle);                         // keeps the handle
    static void print(const String &message);                            // a line of the engine log
    static void print_warning(const String &description, const String &function, const String &file, int line);
    static void print_error(const String &description, const String &function, const String &file, int line);
};

} // namespace godot

namespace godot {
class Object;
// The object with that instance id, or null once it is freed.
Object *instance_from_id(uint64_t id);
} // namespace godot
