/*
 * Switches an area's overlap detection on and off, lists what it currently overlaps, and exposes
 * both to scripts. The physics space, a friend of the class, shares the found and tracked lists
 * with it; the code here reads the tracked ones and empties both kinds when monitoring goes off.
 * The lists hold object ids, so each query looks the objects up afresh.
 */
#include "runtime/physics/Area.hpp"

#include "runtime/Log.hpp"
#include "runtime/physics/Space.hpp"

namespace eng {

void Area2D::set_monitoring(bool on) {
    if (on == monitoring_) return;
    PhysicsSpace *space = PhysicsSpace::of(this);
    if (space && space->delivering_to(this)) {
        // The engine refuses it while the area's own enter/exit signal runs.
        Log::error("Area2D::set_monitoring: blocked during the area's in/out signal; use set_deferred(\"monitoring\", " +
                   std::string(on ? "true" : "false") + ").");
        return;
    }
    monitoring_ = on;
    if (on) return;
    // Told before the clears, the space still sees the lists as they were.
    if (space) space->area_switched_off(this);
    found_bodies_.clear();
    found_areas_.clear();
    tracked_bodies_.clear();
    tracked_areas_.clear();
}

namespace {
// Ids that no longer resolve are skipped: two ids with one object freed give an array of one.
Array live_objects(const std::vector<uint64_t> &ids) {
    Array a;
    for (uint64_t id : ids)
        if (Object *o = ObjectDB::get(id)) a.append(from_object(o));
    return a;
}
} // namespace

Array Area2D::get_overlapping_bodies() const { return live_objects(tracked_bodies_); }
Array Area2D::get_overlapping_areas() const { return live_objects(tracked_areas_); }

void Area2D::_bind_methods() {
    const char *C = "Area2D";
    bind_method<Area2D>("is_monitoring", &Area2D::is_monitoring);
    bind_method<Area2D>("set_monitoring", &Area2D::set_monitoring);
    bind_method<Area2D>("is_monitorable", &Area2D::is_monitorable);
    bind_method<Area2D>("set_monitorable", &Area2D::set_monitorable);
    bind_method<Area2D>("get_overlapping_bodies", &Area2D::get_overlapping_bodies);
    bind_method<Area2D>("get_overlapping_areas", &Area2D::get_overlapping_areas);
    bind_property(C, "monitoring", "set_monitoring", "is_monitoring");
    bind_property(C, "monitorable", "set_monitorable", "is_monitorable");
    bind_signal(C, "body_entered");
    bind_signal(C, "body_exited");
    bind_signal(C, "area_entered");
    bind_signal(C, "area_exited");
}

} // namespace eng
