#pragma once
// Areas: report bodies and areas that start or stop overlapping them, found by the physics step
// and delivered at the next frame's start.

#include "runtime/physics/CollisionObject.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

class Area2D : public CollisionObject2D {
    ENG_CLASS(Area2D, CollisionObject2D)
public:
    bool is_monitoring() const { return monitoring_; }
    void set_monitoring(bool on);
    bool is_monitorable() const { return monitorable_; }
    void set_monitorable(bool on) { monitorable_ = on; }
    Array get_overlapping_bodies() const;
    Array get_overlapping_areas() const;

    BodyKind body_kind() const override { return BodyKind::AREA; }

private:
    friend class PhysicsSpace;
    bool monitoring_ = true, monitorable_ = true;
    // What the last step found, as (arrival order, id), sorted: the next step diffs against it.
    std::vector<std::pair<uint64_t, uint64_t>> found_bodies_, found_areas_;
    // What was reported entered and not yet exited, in report order.
    std::vector<uint64_t> tracked_bodies_, tracked_areas_;
};

} // namespace eng
