// Registers this folder's engine classes (and its frame stage) once.

#include "runtime/Log.hpp"
#include "runtime/physics/Area.hpp"
#include "runtime/physics/Bodies.hpp"
#include "runtime/physics/CollisionObject.hpp"
#include "runtime/physics/Shapes.hpp"
#include "runtime/physics/Space.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/physics/World.hpp"

namespace eng {

namespace {

// PhysicsSpace::of answers null for a null node and for one outside a tree, so both cases end in
// the error and an empty Variant.
Variant get_world_2d(Object *o, const Variant **, int) {
    PhysicsSpace *space = PhysicsSpace::of(object_cast<Node>(o));
    if (!space) {
        Log::error("get_world_2d: the canvas item is not inside the tree.");
        return Variant();
    }
    return from_object(space->world());
}

// Moving a node through an engine method moves the collision objects under it at once, as the
// engine's transform notifications do; a later query in the same pass sees the new place.
void watch_transform_setters() {
    // Node2D has to be registered before this runs: without its ClassInfo nothing is wrapped, and
    // moves made during a pass would go unnoticed by queries.
    ClassInfo *ci = ClassDB::get("Node2D");
    if (!ci) return;
    const char *setters[] = {"set_position",        "set_rotation",         "set_rotation_degrees",
                             "set_scale",           "set_transform",        "set_global_position",
                             "set_global_transform", "set_global_rotation", "set_global_scale",
                             "look_at",             "translate",            "global_translate",
                             "rotate",              "apply_scale",          "move_local_x",
                             "move_local_y"};
    for (const char *name : setters) {
        auto it = ci->methods.find(name);
        if (it == ci->methods.end()) continue;
        // The old function is copied into the wrapper because the slot it came from is overwritten
        // next. Each run of this function adds one more layer of wrapping.
        auto inner = it->second->fn;
        it->second->fn = [inner](Object *o, const Variant **args, int argc) -> Variant {
            // The setter runs first, so the node already has its new transform when it is marked.
            // Only calls through the method table pass here; C++ code that calls a setter directly
            // has to mark the node itself, as integrate_rigid does.
            Variant r = inner(o, args, argc);
            auto *n = object_cast<Node>(o);
            if (PhysicsSpace *space = PhysicsSpace::of(n)) space->note_transform_change(n);
            return r;
        };
    }
}

} // namespace

void register_physics_classes() {
    ClassDB::register_abstract_class<Shape2D>();
    ClassDB::register_class<RectangleShape2D>();
    ClassDB::register_class<CollisionShape2D>();
    ClassDB::register_abstract_class<CollisionObject2D>();
    ClassDB::register_abstract_class<PhysicsBody2D>();
    ClassDB::register_class<StaticBody2D>();
    ClassDB::register_class<KinematicBody2D>();
    ClassDB::register_class<RigidBody2D>();
    ClassDB::register_class<Area2D>();
    ClassDB::register_class<TileSet>();
    ClassDB::register_class<TileMap>();
    ClassDB::register_abstract_class<World2D>();
    ClassDB::register_abstract_class<Physics2DDirectSpaceState>();
    bind_vararg("CanvasItem", "get_world_2d", 0, 0, &get_world_2d);
    watch_transform_setters();
    // The factory makes a separate space for the tree it is given, and PhysicsSpace::of later
    // finds that space through the tree's stage lookup.
    register_frame_stage([](SceneTree *tree) -> FrameStage * { return new PhysicsSpace(tree); });
}

} // namespace eng
