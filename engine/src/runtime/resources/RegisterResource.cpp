// Registers this folder's engine classes, its file loaders and the ResourceLoader singleton's methods.

#include "runtime/Singletons.hpp"
#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ScriptResources.hpp"

namespace eng {

void register_scene_loader();
void register_script_resource_loaders();
void register_texture_loader();

namespace {

void bind_resource_loader() {
    const char *C = ResourceLoaderSingleton::class_name_static();
    // The singleton's class is registered after this folder's; methods bound now stay with it.
    if (!ClassDB::get(C)) ClassDB::add(C, "Object", nullptr);
    bind_vararg(C, "load", 1, 3, [](Object *, const Variant **a, int) {
        Ref<Resource> res = load_resource(String(*a[0]).std_str(), String(*a[1]).std_str(), bool(*a[2]));
        return from_object(res.ptr());
    })->defaults = {Variant(String()), Variant(false)};
    bind_vararg(C, "exists", 1, 2, [](Object *, const Variant **a, int) {
        return Variant(resource_exists(String(*a[0]).std_str(), String(*a[1]).std_str()));
    })->defaults = {Variant(String())};
}

} // namespace

void register_resource_classes() {
    ClassDB::register_class<PackedScene>();
    ClassDB::register_abstract_class<Script>();
    ClassDB::register_class<GDScript>();
    ClassDB::register_class<NativeScript>();
    ClassDB::register_class<GDNativeLibrary>();
    register_scene_loader();
    register_script_resource_loaders();
    register_texture_loader();
    bind_resource_loader();
}

} // namespace eng
