/*
 * Runs the mine from its warning to its burst. Bodies entering the outer area start a fuse that
 * _physics_process advances with beeps and blinks, while the inner area, a countdown or a script
 * call can also set it off. All these ways end in explode, which marks the mine used, sends out
 * the spikes and tells the controller. The used flag is the one state that is saved, and a mine
 * loaded as used is hidden and stands idle.
 */
#include "world/SeaMine.hpp"

#include "core/Calls.hpp"
#include "core/Resources.hpp"

#include <Area2D.hpp>
#include <Transform2D.hpp>

#include <cmath>

namespace pelko {

namespace {
constexpr const char *kSpikeScene = "res://scenes/spells/mine_spike.tscn";
constexpr float kBeepInterval = 0.5f;
constexpr float kBlinkTime = 0.1f;
constexpr float kFuseTime = 2.0f;
const godot::Color kVisible{1, 1, 1, 1};
const godot::Color kHidden{1, 1, 1, 0};
// The spikes' speeds, in the order they leave.
const godot::Vector2 kSpikeSpeeds[8] = {{0, -120},   {0, 120},    {120, 0},     {-120, 0},
                                        {120, -120}, {-120, 120}, {-120, -120}, {120, 120}};

bool isPlayerBody(godot::Object *body) {
    auto *node = godot::Object::cast_to<godot::Node>(body);
    return node && node->get_name() == godot::String("Player");
}
} // namespace

void SeaMine::_register_methods() {
    GameObject::_register_methods();
    godot::register_method("_physics_process", &SeaMine::_physics_process);
    godot::register_method("_onBodyEnter", &SeaMine::_onBodyEnter);
    godot::register_method("_onBodyExit", &SeaMine::_onBodyExit);
    godot::register_method("_onCloseAreaEnter", &SeaMine::_onCloseAreaEnter);
    godot::register_method("castSpell", &SeaMine::castSpell);
    godot::register_method("explode", &SeaMine::explode);
    godot::register_method("setExplodeTime", &SeaMine::setExplodeTime);
    godot::register_method("startMotion", &SeaMine::startMotion);
    godot::register_method("stopMotion", &SeaMine::stopMotion);
    godot::register_method("saveData", &SeaMine::saveData);
    godot::register_method("loadData", &SeaMine::loadData);
}

SeaMine::SeaMine() { typeName = "seaMine"; }

void SeaMine::_ready() {
    // A failed base step does not end _ready: the mine still warns and explodes, but castSpell
    // makes no spikes.
    armed = readyBase();
    // Looked up again because readyBase may have stopped before it reached the animation player.
    animPlayer.set(getChildAs<godot::AnimationPlayer>(this, "AnimationPlayer"));
    soundPlayer.set(findNode(this, "SamplePlayer2D"));
    sprite.set(getChildAs<godot::Sprite>(this, "Sprite"));
    spikeScene = loadScene(kSpikeScene);
    if (auto *warning = getChildAs<godot::Area2D>(this, "Area2D")) {
        warning->connect("body_entered", this, "_onBodyEnter");
        warning->connect("body_exited", this, "_onBodyExit");
    }
    if (auto *close = getChildAs<godot::Area2D>(this, "CloseArea2D"))
        close->connect("body_entered", this, "_onCloseAreaEnter");
    // Needs the save name and data handle from readyBase, and must come before the used check
    // below, which acts on what was loaded.
    loadData();
    if (used) {
        set_modulate(kHidden);
        set_physics_process(false);
    }
}

void SeaMine::_physics_process(float delta) {
    godot::AnimationPlayer *anim = animPlayer.get();
    // While the spawn animation plays, the fuse, the countdown and the drift all stand still.
    if (used || (anim && anim->get_current_animation() == godot::String("Spawn"))) return;

    // Handled outside the playerNear branch, so a blink in progress still ends, and the sprite
    // shows again, after the player has left.
    if (blink > 0) {
        blink -= delta;
        // At exactly 0 too: a delta that divides the blink time would otherwise leave it hidden.
        if (blink <= 0) {
            blink = 0;
            if (godot::Sprite *s = sprite.get()) s->set_modulate(kVisible);
        } else if (godot::Sprite *s = sprite.get()) {
            s->set_modulate(kHidden);
        }
    }
    if (playerNear) {
        fuse += delta;
        // In steps of 0.25 s the beeps come at 0.5, 1.0, 1.5 and 2.0, the last in the same step as
        // the explosion. The next beep counts from the actual time of this one, so a late beep
        // delays those after it.
        if (fuse >= lastBeep + kBeepInterval) {
            lastBeep = fuse;
            callByName(soundPlayer.get(), "play", godot::String("SeaMineWarn"));
            blink = kBlinkTime;
        }
        // The step goes on after this, and the countdown below may call explode a second time; the
        // used check there turns that away.
        if (fuse >= kFuseTime) explode();
    }
    // 0 means that no countdown is running.
    if (explodeCountdown > 0) {
        explodeCountdown -= delta;
        if (explodeCountdown <= 0) explode();
    }
    if (moving) drift(delta);
}

// The velocity is a distance per step and grows by dv each time. With a target 2 to the right and
// dv 0.5 the moves are 0.5, 1.0 and 1.5; the third is longer than the 0.5 left, so it ends the
// drift.
void SeaMine::drift(float delta) {
    float dv = delta * motionRate;
    if (!std::isfinite(dv)) return; // the velocity is kept for the next drift: no NaN in it
    godot::Vector2 position = get_position();
    godot::Vector2 remaining = target - position;
    // Only one axis is steered: x when the mine is level with the target, y in every other case.
    bool onX = remaining.y == 0;
    float r = onX ? remaining.x : remaining.y;
    float &v = onX ? driftVelocity.x : driftVelocity.y;
    // The side of the target picks the way to speed up, not the velocity left from an earlier
    // drift: the drift ends on the first move that reaches the target, not after swinging past it.
    if (r > 0) {
        v += dv;
        if (v > r) moving = false;
    } else if (r < 0) {
        v -= dv;
        if (v < r) moving = false;
    } else {
        moving = false;
    }
    set_transform(godot::Transform2D(0, position + driftVelocity));
}

void SeaMine::explode() {
    if (used) return;
    // Marked before the spikes leave, since the calls that follow run other scripts, and one that
    // came back here would burst the mine again.
    setUsed(true);
    for (const godot::Vector2 &speed : kSpikeSpeeds) castSpell(speed);
    playAnimation("Explode");
    callByName(soundPlayer.get(), "play", godot::String("SeaMineExplosion"));
    // For a mine placed by a PickupController this starts the wait for the next one.
    callByName(controller.get(), "onTaken");
    set_physics_process(false);
}

void SeaMine::castSpell(godot::Vector2 speed) {
    // A mine whose _ready stopped early, or that stands in no area, makes no spike at all.
    if (!armed || !spawn || !spikeScene.is_valid()) return;
    // The new spike has no parent and belongs to this method until addProjectile hands it over or
    // frees it.
    auto *spike = godot::Object::cast_to<godot::Node>(spikeScene->instance());
    if (!spike) return;
    spike->set_meta("group", godot::String("spellEnemy"));
    callByName(spike, "setSpeed", speed.x, speed.y);
    callByName(spike, "setPosition", get_position());
    callByName(spike, "set_scale", get_scale());
    addProjectile(spike);
}

// Both times are reset together: with lastBeep left at 1.5, a fresh fuse would stay silent until
// 2.0. Each approach therefore gets the full two seconds again.
void SeaMine::_onBodyEnter(godot::Object *body) {
    if (!isPlayerBody(body)) return;
    playerNear = true;
    fuse = 0;
    lastBeep = 0;
}

void SeaMine::_onBodyExit(godot::Object *body) {
    if (isPlayerBody(body)) playerNear = false;
}

void SeaMine::_onCloseAreaEnter(godot::Object *body) {
    if (isPlayerBody(body)) explode();
}

// Replaces a countdown already running; a value of 0 cancels it.
void SeaMine::setExplodeTime(float seconds) { explodeCountdown = seconds; }

// driftVelocity is not reset, so a new drift starts with the speed left from the one before.
void SeaMine::startMotion(godot::Vector2 to) {
    target = to;
    moving = true;
}

void SeaMine::stopMotion() { moving = false; }

void SeaMine::saveData() {
    // An empty save name means readyBase did not finish, and the record would have no key of its
    // own.
    if (saveName.empty() || !data) return;
    godot::Dictionary record;
    record["used"] = used;
    callByName(data.get(), "setGameData", saveName, record);
}

void SeaMine::loadData() {
    if (saveName.empty() || !data) return;
    if (!bool(callByName(data.get(), "hasGameData", saveName))) return;
    godot::Variant stored = callByName(data.get(), "getGameData", saveName);
    if (stored.get_type() != godot::Variant::DICTIONARY) return;
    const godot::Dictionary record = stored;
    godot::Variant value = record["used"];
    // Any other type is ignored and the mine stays unused. Going through setUsed keeps the
    // metadata in step with the flag.
    if (value.get_type() == godot::Variant::BOOL) setUsed(bool(value));
}

} // namespace pelko
