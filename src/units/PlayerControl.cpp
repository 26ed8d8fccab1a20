// The player's frame: the control step (input, looking, the long fall, water, gravity, the slide,
// steering, jumps, attack and throw starts, air and drowning, the camera's follow and the use hint),
// then the animation choice, the camera shake and the camera offsets. Speeds and forces are in
// screen space (× the world scale S); the look offset and the camera limits are unscaled.

#include "units/Player.hpp"

#include <AnimationPlayer.hpp>
#include <Input.hpp>

#include <cmath>

namespace pelko {

namespace {
// Looking moves the camera this far up or down (unscaled).
constexpr float kLookUpOffset = -24;
constexpr float kLookDownOffset = 16;
// Seconds without floor contact after which the player is put back on the level.
constexpr float kLongFall = 10;
// Water: the vertical speed kept on entering, gravity's share, the speeds kept each frame.
constexpr double kWaterEntryKeep = 0.1;
constexpr double kWaterGravity = 0.4;
constexpr double kWaterDragX = 0.9;
constexpr double kWaterSinkKeep = 0.95;
// The share of the gap to the steering target closed each frame.
constexpr float kSteer = 0.2f;
// A rising player that lets go of jump keeps this share of its speed, every frame.
constexpr double kShortHop = 0.5;
// Air per second: lost under water, regained elsewhere; seconds between drowning hits.
constexpr float kAirLoss = 3;
constexpr float kAirGain = 20;
constexpr float kDrownInterval = 2;
// Below this horizontal speed the player stands.
constexpr float kWalkThreshold = 0.1f;
// How fast the extra camera offset eases to its target, per second (unscaled).
constexpr float kExtraOffsetSpeed = 50;
// The slide: what the engine needs to tell floors from walls.
constexpr int kMaxSlides = 4;
constexpr double kFloorMaxAngle = 0.785398;

// One axis of the extra offset toward its target, landing on it exactly.
float easeToward(float v, float target, float step) {
    if (v < target) return v + step >= target ? target : v + step;
    return v - step <= target ? target : v - step;
}
} // namespace

Player::Controls Player::readControls() {
    Controls c;
    godot::Input *in = godot::Input::get_singleton();
    if (!in) return c;
    c.left = in->is_action_pressed("move_left");
    c.right = in->is_action_pressed("move_right");
    c.lookUp = in->is_action_pressed("look_up");
    c.lookDown = in->is_action_pressed("look_down");
    c.attack = in->is_action_pressed("attack");
    c.jump = in->is_action_pressed("jump");
    c.shuriken = in->is_action_pressed("shuriken");
    return c;
}

void Player::frameUpdate(float delta) {
    // A dead or fading player takes no input and does not move; the clock and the camera go on.
    if (hp > 0 && !bool(callByName(loader.get(), "isFading"))) controlStep(delta, readControls());
    chooseAnimation();
    shakeStep(delta);
    offsetStep(delta);
    callByName(data.get(), "addGameTime", delta);
}

void Player::controlStep(float delta, Controls in) {
    bool anyInput = in.left || in.right || in.jump || in.attack || in.lookUp || in.lookDown;
    idleTimer = anyInput ? 0 : idleTimer + delta;
    if (teleporting || inCutScene) in = Controls();

    lookDirection = 0;
    if (!in.jump && !in.attack && onAirTime < lookAirTimeLimit && cameraControl) {
        if (in.lookUp) {
            if (lookOffset > kLookUpOffset) lookOffset -= delta * lookSpeed;
            lookDirection = -1;
            if (!hasLookedUp) setHasLookedUp(true);
        } else if (in.lookDown) {
            if (lookOffset < kLookDownOffset) lookOffset += delta * lookSpeed;
            lookDirection = 1;
            if (!hasLookedDown) setHasLookedDown(true);
        }
    }
    if (lookDirection == 0 && lookOffset != 0) lookOffset = easeToward(lookOffset, 0, delta * lookSpeed);
    if (!hasMoved && (in.left || in.right)) setHasMoved(true);

    onAirTime += delta;
    if (onAirTime >= kLongFall) {
        onAirTime = 0;
        respawnOnLevel();
    }

    if (onWater && !wasOnWater) velocity.y = float(double(velocity.y) * kWaterEntryKeep);
    float g = getGravity();
    if (onWater) g = float(double(g) * kWaterGravity);
    velocity.y += delta * g;
    if (onWater) {
        velocity.x = float(double(velocity.x) * kWaterDragX);
        if (velocity.y > 0) velocity.y = float(double(velocity.y) * kWaterSinkKeep);
    }
    // Walking with a platform that moves the same way: it carries the player, who does not sink.
    if (onPlatform && (in.left || in.right) && velocity.y > 0) {
        if (godot::Node2D *p = platform.get()) {
            float px = godot::Vector2(callByName(p, "get_linear_velocity")).x;
            if ((px > 0 && velocity.x > 0) || (px < 0 && velocity.x < 0)) velocity.y = 0;
        }
    }

    velocity = move_and_slide(velocity, upDirection, false, kMaxSlides, kFloorMaxAngle, true);
    processFloor();

    float dir = 0;
    if (in.left) {
        dir = -1;
        facingRight = false;
    }
    if (in.right) {
        dir += 1;
        facingRight = true;
    }
    velocity.x += (dir * getMoveForce() - velocity.x) * kSteer;
    updateFacing();

    if (jumping) {
        if (onAirTime == 0) {
            jumping = false;
            doubleJumped = false;
        } else if (in.jump && !jumpHeld && !doubleJumped) {
            velocity.y = -(getGlobalScale() * jumpSpeed.y);
            playSfx("Jump");
            doubleJumped = true;
            if (!hasDoubleJumped) setHasDoubleJumped(true);
        }
    }
    if (jumping && !in.jump) {
        if (velocity.y < 0) velocity.y = float(double(velocity.y) * kShortHop);
    } else if (!jumping && in.jump && !jumpHeld) {
        doJump(1.0f);
        if (!hasJumped) setHasJumped(true);
    }

    if (in.attack && !attackHeld && !attacking) {
        playSfx("Sword");
        attacking = true;
        if (!hasAttacked) setHasAttacked(true);
    }
    if (in.shuriken && !shurikenHeld && !casting && shurikens > 0) {
        casting = true;
        if (!hasUsedSpecial) setHasUsedSpecial(true);
    }

    if (!inCutScene) modAir(onWater && !godMode ? delta * -kAirLoss : delta * kAirGain);
    if (air <= 0) {
        if (drownTimer > 0) {
            drownTimer -= delta;
        } else {
            drownTimer = kDrownInterval;
            hit(1, nullptr);
        }
    } else {
        drownTimer = 0;
    }

    jumpHeld = in.jump;
    attackHeld = in.attack;
    shurikenHeld = in.shuriken;

    if (cameraControl) callByName(cameraCtrl.get(), "setPos", get_position());

    // The hint stays up while something usable is near; it goes when nothing is, or on a teleport.
    bool near = !teleporting && bool(callByName(area.get(), "canActivateNear", get_position()));
    if (near) {
        if (!useHintShown) {
            showNote(tr("PRESS") + " " + godot::String(callByName(input.get(), "get_input_string", godot::String("use"))));
            useHintShown = true;
        }
    } else if (useHintShown) {
        showNote(godot::String());
        useHintShown = false;
    }
}

void Player::chooseAnimation() {
    godot::AnimationPlayer *anim = animPlayer.get();
    // Whether the named one-shot is the one playing and has reached its end: only then does it end
    // the attack or the throw, not an earlier animation that finished.
    auto playedOut = [anim](const char *name) {
        return anim && anim->get_current_animation() == name &&
               anim->get_current_animation_position() >= anim->get_current_animation_length();
    };
    godot::String choice;
    if (!forcedAnimation.empty()) {
        choice = forcedAnimation;
    } else if (hp <= 0) {
        choice = "Death";
    } else if (attacking) {
        choice = "Attack";
        if (playedOut("Attack")) {
            attacking = false;
            choice = "Idle";
        }
    } else if (casting) {
        choice = "Cast";
        if (playedOut("Cast")) {
            casting = false;
            choice = "Idle";
        }
    } else if (jumping) {
        choice = airAnimation;
    } else if (std::fabs(velocity.x) > kWalkThreshold) {
        choice = "Walk";
    } else if (lookDirection == -1) {
        choice = "LookUp";
    } else if (lookDirection == 1) {
        choice = "LookDown";
    } else {
        choice = "Idle";
    }

    if (attacking && choice != "Attack") {
        attacking = false;
        disableSword();
    }
    if (casting && choice != "Cast") casting = false;
    if (teleporting && choice != "Teleport") teleporting = false;
    currentAnimation = choice;
    if (anim && anim->get_current_animation() != choice) anim->play(choice, -1, 1.0, false);
}

void Player::shakeStep(float delta) {
    if (!shaking) return;
    if (shakeTime > 0) {
        shakeTime -= delta;
        if (shakeTime <= 0) {
            shaking = false;
            shakeTime = 0;
            shakeOffset = godot::Vector2();
            godot::Camera2D *cam = camera.get();
            if (cameraCtrl && cam) cam->set_offset(godot::Vector2());
            return;
        }
    }
    float ry = float(Random::unit());
    float rx = float(Random::unit());
    shakeOffset.y = ry * 2 * shakeAmplitude - shakeAmplitude;
    shakeOffset.x = rx * 2 * shakeAmplitude - shakeAmplitude;
}

void Player::offsetStep(float delta) {
    godot::Vector2 base = shakeOffset + godot::Vector2(0, lookOffset);
    godot::Camera2D *cam = camera.get();
    if (cameraControl) {
        if (cam) cam->set_offset((base + extraOffset) * getGlobalScale());
        if (extraOffset != extraOffsetTarget) {
            float step = delta * kExtraOffsetSpeed;
            extraOffset.x = easeToward(extraOffset.x, extraOffsetTarget.x, step);
            extraOffset.y = easeToward(extraOffset.y, extraOffsetTarget.y, step);
        }
    } else if (cameraCtrl && cam) {
        cam->set_offset(base * getGlobalScale());
    }
}

} // namespace pelko
