#pragma once
// The projectile of every caster: flies at its scaled speed in its caster's facing, fades beyond
// its range, and carries its damage, caster and target for the unit it touches.

#include "core/Handle.hpp"

#include <AnimationPlayer.hpp>
#include <Godot.hpp>
#include <Node2D.hpp>
#include <RigidBody2D.hpp>

namespace pelko {

class SpellBasic : public godot::RigidBody2D {
    GODOT_CLASS(SpellBasic, godot::RigidBody2D)
public:
    static void _register_methods();
    SpellBasic();
    ~SpellBasic();

    void _ready();
    void _physics_process(float delta);
    void onHit(godot::String reason);
    void fade();
    void setPosition(godot::Vector2 position);
    void setTarget(godot::String path);
    void setCaster(godot::String path);
    godot::Object *getCaster();
    float getDamage();
    float getCooldown();
    void setDamage(float value);
    void setMaxDist(float value);
    void setSpeed(float x, float y);
    void cast();

    // ---- fields, in declaration order ----
    Handle<> loader;
    Handle<godot::AnimationPlayer> animPlayer;
    Handle<godot::Node2D> sprite;
    float damage = 1;
    float speedX = 150;
    float speedY = 0;
    float maxDist = 48;
    bool useRot = false;
    godot::Vector2 bodyScale;
    godot::Vector2 startPosition;
    godot::String targetPath;
    godot::String casterPath;

private:
    bool fading() const;
};

} // namespace pelko
