// The space's bookkeeping, its step and the delivery of area events. Queries are in
// SpaceQueries.cpp.

#include "runtime/physics/Space.hpp"

#include "runtime/Log.hpp"
#include "runtime/physics/Area.hpp"
#include "runtime/physics/Bodies.hpp"
#include "runtime/physics/MapView.hpp"
#include "runtime/physics/Shapes.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/physics/World.hpp"

#include <algorithm>

namespace eng {

using phys::Box;
using phys::Vec;

namespace {
constexpr double GRAVITY = 98.0; // downwards, the world's default
constexpr double DEFAULT_LINEAR_DAMP = 0.1;
// Two boxes sharing the edge x = 64 have an overlap of 0 and do not count, nor does a rounding
// overlap of 0.00005.
constexpr double OVERLAP_EPS = 1e-4; // touching is not overlapping

// Keeps the order of the remaining ids, so a tracked list stays in the order its enters were
// delivered. The answer tells the caller whether there is an exit to report.
bool erase_id(std::vector<uint64_t> &v, uint64_t id) {
    auto it = std::find(v.begin(), v.end(), id);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}
} // namespace

PhysicsSpace::PhysicsSpace(SceneTree *tree) : tree_(tree) {}

PhysicsSpace::~PhysicsSpace() {
    if (!world_) return;
    // Detached before the space gives up its own reference, because another holder may keep the
    // world alive longer than the space.
    world_->detach();
    if (world_->unreference()) destroy(world_);
}

PhysicsSpace *PhysicsSpace::of(const Node *node) {
    return node && node->tree() ? node->tree()->stage<PhysicsSpace>() : nullptr;
}

World2D *PhysicsSpace::world() {
    if (!world_) {
        world_ = new World2D();
        world_->attach(this);
        world_->reference();
    }
    return world_;
}

bool PhysicsSpace::delivering_to(const Area2D *area) const {
    // True only while flush_queries is emitting a signal of this very area; the exits sent by
    // object_leaving and area_leaving do not set delivering_area_.
    return delivering_ && area && delivering_area_ == area->get_instance_id();
}

// ---- registry ----

PhysicsSpace::Entry *PhysicsSpace::entry_of(const CollisionObject2D *obj) {
    int s = obj ? obj->space_slot : -1;
    // The slot number alone proves nothing, as slots are reused: the entry must point back at the
    // object. Null objects and objects without a slot end here too.
    if (s < 0 || s >= int(entries_.size()) || entries_[size_t(s)].obj != obj) return nullptr;
    return &entries_[size_t(s)];
}

void PhysicsSpace::node_entered(Node *node) {
    if (auto *cs = object_cast<CollisionShape2D>(node)) {
        // A shape has no entry of its own; its arrival makes the parent's cached child list stale.
        shapes_changed(object_cast<CollisionObject2D>(cs->get_parent()));
        return;
    }
    if (auto *map = object_cast<TileMap>(node)) {
        maps_.push_back(MapEntry{map, map->get_instance_id(), next_seq_++});
        return;
    }
    auto *obj = object_cast<CollisionObject2D>(node);
    if (!obj || entry_of(obj)) return;
    int slot;
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else {
        slot = int(entries_.size());
        entries_.emplace_back();
    }
    Entry &e = entries_[size_t(slot)];
    // A reused slot must not inherit boxes, velocity or grid span from its former object.
    e = Entry();
    e.obj = obj;
    e.id = obj->get_instance_id();
    e.seq = next_seq_++;
    // Both origins start equal, so a body that has just entered does not get a huge velocity from
    // a jump out of (0, 0).
    e.origin = e.prev_origin = Vec(obj->get_global_transform().get_origin());
    obj->space_slot = slot;
    e.dirty = true;
    dirty_.push_back(slot);
    if (obj->is_area()) areas_.push_back(slot);
}

void PhysicsSpace::node_exiting(Node *node) {
    if (auto *cs = object_cast<CollisionShape2D>(node)) {
        shapes_changed(object_cast<CollisionObject2D>(cs->get_parent()));
        return;
    }
    if (auto *map = object_cast<TileMap>(node)) {
        auto it = std::find_if(maps_.begin(), maps_.end(), [map](const MapEntry &m) { return m.map == map; });
        if (it == maps_.end()) return;
        // The id is copied because erasing ends the iterator. The map leaves the list before any
        // exit signal runs, so a handler no longer finds it there.
        uint64_t id = it->id;
        maps_.erase(it);
        object_leaving(id);
        return;
    }
    auto *obj = object_cast<CollisionObject2D>(node);
    if (!obj || !entry_of(obj)) return;
    uint64_t id = obj->get_instance_id();
    // The areas that track it report it gone first, then an area reports what it tracked.
    object_leaving(id);
    // The id is looked up before entry_of, which reads through obj: a handler may have freed the
    // object.
    if (ObjectDB::get(id) != obj || !entry_of(obj)) return; // a handler already took it out
    if (auto *area = object_cast<Area2D>(obj)) area_leaving(area);
    if (ObjectDB::get(id) != obj || !entry_of(obj)) return;
    unregister(obj);
}

void PhysicsSpace::unregister(CollisionObject2D *obj) {
    int slot = obj->space_slot;
    Entry &e = entries_[size_t(slot)];
    // The grid needs the old span to find the cells, so this comes before the entry is reset. The
    // slot may still stand in dirty_; refresh_dirty copes with that.
    grid_.remove(slot, e.span);
    if (obj->is_area()) areas_.erase(std::remove(areas_.begin(), areas_.end(), slot), areas_.end());
    e = Entry();
    free_slots_.push_back(slot);
    obj->space_slot = -1;
}

void PhysicsSpace::mark_dirty(CollisionObject2D *obj) {
    Entry *e = entry_of(obj);
    // The flag keeps an object from being listed again however often it moves before the next
    // refresh.
    if (!e || e->dirty) return;
    e->dirty = true;
    dirty_.push_back(obj->space_slot);
}

void PhysicsSpace::shapes_changed(CollisionObject2D *obj) {
    // Moving a shape needs only mark_dirty; this call is for when the list of children itself may
    // differ, and makes refresh gather it again.
    if (Entry *e = entry_of(obj)) e->owners_valid = false;
    mark_dirty(obj);
}

void PhysicsSpace::mark_subtree_dirty(Node *node) {
    if (!node) return;
    // A moved shape changes the boxes of its parent, which lies outside the subtree walked below.
    // Shapes deeper down need no such step, since their parents are visited by the walk.
    if (object_cast<CollisionShape2D>(node)) mark_dirty(object_cast<CollisionObject2D>(node->get_parent()));
    std::vector<Node *> &stack = subtree_stack_; // kept between calls: marking allocates nothing
    stack.clear();
    stack.push_back(node);
    while (!stack.empty()) {
        Node *n = stack.back();
        stack.pop_back();
        if (auto *obj = object_cast<CollisionObject2D>(n)) mark_dirty(obj);
        for (Node *c : n->children()) stack.push_back(c);
    }
}

void PhysicsSpace::note_transform_change(Node *node) {
    // Outside the pass every query re-reads all boxes anyway.
    if (in_pass_) mark_subtree_dirty(node);
}

void PhysicsSpace::refresh(int slot) {
    Entry &e = entries_[size_t(slot)];
    e.dirty = false;
    e.shapes.clear();
    // The child list is cached, but transforms, disabled flags and extents are read again on each
    // refresh.
    if (!e.owners_valid) {
        e.owners.clear();
        e.obj->shape_owners(e.owners);
        e.owners_valid = true;
    }
    Transform2D global = e.obj->get_global_transform();
    e.origin = Vec(global.get_origin());
    CollisionObject2D::boxes_of(global, e.owners, e.shapes);
    // Without boxes the object leaves the grid and bounds keeps its old value, so bounds means
    // something only while shapes is not empty.
    if (e.shapes.empty()) {
        grid_.remove(slot, e.span);
        e.span = GridSpan();
        return;
    }
    e.bounds = e.shapes[0].box;
    for (const ShapeBox &s : e.shapes) e.bounds = e.bounds.merged(s.box);
    GridSpan span = Grid::span_of(e.bounds);
    // Small moves mostly end here: a box going from x 10..30 to 15..35 stays in cell 0 of the
    // 128-unit grid, so the cell lists need no change.
    if (e.span.inserted && span == e.span) return;
    // Removal goes by the old span and must come before it is overwritten; for a span not inserted
    // it does nothing.
    grid_.remove(slot, e.span);
    e.span = span;
    grid_.insert(slot, e.span);
}

void PhysicsSpace::refresh_all() {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].obj) refresh(int(i));
    // Every live entry has just been refreshed, so the pending slots are done. Storing the shape
    // generation lets prepare_query notice a later edit of a shape.
    dirty_.clear();
    shape_generation_ = Shape2D::generation();
}

