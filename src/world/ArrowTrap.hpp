#pragma once
// The arrow trap: bursts of three arrows from a marked spot, one burst every `maxCycle` seconds.

#include "world/GameObject.hpp"

#include <AudioStreamPlayer2D.hpp>
#include <PackedScene.hpp>
#include <Vector2.hpp>

#include <cstdint>

namespace pelko {

class ArrowTrap : public GameObject {
    GODOT_CLASS(ArrowTrap, GameObject)
public:
    static void _register_methods();
    ArrowTrap();

    void _ready() override;
    void saveData() override;
    void loadData() override;
    void _physics_process(float delta);
    void castSpell();
    void doCast();
    void enable();
    void disable();

private:
    bool readyTrap(); // false when a step stopped at its failure mark

    Handle<godot::Node2D> castPosition;
    Handle<godot::AudioStreamPlayer2D> soundPlayer;
    godot::Ref<godot::PackedScene> spell;
    float startCycle = 0.0f;
    float maxCycle = 1.5f;
    godot::Vector2 arrowSpeed{120, 0};
    bool startEnabled = true;
    float maxDist = 128.0f;
    float cycle = 0.0f;
    float castTimer = 0.0f;
    int32_t castCount = 0;
    bool armed = false; // _ready ran to its end: only then does the trap shoot
};

} // namespace pelko
