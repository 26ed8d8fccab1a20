/*
 * Sets the player up, registers the names scripts and signals call it by, and holds its reactions
 * to hits, resizes and finished animations, together with its camera controls. _ready runs the
 * unit's set-up first, then loads scenes, fetches the display and camera handles, restores saved
 * values and finally pushes them to the display. After that the methods here mostly change fields
 * that the frame step reads: forced animation, attack and cast flags, camera control, shake and
 * offset targets. The camera limits and offset targets are stored unscaled and multiplied by the
 * world scale when they are applied, while velocity is kept already scaled.
 */
#include "units/Player.hpp"

#include "core/PelkoNative.hpp"
#include "core/Resources.hpp"
#include "core/SavedValues.hpp"

#include <AnimationPlayer.hpp>
#include <SceneTree.hpp>
#include <Viewport.hpp>

#include <cmath>
#include <cstdint>

namespace pelko {

using godot::register_method;

// The strings are what callByName and the signal connections look up at run time, so the compiler
// does not notice when one stops matching its caller. _ready, for instance, connects body_entered
// and animation_finished by the names registered here.
void Player::_register_methods() {
    Unit::_register_methods(); // the unit's table again, under "Unit"

    register_method("isInCutScene", &Player::isInCutScene);
    register_method("getGold", &Player::getGold);
    register_method("hasScimitar", &Player::hasScimitar);
    register_method("hasLongSword", &Player::hasLongSword);
    register_method("onGoldSpent", &Player::onGoldSpent);
    register_method("addShuriken", &Player::addShuriken);
    register_method("updateSword", &Player::updateSword);
    register_method("addScimitar", &Player::addScimitar);
    register_method("addLongSword", &Player::addLongSword);
    register_method("addGold", &Player::addGold);
    register_method("addScore", &Player::addScore);
    register_method("setLifes", &Player::setLifes);
    register_method("incLifes", &Player::incLifes);
    register_method("decLifes", &Player::decLifes);
    register_method("getHealthPercent", &Unit::getHealthPercent); // under "Unit": every unit answers it
    register_method("addBaseHP", &Player::addBaseHP);
    register_method("addSacredStone", &Player::addSacredStone);
    register_method("getMaxAir", &Player::getMaxAir);
    register_method("modAir", &Player::modAir);
    register_method("setInCutScene", &Player::setInCutScene);
    // The unit's body, under the player's name.
    register_method("updateFacing", static_cast<void (Player::*)()>(&Player::updateFacing));
    register_method("getIdleTimer", &Player::getIdleTimer);
    register_method("setHasUsedMap", &Player::setHasUsedMap);
    register_method("castSpell", &Player::castSpell);
    register_method("doJump", &Player::doJump);
    register_method("dialogStop", &Player::dialogStop);
    register_method("dialogSpeak", &Player::dialogSpeak);
    register_method("dialogIsVisible", &Player::dialogIsVisible);
    register_method("dialogSetText", &Player::dialogSetText);
    register_method("slowDown", &Player::slowDown);
    register_method("playAnim", &Player::playAnim);
    register_method("onChangeScene", &Player::onChangeScene);
    register_method("enableSword", &Player::enableSword);
    register_method("disableSword", &Player::disableSword);
    register_method("event_input", &Player::event_input);
    register_method("onGameContinue", &Player::onGameContinue);
    register_method("showAchievement", &Player::showAchievement);
    register_method("showMessage", &Player::showMessage);
    register_method("showNote", &Player::showNote);
    register_method("showRestMenu", &Player::showRestMenu);
    register_method("showVendorMenu", &Player::showVendorMenu);
    register_method("setOnSaveArea", &Player::setOnSaveArea);
    register_method("isOnSaveArea", &Player::isOnSaveArea);
    register_method("respawnOnLevel", &Player::respawnOnLevel);
    register_method("respawn", &Player::respawn);
    register_method("canTeleport", &Player::canTeleport);
    register_method("teleportNext", &Player::teleportNext);
    register_method("teleportPrev", &Player::teleportPrev);
    register_method("teleport", &Player::teleport);
    register_method("saveData", &Player::saveData);
    register_method("loadData", &Player::loadData);
    register_method("cameraRemoveControl", &Player::cameraRemoveControl);
    register_method("cameraTakeControl", &Player::cameraTakeControl);
    register_method("cameraShake", &Player::cameraShake);
    register_method("cameraShakeEx", &Player::cameraShakeEx);
    register_method("cameraSetExtraOfs", &Player::cameraSetExtraOfs);
    register_method("cameraGetExtraOfs", &Player::cameraGetExtraOfs);
    register_method("cameraUpdatePosition", &Player::cameraUpdatePosition);
    register_method("cameraGetLimitsX0", &Player::cameraGetLimitsX0);
    register_method("cameraGetLimitsX1", &Player::cameraGetLimitsX1);
    register_method("cameraGetLimitsY0", &Player::cameraGetLimitsY0);
    register_method("cameraGetLimitsY1", &Player::cameraGetLimitsY1);
    register_method("cameraSetLimits", &Player::cameraSetLimits);
    register_method("cameraUpdateLimits", &Player::cameraUpdateLimits);
    register_method("_onAnimFinished", &Player::_onAnimFinished);
    register_method("_onDamageArea_bodyEnter", &Player::_onDamageArea_bodyEnter);
    register_method("_onSwordArea", &Player::_onSwordArea);

    godot::register_property<Player, float>("deaths", &Player::deaths, 0.0f);
}

Player::Player() = default;
Player::~Player() = default;

// ---- virtual operations ----

bool Player::isPlayer() { return true; }
bool Player::isNpc() { return false; }
godot::String Player::getName() { return "Pelko"; }

void Player::onUpdateHealth() { callByName(hud.get(), "updateHealth", hp, baseHP); }

// The force argument is ignored. Up is negative y, and the speed is in screen space: with
// jumpSpeed.y at 150 and a scale of 2 the player leaves at -300. controlStep calls this for the
// first jump only; the second one in the air sets the same speed there, without restarting the air
// animation.
void Player::doJump(float) {
    velocity.y = -(getGlobalScale() * jumpSpeed.y);
    playSfx("Jump");
    airAnimation = "Jump";
    jumping = true;
}

// Returns the damage after scaling: a hit of 4 becomes 1 in mode 3 and 2 in mode 0, and stays 4 in
// other modes. The area is told the scaled figure, and with godMode on it is not told at all.
float Player::onHit(float damage, godot::Node *) {
    if (godMode) return 0;
    if (mode == 3) damage = float(double(damage) * 0.25);
    else if (mode == 0) damage = float(double(damage) * 0.5);
    callByName(area.get(), "onPlayerHit", damage);
    return damage;
}

void Player::onResize() {
    float s = getGlobalScale();
    // A screen of no size (minimised) says nothing about the speeds: keep them for the next real one.
    if (!std::isfinite(s) || s == 0) return;
    // Velocities live in screen space: a larger screen moves the player faster by the same ratio.
    if (lastScale != 0) velocity = velocity * s / lastScale;
    // The header starts this at 0, so the first call only records the scale. Later ones convert:
    // going from scale 2 to 3 turns a velocity of 100 into 150.
    lastScale = s;
    cameraUpdateLimits();
    godot::Camera2D *cam = camera.get();
    if (cam && cam->is_current()) cam->align();
}

void Player::_ready() {
    Unit::_ready(); // its failures are marked; the player's own set-up goes on regardless
    // Each failMark return from here on ends the set-up at that point, so the signal connections,
    // the display refresh and the group mark further down are then not reached.
    if (!is_inside_tree()) return failMark("!tree");
    godot::SceneTree *tree = get_tree();
    if (!tree) return failMark("!tree");
    godot::Node *root = tree->get_root();
    if (!root) return failMark("!root");
    input.set(getChildAs<godot::Node>(root, "input"));
    if (!loader) return failMark("!loader");

    sword = loadScene("res://scenes/sword.tscn");
    if (!sword.is_valid()) return failMark("!sword.is_valid()");
    sword2 = loadScene("res://scenes/sword2.tscn");
    if (!sword2.is_valid()) return failMark("!sword2.is_valid()");
    sword3 = loadScene("res://scenes/sword3.tscn");
    if (!sword3.is_valid()) return failMark("!sword3.is_valid()");
    spell = loadScene("res://scenes/spells/shuriken.tscn");
    if (!spell.is_valid()) return failMark("!spell.is_valid()");

    godot::Object *d = data.get();
    mode = bool(callByName(d, "hasGameData", godot::String("mode")))
               ? int32_t(int64_t(callByName(d, "getGameData", godot::String("mode"))))
               : 0;
    // These handles must be set before onResize below, which reaches the camera through
    // cameraUpdateLimits; without a camera the limits would not be applied.
    hud.set(asObject(callByName(loader.get(), "getHud")));
    camera.set(asObject(callByName(area.get(), "cameraGet")));
    cameraCtrl.set(asObject(callByName(area.get(), "cameraGetCtrl")));

    jumpSpeed.y = 150;
    onResize();
    setMoveModePlayer();
    movementLocked = true;
    spawning = false;

    // The starting stock comes before loadData, so whatever that call writes to these fields wins.
    // A mode outside 0 to 3 keeps the values the fields already have.
    switch (mode) {
    case 0: shurikens = 10, lifes = 4; break;
    case 1: shurikens = 5, lifes = 3; break;
    case 2: shurikens = 3, lifes = 3; break;
    case 3: shurikens = 50, lifes = 5; break;
    default: break;
    }
    setHasMoved(false);
    setHasJumped(false);
    setHasDoubleJumped(false);
    setHasAttacked(false);
    setHasLookedUp(false);
    setHasLookedDown(false);
    setHasUsedMap(false);
    setHasUsedSpecial(false);

    loadData(false);
    savePosition();
    updateSword();

    // The scripts may run _ready again by name; a second connection would be an engine error.
    if (godot::Area2D *damage = damageArea.get()) {
        if (!damage->is_connected("body_entered", this, "_onDamageArea_bodyEnter"))
            damage->connect("body_entered", this, "_onDamageArea_bodyEnter");
    }
    if (godot::AnimationPlayer *anim = animPlayer.get()) {
        if (!anim->is_connected("animation_finished", this, "_onAnimFinished"))
            anim->connect("animation_finished", this, "_onAnimFinished");
    }
    // Runs after loadData, so a stored playerHp overrides the health set until then. A stored 5
    // gives a base of 5, passes 5 to setHealth and counts 2 sacred stones, the points above 3.
    if (bool(callByName(d, "hasGameData", godot::String("playerHp")))) {
        double stored = 0; // anything but a usable number reads as 0, as a missing record field does
        savedNumber(callByName(d, "getGameData", godot::String("playerHp")), stored);
        baseHP = float(stored);
        setHealth(baseHP);
        sacredStones = baseHP - 3;
    }

    // The display is filled only now, once loading has settled the values it shows.
    updateAir();
    onUpdateHealth();
    godot::Object *h = hud.get();
    callByName(h, "updateLifes", lifes);
    callByName(h, "updateGold", gold);
    callByName(h, "updateShurikens", shurikens);
    callByName(h, "updateScore", score);
    callByName(h, "hideBoss");
    callByName(h, "show");

    // Enemies read this mark: NPC's contact handler ignores a body without it, and an NPC's sword
    // passes over a unit whose group equals its own.
    set_meta("group", "ally");
    cameraUpdatePosition();
    // Taken last, so it is the place where the player stands once set-up has finished.
    spawnPos = get_position();
}

// ---- state and animation ----

bool Player::isInCutScene() { return inCutScene; }

void Player::setInCutScene(bool on) {
    // While this is set, controlStep replaces the polled input with an empty one and leaves the
    // air unchanged, but gravity and the slide go on.
    inCutScene = on;
    movementLocked = !on;
}

float Player::getIdleTimer() { return idleTimer; }
// A single halving, not a lasting limit: the steering in controlStep pulls the speed back toward
// its target on the following frames.
void Player::slowDown() { velocity.x = float(double(velocity.x) * 0.5); }

void Player::playAnim(godot::String name) {
    // Set before the early return, so the animation is held even when it is already playing.
    // chooseAnimation puts it ahead of death, attack and movement until _onAnimFinished reports
    // the same name.
    forcedAnimation = name;
    godot::AnimationPlayer *anim = animPlayer.get();
    if (anim && anim->get_current_animation() == name) return;
    currentAnimation = name;
    if (anim) anim->play(name, -1, 1.0, false);
}

void Player::_onAnimFinished(godot::String name) {
    // Tested first, so a forced animation that shares a name with a branch below only ends the
    // forcing: a forced "Death" does not lead to deathFinished.
    if (!forcedAnimation.empty() && name == forcedAnimation) {
        forcedAnimation = godot::String();
    } else if (name == "Attack") {
        attacking = false;
    } else if (name == "Cast") {
        casting = false;
    } else if (name == "Jump") {
        // The take-off animation gives way to the airborne one only if the player has not landed
        // meanwhile; chooseAnimation plays airAnimation for as long as jumping holds.
        if (jumping) airAnimation = "JumpOnAir";
    } else if (name == "Death") {
        deathFinished();
    }
}

// ---- camera ----

void Player::cameraRemoveControl() { cameraControl = false; }
// With control off, controlStep neither moves the camera nor accepts looking up or down, and
// offsetStep leaves out the extra offset; shaking still works.
void Player::cameraTakeControl() { cameraControl = true; }

void Player::cameraShake() { cameraShakeEx(0.5f, 2, true); }

// shakeStep counts the time down and then stops the shake. With a time of 0 or less there is no
// countdown, so the shake lasts until another call changes it.
void Player::cameraShakeEx(float time, float amplitude, bool on) {
    shakeTime = time;
    shakeAmplitude = amplitude;
    shaking = on;
}

// Only the target changes; offsetStep eases the real offset toward it at 50 unscaled units a
// second on each axis, so a shift of 25 takes half a second. The getter returns the target, not
// the offset reached so far.
void Player::cameraSetExtraOfs(godot::Vector2 v) { extraOffsetTarget = v; }
godot::Vector2 Player::cameraGetExtraOfs() { return extraOffsetTarget; }

void Player::cameraUpdatePosition() {
    // A level that places its camera itself says so with a "CameraPosition" node.
    if (auto *a = godot::Object::cast_to<godot::Node>(area.get()))
        if (a->has_node("CameraPosition")) return;
    callByName(cameraCtrl.get(), "setPos", get_position() + godot::Vector2(0, -6));
    if (godot::Camera2D *cam = camera.get()) cam->align();
}

float Player::cameraGetLimitsX0() { return limitX0; }
float Player::cameraGetLimitsX1() { return limitX1; }
float Player::cameraGetLimitsY0() { return limitY0; }
float Player::cameraGetLimitsY1() { return limitY1; }

// The argument order is left, top, right, bottom. The values stay unscaled in the fields so that
// onResize can apply them again at a new scale.
void Player::cameraSetLimits(float x0, float y0, float x1, float y1) {
    limitX0 = x0;
    limitY0 = y0;
    limitX1 = x1;
    limitY1 = y1;
    cameraUpdateLimits();
}

namespace {
// A camera limit in whole pixels, truncated toward zero; a limit beyond the engine's integer
// range (or not a number) would be undefined to convert, so it is held at that range.
int64_t limitPixels(float v) {
    // Only a NaN differs from itself.
    if (!(v == v)) return 0;
    // As a float this constant rounds up to 2147483648, so the test catches every float above the
    // integer range, infinity included, and the cast below sees only values that fit.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int64_t(v);
}
} // namespace

void Player::cameraUpdateLimits() {
    godot::Camera2D *cam = camera.get();
    if (!cam) return;
    float s = getGlobalScale();
    // A limit of 320 at scale 2 becomes 640 pixels.
    cam->set_limit(godot::Camera2D::MARGIN_LEFT, limitPixels(s * limitX0));
    cam->set_limit(godot::Camera2D::MARGIN_TOP, limitPixels(s * limitY0));
    cam->set_limit(godot::Camera2D::MARGIN_RIGHT, limitPixels(s * limitX1));
    cam->set_limit(godot::Camera2D::MARGIN_BOTTOM, limitPixels(s * limitY1));
}

} // namespace pelko
