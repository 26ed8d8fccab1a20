#pragma once
// The library's three entry points, as the engine finds them.

#include <gdnative_api.h>

extern "C" {
GDN_EXPORT void godot_gdnative_init(godot_gdnative_init_options *options);
GDN_EXPORT void godot_gdnative_terminate(godot_gdnative_terminate_options *options);
GDN_EXPORT void godot_nativescript_init(void *handle);
}
