// Wrappers of the ResourceLoader singleton and PackedScene.

#include "WrapperTable.hpp"

#include <Godot.hpp>
#include <PackedScene.hpp>
#include <ResourceLoader.hpp>

namespace godot {

GODOT_WRAPPER(PackedScene);
// The engine class of the singleton object is "_ResourceLoader"; the wrapper goes by the class.
static detail::WrapperRegistrar resource_loader_wrapper_registrar("_ResourceLoader", []() -> Object * {
    return new ResourceLoader();
});

ResourceLoader *ResourceLoader::get_singleton() {
    if (!api) return nullptr;
    // The singleton is looked up without the underscore, whereas its methods are bound under
    // "_ResourceLoader".
    godot_object *o = api->godot_global_get_singleton("ResourceLoader");
    return o ? Object::cast_to<ResourceLoader>(detail::wrapper_of(o)) : nullptr;
}

Ref<Resource> ResourceLoader::load(const String &path, const String &type_hint, bool no_cache) {
    GODOT_BIND("_ResourceLoader", "load");
    // The Ref takes its own reference before the temporary result goes away, so a resource held by
    // nobody else survives.
    return Ref<Resource>(detail::ecall(mb, _owner, path, type_hint, no_cache));
}

bool ResourceLoader::exists(const String &path, const String &type_hint) {
    GODOT_FORWARD("_ResourceLoader", "exists", path, type_hint);
}

Node *PackedScene::instance(int64_t edit_state) const {
    GODOT_BIND("PackedScene", "instance");
    // Gives the root of a newly built node tree, which belongs to the caller until it is added to
    // a parent.
    return Object::cast_to<Node>(Object::___get_from_variant(detail::ecall(mb, _owner, edit_state)));
}

bool PackedScene::can_instance() const { GODOT_FORWARD("PackedScene", "can_instance"); }

} // namespace godot
