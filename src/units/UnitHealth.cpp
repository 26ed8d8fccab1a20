// The combat side of a unit: health, hits with armour and knock-back, melee geometry, speech
// bubbles and the dialogue box, behaviour-script hooks and named sounds.

#include "units/Unit.hpp"

#include <cmath>

namespace pelko {

// ---- health ----

void Unit::setHealth(float value) {
    hp = value;
    onUpdateHealth();
}

void Unit::increaseHealth(float amount) {
    hp += amount;
    if (hp > baseHP) hp = baseHP;
    onUpdateHealth();
}

// Raw damage: armour, invulnerability and the hit window belong to the hits.
void Unit::decreaseHealth(float amount) {
    if (hp <= 0) return;
    hp -= amount;
    if (hp <= 0) {
        hp = 0;
        // A dead unit's damage area detects nothing any more.
        if (godot::Area2D *d = damageArea.get()) d->set_collision_mask(0);
        onDied();
        onUpdateHealth();
        return;
    }
    playSfx("Hit");
    onUpdateHealth();
}

bool Unit::isAlive() { return hp > 0; }

float Unit::getHealthPercent() { return baseHP <= 0 ? 0 : hp / baseHP; }

// ---- hits ----

float Unit::forceHit(float damage, godot::Node *attacker) {
    if (invulnerable || spawning || hp <= 0) return 0;
    // A node outside the tree has no path to find it by later.
    lastAttackerPath = attacker && attacker->is_inside_tree() ? godot::String(attacker->get_path()) : godot::String();
    float d = float((1.0 - double(armor)) * double(damage));
    d = onHit(d, attacker);
    if (!(d > 0)) return 0;
    decreaseHealth(d);
    hitTimer = hitTimerBase;
    return d;
}

float Unit::hit(float damage, godot::Node *attacker) {
    if (hitTimer > 0) return 0;
    return forceHit(damage, attacker);
}

void Unit::hitThrowBack(float damage, godot::Vector2 dir) {
    if (hitTimer > 0) return;
    hitThrowBackForced(damage, dir);
}

// Knock-backs pass no attacker: a unit they kill was not killed by the player.
void Unit::hitThrowBackForced(float damage, godot::Vector2 dir) {
    if (forceHit(damage, nullptr) == 0) return;
    if (dir.x != 0) velocity.x = dir.x * throwBackForce;
    if (dir.y != 0) velocity.y = dir.y * throwBackForce;
}

void Unit::hitThrowBackPos(float damage, godot::Vector2 source) {
    if (hitTimer > 0) return;
    if (forceHit(damage, nullptr) == 0) return;
    godot::Vector2 g = get_global_position();
    float push = getGlobalScale() * jumpSpeed.y;
    if (source.x > g.x) velocity.x = -push;
    else if (g.x > source.x) velocity.x = push;
    if (source.y > g.y) velocity.y = -push;
    else if (g.y > source.y) velocity.y = push;
}

bool Unit::isKilledByPlayer() {
    if (lastAttackerPath.empty() || !is_inside_tree()) return false;
    godot::NodePath path(lastAttackerPath);
    if (!has_node(path)) return false;
    return bool(callByName(get_node(path), "isPlayer"));
}

void Unit::disableDamageArea(bool disable) {
    if (godot::Area2D *d = damageArea.get()) d->set_monitoring(!disable);
}

bool Unit::isDamageAreaEnabled() {
    godot::Area2D *d = damageArea.get();
    return d && d->is_monitoring();
}

bool Unit::canAttack() { return attackCooldown <= 0 && !jumping && onAirTime < jumpGraceTime; }

// ---- melee geometry, in the area's local units ----

float Unit::getMeleeReachRange() { return meleeRange + bodySize; }

godot::Vector2 Unit::getMeleeAttackPosForTarget(godot::Node2D *target) {
    godot::Vector2 p = get_position();
    // Scripts pass on empty query answers: without a target the unit stays where it is.
    if (!target) return p;
    godot::Vector2 t = target->get_position();
    float reach = getMeleeReachRange();
    return t.x > p.x ? godot::Vector2(t.x - reach, t.y) : godot::Vector2(t.x + reach, t.y);
}

bool Unit::canReachTargetMelee(godot::Node2D *target) {
    if (!target) return false;
    float gap = target->get_position().distance_to(get_position()) - bodySize - float(callByName(target, "getBodySize"));
    // Too close is out of reach as well: the swing passes over a target inside the body.
    return bodySize <= gap && gap <= meleeRange;
}

// ---- speech ----

void Unit::speakPop(godot::String text, float time) {
    if (!dialogPop.is_valid()) return;
    if (godot::Node *old = dialogPopNode.get()) old->queue_free();
    dialogPopNode.clear();
    godot::Node *bubble = dialogPop->instance();
    if (!bubble) return;
    if (auto *b2 = godot::Object::cast_to<godot::Node2D>(bubble)) b2->set_position(godot::Vector2(0, -8));
    add_child(bubble);
    move_child(bubble, 0);
    dialogPopNode.set(bubble);
    // Its own _ready may already have removed it.
    callByName(dialogPopNode.get(), "speakText", text, time);
}

void Unit::stopTalking() {
    if (godot::Node *bubble = dialogPopNode.get()) bubble->queue_free();
    dialogPopNode.clear();
    if (godot::Node2D *player = getPlayer()) callByName(player, "dialogStop");
}

bool Unit::isTalking() {
    // A bubble its own script removed is no longer shown, even before the engine frees it.
    godot::Node *bubble = dialogPopNode.get();
    if (bubble && !bubble->is_queued_for_deletion()) return true;
    godot::Node2D *player = getPlayer();
    return player && bool(callByName(player, "dialogIsVisible"));
}

void Unit::speak(godot::String text, godot::String speaker, float time) {
    if (speaker.empty()) speaker = getName();
    if (!speaker.empty()) {
        // The first character whole, with any continuation bytes of its encoding.
        int first = 1;
        while (first < speaker.length() && (static_cast<unsigned char>(speaker[first]) & 0xC0) == 0x80) ++first;
        speaker = speaker.substr(0, first).capitalize() + speaker.substr(first);
    }
    stopTalking();
    if (godot::Node2D *player = getPlayer()) callByName(player, "dialogSpeak", tr(text), speaker, time);
}

// ---- behaviour-script hooks ----

bool Unit::canActivate(godot::Vector2 position) {
    return bool(unitHook(hooks::canActivate, godot::Variant(false), this, position));
}

void Unit::onActivate() { unitHook(hooks::onActivate, godot::Variant(), this); }
void Unit::onShurikenUsed() { unitHook(hooks::onShurikenUsed, godot::Variant(), this); }

// A battle starts and ends once, however often either is called.
void Unit::onBattleStart() {
    if (onBattle) return;
    onBattle = true;
    unitHook(hooks::onBattleStart, godot::Variant(), this);
}

void Unit::onBattleEnd() {
    if (!onBattle) return;
    onBattle = false;
    unitHook(hooks::onBattleEnd, godot::Variant(), this);
}

void Unit::onCustomEvent(int id) { unitHook(hooks::onCustomEvent, godot::Variant(), this, id); }

// The enemy controller's option is the only argument this hook gets.
void Unit::setExtraOption(godot::String option) { unitHook(hooks::setExtraOption, godot::Variant(), option); }

// ---- sounds ----

void Unit::playSfx(godot::String name) { callByName(samplePlayer.get(), "play", name); }

} // namespace pelko
