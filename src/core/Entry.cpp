// The library's three entry points and its class list.

#include "core/Entry.hpp"
#include "core/GameEntity.hpp"
#include "core/PelkoNative.hpp"
#include "core/Registration.hpp"
#include "units/Unit.hpp"
#include "world/Coin.hpp"
#include "world/GameArea.hpp"
#include "world/GameObject.hpp"
#include "world/SamplePlayer.hpp"

#include <Godot.hpp>
#include <gdnative_api.h>

namespace pelko {

namespace {

// One row of the class table; the names and callbacks go to the engine as they stand.
struct ClassEntry {
    const char *name;
    const char *base;
    godot_instance_create_func create;
    godot_instance_destroy_func destroy;
    void (*registerMethods)();
};

// RunInit decides whether creation also calls _init. Destroyed names the type to delete through:
// Coin passes GameObject, so its deletion relies on that family's virtual destructor.
template <class T, bool RunInit, class Destroyed = T> ClassEntry entry() {
    return ClassEntry{T::___get_class_name(), T::___get_base_class_name(),
                      godot_instance_create_func{&createInstance<T, RunInit>, nullptr, nullptr},
                      godot_instance_destroy_func{&destroyInstance<Destroyed>, nullptr, nullptr},
                      &T::_register_methods};
}

} // namespace

// Registration order is fixed: a class follows the registered class it extends.
void registerClasses() {
    const ClassEntry classes[] = {
        entry<GameArea, true>(),
        entry<GameEntity, true>(),
        entry<GameObject, false>(),
        entry<PelkoNative, true>(),
        entry<SamplePlayer, false>(),
        entry<Unit, false>(),
        entry<Coin, false, GameObject>(),
    };
    for (const ClassEntry &c : classes) {
        // The class must be known to the engine before its methods are attached, because methods
        // and properties are registered under the class name.
        godot::register_class_raw(c.name, c.base, c.create, c.destroy);
        c.registerMethods();
    }
}

} // namespace pelko

extern "C" {

// Fills the binding's function table, which later engine calls such as Handle::get go through.
GDN_EXPORT void godot_gdnative_init(godot_gdnative_init_options *options) { godot::Godot::gdnative_init(options); }

GDN_EXPORT void godot_gdnative_terminate(godot_gdnative_terminate_options *) {}

GDN_EXPORT void godot_nativescript_init(void *handle) {
    // Stores the library handle that each registration passes to the engine, so it has to come
    // before registerClasses.
    godot::Godot::nativescript_init(handle);
    pelko::registerClasses();
}

} // extern "C"
