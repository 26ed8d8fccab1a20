#pragma once
// Resources of the data pack by path, through the engine's loader with its cache. Each caller
// decides what a missing one means (its own failure mark, or going without).

#include <Godot.hpp>
#include <PackedScene.hpp>
#include <ResourceLoader.hpp>

namespace pelko {

// The resource at `path` as a T; empty without a loader, or when the path holds no T.
template <class T> godot::Ref<T> loadResource(const godot::String &path) {
    godot::ResourceLoader *resources = godot::ResourceLoader::get_singleton();
    return resources ? godot::Ref<T>(resources->load(path)) : godot::Ref<T>();
}

inline godot::Ref<godot::PackedScene> loadScene(const godot::String &path) {
    return loadResource<godot::PackedScene>(path);
}

} // namespace pelko
