// The verbs a behaviour script drives a character with: targeting, moving, patrolling, roaming,
// following, jumps, and the script's own say on hits and on the player's action.

#include "units/NPC.hpp"

#include <cmath>
#include <limits>

namespace pelko {

// ---- targeting ----

godot::Object *NPC::getEnemyInHorizontalRange(float range) {
    // Any group other than "enemy", an empty one included, looks with the allies' mask.
    int64_t mask = group() == godot::String("enemy") ? enemyRayMask : allyRayMask;
    float s = getGlobalScale();
    godot::Vector2 g = get_global_position();
    // The right side first; the left only when nothing at all is on the right.
    godot::Dictionary hit = intersectRay(g, g + godot::Vector2(s * range, 0), mask);
    if (hit.empty()) hit = intersectRay(g, g + godot::Vector2(-s * range, 0), mask);
    if (hit.empty()) return nullptr;
    godot::Object *collider = asObject(hit["collider"]);
    auto *node = godot::Object::cast_to<godot::Node>(collider);
    // A ray may meet a unit's contact area instead of its body; the parent is returned so that
    // callers get the unit, which carries the group meta.
    if (node && node->get_name() == godot::String("DamageArea")) return node->get_parent();
    return collider;
}

godot::Object *NPC::getEnemyTarget() {
    godot::Object *found = getEnemyInHorizontalRange(meleeRange);
    if (!found || !found->has_meta("group")) return nullptr;
    godot::String mine = group(), theirs = found->get_meta("group");
    // Only the pairs enemy-ally and ally-enemy are hostile. The same group, or any other name on
    // either side, gives null.
    bool hostile = (mine == godot::String("enemy") && theirs == godot::String("ally")) ||
                   (mine == godot::String("ally") && theirs == godot::String("enemy"));
    return hostile ? found : nullptr;
}

godot::Object *NPC::findNearEnemy() {
    return asObject(callByName(area.get(), "getEnemyNear", get_position(), sightReach));
}

// Nothing is never near: the largest distance, as the unit's distanceTo answers.
float NPC::distanceToTarget(godot::Node2D *target) {
    if (!target) return std::numeric_limits<float>::max();
    // Both positions are relative to their parents, so the result is a true distance only when the
    // two share one parent space.
    return target->get_position().distance_to(get_position());
}

// ---- movement ----

void NPC::changeDirection() { direction = -direction; }

void NPC::moveDirectionCheck(bool shortProbe) {
    // Turns at a wall or, for units that cannot fly, at a ledge. The else keeps it to one turn per
    // call: boxed in on both sides, the unit flips again on the next call. A direction of 0 is
    // left as it is.
    if (direction == 1) {
        if (!canMoveRight() || (!hasFly && !hasFloorRight(shortProbe))) direction = -1;
    } else if (direction == -1) {
        if (!canMoveLeft() || (!hasFly && !hasFloorLeft(shortProbe))) direction = 1;
    }
}

void NPC::doMoveSimple(bool shortProbe) {
    if (direction == 0) direction = float(Random::unit()) < 0.5f ? -1 : 1;
    moveDirectionCheck(shortProbe);
}

void NPC::doPatrol(float range) {
    float x = get_position().x;
    // Outside the range the unit heads home, inside it keeps the way it faces. With spawn x 100
    // and range 50, x 150 gives -1, x 50 gives 1, and x 149 changes nothing.
    if (std::fabs(x - spawnPos.x) >= range) direction = x > spawnPos.x ? -1 : 1;
    else direction = facingRight ? 1 : -1;
    moveDirectionCheck(false);
}

void NPC::followTarget(godot::Node2D *target) {
    if (!target) return;
    if (hasFly) {
        moveToPosition(target->get_position());
        return;
    }
    // Walkers follow sideways only. The check after this may turn the unit away from its target at
    // a wall or ledge.
    direction = get_position().x > target->get_position().x ? -1 : 1;
    moveDirectionCheck(false);
}

void NPC::standInPlaceFor(float seconds) {
    // No countdown is kept: any positive time stops the unit now, zero or less does nothing.
    if (seconds > 0) stopMoving();
}

void NPC::doRoam(float interval, float randomSwitch) {
    if (jumping) return;
    // Adds up the delta stored by preFrameUpdate, so the interval is right only with one call per
    // frame.
    roamTimer += lastDelta;
    if (roamTimer >= interval) {
        roamTimer = 0;
        bool jumpTry = false;
        if (randomSwitch != 0) {
            // Out of 100: below 5 turns round, 5 to 10 clears the direction, 10 to 50 tries a
            // jump, and the rest carries on. With randomSwitch 0 each interval tries a jump.
            float d = float(Random::unit()) * 100;
            if (d < 5) direction = -direction;
            else if (d < 10) direction = 0;
            else if (d < 50) jumpTry = true;
        } else {
            jumpTry = true;
        }
        // Only units without a walk hop while roaming; walkers ignore the jump draw.
        if (jumpTry && !hasWalk && canJump()) tryJump();
    }
    if (direction == 1) {
        if (!canMoveRight() || (!hasFly && !hasFloorRight(false))) direction = -1;
    } else if (direction == -1) {
        // Without a direction the right is tried first, then the left; 0 remains only when both
        // are closed.
        if (!canMoveLeft() || (!hasFly && !hasFloorLeft(false))) direction = 1;
    } else if (canMoveRight() && (hasFly || hasFloorRight(false))) {
        direction = 1;
    } else if (canMoveLeft() && (hasFly || hasFloorLeft(false))) {
        direction = -1;
    }
    if (hasFly) {
        float s = getGlobalScale();
        // Flyers bob between obstacles: 1 is down, -1 is up, and a blocked way only flips the
        // sign, so the push the other way starts with the next call. The starting 0 clears the
        // vertical speed and begins downwards.
        if (roamVertical == 1) {
            if (canMoveDown()) velocity.y += 20 * s;
            else roamVertical = -1;
        } else if (roamVertical == -1) {
            if (canMoveUp()) velocity.y -= 20 * s;
            else roamVertical = 1;
        } else {
            velocity.y = 0;
            roamVertical = 1;
        }
    }
    moveDirectionCheck(false);
}

// ---- jumps ----

void NPC::doJump(float force) {
    // A modifier of 0 or one that is not a number would make the jump factors infinite or NaN.
    if (speedModifier == 0 || !std::isfinite(speedModifier)) return;
    float f = force / speedModifier;
    // A tiny modifier can still overflow the division; such a jump is dropped before any field is
    // touched.
    if (!std::isfinite(f)) return;
    jumpRequested = true;
    jumpFactor = godot::Vector2(f, f);
}

void NPC::doJumpVec(godot::Vector2 factors) {
    // Taken as given, without doJump's division by the speed modifier, and with separate factors
    // for x and y.
    jumpFactor = factors;
    jumpRequested = true;
}

void NPC::tryJump() {
    // Between 0.6 and 1: a draw of 0.5 gives 0.8, which doJump turns into a factor of 0.4 at speed
    // modifier 2.
    float force = 0.6f + float(Random::unit()) * (1.0f - 0.6f);
    bool right = false;
    if (direction == 1) {
        if (canJumpRight(force)) right = true;
        else direction = -1;
    }
    if (direction == -1) {
        if (canJumpLeft(force)) {
            doJump(force);
            return;
        }
        // Left is blocked too or was the only try: the unit faces right and does not jump in this
        // call.
        direction = 1;
    }
    if (right) doJump(force);
}

// ---- the behaviour script's say ----

float NPC::onHit(float damage, godot::Node *) {
    // The attacker is not passed on to the script.
    return float(unitHook(hooks::onHit, godot::Variant(damage), this, damage));
}

void NPC::playerAction(godot::Object *actor) {
    // A script with its own hook takes the action over entirely; without one, the action only ends
    // a running talk.
    if (hookAvailable(extraScript.get(), hooks::onPlayerAction)) {
        unitHook(hooks::onPlayerAction, godot::Variant(), this, actor);
        return;
    }
    if (isTalking()) stopTalking();
}

} // namespace pelko
