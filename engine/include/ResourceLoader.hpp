#pragma once

#include "Object.hpp"
#include "Ref.hpp"
#include "Resource.hpp"

namespace godot {

// The engine's resource loader, fetched by name as the singleton "ResourceLoader".
class ResourceLoader : public Object {
public:
    static const char *___get_class_name() { return "_ResourceLoader"; }
    static ResourceLoader *get_singleton(); // null (and an engine error) before the engine is reached

    // A res:// resource; a null reference (and an engine error) for a missing or broken file. With
    // the cache allowed, the same path gives the same object while anything holds it.
    Ref<Resource> load(const String &path, const String &type_hint = "", bool no_cache = false);
    bool exists(const String &path, const String &type_hint = ""); // a file or a loaded resource is there
};

} // namespace godot