void PhysicsSpace::refresh_dirty() {
    std::vector<int> slots;
    // A slot that was freed and reused can be listed twice, or be empty by now. The obj test skips
    // the empty one, and the dirty flag, cleared by the first refresh, skips the repeat.
    slots.swap(dirty_);
    for (int s : slots)
        if (entries_[size_t(s)].obj && entries_[size_t(s)].dirty) refresh(s);
}

void PhysicsSpace::prepare_query() {
    // Only within the pass are moves reported through note_transform_change, so only there is the
    // dirty list enough. A shape edit does not say which objects use the shape, so it forces the
    // full read even then.
    if (!in_pass_ || shape_generation_ != Shape2D::generation()) refresh_all();
    else refresh_dirty();
}

phys::Vec PhysicsSpace::velocity_of(const Entry &e) const {
    // Kinematic bodies use the velocity derived from their movement, rigid ones the velocity they
    // carry. The cast holds only as long as RigidBody2D alone answers RIGID. A RigidBody2D in
    // static mode counts as standing still.
    switch (e.obj->body_kind()) {
    case BodyKind::KINEMATIC: return e.velocity;
    case BodyKind::RIGID: return Vec(static_cast<RigidBody2D *>(e.obj)->get_linear_velocity());
    default: return Vec();
    }
}

