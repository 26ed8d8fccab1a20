/*
 * Advances a unit once per physics frame: the behaviour script's checkAI hook runs first, then
 * computeMovement slides the body and turns direction and jumpRequested into velocity. That
 * velocity is first used by the next frame's slide, so steering methods only set direction or
 * velocity and move nothing themselves. Positions are mostly compared in the area's unscaled
 * units, while speeds and ray lengths are multiplied by getGlobalScale. Damage runs from hit
 * through forceHit and onHit to decreaseHealth, which calls the death and health callbacks.
 */
#pragma once
// The body every character shares: health and armour, the movement model, ray probes, hits and
// knock-back, speech bubbles and behaviour-script hooks. NPC and Player build on it.

#include "core/Calls.hpp"
#include "core/Handle.hpp"

#include <Area2D.hpp>
#include <Godot.hpp>
#include <KinematicBody2D.hpp>
#include <Node2D.hpp>
#include <PackedScene.hpp>

#include <cstdint>

namespace godot {
class AnimationPlayer;
class Physics2DDirectSpaceState;
}

namespace pelko {

class Unit : public godot::KinematicBody2D {
    GODOT_CLASS(Unit, godot::KinematicBody2D)
public:
    static void _register_methods();
    Unit();

    // ---- virtual operations, in slot order; subclasses override them ----
    ~Unit() override;
    virtual bool isPlayer();
    virtual bool isNpc();
    virtual godot::String getName();
    virtual void onUpdateHealth();
    // Called by decreaseHealth with hp already 0 and before onUpdateHealth. setHealth never calls
    // it, even when given 0.
    virtual void onDied();
    virtual void preFrameUpdate(float delta);
    virtual void frameUpdate(float delta);
    virtual void doJump(float force);
    // Gets the damage left after armour and returns what is really taken. A result of zero or less
    // cancels the hit: no health is lost and no hit window opens.
    virtual float onHit(float damage, godot::Node *attacker);
    virtual void onResize();
    virtual void _ready();

    // ---- registered: lifecycle and accessors ----
    void _physics_process(float delta);
    godot::Node2D *getPlayer();
    bool isUnit();
    bool isInvulnerable();
    bool isFacingRight();
    bool isOnGround();
    bool isDead();
    bool isAlive();
    bool isJumping();
    bool isOnBattle();
    // Looks the stored attacker path up again at the time of the call, so an attacker that has
    // left the tree since gives false. It does not check that this unit is dead.
    bool isKilledByPlayer();
    bool canJump();
    bool canAttack();
    float getArmor();
    float getBodySize();
    godot::Vector2 getSpawnPos();
    void setInvulnerable(bool value);
    void setOnWater(bool value);
    bool isOnWater();
    void setOnPlatform(bool value);
    bool isOnPlatform();
    void setPlatform(godot::Node2D *node);
    godot::Node2D *getPlatform();
    bool isEnabled();
    void setEnabled(bool value);
    godot::Vector2 getScale();
    void setScale(godot::Vector2 scale);
    godot::Object *getAreaScript();
    godot::Object *getExtraScript();
    void setExtraScript(godot::Node *node);
    bool isSpawning();
    void setSpawning(bool value);
    float getHealth();
    godot::String getCurrentAnimation();
    float getVelocityX();
    float getVelocityY();
    void setVelocity(godot::Vector2 v);
    void setVelocityY(float y);
    void setMoveForce(float force);
    void setMoveForceY(float force);
    float getSpeedModifier();
    void setSpeedModifier(float modifier);
    void setDirection(float d);
    float getDirection();

