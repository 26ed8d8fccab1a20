#pragma once
// The map object ("Root/Map"): the mini-map and the full map, drawn by the game library's
// `MapHelper` carried by the child node "MapHelper". Until that class exists the child is a plain
// node and every call to it is skipped.

#include "runtime/Script.hpp"

namespace datapack {

class MapScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/map.gd";
    static constexpr const char *kHelper = "MapHelper";

    static void register_class(); // registers the script class under kPath with its methods

    void ready(); // both maps start hidden
    // At the first call MapHelper `init(self)`. The helper sized to the current area's used tiles (skipped for an empty map), then the four
    // layer textures built: back, static, anim, fog.
    void reset();
    void loadData();                                  // MapHelper `loadData`
    void saveData();                                  // MapHelper `saveData`
    bool isPositionDiscovered(const eng::Vector2 &p); // MapHelper's answer; false without a helper
    bool isMiniVisible() const;                       // the mini-map is showing
    void showMini();                                  // shows the mini-map
    void hideAll();                                   // hides both maps
    bool isFullVisible() const;                       // the full map is showing
    void physicsProcess(double delta);                // MapHelper `updatePositions` while a level is loaded
    int getResetCount() const;                        // reset calls so far

private:
    bool mini_visible_ = false;
    bool full_visible_ = false;
    int resets_ = 0;
    bool helper_set_up_ = false;

    eng::Object *helper() const;
    void show_control(const char *name, bool shown);
};

} // namespace datapack
