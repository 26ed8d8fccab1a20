// The Performance singleton: monitors measured by the stand-in, overridable by tests.

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Singletons.hpp"
#include "runtime/world/WorldStage.hpp"

#include <malloc.h>

namespace eng {

// Declared by hand, so if its parameters change at the definition they must change here too, or
// the link fails.
int physics_active_objects(SceneTree *tree); // the physics server's (runtime/physics/)

PerformanceSingleton *PerformanceSingleton::get() {
    static PerformanceSingleton *s = new PerformanceSingleton();
    return s;
}

// An override wins before the id is looked at, so it also works without a tree or for an id the
// switch doesn't know.
double PerformanceSingleton::get_monitor(int monitor) const {
    auto it = overrides_.find(monitor);
    if (it != overrides_.end()) return it->second;
    SceneTree *tree = SceneTree::current();
    // Without a tree or its stage, the three time monitors give 0.
    WorldStage *stage = tree ? tree->stage<WorldStage>() : nullptr;
    switch (monitor) {
    case TIME_FPS: return stage ? stage->fps() : 0;
    case TIME_PROCESS: return stage ? stage->process_time() : 0;
    case TIME_PHYSICS_PROCESS: return stage ? stage->physics_time() : 0;
    case MEMORY_STATIC: {
        struct mallinfo2 mi = mallinfo2();
        // Large blocks are mapped outside the heap arenas, so both counts are added. The sum
        // covers the whole process.
        return double(mi.uordblks + mi.hblkhd);
    }
    // A known monitor with a fixed value, kept apart from the default so that it logs no error.
    case MEMORY_DYNAMIC: return 0;
    case OBJECT_COUNT: return double(ObjectDB::count());
    case PHYSICS_2D_ACTIVE_OBJECTS: return tree ? double(physics_active_objects(tree)) : 0;
    default:
        Log::error("Performance::get_monitor: unknown monitor " + std::to_string(monitor) + ".");
        return 0;
    }
}

void PerformanceSingleton::_bind_methods() {
    bind_method<PerformanceSingleton>("get_monitor", &PerformanceSingleton::get_monitor);
}

} // namespace eng