    // ---- registered: movement (UnitMovement.cpp, UnitProbes.cpp) ----
    void updateAnimationSpeed();
    float distanceTo(godot::Variant target);
    // Multiplies into the current tint, so calls add up: red 0.5 given twice leaves 0.25. Alpha
    // returns to 1, and the end of a hit window resets the tint to white.
    void setModulateColor(godot::Color c);
    float getMoveForce();
    float getMoveForceY();
    float getGravity();
    // An unknown mode leaves moveForce as it was.
    void setMoveMode(int mode);
    void setMoveModeWalk();
    void setMoveModeRun();
    void setMoveModePlayer();
    void stopMoving();
    void stopMovingForced();
    void updateFacing();
    void setFacingRight(bool right);
    void faceTarget(godot::Node2D *target);
    void moveToPos(godot::Vector2 target);
    // True means within 4 units of the target, and then nothing is changed: direction keeps its
    // last value, so the caller has to stop the unit.
    bool moveToPosition(godot::Vector2 target);
    void moveToPosNoPathfinding(godot::Vector2 target);
    bool moveToPositionNoPathfinding(godot::Vector2 target);
    void followUnit(godot::Node2D *target);
    void slowDownVelocityX(float factor);
    // Casts two rays, one diagonal along direction and one straight up or down by the sign of
    // velocity.y; both must be clear.
    bool canFlyWithVelocity();
    bool canMoveDist(float dx, float dy);
    bool canMoveRight();
    bool canMoveLeft();
    bool canMoveDown();
    bool canMoveUp();
    // With distance 1 the ray starts 40 units ahead at the unit's own height and looks 16 units
    // down, both times the scale.
    bool canJumpRight(float distance);
    bool canJumpLeft(float distance);
    bool hasFloorRight(bool shortRay);
    bool hasFloorLeft(bool shortRay);
    // Has to run again when the scale changes, because throwBackForce is stored already scaled:
    // 400 at scale 2.
    void resize();

    // ---- registered: health, hits, speech, hooks and sounds (UnitHealth.cpp) ----
    void disableDamageArea(bool disable);
    bool isDamageAreaEnabled();
    void setHealth(float value);
    void decreaseHealth(float amount);
    void increaseHealth(float amount);
    float getHealthPercent(); // registered under "Unit" by the player's table
    void stopTalking();
    bool isTalking();
    void speakPop(godot::String text, float time);
    void speak(godot::String text, godot::String speaker, float time);
    void playSfx(godot::String name);
    void onBattleStart();
    void onBattleEnd();
    void onCustomEvent(int id);
    void setExtraOption(godot::String option);
    void onActivate();
    bool canActivate(godot::Vector2 position);
    void onShurikenUsed();
    float getMeleeReachRange();
    godot::Vector2 getMeleeAttackPosForTarget(godot::Node2D *target);
    // The gap is the distance less both body sizes. With sizes of 1 and meleeRange 16, a distance
    // of 10 gives 8 and is in reach; 2.5 gives 0.5 and is too close.
    bool canReachTargetMelee(godot::Node2D *target);
    float hit(float damage, godot::Node *attacker);
    // Ignores the hit window but not invulnerability, spawning or death, and opens a new window.
    // Armour 0.25 turns 20 damage into 15 before onHit.
    float forceHit(float damage, godot::Node *attacker);
    void hitThrowBack(float damage, godot::Vector2 dir);
    void hitThrowBackForced(float damage, godot::Vector2 dir);
    // Pushes away from source on each axis by the scaled jumpSpeed.y, not by throwBackForce.
    void hitThrowBackPos(float damage, godot::Vector2 source);

    // ---- for the unit and its subclasses, not registered ----
    void computeMovement(float delta);
    // Needs the slide to have just run, since it reads is_on_floor. A platform at global y 220
    // with scale 2 lies at 110, so a unit at 105 is put at 100.
    void processFloor();
    godot::Dictionary intersectRay(godot::Vector2 from, godot::Vector2 to, int64_t mask);
    godot::Dictionary intersectRayFromSelf(godot::Vector2 point, int64_t mask);
    float getGlobalScale();

