// The unit's frame step and movement model: gravity, the slide move, platform carry, ground snap,
// steering, facing, jumps, move modes and the walking animation's pace.

#include "units/Unit.hpp"

#include <AnimationPlayer.hpp>

#include <cmath>

namespace pelko {

namespace {
// Beyond this distance from the player a sleeping unit does nothing at all.
constexpr float kSleepDistance = 256;
constexpr float kBlinkPeriod = 0.1f;
const godot::Color kOpaque{1, 1, 1, 1};
const godot::Color kHidden{1, 1, 1, 0};
} // namespace

float Unit::getGlobalScale() {
    // Without the loader (a unit whose _ready stopped early) the world is taken unscaled.
    godot::Object *l = loader.get();
    if (!l) return 1;
    return float(callByName(l, "getScale"));
}

void Unit::_physics_process(float delta) {
    if (canSleep) {
        godot::Node2D *player = getPlayer();
        if (player && (player->get_position() - get_position()).length() > kSleepDistance) return;
    }
    preFrameUpdate(delta);
    // Every behaviour script of a unit defines checkAI, so it is not asked for first.
    if (!spawning) unitHook(hooks::checkAI, godot::Variant(), this, delta);
    if (hp > 0 && !movementLocked && !spawning) computeMovement(delta);

    if (hitTimer > 0) {
        hitTimer -= delta;
        if (hitTimer <= 0) {
            hitTimer = 0;
            modulate = kOpaque;
        } else {
            blinkTimer += delta;
            if (blinkTimer >= kBlinkPeriod) {
                blinkTimer = 0;
                modulate = modulate.a == 0 ? kOpaque : kHidden;
            }
        }
    }
    frameUpdate(delta);
    if (godot::Node2D *s = sprite.get()) s->set_modulate(modulate);
    wasOnWater = onWater;
}

void Unit::computeMovement(float delta) {
    onAirTime += delta;
    if (!hasFly && !spawning) velocity.y += getGlobalScale() * gravity * delta;
    velocity = move_and_slide(velocity, floorNormal, false, 4, 0.785398, true);
    processFloor();

    float target = 0;
    if ((hasFly || hasWalk) && direction != 0) target = direction * getGlobalScale() * moveForce;
    // Per frame, whatever its length: the air steers slowly, walkers ease in, others stop dead.
    float k = onAirTime != 0 ? 0.02f : (hasWalk ? 0.1f : 1.0f);
    velocity.x = velocity.x + (target - velocity.x) * k;

    if (direction == -1) facingRight = false;
    else if (direction == 1) facingRight = true;
    updateFacing();

    if (jumping && onAirTime == 0) jumping = false;
    if (onAirTime < jumpGraceTime && jumpRequested && !jumping) {
        float s = getGlobalScale();
        velocity.x = s * jumpSpeed.x * direction * jumpFactor.x;
        velocity.y = -(s * jumpSpeed.y * jumpFactor.y);
        jumping = true;
        jumpRequested = false;
        unitHook(hooks::onJump, godot::Variant(), this);
    }
    if (attackCooldown > 0) {
        attackCooldown -= delta;
        if (attackCooldown < 0) attackCooldown = 0;
    }
}

void Unit::processFloor() {
    bool onFloor = is_on_floor();
    onGround = onFloor;
    if (onPlatform && !jumping) {
        godot::Node2D *p = platform.get();
        godot::Object *l = loader.get();
        if (p && l) {
            // The platform lives in global space, the unit in the area's unscaled units.
            godot::Vector2 v = callByName(l, "getVectorScale");
            if (v.y != 0) {
                godot::Vector2 pos = get_position();
                float qy = p->get_global_position().y / v.y;
                if (qy >= pos.y) {
                    pos.y = qy - 10;
                    set_position(pos);
                    onGround = false;
                }
            }
        }
    }
    if (onGround) {
        // Whole units keep a standing body from drifting through tile seams.
        godot::Vector2 pos = get_position();
        float snapped = std::round(pos.y);
        if (snapped != pos.y) {
            pos.y = snapped;
            set_position(pos);
        }
    }
    // Nothing has moved the body since the slide: the floor contact is still the slide's.
    if (onFloor) onAirTime = 0;
}

// ---- move modes and scaled speeds ----

void Unit::setMoveMode(int mode) {
    if (mode == modeWalk) moveForce = speedWalk;
    else if (mode == modeRun) moveForce = speedRun;
    else if (mode == mode2) moveForce = speedMode2;
    else if (mode == mode3) moveForce = speedMode3;
    else if (mode == mode4) moveForce = speedMode4;
    else if (mode == modePlayer) moveForce = 80;
}

void Unit::setMoveModeWalk() { setMoveMode(modeWalk); }
void Unit::setMoveModeRun() { setMoveMode(modeRun); }
void Unit::setMoveModePlayer() { setMoveMode(modePlayer); }

float Unit::getMoveForce() { return getGlobalScale() * moveForce; }
float Unit::getMoveForceY() { return getGlobalScale() * moveForceY; }
float Unit::getGravity() { return getGlobalScale() * gravity; }

void Unit::resize() {
    throwBackForce = getGlobalScale() * 200;
    onResize();
}

void Unit::stopMoving() { direction = 0; }

void Unit::stopMovingForced() {
    velocity = godot::Vector2();
    direction = 0;
}

void Unit::slowDownVelocityX(float factor) { velocity.x *= factor; }

// ---- facing, tint, animation pace ----

void Unit::updateFacing() {
    godot::Node2D *s = sprite.get();
    if (!s) return;
    // Only a plain ±1 sprite is flipped: a sprite a script scaled keeps its scale.
    float sx = s->get_scale().x;
    if (facingRight && sx == -1) s->set_scale(godot::Vector2(1, 1));
    else if (!facingRight && sx == 1) s->set_scale(godot::Vector2(-1, 1));
}

void Unit::setFacingRight(bool right) {
    facingRight = right;
    updateFacing();
}

void Unit::faceTarget(godot::Node2D *target) {
    if (!target) return;
    facingRight = target->get_global_position().x > get_global_position().x;
    updateFacing();
}

void Unit::setModulateColor(godot::Color c) {
    modulate = godot::Color(modulate.r * c.r, modulate.g * c.g, modulate.b * c.b, 1);
}

void Unit::updateAnimationSpeed() {
    float k = 1;
    if (currentAnimation == "Walk") {
        float full = getGlobalScale() * moveForce;
        // A unit that cannot move walks at the animation's own pace.
        if (full != 0) {
            k = std::fabs(velocity.x) / full;
            if (!(k >= 0.4f)) k = 0.4f; // also a ratio that is not a number
            else if (k > 2) k = 2;
        }
    }
    if (godot::AnimationPlayer *anim = animPlayer.get()) anim->set_speed_scale(k);
}

bool Unit::canJump() { return hasJump && !jumping && onAirTime < jumpGraceTime; }

} // namespace pelko