bool PhysicsSpace::body_velocity(uint64_t id, phys::Vec &out) {
    // Id 0, an object that is gone and a tile map all have no entry and answer false, leaving out
    // untouched.
    Entry *e = id ? entry_of(object_cast<CollisionObject2D>(ObjectDB::get(id))) : nullptr;
    if (!e || e->obj->is_area()) return false;
    out = velocity_of(*e);
    return true;
}

int PhysicsSpace::active_objects() const {
    int n = 0;
    for (const Entry &e : entries_)
        if (e.obj && (e.obj->body_kind() == BodyKind::KINEMATIC || e.obj->body_kind() == BodyKind::RIGID)) ++n;
    return n;
}

int physics_active_objects(SceneTree *tree) {
    PhysicsSpace *s = tree ? tree->stage<PhysicsSpace>() : nullptr;
    return s ? s->active_objects() : 0;
}

// ---- the step ----

void PhysicsSpace::physics_step(double delta) {
    // The order matters: fresh origins feed the kinematic velocities and the integration,
    // integration marks what it moved, and refresh_dirty brings those boxes up to date before
    // overlaps are compared. The pass opened by flush_queries ends last, after which queries
    // re-read everything.
    refresh_all();
    derive_kinematic_velocities(delta);
    integrate_rigid(delta);
    refresh_dirty();
    compute_overlaps();
    in_pass_ = false;
}

void PhysicsSpace::derive_kinematic_velocities(double delta) {
    for (Entry &e : entries_) {
        if (!e.obj) continue;
        bool kinematic = e.obj->body_kind() == BodyKind::KINEMATIC;
        if (kinematic && delta > 0) {
            // Moving from x = 100 to 102 in a step of 1/60 s gives 120 units per second.
            e.velocity = (e.origin - e.prev_origin) * (1.0 / delta);
            if (!e.velocity.finite()) e.velocity = Vec();
            if (auto *rb = object_cast<RigidBody2D>(e.obj)) rb->set_derived_velocity(e.velocity.v2());
        } else if (!kinematic) {
            e.velocity = Vec();
        }
        // Updated even when delta is 0 and for bodies that are not kinematic, so a later switch to
        // kinematic measures one step of movement and not the whole way since entering.
        e.prev_origin = e.origin;
    }
}

void PhysicsSpace::integrate_rigid(double delta) {
    // Written as a negation so that a NaN delta is turned away as well.
    if (!(delta > 0)) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry &e = entries_[i];
        if (!e.obj || e.obj->body_kind() != BodyKind::RIGID) continue;
        auto *rb = static_cast<RigidBody2D *>(e.obj);
        Vec v(rb->get_linear_velocity());
        v.y += GRAVITY * double(rb->get_gravity_scale()) * delta;
        // A negative damp selects the default, while 0 means no damping. From rest with scale 1
        // and delta 0.1, v.y becomes 9.8, then 9.8 × 0.99 = 9.702, and the body moves 0.9702 down.
        double damp = rb->get_linear_damp() < 0 ? DEFAULT_LINEAR_DAMP : double(rb->get_linear_damp());
        // The floor at 0 stops a strong damp from reversing the body: damp 20 at delta 0.1 would
        // otherwise give a factor of -1.
        v = v * std::max(0.0, 1.0 - damp * delta);
        // The new origin is tested as well, since a finite velocity can still carry the body out
        // of range. With v zeroed the body keeps its place.
        if (!v.finite() || !(e.origin + v * delta).finite()) {
            Log::error("RigidBody2D: the velocity overflowed; the body stops.");
            v = Vec();
        }
        rb->set_derived_velocity(v.v2());
        // The step owns a rigid body's transform and writes it back whole: its rotation as the
        // angle of its x axis (normalised), no scale, the moved origin. So a scale set on the
        // body lasts one step, and under a scaled parent the body's own scale becomes the inverse.
        // Global space: a body under a scaled parent moves d / scale in its parent's frame.
        Transform2D global = rb->get_global_transform();
        rb->set_global_transform(Transform2D(global.get_rotation(), (e.origin + v * delta).v2()));
        // Children move along with the body, so collision objects below it need their boxes read
        // again before the overlap pass.
        mark_subtree_dirty(rb);
    }
}

