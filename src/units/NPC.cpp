/*
 * Registers the unit with the engine, starts it up, picks its animation each frame, and takes it
 * from death to removal or respawn. State travels in flags: verbs such as deSpawn and
 * playAnimation set them, chooseAnimation turns them into one animation name by priority, and
 * animFinished clears the attack, spawn, cast and override flags when the engine reports an
 * animation's end. Death has two stages: onDied hands out the drop and runs the hooks, while
 * preFrameUpdate frees the node only once no animation is playing. The group meta written in
 * _ready is what targeting and drops go by, so it must be set before either is used.
 */
#include "units/NPC.hpp"

#include "core/Resources.hpp"

#include <AnimationPlayer.hpp>

#include <cmath>

namespace pelko {

using godot::register_method;
using godot::register_property;

void NPC::_register_methods() {
    Unit::_register_methods();
    // Each default repeats the field's initialiser in the class. A scene does not store a value
    // equal to the registered default, so if the two differed such a unit would start with the
    // initialiser instead.
    register_property<NPC, bool>("flagBoss", &NPC::flagBoss, false);
    register_property<NPC, bool>("ally", &NPC::ally, false);
    register_property<NPC, godot::String>("ability", &NPC::ability, godot::String());
    register_property<NPC, godot::String>("npcName", &NPC::npcName, godot::String());
    register_property<NPC, godot::String>("dropItem", &NPC::dropItem, godot::String());
    register_property<NPC, float>("sightReach", &NPC::sightReach, 128.0f);

    register_method("_onWeaponArea", &NPC::_onWeaponArea);
    // _ready connects signals to this method and to animFinished by these strings, so a rename has
    // to be made in both places.
    register_method("_onDamageArea_bodyEnter", &NPC::_onDamageArea_bodyEnter);
    register_method("isEnemy", &NPC::isEnemy);
    register_method("isBoss", &NPC::isBoss);
    register_method("isMinion", &NPC::isMinion);
    register_method("isCasting", &NPC::isCasting);
    register_method("isFirstKill", &NPC::isFirstKill);
    register_method("getSpawnedBy", &NPC::getSpawnedBy);
    register_method("setSpawnedBy", &NPC::setSpawnedBy);
    register_method("setFirstKill", &NPC::setFirstKill);
    register_method("setController", &NPC::setController);
    register_method("killGivesScore", &NPC::killGivesScore);
    register_method("setGivesScore", &NPC::setGivesScore);
    register_method("setSpellSpeedY", &NPC::setSpellSpeedY);
    register_method("castSpell", &NPC::castSpell);
    register_method("startCasting", &NPC::startCasting);
    register_method("stopCasting", &NPC::stopCasting);
    register_method("canCastSpell", &NPC::canCastSpell);
    register_method("enableSword", &NPC::enableSword);
    register_method("disableSword", &NPC::disableSword);
    register_method("startAttacking", &NPC::startAttacking);
    register_method("attack", &NPC::attack);
    register_method("getEnemyInHorizontalRange", &NPC::getEnemyInHorizontalRange);
    register_method("getEnemyTarget", &NPC::getEnemyTarget);
    register_method("checkAttackerMelee", &NPC::checkAttackerMelee);
    register_method("onHit", &NPC::onHit);
    register_method("changeDirection", &NPC::changeDirection);
    register_method("doJump", &NPC::doJump);
    register_method("doJumpVec", &NPC::doJumpVec);
    register_method("findNearEnemy", &NPC::findNearEnemy);
    register_method("distanceToTarget", &NPC::distanceToTarget);
    register_method("moveDirectionCheck", &NPC::moveDirectionCheck);
    register_method("followTarget", &NPC::followTarget);
    register_method("doMoveSimple", &NPC::doMoveSimple);
    register_method("doPatrol", &NPC::doPatrol);
    register_method("tryJump", &NPC::tryJump);
    register_method("doRoam", &NPC::doRoam);
    register_method("standInPlaceFor", &NPC::standInPlaceFor);
    register_method("playAnimation", &NPC::playAnimation);
    register_method("playerAction", &NPC::playerAction);
    register_method("checkDrops", &NPC::checkDrops);
    register_method("setIdleAnimation", &NPC::setIdleAnimation);
    register_method("setWalkAnimation", &NPC::setWalkAnimation);
    register_method("setFlyAnimation", &NPC::setFlyAnimation);
    register_method("deSpawn", &NPC::deSpawn);
    register_method("despawnMinions", &NPC::despawnMinions);
    register_method("reSpawn", &NPC::reSpawn);
    register_method("saveData", &NPC::saveData);
    register_method("loadData", &NPC::loadData);
    register_method("animFinished", &NPC::animFinished);
}

NPC::NPC() = default;

// The scene handles release their scenes; the sword instances belong to the sprite.
NPC::~NPC() = default;

// ---- virtual operations ----

bool NPC::isNpc() { return true; }
godot::String NPC::getName() { return npcName; }

void NPC::_ready() {
    // The unit's start-up may stop at a missing node; what follows looks its own nodes up.
    Unit::_ready();
    // Written once from ally. isEnemy reads ally itself, while group() reads this meta, so a later
    // change of ally has to rewrite the meta as well.
    set_meta("group", godot::String(ally ? "ally" : "enemy"));
    // Scripts may run _ready again by name; a second connection would be an engine error.
    if (auto *d = getChildAs<godot::Area2D>(this, "DamageArea")) {
        if (!d->is_connected("body_entered", this, "_onDamageArea_bodyEnter"))
            d->connect("body_entered", this, "_onDamageArea_bodyEnter");
    }
    if (auto *anim = getChildAs<godot::AnimationPlayer>(this, "AnimationPlayer")) {
        if (!anim->is_connected("animation_finished", this, "animFinished"))
            anim->connect("animation_finished", this, "animFinished");
    }
    // Hidden until the first frame step writes the unit's tint.
    if (auto *s = getChildAs<godot::Node2D>(this, "Sprite")) {
        // Only the alpha goes to 0; the colour set in the scene is kept.
        godot::Color c = s->get_modulate();
        s->set_modulate(godot::Color(c.r, c.g, c.b, 0));
    }
    // An empty ability is a unit without a spell, which is no error: the set-up goes on to the
    // sword.
    if (!ability.empty()) {
        spell = loadScene(ability);
        // The sword stays unloaded too: the set-up ends here.
        if (!spell.is_valid()) return failMark("!spell.is_valid()");
    }
    weapon = loadScene("res://scenes/sword.tscn");
    if (!weapon.is_valid()) failMark("!weapon.is_valid()");
}

void NPC::onUpdateHealth() {
    if (!flagBoss) return;
    godot::Object *hud = asObject(callByName(loader.get(), "getHud"));
    callByName(hud, "updateBoss", hp);
}

void NPC::onDied() {
    playSfx(flagBoss ? "ExplosionBoss" : "Explosion");
    // The controller may be gone or detached by now; the kill is then reported with an empty
    // controller name.
    godot::Node *c = controller.get();
    callByName(achievementsCore.get(), "onKill", getName(), c ? c->get_name() : godot::String());
    // Allies and units without a group leave no drop.
    if (group() == godot::String("enemy")) checkDrops();
    // Runs while onBattle still has its old value, so the script's death hook can tell whether a
    // battle was on.
    unitHook(hooks::onDeath, godot::Variant(), this);
    // The battle is over with the boss: a player dying during its "Death" must not revive it.
    onBattle = false;
    unitHook(hooks::onBattleEnd, godot::Variant(), this);
}

// Keeps the frame's delta for doRoam, which is called by scripts without one, then decides on
// removal. A living unit that is not despawning leaves at the first check.
void NPC::preFrameUpdate(float delta) {
    lastDelta = delta;
    if (hp > 0 && !despawning) return;
    if (is_queued_for_deletion()) return; // removed once, reported once
    godot::AnimationPlayer *anim = animPlayer.get();
    // Removal waits for the running animation, normally "Death". A unit without an animation
    // player goes at once.
    if (anim && anim->is_playing()) return;
    // Only a death is reported to the controller. A unit taken away by deSpawn with health left
    // goes silently.
    if (hp <= 0) callByName(controller.get(), "onKilled");
    queue_free();
}

// The order is the priority: a unit that dies in the middle of a cast has casting still set but
// shows "Death", because that test comes first.
godot::String NPC::chooseAnimation() {
    if (spawning) return "Spawn";
    if (despawning || hp <= 0) return "Death";
    if (attacking) return "Attack";
    if (casting) return castAnimation;
    if (jumping) return "Jump";
    // Sideways speed decides first, so rising or sinking straight up or down shows idle. With
    // velocity (5, 3) a walker shows its walk even in the air; a flyer that cannot walk shows its
    // fly animation, provided onAirTime is not 0.
    if (std::fabs(velocity.x) <= 0.1f) return idleAnimation;
    if (hasWalk) return walkAnimation;
    if (std::fabs(velocity.y) > 0.1f && onAirTime != 0 && hasFly) return flyAnimation;
    return idleAnimation;
}

void NPC::frameUpdate(float delta) {
    if (spellCooldown > 0) {
        spellCooldown -= delta;
        // Keeps the cooldown from going below zero: 0.01 left and a delta of 0.016 would give
        // -0.006, and becomes 0.
        if (spellCooldown < 0) spellCooldown = 0;
    }
    // While an override is on, the name given to playAnimation stays in place, whatever the flags
    // say.
    if (!animationOverride) currentAnimation = chooseAnimation();
    updateAnimationSpeed();
    godot::AnimationPlayer *anim = animPlayer.get();
    // An animation already running is left alone. One that has finished reads as an empty name
    // here, so it is started again for as long as it is still the wanted one.
    if (anim && anim->get_current_animation() != currentAnimation) anim->play(currentAnimation, -1, 1.0, false);
}

// ---- state ----

godot::String NPC::group() {
    // Empty until _ready has written the meta; such a unit counts as neither enemy nor ally.
    return has_meta("group") ? godot::String(get_meta("group")) : godot::String();
}

bool NPC::isEnemy() { return !ally; }
bool NPC::isBoss() { return flagBoss; }
bool NPC::isMinion() { return !spawnedBy.empty(); }
bool NPC::isCasting() { return casting; }
bool NPC::isFirstKill() { return firstKill; }
godot::String NPC::getSpawnedBy() { return spawnedBy; }
void NPC::setSpawnedBy(godot::String name) { spawnedBy = name; }
void NPC::setFirstKill(bool value) { firstKill = value; }

// Null detaches the unit: its controller has replaced it and hears nothing of its removal.
void NPC::setController(godot::Object *node) { controller.set(node); }

// All four conditions must hold. A unit with a spawner's name gives no score even with givesScore
// on.
bool NPC::killGivesScore() { return firstKill && isKilledByPlayer() && spawnedBy.empty() && givesScore; }
void NPC::setGivesScore(bool value) { givesScore = value; }
void NPC::setIdleAnimation(godot::String name) { idleAnimation = name; }
void NPC::setWalkAnimation(godot::String name) { walkAnimation = name; }
void NPC::setFlyAnimation(godot::String name) { flyAnimation = name; }

// ---- animation ----

void NPC::playAnimation(godot::String name) {
    // Holds until animFinished drops the override; a second call before that simply replaces the
    // name.
    animationOverride = true;
    currentAnimation = name;
}

void NPC::animFinished(godot::String name) {
    godot::AnimationPlayer *anim = animPlayer.get();
    if (name == godot::String("Attack")) {
        attacking = false;
        if (anim) anim->play("Idle", -1, 1.0, false);
    } else if (name == godot::String("Spawn")) {
        // Until this is cleared chooseAnimation answers "Spawn" before anything else, death
        // included.
        spawning = false;
    } else if (name == castAnimation) {
        casting = false;
        if (anim && anim->has_animation("Idle")) anim->play("Idle", -1, 1.0, false);
    } else if (animationOverride) {
        // Cleared before the hook runs, so that the script can start its next animation from
        // inside the hook; clearing it afterwards would cancel that one.
        animationOverride = false;
        unitHook(hooks::onAnimFinished, godot::Variant(), this, name);
    }
}

// ---- death, removal, respawn ----

void NPC::checkDrops() {
    if (dropItem.empty()) return;
    godot::Ref<godot::PackedScene> res = loadScene(dropItem);
    if (!res.is_valid()) return failMark("!res.is_valid()");
    // Two units above the body's position, as y grows downwards: a unit at (40, 100) drops at (40,
    // 98).
    callByName(area.get(), "spawnPickup", get_position() + godot::Vector2(0, -2), res);
}

// Health is untouched and onDied is not called from here, so there is no drop. The flag makes
// chooseAnimation show "Death" and preFrameUpdate free the node afterwards.
void NPC::deSpawn() { despawning = true; }

void NPC::despawnMinions() {
    // The area matches minions by name: an empty name would take every unit nobody spawned.
    godot::String name = getName();
    if (name.empty()) return;
    callByName(area.get(), "despawnSpawnedBy", name);
}

void NPC::reSpawn() {
    // A controlled unit leaves the whole respawn to its controller; only one without a controller
    // is reset in place, with base health, no movement and its spawn position.
    if (godot::Node *c = controller.get()) {
        callByName(c, "reSpawn");
        return;
    }
    setHealth(baseHP);
    stopMoving();
    set_position(spawnPos);
}

} // namespace pelko