    // ---- fields, in declaration order ----
    Handle<> data;
    Handle<> loader;
    Handle<> area;
    Handle<> achievementsCore;
    Handle<godot::Node2D> cachedPlayer;
    float bodySize = 1;
    float baseHP = 100;
    float armor = 0;
    float strength = 1;
    float meleeRange = 16;
    float hitTimerBase = 1;
    // Past the sleep distance the whole frame is skipped, so hit and attack timers stand still
    // too.
    bool canSleep = false;
    bool showMode = false;
    godot::Vector2 floorNormal{0, -1};
    float jumpGraceTime = 0.2f;
    // The move modes that `setMoveMode` tells apart; constants every unit shares.
    static constexpr int32_t modeWalk = 0;
    static constexpr int32_t modeRun = 1;
    static constexpr int32_t mode2 = 2;
    static constexpr int32_t mode3 = 3;
    static constexpr int32_t mode4 = 4;
    static constexpr int32_t modePlayer = 5;
    int64_t solidRayMask = 1;
    int64_t enemyRayMask = 4;
    int64_t allyRayMask = 8;
    float gravity = 500;
    Handle<godot::Area2D> damageArea;
    Handle<godot::Node2D> spellCastPosition;
    Handle<> samplePlayer;
    Handle<godot::AnimationPlayer> animPlayer;
    Handle<godot::Node2D> sprite;
    bool enabled = true;
    bool invulnerable = false;
    bool onWater = false;
    bool wasOnWater = false;
    bool onPlatform = false;
    Handle<godot::Node2D> platform;
    bool onBattle = false;
    float throwBackForce = 0;
    float attackCooldown = 0;
    float hitTimer = 0;
    float blinkTimer = 0;
    // A path rather than a pointer, so a freed attacker leaves nothing dangling.
    godot::String lastAttackerPath;
    godot::Vector2 spawnPos;
    bool spawning = false;
    float hp = 100;
    godot::String currentAnimation = "Idle";
    godot::Color modulate{1, 1, 1, 1};
    Handle<godot::Node> dialogPopNode;
    godot::Ref<godot::PackedScene> dialogPop;
    bool hasFly = false;
    bool hasJump = false;
    bool hasWalk = false;
    godot::Vector2 velocity;
    // For a walker at scale 1 with moveForce 24, direction 1 takes velocity.x on the ground from 0
    // to 2.4, then 4.56, closing a tenth of the difference per frame.
    float direction = 0;
    // Grows before each slide and returns to 0 on floor contact, so exactly 0 afterwards means
    // standing. Jumps and attacks are allowed while it is below jumpGraceTime.
    float onAirTime = 0;
    bool jumping = false;
    float moveForce = 24;
    float moveForceY = 10;
    float speedMode4 = 12;
    float speedMode3 = 18;
    float speedWalk = 24;
    float speedRun = 64;
    float speedMode2 = 80;
    float speedModifier = 1;
    bool facingRight = false;
    // Stays set until computeMovement can start the jump, so a request made in the air can fire on
    // landing.
    bool jumpRequested = false;
    godot::Vector2 jumpFactor{1, 1};
    godot::Vector2 jumpSpeed{80, 120};
    // Skips computeMovement as a whole: gravity, onAirTime and attackCooldown pause along with
    // steering.
    bool movementLocked = false;
    bool onGround = false;
    Handle<> extraScript; // a node, checked when it is set

protected:
    // A hook on this unit's behaviour script. Hooks may call back into the unit, and a script (or
    // a unit handed over as its own script) can loop that way: past a few nested hooks the call
    // is dropped and the fallback answers.
    template <class... A> godot::Variant unitHook(const Hook &hook, const godot::Variant &fallback, const A &...args) {
        // Depths 0 to 7 pass, so eight hooks can be nested and a ninth gets the fallback.
        if (hookDepth >= kMaxHookDepth) return fallback;
        ++hookDepth;
        godot::Variant r = callHook(extraScript.get(), hook, fallback, args...);
        --hookDepth;
        return r;
    }

private:
    static constexpr int kMaxHookDepth = 8;
    int hookDepth = 0;
    Handle<godot::Physics2DDirectSpaceState> spaceState;
    godot::Array rayExclude; // the unit itself, made once: a probe allocates no array of its own
};

} // namespace pelko
