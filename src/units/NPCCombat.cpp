// A character's fighting: what touches its damage area, what its sword touches, the melee attack
// and the spell cast.

#include "units/NPC.hpp"

#include <AnimationPlayer.hpp>

#include <cmath>

namespace pelko {

float NPC::drawCooldown() {
    float low = float(0.8 * double(speedModifier));
    float high = float(1.2 * double(speedModifier));
    return low + float(Random::unit()) * (high - low);
}

// ---- contact and sword hits ----

void NPC::_onDamageArea_bodyEnter(godot::Object *body) {
    if (hp <= 0 || spawning || hitTimer > 0) return;
    auto *node = godot::Object::cast_to<godot::Node>(body);
    if (!node || !node->has_meta("group")) return;
    if (node->has_method("isPlayer") && bool(callByName(node, "isPlayer"))) {
        callByName(node, "hitThrowBackPos", 1, get_global_position());
        return;
    }
    if (godot::String(node->get_meta("group")) != godot::String("spell")) return;
    auto *caster = asNode<godot::Node>(callByName(node, "getCaster"));
    // An ally's own spell leaves from inside its body: it neither hurts it nor ends there.
    if (caster && caster->get_instance_id() == get_instance_id()) return;
    float damage = float(callByName(node, "getDamage"));
    hit(damage, caster);
    callByName(node, "onHit", this);
}

void NPC::_onWeaponArea(godot::Object *touched) {
    if (hp <= 0) return;
    auto *node = godot::Object::cast_to<godot::Node>(touched);
    godot::Node *unit = node ? node->get_parent() : nullptr;
    if (!unit || !unit->has_method("isUnit") || !unit->has_meta("group")) return;
    if (godot::String(unit->get_meta("group")) == group()) return;
    if (!bool(callByName(unit, "isDamageAreaEnabled"))) return;
    callByName(unit, "hit", strength, this);
}

// ---- melee ----

void NPC::enableSword() {
    if (!weapon.is_valid()) return;
    auto *s = getChildAs<godot::Node2D>(this, "Sprite");
    if (!s) return;
    godot::Node *sword = weapon->instance();
    if (!sword) return;
    s->add_child(sword); // under the sprite, so it turns with the facing
    sword->connect("area_entered", this, "_onWeaponArea");
    swords.emplace_back(sword);
}

void NPC::disableSword() {
    // Every sword placed goes, not only the one that kept the scene's name: a second one would
    // stay under the sprite hitting for the unit's whole life.
    for (Handle<godot::Node> &h : swords)
        if (godot::Node *sword = h.get()) sword->queue_free();
    swords.clear();
    if (godot::Node *named = findNode(this, "Sprite/SwordArea")) named->queue_free();
}

void NPC::startAttacking() {
    attacking = true;
    casting = false;
}

void NPC::attack(godot::Node2D *target) {
    if (!target || !canAttack()) return;
    attackCooldown = drawCooldown();
    direction = 0;
    faceTarget(target);
    attacking = true;
}

bool NPC::checkAttackerMelee(godot::Node2D *target) {
    if (!target) return false;
    if (canReachTargetMelee(target)) {
        stopMoving();
        attack(target);
        return true;
    }
    // The player is not run after here; another unit on the same level is.
    if (bool(callByName(target, "isPlayer"))) return false;
    if (!(std::fabs(target->get_position().y - get_position().y) < 4)) return false;
    setMoveModeRun();
    moveToPos(getMeleeAttackPosForTarget(target));
    return true;
}

// ---- spells ----

void NPC::setSpellSpeedY(float value) { spellSpeedY = value; }
void NPC::stopCasting() { casting = false; }

bool NPC::canCastSpell() { return spellCooldown <= 0 && !jumping && (onAirTime < jumpGraceTime || hasFly); }

void NPC::startCasting(godot::Node2D *target) {
    spellCooldown = drawCooldown();
    casting = true;
    spellTarget = godot::String();
    if (target) {
        direction = 0;
        // A node outside the tree has no path to find it by.
        if (target->is_inside_tree()) spellTarget = godot::String(target->get_path());
    }
    castAnimation = "Cast";
    if (godot::AnimationPlayer *anim = animPlayer.get()) anim->play(castAnimation, -1, 1.0, false);
}

void NPC::castSpell() {
    if (!spell.is_valid()) return;
    godot::Object *l = loader.get();
    if (!spellTarget.empty() && l && bool(callByName(l, "rootHasNode", spellTarget)))
        faceTarget(asNode<godot::Node2D>(callByName(l, "rootGetNode", spellTarget)));
    Handle<godot::Node> cast(spell->instance());
    godot::Node *node = cast.get();
    if (!node) return;
    node->set_meta("group", godot::String(group() == godot::String("ally") ? "spell" : "spellEnemy"));

    godot::Node2D *s = sprite.get();
    godot::Vector2 facing = s ? s->get_scale() : godot::Vector2(1, 1);
    godot::Vector2 start = get_position();
    if (godot::Node2D *at = spellCastPosition.get()) start += at->get_position() * facing;
    if (node->has_method("setSpellSpeedY")) callByName(node, "setSpellSpeedY", spellSpeedY);
    callByName(node, "setPosition", start);
    callByName(node, "setTarget", spellTarget);
    callByName(node, "setCaster", is_inside_tree() ? get_path() : godot::NodePath());
    if (auto *body = godot::Object::cast_to<godot::Node2D>(node)) body->set_scale(facing);
    callByName(node, "cast");
    callByName(area.get(), "addSpell", node);

    // The spell's own script may have freed it by now.
    node = cast.get();
    if (!node) return;
    if (node->has_method("getCooldown")) spellCooldown = float(callByName(node, "getCooldown"));
    // Nothing took it (no area): an instance outside the tree would never be freed.
    if (!node->get_parent()) node->queue_free();
}

} // namespace pelko
