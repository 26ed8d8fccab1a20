#pragma once
// Create and destroy callbacks handed to the engine with each class.

#include <Godot.hpp>

#include <new>

namespace pelko {

// Allocates the instance, runs its constructor, stores the owner, then runs `_init` when the
// class does work (or has a registered no-op) there.
template <class T, bool RunInit> void *createInstance(godot_object *owner, void *) {
    T *t = new (std::nothrow) T();
    if (!t) return nullptr;
    t->_owner = owner;
    if constexpr (RunInit) t->_init();
    return static_cast<godot::Object *>(t);
}

// Destroys through T's destructor: the virtual one for the world-object and unit families.
template <class T> void destroyInstance(godot_object *, void *, void *userdata) {
    if (!userdata) return;
    delete godot::detail::instance_of<T>(userdata);
}

} // namespace pelko
