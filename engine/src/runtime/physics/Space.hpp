#pragma once
// The 2D physics space of one scene tree: the collision objects and tile maps in it, a uniform
// grid over their global boxes, motion and ray queries, the physics step (kinematic velocities,
// rigid integration, area overlaps) and the delivery of area events at the next frame's start.
//
// Boxes are cached. They are re-read in full at the frame's start and at the step, before every
// query made outside the physics pass, and — inside the pass — for objects whose transform was
// set through the engine's methods (the plug-in's and the scripts' way) since the last query.

#include "runtime/Node.hpp"
#include "runtime/physics/Box.hpp"
#include "runtime/physics/CollisionObject.hpp"
#include "runtime/physics/Grid.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

class Area2D;
class TileMap;
class World2D;

// A solid box a moving body may run into.
struct Obstacle {
    phys::Box box;
    uint8_t inner = 0; // phys::Side flags of faces shared with another solid cell
    uint64_t collider_id = 0;
    phys::Vec velocity;
};

struct RayQuery {
    Vector2 from, to;
    Array exclude; // objects, or instance ids
    uint32_t mask = 0x7FFFFFFF;
    bool bodies = true, areas = false;
};

class PhysicsSpace : public FrameStage {
public:
    explicit PhysicsSpace(SceneTree *tree);
    ~PhysicsSpace() override;

    // The space of the tree the node is in, or null outside a tree.
    static PhysicsSpace *of(const Node *node);

    void flush_queries() override;
    void physics_step(double delta) override;
    void node_entered(Node *node) override;
    void node_exiting(Node *node) override;

    void mark_dirty(CollisionObject2D *obj);
    void shapes_changed(CollisionObject2D *obj); // a shape child came or went
    void mark_subtree_dirty(Node *node);
    // A transform set through an engine method: collision objects under the node move now.
    void note_transform_change(Node *node);

    // Every solid box reaching `region` that pairs with the mover (never the mover itself).
    void gather_obstacles(const CollisionObject2D *mover, const phys::Box &region, std::vector<Obstacle> &out);
    Dictionary intersect_ray(const RayQuery &q);

    // Areas call these.
    void area_switched_off(Area2D *area); // emits the exits of what it tracked, now
    bool delivering_to(const Area2D *area) const;

    // The velocity a body in the space has now (zero for static kinds); false for anything else.
    bool body_velocity(uint64_t id, phys::Vec &out);
    int active_objects() const;
    World2D *world();
    SceneTree *tree() const { return tree_; }

private:
    struct Entry {
        CollisionObject2D *obj = nullptr; // null: a free slot
        uint64_t id = 0, seq = 0;
        std::vector<CollisionShape2D *> owners; // the shape children, while owners_valid
        bool owners_valid = false;
        std::vector<ShapeBox> shapes;
        phys::Box bounds;
        GridSpan span;
        bool dirty = false;
        uint32_t stamp = 0;
        phys::Vec origin, prev_origin, velocity; // velocity: displacement per step (kinematic kinds)
    };
    struct MapEntry {
        TileMap *map = nullptr;
        uint64_t id = 0, seq = 0;
    };
    struct Event {
        uint64_t area, other;
        bool other_is_area, enter;
        bool live;
    };
    using Found = std::vector<std::pair<uint64_t, uint64_t>>; // (arrival order, id)

    SceneTree *tree_;
    std::vector<Entry> entries_;
    std::vector<int> free_slots_;
    std::vector<int> areas_; // slots in arrival order
    std::vector<int> dirty_;
    std::vector<Node *> subtree_stack_;
    std::vector<MapEntry> maps_;
    Grid grid_;
    uint64_t next_seq_ = 1;
    uint32_t stamp_ = 0;
    uint64_t shape_generation_ = 0;
    bool in_pass_ = false; // from the frame's start to the end of its step
    std::vector<Event> events_;
    bool delivering_ = false;
    uint64_t delivering_area_ = 0;
    World2D *world_ = nullptr; // held by one reference

    Entry *entry_of(const CollisionObject2D *obj);
    void refresh(int slot);
    void refresh_all();
    void refresh_dirty();
    void prepare_query();
    template <class F> void for_candidates(const phys::Box &region, F f);
    phys::Vec velocity_of(const Entry &e) const;

    void derive_kinematic_velocities(double delta);
    void integrate_rigid(double delta);
    void compute_overlaps();
    void overlaps_of(Entry &area, Found &bodies, Found &areas);
    void queue_diff(uint64_t area, const Found &before, const Found &now, bool areas, bool enter);
    void deliver(const Event &e);
    void object_leaving(uint64_t id);
    void area_leaving(Area2D *area);
    void unregister(CollisionObject2D *obj);
};

// Calls f(slot, entry) once for every object whose cells the region reaches.
template <class F> void PhysicsSpace::for_candidates(const phys::Box &region, F f) {
    if (++stamp_ == 0) {
        for (Entry &e : entries_) e.stamp = 0;
        stamp_ = 1;
    }
    auto visit = [&](int slot) {
        Entry &e = entries_[size_t(slot)];
        if (!e.obj || e.stamp == stamp_ || e.shapes.empty()) return;
        e.stamp = stamp_;
        f(slot, e);
    };
    if (!grid_.query(region, visit))
        for (size_t i = 0; i < entries_.size(); ++i) visit(int(i));
}

// The count of bodies that move by themselves or by the step (not static ones) in a tree.
int physics_active_objects(SceneTree *tree);

} // namespace eng
