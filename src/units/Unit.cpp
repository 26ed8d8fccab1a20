/*
 * Sets a unit up when it enters the scene and answers what scripts and other objects ask about it.
 * Registration publishes the methods by name, since most callers reach a unit through strings.
 * Setup then collects the shared game objects and the unit's own child nodes into handles, and
 * stops with a mark at the first required one that is missing. The accessors work on the fields
 * and handles filled there, testing those handles that may be empty before using them. Derived
 * units change the behaviour by overriding the small virtual operations, which do nothing or
 * answer neutrally here.
 */
#include "units/Unit.hpp"

#include "core/PelkoNative.hpp"
#include "core/Resources.hpp"

#include <AnimationPlayer.hpp>

namespace pelko {

using godot::register_method;
using godot::register_property;

// These strings are what callers depend on: the player's sword, for one, calls
// "isDamageAreaEnabled" and "hit" by name. Renaming a string still compiles and only fails when
// the call is made.
void Unit::_register_methods() {
    // The third argument is the default the editor compares with. A scene leaves out a value equal
    // to it, so the field's own initial value has to agree with the one given here.
    register_property<Unit, float>("bodySize", &Unit::bodySize, 1.0f);
    register_property<Unit, float>("baseHP", &Unit::baseHP, 100.0f);
    register_property<Unit, float>("armor", &Unit::armor, 0.0f);
    register_property<Unit, float>("strength", &Unit::strength, 1.0f);
    register_property<Unit, float>("meleeRange", &Unit::meleeRange, 16.0f);
    register_property<Unit, float>("hitTimerBase", &Unit::hitTimerBase, 1.0f);
    register_property<Unit, bool>("canSleep", &Unit::canSleep, false);
    register_property<Unit, bool>("showMode", &Unit::showMode, false);

    register_method("_ready", &Unit::_ready);
    register_method("_physics_process", &Unit::_physics_process);
    register_method("getPlayer", &Unit::getPlayer);
    register_method("isUnit", &Unit::isUnit);
    register_method("isPlayer", &Unit::isPlayer);
    register_method("isNpc", &Unit::isNpc);
    register_method("isInvulnerable", &Unit::isInvulnerable);
    register_method("isFacingRight", &Unit::isFacingRight);
    register_method("isOnGround", &Unit::isOnGround);
    register_method("isDead", &Unit::isDead);
    register_method("isAlive", &Unit::isAlive);
    register_method("isJumping", &Unit::isJumping);
    register_method("isOnBattle", &Unit::isOnBattle);
    register_method("isKilledByPlayer", &Unit::isKilledByPlayer);
    register_method("getName", &Unit::getName);
    register_method("canJump", &Unit::canJump);
    register_method("canAttack", &Unit::canAttack);
    register_method("getArmor", &Unit::getArmor);
    register_method("getBodySize", &Unit::getBodySize);
    register_method("getSpawnPos", &Unit::getSpawnPos);
    register_method("setInvulnerable", &Unit::setInvulnerable);
    register_method("setOnWater", &Unit::setOnWater);
    register_method("isOnWater", &Unit::isOnWater);
    register_method("setOnPlatform", &Unit::setOnPlatform);
    register_method("isOnPlatform", &Unit::isOnPlatform);
    register_method("setPlatform", &Unit::setPlatform);
    register_method("getPlatform", &Unit::getPlatform);
    register_method("isEnabled", &Unit::isEnabled);
    register_method("setEnabled", &Unit::setEnabled);
    register_method("getScale", &Unit::getScale);
    register_method("setScale", &Unit::setScale);
    register_method("getAreaScript", &Unit::getAreaScript);
    register_method("getExtraScript", &Unit::getExtraScript);
    register_method("setExtraScript", &Unit::setExtraScript);
    register_method("isSpawning", &Unit::isSpawning);
    register_method("setSpawning", &Unit::setSpawning);
    register_method("disableDamageArea", &Unit::disableDamageArea);
    register_method("isDamageAreaEnabled", &Unit::isDamageAreaEnabled);
    register_method("getHealth", &Unit::getHealth);
    register_method("setHealth", &Unit::setHealth);
    register_method("decreaseHealth", &Unit::decreaseHealth);
    register_method("increaseHealth", &Unit::increaseHealth);
    register_method("stopTalking", &Unit::stopTalking);
    register_method("isTalking", &Unit::isTalking);
    register_method("speakPop", &Unit::speakPop);
    register_method("speak", &Unit::speak);
    register_method("updateAnimationSpeed", &Unit::updateAnimationSpeed);
    register_method("getCurrentAnimation", &Unit::getCurrentAnimation);
    register_method("distanceTo", &Unit::distanceTo);
    register_method("setModulateColor", &Unit::setModulateColor);
    register_method("playSfx", &Unit::playSfx);
    register_method("onBattleStart", &Unit::onBattleStart);
    register_method("onBattleEnd", &Unit::onBattleEnd);
    register_method("onCustomEvent", &Unit::onCustomEvent);
    register_method("setExtraOption", &Unit::setExtraOption);
    register_method("onActivate", &Unit::onActivate);
    register_method("canActivate", &Unit::canActivate);
    register_method("onShurikenUsed", &Unit::onShurikenUsed);
    register_method("getVelocityX", &Unit::getVelocityX);
    register_method("getVelocityY", &Unit::getVelocityY);
    register_method("setVelocity", &Unit::setVelocity);
    register_method("setVelocityY", &Unit::setVelocityY);
    register_method("setMoveForce", &Unit::setMoveForce);
    register_method("getMoveForce", &Unit::getMoveForce);
    register_method("setMoveForceY", &Unit::setMoveForceY);
    register_method("getMoveForceY", &Unit::getMoveForceY);
    register_method("getGravity", &Unit::getGravity);
    register_method("setMoveMode", &Unit::setMoveMode);
    register_method("setMoveModeWalk", &Unit::setMoveModeWalk);
    register_method("setMoveModeRun", &Unit::setMoveModeRun);
    register_method("setMoveModePlayer", &Unit::setMoveModePlayer);
    register_method("stopMoving", &Unit::stopMoving);
    register_method("stopMovingForced", &Unit::stopMovingForced);
    register_method("getSpeedModifier", &Unit::getSpeedModifier);
    register_method("setSpeedModifier", &Unit::setSpeedModifier);
    register_method("updateFacing", &Unit::updateFacing);
    register_method("setFacingRight", &Unit::setFacingRight);
    register_method("faceTarget", &Unit::faceTarget);
    register_method("moveToPos", &Unit::moveToPos);
    register_method("moveToPosition", &Unit::moveToPosition);
    register_method("moveToPosNoPathfinding", &Unit::moveToPosNoPathfinding);
    register_method("moveToPositionNoPathfinding", &Unit::moveToPositionNoPathfinding);
    register_method("followUnit", &Unit::followUnit);
    register_method("setDirection", &Unit::setDirection);
    register_method("getDirection", &Unit::getDirection);
    register_method("slowDownVelocityX", &Unit::slowDownVelocityX);
    register_method("canFlyWithVelocity", &Unit::canFlyWithVelocity);
    register_method("canMoveDist", &Unit::canMoveDist);
    register_method("canMoveRight", &Unit::canMoveRight);
    register_method("canMoveLeft", &Unit::canMoveLeft);
    register_method("canMoveDown", &Unit::canMoveDown);
    register_method("canMoveUp", &Unit::canMoveUp);
    register_method("canJumpRight", &Unit::canJumpRight);
    register_method("canJumpLeft", &Unit::canJumpLeft);
    register_method("hasFloorRight", &Unit::hasFloorRight);
    register_method("hasFloorLeft", &Unit::hasFloorLeft);
    register_method("getMeleeReachRange", &Unit::getMeleeReachRange);
    register_method("getMeleeAttackPosForTarget", &Unit::getMeleeAttackPosForTarget);
    register_method("canReachTargetMelee", &Unit::canReachTargetMelee);
    register_method("hit", &Unit::hit);
    register_method("forceHit", &Unit::forceHit);
    register_method("hitThrowBack", &Unit::hitThrowBack);
    register_method("hitThrowBackForced", &Unit::hitThrowBackForced);
    register_method("hitThrowBackPos", &Unit::hitThrowBackPos);
    // _ready connects the loader's "on_resized" signal to this name, so it must stay registered
    // even if no script calls it.
    register_method("resize", &Unit::resize);
}

Unit::Unit() = default;

// The speech bubble is a child of the owner node and goes with it; only the scene handle is ours.
Unit::~Unit() = default;

// ---- virtual operations: a plain unit is nobody in particular ----

bool Unit::isPlayer() { return false; }
bool Unit::isNpc() { return false; }
godot::String Unit::getName() { return godot::String(); }
// These empty bodies are the points where a derived unit joins in; a plain unit needs none of
// them.
void Unit::onUpdateHealth() {}
void Unit::onDied() {}
void Unit::preFrameUpdate(float) {}
void Unit::frameUpdate(float) {}
void Unit::doJump(float) {}
// The returned value is the damage, so an override can answer a different amount. A plain unit
// passes it through unchanged and ignores who dealt it.
float Unit::onHit(float damage, godot::Node *) { return damage; }
void Unit::onResize() {}

// The order matters, because each failed lookup leaves at once and everything after it stays
// undone. Without a "Sprite" child, for example, the health is never filled from baseHP, no resize
// signal is connected and the ready hook does not run. The mark names the first thing missing, not
// all of them.
void Unit::_ready() {
    PelkoNative *root = PelkoNative::instance();
    if (!root) return; // "!sn" is already written
    achievementsCore.set(root->getAchievementsCore());
    if (!achievementsCore) return failMark("!achievements_core");
    data.set(root->getData());
    if (!data) return failMark("!data");
    loader.set(root->getLoader());
    if (!loader) return failMark("!loader");
    area.set(root->getArea());
    if (!area) return failMark("!area");
    // From here on the unit's own scene is checked: the sample player, animation player and sprite
    // must be direct children with exactly these names and fitting types.
    samplePlayer.set(getChildAs<godot::Node>(this, "SamplePlayer2D"));
    if (!samplePlayer) return failMark("!samplePlayer");
    animPlayer.set(getChildAs<godot::AnimationPlayer>(this, "AnimationPlayer"));
    if (!animPlayer) return failMark("!animPlayer");
    sprite.set(getChildAs<godot::Node2D>(this, "Sprite"));
    if (!sprite) return failMark("!sprite");
    // Loaded during setup, so a missing bubble scene shows up here and not when the unit first
    // speaks.
    dialogPop = loadScene("res://scenes/ui/dialog_pop.tscn");
    if (!dialogPop.is_valid()) return failMark("!dialogPop.is_valid()");

    // isPlayer is virtual, so the derived class decides which movement mode the unit starts in.
    setMoveMode(isPlayer() ? modePlayer : modeWalk);
    // Scripts may run _ready again by name; a second connection would be an engine error.
    godot::Object *l = loader.get();
    if (!l->is_connected("on_resized", this, "resize")) l->connect("on_resized", this, "resize");
    // The signal only reports later changes, so the current scale is applied by hand once.
    resize();
    // Running _ready again makes the place where the unit then stands its new spawn position and
    // refills its health.
    spawnPos = get_position();
    hp = baseHP;

    godot::AnimationPlayer *anim = animPlayer.get();
    // Walk, Jump and Fly are optional. Their presence is noted once here, so a scene that gains
    // one of them later does not change these flags.
    hasWalk = anim->has_animation("Walk");
    hasJump = anim->has_animation("Jump");
    hasFly = anim->has_animation("Fly");
    // Only the flag is raised; nothing is played here. It stays up until setSpawning(false), and a
    // unit without the animation keeps the value it had.
    if (anim->has_animation("Spawn")) spawning = true;

    // This child and the damage area may be missing without a mark, so users of either handle have
    // to test it. The player's castSpell, for one, then starts the shuriken at the player's own
    // position.
    if (auto *cast = getChildAs<godot::Node2D>(this, "Sprite/SpellCastPosition")) spellCastPosition.set(cast);
    if (auto *damage = getChildAs<godot::Area2D>(this, "DamageArea")) damageArea.set(damage);
    // In show mode the unit only acts in a staged scene: its own behaviour script stays silent.
    // A script handed over with setExtraScript beforehand is kept either way.
    if (!showMode) {
        if (auto *script = getChildAs<godot::Node>(this, "ExtraScript")) extraScript.set(script);
    }
    // Comes last so that the hook meets a finished unit, with its health, spawn position,
    // animation flags and behaviour script already in place.
    unitHook(hooks::onNpcReady, godot::Variant(), this);
}

// ---- accessors ----

godot::Node2D *Unit::getPlayer() {
    // The player is its own answer and needs neither the area nor the cache.
    if (isPlayer()) return this;
    if (godot::Node2D *p = cachedPlayer.get()) return p;
    // Asked until the area first answers: the player may arrive after the unit.
    godot::Object *a = area.get();
    // The area handle is empty if setup stopped before reaching it; the caller then gets null and
    // has to cope with that.
    if (!a) return nullptr;
    // An answer that is no Node2D leaves nothing to return, and the next call asks again. Once a
    // player is held the area is left alone until the handle comes up empty.
    cachedPlayer.set(asNode<godot::Node2D>(callByName(a, "getPlayer")));
    return cachedPlayer.get();
}

// Callers may test for the method instead of calling it: the player's sword uses
// has_method("isUnit") to tell units from other nodes. The registration therefore matters as much
// as the answer.
bool Unit::isUnit() { return true; }
bool Unit::isInvulnerable() { return invulnerable; }
// Answers from the flag, not from the sprite's scale, so a scale set directly through setScale
// does not alter it.
bool Unit::isFacingRight() { return facingRight; }
bool Unit::isOnGround() { return onGround; }
// Exactly 0 already counts as dead, the same limit the player's sword and damage handlers use.
bool Unit::isDead() { return hp <= 0; }
bool Unit::isJumping() { return jumping; }
bool Unit::isOnBattle() { return onBattle; }
float Unit::getArmor() { return armor; }
float Unit::getBodySize() { return bodySize; }
godot::Vector2 Unit::getSpawnPos() { return spawnPos; }
// This setter and the plain ones after it only store their value. Nothing is started or stopped at
// once; the new state counts when other code next reads it.
void Unit::setInvulnerable(bool value) { invulnerable = value; }
void Unit::setOnWater(bool value) { onWater = value; }
bool Unit::isOnWater() { return onWater; }
// The flag and the platform node are independent: setting one leaves the other as it was, so a
// caller that changes both has to make both calls.
void Unit::setOnPlatform(bool value) { onPlatform = value; }
bool Unit::isOnPlatform() { return onPlatform; }
void Unit::setPlatform(godot::Node2D *node) { platform.set(node); }
godot::Node2D *Unit::getPlatform() { return platform.get(); }
bool Unit::isEnabled() { return enabled; }
void Unit::setEnabled(bool value) { enabled = value; }

// The sprite's scale, not the body's: facing flips the sprite alone.
godot::Vector2 Unit::getScale() {
    godot::Node2D *s = sprite.get();
    // Without a sprite the answer is (1, 1), so a caller that multiplies an offset by it gets the
    // offset back unchanged.
    return s ? s->get_scale() : godot::Vector2(1, 1);
}

void Unit::setScale(godot::Vector2 scale) {
    // Replaces the whole scale, including the sign that mirrors the sprite. Setting (2, 2) on a
    // sprite at (-1, 1) turns the picture round while facingRight keeps its value.
    if (godot::Node2D *s = sprite.get()) s->set_scale(scale);
}

godot::Object *Unit::getAreaScript() { return area.get(); }
// Null is a normal answer: a unit may have no script of its own, and in show mode its
// "ExtraScript" child is not picked up.
godot::Object *Unit::getExtraScript() { return extraScript.get(); }
void Unit::setExtraScript(godot::Node *node) { extraScript.set(node); }
bool Unit::isSpawning() { return spawning; }
void Unit::setSpawning(bool value) { spawning = value; }
float Unit::getHealth() { return hp; }

// What the animation player plays, which may differ from the animation last chosen.
godot::String Unit::getCurrentAnimation() {
    godot::AnimationPlayer *anim = animPlayer.get();
    // The string is empty both when nothing is playing and when the animation player is gone, so
    // the two cases cannot be told apart here.
    return anim ? anim->get_current_animation() : godot::String();
}

float Unit::getVelocityX() { return velocity.x; }
float Unit::getVelocityY() { return velocity.y; }
// Both axes are replaced, whereas setVelocityY keeps the horizontal part: from (3, 5),
// setVelocityY(-2) leaves (3, -2).
void Unit::setVelocity(godot::Vector2 v) { velocity = v; }
void Unit::setVelocityY(float y) { velocity.y = y; }
void Unit::setMoveForce(float force) { moveForce = force; }
void Unit::setMoveForceY(float force) { moveForceY = force; }
float Unit::getSpeedModifier() { return speedModifier; }
// Stored without limits, so 0 and negative values are kept as given; the same holds for the forces
// and the direction.
void Unit::setSpeedModifier(float modifier) { speedModifier = modifier; }
void Unit::setDirection(float d) { direction = d; }
float Unit::getDirection() { return direction; }

} // namespace pelko
