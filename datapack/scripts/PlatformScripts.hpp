#pragma once
// What the engine's platform side would supply: the screen layer (colour tones of the screen and
// the map) and the Steam achievement module, here a recorder of what it was told.

#include "runtime/Script.hpp"

namespace datapack {

class ScreenLayerScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/screen_layer.gd";

    static void register_class(); // registers the script class under kPath with its methods

    // The colour of a tone level: the four levels the map uses (0.2, 0.4, 0.6, 0.8) are clearly
    // apart and opaque; any other level is a grey of that brightness.
    eng::Color getColorTone(double level);
    double getLastTone() const; // the level asked for last
    int getToneCount() const;   // getColorTone calls so far

private:
    double last_tone_ = 0.0;
    int tone_count_ = 0;
};

class SteamScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/steam.gd";

    static void register_class(); // registers the script class under kPath with its methods

    bool setAchievement(const eng::String &name); // records the unlock; true
    // Records the progress shown on the platform; true.
    bool indicateAchievementProgress(const eng::String &name, int64_t current, int64_t max);
    bool isAchieved(const eng::String &name) const; // setAchievement was called with name
    eng::Array getCallLog() const;                  // "setAchievement:NAME", "indicateAchievementProgress:NAME:cur/max"

private:
    eng::Dictionary achieved_;
    eng::Array log_;
};

} // namespace datapack
