// Ray probes for walls, floors and gaps, and the operations that take a unit towards a point or
// another unit (flying units follow found paths).

#include "units/Unit.hpp"

#include <Physics2DDirectSpaceState.hpp>
#include <World2D.hpp>

#include <cmath>
#include <limits>

namespace pelko {

namespace {
// Thresholds in the area's unscaled units.
constexpr float kArrived = 4;
constexpr float kStandStill = 2;
constexpr float kPathPointReached = 8;
constexpr float kFollowOffsetFlying = 16;
constexpr float kFollowOffsetWalking = 8;

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// A found path as points; anything else the area answers counts as no path.
godot::PoolVector2Array pathPoints(const godot::Variant &answer) {
    if (answer.get_type() == godot::Variant::POOL_VECTOR2_ARRAY) return answer;
    godot::PoolVector2Array out;
    if (answer.get_type() != godot::Variant::ARRAY) return out;
    godot::Array a = answer;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].get_type() != godot::Variant::VECTOR2) return godot::PoolVector2Array();
        out.append(a[i]);
    }
    return out;
}
} // namespace

// ---- ray probes ----

godot::Dictionary Unit::intersectRay(godot::Vector2 from, godot::Vector2 to, int64_t mask) {
    // A unit probes several times a frame and stays in the one tree it was readied in: its world's
    // space is looked up once, and again only after that world is gone.
    if (!is_inside_tree()) return godot::Dictionary();
    godot::Physics2DDirectSpaceState *space = spaceState.get();
    if (!space) {
        godot::Ref<godot::World2D> world = get_world_2d();
        space = world.is_valid() ? world->get_direct_space_state() : nullptr;
        spaceState.set(space);
    }
    if (!space) return godot::Dictionary();
    if (rayExclude.empty()) rayExclude.append(this);
    return space->intersect_ray(from, to, rayExclude, mask, true, false);
}

godot::Dictionary Unit::intersectRayFromSelf(godot::Vector2 point, int64_t mask) {
    return intersectRay(get_global_position(), point, mask);
}

bool Unit::canMoveDist(float dx, float dy) {
    godot::Vector2 g = get_global_position();
    float s = getGlobalScale();
    return intersectRay(g, g + godot::Vector2(s * dx, s * dy), solidRayMask).empty();
}

bool Unit::canMoveRight() { return canMoveDist(16, 0); }
bool Unit::canMoveLeft() { return canMoveDist(-16, 0); }
bool Unit::canMoveDown() { return canMoveDist(0, 16); }
bool Unit::canMoveUp() { return canMoveDist(0, -16); }

// Ground ahead to land on: only the level's tiles count, not another body.
bool Unit::canJumpRight(float distance) {
    godot::Vector2 g = get_global_position();
    float s = getGlobalScale();
    godot::Vector2 from = g + godot::Vector2(s * 40 * distance, 0);
    godot::Dictionary hit = intersectRay(from, from + godot::Vector2(0, s * 16), solidRayMask);
    if (hit.empty()) return false;
    godot::Object *collider = asObject(hit["collider"]);
    return collider && collider->is_class("TileMap");
}

bool Unit::canJumpLeft(float distance) { return canJumpRight(-distance); }

bool Unit::hasFloorRight(bool shortRay) {
    godot::Vector2 g = get_global_position();
    float s = getGlobalScale();
    godot::Vector2 from = g + godot::Vector2(s * 2, 0);
    return !intersectRay(from, from + godot::Vector2(0, s * (shortRay ? 8 : 16)), solidRayMask).empty();
}

bool Unit::hasFloorLeft(bool shortRay) {
    godot::Vector2 g = get_global_position();
    float s = getGlobalScale();
    godot::Vector2 from = g + godot::Vector2(-s * 2, 0);
    return !intersectRay(from, from + godot::Vector2(0, s * (shortRay ? 8 : 16)), solidRayMask).empty();
}

bool Unit::canFlyWithVelocity() {
    godot::Vector2 g = get_global_position();
    float s = getGlobalScale();
    float up = sign(velocity.y);
    if (!intersectRay(g, g + godot::Vector2(s * 8 * direction, s * 12 * up), solidRayMask).empty()) return false;
    return intersectRay(g, g + godot::Vector2(0, s * 12 * up), solidRayMask).empty();
}

// ---- going places ----

float Unit::distanceTo(godot::Variant target) {
    if (target.get_type() == godot::Variant::VECTOR2) return get_position().distance_to(target);
    // Scripts pass on empty query answers: nothing is never near.
    godot::Node2D *node = asNode<godot::Node2D>(target);
    if (!node) return std::numeric_limits<float>::max();
    return node->get_position().distance_to(get_position());
}

void Unit::moveToPosNoPathfinding(godot::Vector2 target) {
    godot::Vector2 p = get_position();
    if (std::fabs(p.x - target.x) < kStandStill) direction = 0;
    else if (target.x > p.x) direction = 1;
    else if (p.x > target.x) direction = -1;
    if (hasFly) {
        if (target.y > p.y) velocity.y = getGlobalScale() * moveForceY;
        else if (p.y > target.y) velocity.y = -getGlobalScale() * moveForceY;
    }
    if (hasJump && !jumping && onAirTime < jumpGraceTime) {
        if ((direction == 1 && !hasFloorRight(false)) || (direction == -1 && !hasFloorLeft(false))) doJump(1);
    }
}

void Unit::moveToPos(godot::Vector2 target) {
    if (jumping) return;
    godot::Vector2 goal = target;
    godot::Object *a = area.get();
    if (hasFly && a) {
        godot::Vector2 p = get_position();
        godot::PoolVector2Array path = pathPoints(callByName(a, "findPath", p, target));
        if (path.size() > 1) {
            // The first point that is not where the unit already stands.
            goal = path[path.size() - 1];
            for (int i = 1; i < path.size(); ++i) {
                if (path[i].distance_to(p) > kPathPointReached) {
                    goal = path[i];
                    break;
                }
            }
        }
    }
    moveToPosNoPathfinding(goal);
}

bool Unit::moveToPosition(godot::Vector2 target) {
    if (get_position().distance_to(target) < kArrived) return true;
    moveToPos(target);
    return false;
}

bool Unit::moveToPositionNoPathfinding(godot::Vector2 target) {
    if (get_position().distance_to(target) < kArrived) return true;
    moveToPosNoPathfinding(target);
    return false;
}

void Unit::followUnit(godot::Node2D *target) {
    if (!target) return;
    godot::Vector2 u = target->get_position();
    if (!hasFly) return moveToPos(u + godot::Vector2(kFollowOffsetWalking, 0));
    godot::Vector2 p = get_position();
    float goalX = u.x + kFollowOffsetFlying;
    if (std::fabs(goalX - p.x) < kArrived) direction = 0;
    else direction = p.x > goalX ? -1 : 1;
    if (std::fabs(u.y - p.y) < kArrived) velocity.y = 0;
    else velocity.y = p.y > u.y ? -getGlobalScale() * 10 : getGlobalScale() * 10;
}

} // namespace pelko
