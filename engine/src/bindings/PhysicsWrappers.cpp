// Wrappers of the physics classes, tile maps and the 2D world.

#include "WrapperTable.hpp"

#include <Area2D.hpp>
#include <CollisionObject2D.hpp>
#include <CollisionShape2D.hpp>
#include <Godot.hpp>
#include <KinematicBody2D.hpp>
#include <Physics2DDirectSpaceState.hpp>
#include <PhysicsBody2D.hpp>
#include <RectangleShape2D.hpp>
#include <RigidBody2D.hpp>
#include <Shape2D.hpp>
#include <StaticBody2D.hpp>
#include <TileMap.hpp>
#include <TileSet.hpp>
#include <World2D.hpp>

namespace godot {

// Shape2D, CollisionObject2D, PhysicsBody2D, World2D and Physics2DDirectSpaceState get no _new in
// this file. They are met as base classes or as results of calls, such as the space state from
// World2D.
GODOT_WRAPPER(Shape2D);
GODOT_WRAPPER(RectangleShape2D);
GODOT_WRAPPER(CollisionShape2D);
GODOT_WRAPPER(CollisionObject2D);
GODOT_WRAPPER(PhysicsBody2D);
GODOT_WRAPPER(StaticBody2D);
GODOT_WRAPPER(KinematicBody2D);
GODOT_WRAPPER(RigidBody2D);
GODOT_WRAPPER(Area2D);
GODOT_WRAPPER(TileSet);
GODOT_WRAPPER(TileMap);
GODOT_WRAPPER(World2D);
GODOT_WRAPPER(Physics2DDirectSpaceState);

namespace {
// Lives in an unnamed namespace, so it does not clash with the helper of the same name in the
// object wrappers. The string and T must name the same class: if the built object is not a T, the
// cast gives null and the new object is lost to the caller.
template <class T> T *construct(const char *cls) {
    if (!api) return nullptr;
    godot_class_constructor ctor = api->godot_get_class_constructor(cls);
    return ctor ? Object::cast_to<T>(detail::wrapper_of(ctor())) : nullptr;
}
} // namespace

RectangleShape2D *RectangleShape2D::_new() { return construct<RectangleShape2D>("RectangleShape2D"); }
// Extents are half sizes measured from the centre: (8, 16) describes a rectangle 16 wide and 32
// high.
Vector2 RectangleShape2D::get_extents() const { GODOT_FORWARD("RectangleShape2D", "get_extents"); }
void RectangleShape2D::set_extents(const Vector2 &e) { GODOT_CALL("RectangleShape2D", "set_extents", e); }

CollisionShape2D *CollisionShape2D::_new() { return construct<CollisionShape2D>("CollisionShape2D"); }
Ref<Shape2D> CollisionShape2D::get_shape() const {
    GODOT_BIND("CollisionShape2D", "get_shape");
    // The Ref takes its own reference while the temporary result still holds one, so the shape
    // cannot vanish in between.
    return Ref<Shape2D>(detail::ecall(mb, _owner));
}
// The Ref is turned into a Variant first, because that is the form in which objects cross to the
// engine.
void CollisionShape2D::set_shape(const Ref<Shape2D> &s) { GODOT_CALL("CollisionShape2D", "set_shape", Variant(s)); }
bool CollisionShape2D::is_disabled() const { GODOT_FORWARD("CollisionShape2D", "is_disabled"); }
// Godot refuses this change while it is reporting collisions; from such a callback use
// set_deferred with "disabled" instead.
void CollisionShape2D::set_disabled(bool d) { GODOT_CALL("CollisionShape2D", "set_disabled", d); }

// A bit set, not a layer number: the value 5 (binary 101) means bits 0 and 2.
int64_t CollisionObject2D::get_collision_layer() const { GODOT_FORWARD("CollisionObject2D", "get_collision_layer"); }
void CollisionObject2D::set_collision_layer(int64_t l) { GODOT_CALL("CollisionObject2D", "set_collision_layer", l); }
// The layer says where the object is, the mask which layers it looks for. One object detects
// another when its mask shares a bit with the other's layer.
int64_t CollisionObject2D::get_collision_mask() const { GODOT_FORWARD("CollisionObject2D", "get_collision_mask"); }
void CollisionObject2D::set_collision_mask(int64_t m) { GODOT_CALL("CollisionObject2D", "set_collision_mask", m); }
// Bits count from 0, so bit 2 stands for the value 4 in get_collision_layer.
bool CollisionObject2D::get_collision_layer_bit(int64_t b) const {
    GODOT_FORWARD("CollisionObject2D", "get_collision_layer_bit", b);
}
// Changes one bit and leaves the rest: with layer 1, setting bit 2 to true gives 5. Prefer it to
// set_collision_layer, which replaces the whole set.
void CollisionObject2D::set_collision_layer_bit(int64_t b, bool v) {
    GODOT_CALL("CollisionObject2D", "set_collision_layer_bit", b, v);
}
bool CollisionObject2D::get_collision_mask_bit(int64_t b) const {
    GODOT_FORWARD("CollisionObject2D", "get_collision_mask_bit", b);
}
void CollisionObject2D::set_collision_mask_bit(int64_t b, bool v) {
    GODOT_CALL("CollisionObject2D", "set_collision_mask_bit", b, v);
}

StaticBody2D *StaticBody2D::_new() { return construct<StaticBody2D>("StaticBody2D"); }

KinematicBody2D *KinematicBody2D::_new() { return construct<KinematicBody2D>("KinematicBody2D"); }
// The velocity is in units per second and the engine applies the time step itself, so do not
// multiply it by delta. The result is the velocity left after sliding, usually kept for the next
// step. With a zero floor_normal every surface counts as a wall, and floor_max_angle is in
// radians.
Vector2 KinematicBody2D::move_and_slide(const Vector2 &v, const Vector2 &floor_normal, bool stop_on_slope,
                                        int64_t max_slides, double floor_max_angle, bool infinite_inertia) {
    // The arguments are matched by position alone, so this order has to stay that of the engine
    // method.
    GODOT_FORWARD("KinematicBody2D", "move_and_slide", v, floor_normal, stop_on_slope, max_slides, floor_max_angle,
                  infinite_inertia);
}
// This and the wall and ceiling tests report on the last move_and_slide, so call them after it,
// not before.
bool KinematicBody2D::is_on_floor() const { GODOT_FORWARD("KinematicBody2D", "is_on_floor"); }
bool KinematicBody2D::is_on_wall() const { GODOT_FORWARD("KinematicBody2D", "is_on_wall"); }
bool KinematicBody2D::is_on_ceiling() const { GODOT_FORWARD("KinematicBody2D", "is_on_ceiling"); }
Vector2 KinematicBody2D::get_floor_velocity() const { GODOT_FORWARD("KinematicBody2D", "get_floor_velocity"); }

RigidBody2D *RigidBody2D::_new() { return construct<RigidBody2D>("RigidBody2D"); }
int64_t RigidBody2D::get_mode() const { GODOT_FORWARD("RigidBody2D", "get_mode"); }
// The mode crosses as a plain number, so the compiler does not check that it is one of the
// engine's modes.
void RigidBody2D::set_mode(int64_t m) { GODOT_CALL("RigidBody2D", "set_mode", m); }
Vector2 RigidBody2D::get_linear_velocity() const { GODOT_FORWARD("RigidBody2D", "get_linear_velocity"); }
void RigidBody2D::set_linear_velocity(const Vector2 &v) { GODOT_CALL("RigidBody2D", "set_linear_velocity", v); }
// A factor on the world's gravity: 0 lets the body float, 2 makes it fall with twice the
// acceleration.
double RigidBody2D::get_gravity_scale() const { GODOT_FORWARD("RigidBody2D", "get_gravity_scale"); }
void RigidBody2D::set_gravity_scale(double s) { GODOT_CALL("RigidBody2D", "set_gravity_scale", s); }
double RigidBody2D::get_linear_damp() const { GODOT_FORWARD("RigidBody2D", "get_linear_damp"); }
void RigidBody2D::set_linear_damp(double d) { GODOT_CALL("RigidBody2D", "set_linear_damp", d); }

Area2D *Area2D::_new() { return construct<Area2D>("Area2D"); }
// Monitoring is whether this area notices others; monitorable below is whether other areas notice
// it. The two are independent.
bool Area2D::is_monitoring() const { GODOT_FORWARD("Area2D", "is_monitoring"); }
void Area2D::set_monitoring(bool e) { GODOT_CALL("Area2D", "set_monitoring", e); }
bool Area2D::is_monitorable() const { GODOT_FORWARD("Area2D", "is_monitorable"); }
void Area2D::set_monitorable(bool e) { GODOT_CALL("Area2D", "set_monitorable", e); }
// The engine refreshes the overlap list once per physics step, so right after a move it can still
// show the earlier state.
Array Area2D::get_overlapping_bodies() const { GODOT_FORWARD("Area2D", "get_overlapping_bodies"); }
Array Area2D::get_overlapping_areas() const { GODOT_FORWARD("Area2D", "get_overlapping_areas"); }

TileSet *TileSet::_new() { return construct<TileSet>("TileSet"); }
bool TileSet::is_tile_solid(int64_t id) const { GODOT_FORWARD("TileSet", "is_tile_solid", id); }
void TileSet::set_tile_solid(int64_t id, bool s) { GODOT_CALL("TileSet", "set_tile_solid", id, s); }

TileMap *TileMap::_new() { return construct<TileMap>("TileMap"); }
Vector2 TileMap::get_cell_size() const { GODOT_FORWARD("TileMap", "get_cell_size"); }
void TileMap::set_cell_size(const Vector2 &s) { GODOT_CALL("TileMap", "set_cell_size", s); }
Ref<TileSet> TileMap::get_tileset() const {
    GODOT_BIND("TileMap", "get_tileset");
    return Ref<TileSet>(detail::ecall(mb, _owner));
}
void TileMap::set_tileset(const Ref<TileSet> &ts) { GODOT_CALL("TileMap", "set_tileset", Variant(ts)); }
// Coordinates are cells, not pixels, and -1 means that the cell is empty.
int64_t TileMap::get_cell(int64_t x, int64_t y) const { GODOT_FORWARD("TileMap", "get_cell", x, y); }
int64_t TileMap::get_cellv(const Vector2 &p) const { GODOT_FORWARD("TileMap", "get_cellv", p); }
// Passing -1 as tile empties the cell. The trailing flags are all bool, so a swapped pair would
// compile unnoticed.
void TileMap::set_cell(int64_t x, int64_t y, int64_t tile, bool fx, bool fy, bool tr) {
    GODOT_CALL("TileMap", "set_cell", x, y, tile, fx, fy, tr);
}
void TileMap::set_cellv(const Vector2 &p, int64_t tile, bool fx, bool fy, bool tr) {
    GODOT_CALL("TileMap", "set_cellv", p, tile, fx, fy, tr);
}
void TileMap::clear() { GODOT_CALL("TileMap", "clear"); }
// Each element is a Vector2 of cell coordinates, ready to be passed to get_cellv.
Array TileMap::get_used_cells() const { GODOT_FORWARD("TileMap", "get_used_cells"); }
Array TileMap::get_used_cells_by_id(int64_t id) const { GODOT_FORWARD("TileMap", "get_used_cells_by_id", id); }
// Measured in cells: if only (2, 1) and (4, 1) are used, the position is (2, 1) and the size (3,
// 1).
Rect2 TileMap::get_used_rect() const { GODOT_FORWARD("TileMap", "get_used_rect"); }
// Takes a point in the map's own space, so a global point needs to_local first. With square cells
// of 16, (20, 40) gives cell (1, 2).
Vector2 TileMap::world_to_map(const Vector2 &p) const { GODOT_FORWARD("TileMap", "world_to_map", p); }
// Gives the cell's top left corner, not its centre, so the round trip loses the offset: cell (1,
// 2) with cells of 16 gives (16, 32), not (20, 40).
Vector2 TileMap::map_to_world(const Vector2 &c, bool ignore_half_ofs) const {
    GODOT_FORWARD("TileMap", "map_to_world", c, ignore_half_ofs);
}
// The map forwards its own layer and mask under "TileMap" rather than using the methods of
// CollisionObject2D.
int64_t TileMap::get_collision_layer() const { GODOT_FORWARD("TileMap", "get_collision_layer"); }
void TileMap::set_collision_layer(int64_t l) { GODOT_CALL("TileMap", "set_collision_layer", l); }
int64_t TileMap::get_collision_mask() const { GODOT_FORWARD("TileMap", "get_collision_mask"); }
void TileMap::set_collision_mask(int64_t m) { GODOT_CALL("TileMap", "set_collision_mask", m); }

Physics2DDirectSpaceState *World2D::get_direct_space_state() {
    GODOT_BIND("World2D", "get_direct_space_state");
    // The result is a plain pointer. In Godot the space may be locked outside the physics step, so
    // fetch it there when needed and do not store it.
    return Object::cast_to<Physics2DDirectSpaceState>(Object::___get_from_variant(detail::ecall(mb, _owner)));
}

// Both points are global positions, so to is an end point and not a direction. The dictionary is
// empty when nothing is hit; test that before reading its keys.
Dictionary Physics2DDirectSpaceState::intersect_ray(const Vector2 &from, const Vector2 &to, const Array &exclude,
                                                    int64_t mask, bool bodies, bool areas) {
    GODOT_FORWARD("Physics2DDirectSpaceState", "intersect_ray", from, to, exclude, mask, bodies, areas);
}

} // namespace godot
