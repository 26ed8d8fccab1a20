// The physics wrappers the library compiles against: every call must reach its engine method
// (a wrong name or argument count shows up as an engine error and a neutral answer).

#include "GameFixture.hpp"

#include <Area2D.hpp>
#include <CollisionShape2D.hpp>
#include <KinematicBody2D.hpp>
#include <Physics2DDirectSpaceState.hpp>
#include <RectangleShape2D.hpp>
#include <RigidBody2D.hpp>
#include <TileMap.hpp>
#include <TileSet.hpp>
#include <World2D.hpp>

using namespace testing_support;

namespace {

// Builds one small level through the godot wrappers alone and lets the engine run it: a tile
// floor, a unit that falls on it, an area around both and a shot that flies free. Later steps rest
// on earlier ones, since the ray and the area need the unit already at rest on the floor. The step
// of 1/64 second is exact in binary, so distances can be compared without rounding.
constexpr double DT = 1.0 / 64;

// Goes through a Variant to get from the engine's object to its wrapper; cast_to gives null when
// the object is not a T.
template <class T> T *wrapper(eng::Object *o) {
    return godot::Object::cast_to<T>(godot::Object::___get_from_variant(eng::from_object(o)));
}

// Extents are half sizes, so (4, 6) makes a box of 8 by 12. The result has no parent yet; the
// caller adds it to a body.
godot::CollisionShape2D *boxShape(Vector2 extents) {
    auto *cs = godot::CollisionShape2D::_new();
    godot::Ref<godot::RectangleShape2D> r = godot::RectangleShape2D::_new();
    r->set_extents(extents);
    cs->set_shape(r);
    return cs;
}

class PhysicsWrappersTest : public GameTest {};

TEST_F(PhysicsWrappersTest, ALevelBuiltThroughTheWrappersBehavesAsTheEngine) {
    godot::Node *top = wrapper<godot::Node>(root());
    ASSERT_NE(top, nullptr);

    auto *map = godot::TileMap::_new();
    map->set_cell_size(Vector2(8, 8));
    // Row 10 of 8-pixel cells puts the top of the floor at y = 80, from x = 0 to 80.
    for (int x = 0; x < 10; ++x) map->set_cell(x, 10, 1);
    godot::Ref<godot::TileSet> tiles = godot::TileSet::_new();
    tiles->set_tile_solid(7, false);
    map->set_tileset(tiles);
    map->set_cellv(Vector2(3, 3), 7);
    EXPECT_FALSE(map->get_tileset()->is_tile_solid(7));
    EXPECT_EQ(map->get_cell(3, 3), 7);
    EXPECT_EQ(map->get_cellv(Vector2(4, 4)), godot::TileMap::INVALID_CELL);
    // Columns 0 to 9 and rows 3 to 10, the upper row coming from the single tile at (3, 3).
    EXPECT_EQ(map->get_used_rect(), Rect2(0, 3, 10, 8));
    EXPECT_EQ(map->get_used_cells_by_id(7), Array::make(Vector2(3, 3)));
    EXPECT_EQ(map->get_cell_size(), Vector2(8, 8));
    top->add_child(map);

    auto *unit = godot::KinematicBody2D::_new();
    unit->set_position(Vector2(40, 60));
    unit->set_collision_layer(4);
    unit->set_collision_mask_bit(3, true);
    // Bit 3 has the value 8 and joins the default mask 1.
    EXPECT_EQ(unit->get_collision_mask(), 1 | 8);
    unit->set_collision_mask(1);
    godot::CollisionShape2D *unitShape = boxShape(Vector2(4, 6));
    unit->add_child(unitShape);
    top->add_child(unit);

    Vector2 v;
    for (int i = 0; i < 64; ++i) {
        tree->iteration(DT);
        // Feeding the returned velocity back in drops the fall speed once the floor stops the
        // unit. The up direction (0, -1) makes that contact a floor and not a wall.
        v = unit->move_and_slide(v + Vector2(0, godot::real_t(400 * DT)), Vector2(0, -1));
    }
    EXPECT_TRUE(unit->is_on_floor());
    EXPECT_FALSE(unit->is_on_wall());
    EXPECT_FALSE(unit->is_on_ceiling());
    EXPECT_EQ(unit->get_floor_velocity(), Vector2());
    EXPECT_NEAR(unit->get_global_position().y + 6, 80, 0.2);

    godot::Ref<godot::World2D> world = unit->call("get_world_2d");
    ASSERT_TRUE(world.is_valid());
    // The unit stands in the ray's way at x = 40, so it is excluded to let the ray reach the map.
    Dictionary hit = world->get_direct_space_state()->intersect_ray(Vector2(40, 0), Vector2(40, 200), Array::make(unit));
    EXPECT_NE(godot::Object::cast_to<godot::TileMap>(godot::Object::___get_from_variant(hit["collider"])), nullptr);

    auto *area = godot::Area2D::_new();
    area->set_collision_layer(16);
    area->set_collision_mask(4 | 1);
    area->set_position(Vector2(40, 76));
    area->add_child(boxShape(Vector2(8, 8)));
    top->add_child(area);
    EXPECT_TRUE(area->is_monitoring());
    // Overlaps are gathered during physics steps, so the list is read only after some have run.
    tree->step(2, DT);
    EXPECT_EQ(area->get_overlapping_bodies().size(), 2) << "the unit and the tile map";
    area->set_monitorable(false);
    EXPECT_FALSE(area->is_monitorable());
    area->set_monitoring(false);
    EXPECT_TRUE(area->get_overlapping_bodies().empty());
    EXPECT_TRUE(area->get_overlapping_areas().empty());

    auto *shot = godot::RigidBody2D::_new();
    shot->set_mode(godot::RigidBody2D::MODE_CHARACTER);
    shot->set_gravity_scale(0);
    shot->set_linear_damp(0);
    shot->set_linear_velocity(Vector2(64, 0));
    top->add_child(shot);
    // 64 pixels per second for 1/64 second is exactly 1 pixel, with gravity and damping off.
    tree->step(1, DT);
    EXPECT_EQ(shot->get_mode(), godot::RigidBody2D::MODE_CHARACTER);
    EXPECT_EQ(shot->get_gravity_scale(), 0);
    EXPECT_EQ(shot->get_linear_damp(), 0);
    EXPECT_EQ(shot->get_linear_velocity(), Vector2(64, 0));
    EXPECT_EQ(shot->get_position(), Vector2(1, 0));

    unitShape->set_disabled(true);
    EXPECT_TRUE(unitShape->is_disabled());
    EXPECT_TRUE(godot::Object::cast_to<godot::RectangleShape2D>(unitShape->get_shape().ptr()) != nullptr);
    // Checks that expect false or zero would also pass on a neutral answer; the empty error log
    // shows that the calls got through.
    EXPECT_EQ(eng::Log::errors_text(), "");
}

} // namespace
