/*
 * Answers script calls from plain member state: a lookup that turns a tone level into a colour,
 * and a recorder of achievement calls. The first half remembers the last level and a call count,
 * the second keeps a dictionary of unlocked names beside a capped text log. The query methods only
 * read what earlier calls left behind.
 */
#include "scripts/PlatformScripts.hpp"

#include "scripts/ScriptUtil.hpp"

#include <cmath>

namespace datapack {

using eng::Color;
using eng::String;

void ScreenLayerScript::register_class() {
    eng::HostScriptBuilder<ScreenLayerScript>(kPath, "CanvasLayer")
        .method("getColorTone", &ScreenLayerScript::getColorTone)
        .method("getLastTone", &ScreenLayerScript::getLastTone)
        .method("getToneCount", &ScreenLayerScript::getToneCount);
}

Color ScreenLayerScript::getColorTone(double level) {
    last_tone_ = level;
    ++tone_count_;
    // The map paints walls and spikes in the darker tones and moving things in the lighter ones.
    static const struct {
        double level;
        Color color;
    } tones[] = {
        {0.2, Color(0.20f, 0.16f, 0.28f, 1)},
        {0.4, Color(0.45f, 0.38f, 0.30f, 1)},
        {0.6, Color(0.30f, 0.62f, 0.45f, 1)},
        {0.8, Color(0.92f, 0.84f, 0.55f, 1)},
    };
    // Matched with a tolerance because levels may be computed: 0.2 + 0.4 is not exactly 0.6 in
    // doubles, yet it still finds the 0.6 tone.
    for (const auto &t : tones)
        if (std::fabs(level - t.level) < 1e-6) return t.color;
    // Clamps before narrowing: 1.7 gives white and -3 gives black. NaN and both infinities also
    // end as black.
    float g = std::isfinite(level) ? float(std::fmin(1.0, std::fmax(0.0, level))) : 0.0f;
    return Color(g, g, g, 1);
}

double ScreenLayerScript::getLastTone() const { return last_tone_; }
int ScreenLayerScript::getToneCount() const { return tone_count_; }

void SteamScript::register_class() {
    eng::HostScriptBuilder<SteamScript>(kPath, "Node")
        .method("setAchievement", &SteamScript::setAchievement)
        .method("indicateAchievementProgress", &SteamScript::indicateAchievementProgress)
        .method("isAchieved", &SteamScript::isAchieved)
        .method("getCallLog", &SteamScript::getCallLog);
}

bool SteamScript::setAchievement(const String &name) {
    achieved_[name] = true;
    append_capped(log_, String("setAchievement:") + name);
    return true;
}

// Writes to the log and leaves achieved_ alone, so progress of 10/10 does not make isAchieved
// true; that takes setAchievement.
bool SteamScript::indicateAchievementProgress(const String &name, int64_t current, int64_t max) {
    std::string entry = "indicateAchievementProgress:" + name.std_str() + ":" + std::to_string(current) + "/" +
                        std::to_string(max);
    append_capped(log_, String(entry.c_str()));
    return true;
}

bool SteamScript::isAchieved(const String &name) const { return achieved_.has(name); }
eng::Array SteamScript::getCallLog() const { return log_.duplicate(); }

} // namespace datapack
