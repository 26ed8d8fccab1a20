#pragma once
// Places one pickup in the area, in the game modes its mask names, and a new one on the game clock
// after the last was taken.

#include "core/Handle.hpp"

#include <Godot.hpp>
#include <Node2D.hpp>

#include <cstdint>

namespace pelko {

class PickupController : public godot::Node2D {
    GODOT_CLASS(PickupController, godot::Node2D)
public:
    static void _register_methods();
    PickupController();

    void _ready();
    void _physics_process(float delta);
    void saveData();
    void loadData();
    void spawnPickup();
    void onReady();
    void onTaken();

    // Properties set by the level scene.
    godot::String resource;
    double spawnTime = 120.0;
    bool givesScore = true;
    int32_t spawnMask = 0;

private:
    bool ready() const; // the services were found: otherwise the controller is inert
    bool modeAllowed() const;

    Handle<> data;
    Handle<> loader;
    Handle<> area;
    godot::String saveName;
    double timer = 120.0;
    bool first = true;
    bool spawnAllowed = true;
    // Set when the mode excludes this controller: its node is on its way out.
    bool excluded = false;
};

} // namespace pelko
