// Registers every engine class once, before the first object asks for its class.

#include "runtime/Plugin.hpp"
#include "runtime/Singletons.hpp"

namespace eng {

void register_core_classes();
void register_canvas_classes();

void ClassDB::ensure_initialized() {
    static bool done = false;
    if (done) return;
    done = true;
    register_core_classes();
    register_canvas_classes();
    ClassDB::register_abstract_class<ResourceLoaderSingleton>();
    ClassDB::register_abstract_class<InputSingleton>();
    ClassDB::register_abstract_class<PerformanceSingleton>();
    register_singleton("ResourceLoader", ResourceLoaderSingleton::get());
    register_singleton("Input", InputSingleton::get());
    register_singleton("Performance", PerformanceSingleton::get());
}

} // namespace eng