void PhysicsSpace::overlaps_of(Entry &a, Found &bodies, Found &areas) {
    // bounds is stale when there are no boxes, so it must not reach the candidate search.
    if (a.shapes.empty()) return;
    uint32_t la = a.obj->layer(), ma = a.obj->mask();
    auto any_overlap = [&a](const std::vector<ShapeBox> &other) {
        for (const ShapeBox &s : a.shapes)
            for (const ShapeBox &o : other)
                if (s.box.overlaps(o.box, OVERLAP_EPS)) return true;
        return false;
    };
    for_candidates(a.bounds, [&](int, Entry &c) {
        // The area itself is among the candidates. Layers are tested before the boxes because that
        // is much cheaper.
        if (&c == &a || !layers_pair(la, ma, c.obj->layer(), c.obj->mask())) return;
        bool is_area = c.obj->is_area();
        // An area that stops being monitorable drops out of the result here, so the next
        // comparison yields its exit.
        if (is_area && !static_cast<Area2D *>(c.obj)->is_monitorable()) return;
        if (!any_overlap(c.shapes)) return;
        (is_area ? areas : bodies).emplace_back(c.seq, c.id);
    });
    for (const MapEntry &m : maps_) {
        if (!m.map->collides() || !layers_pair(la, ma, m.map->layer(), m.map->mask())) continue;
        MapView view(m.map);
        if (!view.ok) continue;
        bool found = false;
        for (const ShapeBox &s : a.shapes) {
            int64_t x0, y0, x1, y1;
            if (!view.range(s.box, x0, y0, x1, y1)) continue;
            m.map->for_each_solid(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
                // The range includes cells that are merely touched: with cells 64 wide, a box
                // ending at x = 128 also reaches cell 2, which starts there. The overlap test
                // rules those out.
                found = view.cell_box(x, y).overlaps(s.box, OVERLAP_EPS);
                return !found;
            });
            if (found) break;
        }
        // A map is listed once as a whole, however many of its cells or of the area's shapes meet.
        if (found) bodies.emplace_back(m.seq, m.id);
    }
    // Sorted by sequence number, then id; queue_diff's binary search depends on it.
    std::sort(bodies.begin(), bodies.end());
    std::sort(areas.begin(), areas.end());
}

// Queues what is in one list and missing from the other. With before = {1, 4} and now = {4, 7},
// enter = false queues the exit of 1 and enter = true the enter of 7; 4 stays silent.
void PhysicsSpace::queue_diff(uint64_t area, const Found &before, const Found &now, bool areas, bool enter) {
    // Both lists are sorted: the events come in arrival order of the other objects.
    const Found &from = enter ? now : before, &against = enter ? before : now;
    for (const auto &f : from)
        if (!std::binary_search(against.begin(), against.end(), f))
            events_.push_back(Event{area, f.second, areas, enter, true});
}

void PhysicsSpace::compute_overlaps() {
    for (int slot : std::vector<int>(areas_)) {
        Entry &e = entries_[size_t(slot)];
        if (!e.obj) continue;
        auto *area = static_cast<Area2D *>(e.obj);
        // The found lists of such an area stay as they are; area_leaving is what empties them.
        if (!area->is_monitoring()) continue;
        Found bodies, areas;
        overlaps_of(e, bodies, areas);
        // Exits are queued before enters, and the found lists are replaced only after all four
        // calls, which read them as the previous step's state. No signal is emitted here: found is
        // what the step saw, tracked is what handlers have been told.
        queue_diff(e.id, area->found_bodies_, bodies, false, false);
        queue_diff(e.id, area->found_areas_, areas, true, false);
        queue_diff(e.id, area->found_bodies_, bodies, false, true);
        queue_diff(e.id, area->found_areas_, areas, true, true);
        area->found_bodies_ = std::move(bodies);
        area->found_areas_ = std::move(areas);
    }
}

