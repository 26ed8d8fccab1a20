// The library's three entry points and its class list.

#include "core/Entry.hpp"
#include "core/GameEntity.hpp"
#include "core/PelkoNative.hpp"
#include "core/Registration.hpp"
#include "ui/AchievementsCore.hpp"
#include "ui/HUD.hpp"
#include "ui/MapHelper.hpp"
#include "units/NPC.hpp"
#include "units/Player.hpp"
#include "units/SpellBasic.hpp"
#include "units/Unit.hpp"
#include "world/ArrowTrap.hpp"
#include "world/Coin.hpp"
#include "world/Door.hpp"
#include "world/EnemyController.hpp"
#include "world/GameArea.hpp"
#include "world/GameObject.hpp"
#include "world/Lava.hpp"
#include "world/Life.hpp"
#include "world/PickupController.hpp"
#include "world/Platform.hpp"
#include "world/Portal.hpp"
#include "world/SamplePlayer.hpp"
#include "world/SeaMine.hpp"
#include "world/Spike.hpp"
#include "world/SpikeTrap.hpp"

#include <Godot.hpp>
#include <gdnative_api.h>

namespace pelko {

namespace {

// One row of the registration table: the four values register_class_raw takes, plus the function
// that then adds the class's methods.
struct ClassEntry {
    const char *name;
    const char *base;
    godot_instance_create_func create;
    godot_instance_destroy_func destroy;
    void (*registerMethods)();
};

// Whether the create callback runs the class's `_init` after constructing it.
enum class Init { runs, skipped };

// T is the class constructed and registered, while DestroyedAs only picks the destructor that
// runs. The two null pointers in each callback struct are the method data and its free function;
// the callback templates read neither.
template <class T, Init init, class DestroyedAs> ClassEntry makeEntry() {
    return ClassEntry{T::___get_class_name(), T::___get_base_class_name(),
                      godot_instance_create_func{&createInstance<T, init == Init::runs>, nullptr, nullptr},
                      godot_instance_destroy_func{&destroyInstance<DestroyedAs>, nullptr, nullptr},
                      &T::_register_methods};
}

// A class destroyed through its own destructor.
template <class T, Init init> ClassEntry entry() { return makeEntry<T, init, T>(); }

// A member of the world-object or unit family, destroyed through its family base's virtual destructor.
template <class T, class FamilyBase, Init init> ClassEntry familyEntry() { return makeEntry<T, init, FamilyBase>(); }

} // namespace

// Registration order is fixed: a class follows the registered class it extends. One row a class.
void registerClasses() {
    // Init::runs makes createInstance call `_init` once the owner is stored; with Init::skipped
    // that call is not even compiled in. A class moved to Init::runs therefore needs an `_init`
    // that can work with its owner set but its node not yet in the tree. GameObject and Unit stand
    // above the rows that name them as family base, and a new member of either family belongs
    // below them too.
    const ClassEntry classes[] = {
        entry<AchievementsCore, Init::runs>(),
        entry<EnemyController, Init::skipped>(),
        entry<GameArea, Init::runs>(),
        entry<GameEntity, Init::runs>(),
        entry<GameObject, Init::skipped>(),
        entry<HUD, Init::skipped>(),
        entry<PickupController, Init::skipped>(),
        entry<MapHelper, Init::runs>(),
        entry<PelkoNative, Init::runs>(),
        entry<SpellBasic, Init::skipped>(),
        entry<SamplePlayer, Init::skipped>(),
        entry<Unit, Init::skipped>(),
        familyEntry<ArrowTrap, GameObject, Init::skipped>(),
        familyEntry<Coin, GameObject, Init::skipped>(),
        familyEntry<Door, GameObject, Init::skipped>(),
        familyEntry<Lava, GameObject, Init::skipped>(),
        familyEntry<Life, GameObject, Init::skipped>(),
        familyEntry<NPC, Unit, Init::skipped>(),
        familyEntry<Platform, GameObject, Init::skipped>(),
        familyEntry<Player, Unit, Init::skipped>(),
        familyEntry<Portal, GameObject, Init::skipped>(),
        familyEntry<SeaMine, GameObject, Init::skipped>(),
        familyEntry<Spike, GameObject, Init::skipped>(),
        familyEntry<SpikeTrap, GameObject, Init::skipped>(),
    };
    // The class goes first, because its methods and properties are attached to a class name the
    // engine must already know.
    for (const ClassEntry &c : classes) {
        godot::register_class_raw(c.name, c.base, c.create, c.destroy);
        c.registerMethods();
    }
}

} // namespace pelko

extern "C" {

// Fills in the API pointers the bindings call through, including the one Handle uses to look up
// instance ids, so it has to run before other engine calls.
GDN_EXPORT void godot_gdnative_init(godot_gdnative_init_options *options) { godot::Godot::gdnative_init(options); }

GDN_EXPORT void godot_gdnative_terminate(godot_gdnative_terminate_options *) {}

// The handle must be stored before registerClasses, since every class registration passes it back
// to the engine.
GDN_EXPORT void godot_nativescript_init(void *handle) {
    godot::Godot::nativescript_init(handle);
    pelko::registerClasses();
}

} // extern "C"
