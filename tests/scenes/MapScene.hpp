#pragma once
// The doubles a map helper reaches, for the map tests and the map benchmark alike.

#include "runtime/Node.hpp"
#include "runtime/Script.hpp"

namespace scenes {

// The current area as the map reaches it: every layer and container is the child of that name,
// nil when it is missing.
class MapArea : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://test/map_area.gd";
    godot::Variant child(const char *name);
    godot::Variant getTileMap() { return child("TileMap"); }
    godot::Variant getSecretMap() { return child("SecretMap"); }
    godot::Variant getAnimMap() { return child("AnimMap"); }
    godot::Variant getEnemies() { return child("Enemies"); }
    godot::Variant getNpcs() { return child("Npcs"); }
    godot::Variant getPickups() { return child("Pickups"); }
    godot::Variant getObjects() { return child("Objects"); }
    godot::String getAreaName() { return areaName; }
    godot::String areaName = "cave";
};

// Tones a pixel's bytes tell apart: level L is the grey L, opaque.
class ToneLayer : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://test/tone_layer.gd";
    godot::Color getColorTone(double level) { return godot::Color(float(level), float(level), float(level), 1); }
};

// Registers both scripts, once a process.
void registerMapDoubles();

} // namespace scenes
