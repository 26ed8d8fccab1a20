// Registers every engine class once, before the first object asks for its class.

#include "runtime/Plugin.hpp"
#include "runtime/Singletons.hpp"

namespace eng {

void register_core_classes();
void register_canvas_classes();
void register_physics_classes();  // physics/: bodies, areas, shapes, tile maps, rays
void register_world_classes();    // world/: canvas kinds, animation, audio, input, images, A*
void register_resource_classes(); // resources/: loader, packed and text scenes, NativeScript resources

ClassInfo *ClassDB::find_initialized(const char *name) {
    ensure_initialized();
    return get(name);
}

void ClassDB::ensure_initialized() {
    static bool done = false;
    if (done) return;
    done = true;
    register_core_classes();
    register_canvas_classes();
    register_physics_classes();
    register_world_classes();
    register_resource_classes();
    ClassDB::register_abstract_class<ResourceLoaderSingleton>();
    ClassDB::register_abstract_class<InputSingleton>();
    ClassDB::register_abstract_class<PerformanceSingleton>();
    register_singleton("ResourceLoader", ResourceLoaderSingleton::get());
    register_singleton("Input", InputSingleton::get());
    register_singleton("Performance", PerformanceSingleton::get());
}

} // namespace eng
