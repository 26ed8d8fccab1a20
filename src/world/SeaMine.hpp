#pragma once
// The sea mine: beeps and blinks while the player is near, drifts toward a target when told, and
// bursts into eight spikes; once exploded it stays used.

#include "world/GameObject.hpp"

#include <PackedScene.hpp>
#include <Sprite.hpp>
#include <Vector2.hpp>

namespace pelko {

class SeaMine : public GameObject {
    GODOT_CLASS(SeaMine, GameObject)
public:
    static void _register_methods();
    SeaMine();

    void _ready() override;
    void saveData() override;
    void loadData() override;
    void _physics_process(float delta);
    void _onBodyEnter(godot::Object *body);
    void _onBodyExit(godot::Object *body);
    void _onCloseAreaEnter(godot::Object *body);
    void castSpell(godot::Vector2 speed);
    void explode();
    void setExplodeTime(float seconds);
    void startMotion(godot::Vector2 target);
    void stopMotion();

private:
    void drift(float delta);

    Handle<> soundPlayer;
    Handle<godot::Sprite> sprite;
    godot::Ref<godot::PackedScene> spikeScene;
    float fuse = 0.0f;
    float lastBeep = 0.0f;
    float blink = 0.0f;
    float motionRate = 1.0f;
    float explodeCountdown = 0.0f;
    bool playerNear = false;
    bool moving = false;
    godot::Vector2 target{0, 0};
    godot::Vector2 driftVelocity{0, 0};
    bool armed = false; // the base step of _ready ran to its end: only then does the mine cast
};

} // namespace pelko