// ---- events ----

void PhysicsSpace::flush_queries() {
    // The boxes must be complete before in_pass_ is set, because from then on queries re-read only
    // what was marked dirty.
    refresh_all();
    in_pass_ = true;
    if (events_.empty()) return;
    delivering_ = true;
    // Handlers may take nodes out of the tree, which cancels later events about them.
    for (size_t i = 0; i < events_.size(); ++i) {
        if (!events_[i].live) continue;
        // Copied and marked spent before delivery, so the handler runs without a reference into
        // events_.
        Event e = events_[i];
        events_[i].live = false;
        deliver(e);
    }
    events_.clear();
    delivering_ = false;
    delivering_area_ = 0;
}

void PhysicsSpace::deliver(const Event &e) {
    auto *area = object_cast<Area2D>(ObjectDB::get(e.area));
    Object *other = ObjectDB::get(e.other);
    // Either side may have been freed or the area taken out of the tree since the step queued the
    // event.
    if (!area || !area->is_inside_tree() || !other) return;
    std::vector<uint64_t> &tracked = e.other_is_area ? area->tracked_areas_ : area->tracked_bodies_;
    if (e.enter) {
        // An enter for something already tracked is dropped, as is an exit for something
        // untracked, so handlers see enters and exits in turn.
        if (std::find(tracked.begin(), tracked.end(), e.other) != tracked.end()) return;
        tracked.push_back(e.other);
    } else if (!erase_id(tracked, e.other)) {
        return;
    }
    const char *signal = e.other_is_area ? (e.enter ? "area_entered" : "area_exited")
                                         : (e.enter ? "body_entered" : "body_exited");
    // Saved and put back so that a delivery nested inside a handler does not lose the outer area's
    // mark. The tracked list is already updated when the signal goes out.
    uint64_t outer = delivering_area_;
    delivering_area_ = e.area;
    area->emit(String(signal), from_object(other));
    delivering_area_ = outer;
}

void PhysicsSpace::object_leaving(uint64_t id) {
    // Pending events about the object are cancelled, since the exits it still owes are sent
    // directly below.
    for (Event &ev : events_)
        if (ev.other == id) ev.live = false;
    std::vector<uint64_t> area_ids;
    // Handlers may add or remove areas, so the loop runs over copied ids and looks each one up
    // again.
    for (int slot : areas_) area_ids.push_back(entries_[size_t(slot)].id);
    for (uint64_t aid : area_ids) {
        auto *area = object_cast<Area2D>(ObjectDB::get(aid));
        if (!area) continue;
        for (Found *f : {&area->found_bodies_, &area->found_areas_})
            f->erase(std::remove_if(f->begin(), f->end(), [id](const std::pair<uint64_t, uint64_t> &p) {
                         return p.second == id;
                     }),
                     f->end());
        // Erased before the signal, so a handler that removes the same object again causes no
        // second exit. Areas that were never told of its arrival stay silent.
        bool body = erase_id(area->tracked_bodies_, id);
        bool other_area = erase_id(area->tracked_areas_, id);
        Object *o = ObjectDB::get(id);
        if (!o) continue;
        if (body) area->emit(String("body_exited"), from_object(o));
        // The body_exited handler may have freed the area, hence the new lookup before it is used
        // again.
        if (other_area && ObjectDB::get(aid) == area) area->emit(String("area_exited"), from_object(o));
    }
}

void PhysicsSpace::area_leaving(Area2D *area) {
    uint64_t aid = area->get_instance_id();
    for (Event &ev : events_)
        if (ev.area == aid) ev.live = false;
    area->found_bodies_.clear();
    area->found_areas_.clear();
    std::vector<uint64_t> bodies, areas;
    // Swapping empties the area's lists before the first signal: a handler that makes the area
    // leave again finds nothing left to report.
    bodies.swap(area->tracked_bodies_);
    areas.swap(area->tracked_areas_);
    for (uint64_t id : bodies) {
        // Checked before each signal, because the handler of the previous one may have freed the
        // area.
        if (ObjectDB::get(aid) != area) return;
        if (Object *o = ObjectDB::get(id)) area->emit(String("body_exited"), from_object(o));
    }
    for (uint64_t id : areas) {
        if (ObjectDB::get(aid) != area) return;
        if (Object *o = ObjectDB::get(id)) area->emit(String("area_exited"), from_object(o));
    }
}

// Switching off reports the same exits as leaving the tree, but the area keeps its entry and its
// slot.
void PhysicsSpace::area_switched_off(Area2D *area) { area_leaving(area); }

} // namespace eng
