/*
 * Shoots arrows in timed bursts from a marked point of the trap. The physics step runs two
 * counters: cycle decides when doCast begins a burst, and castCount with castTimer spaces the
 * arrows that castSpell makes. All three are saved, so a burst can go on midway after a load.
 * enable and disable switch the physics step, and without armed no arrow is made.
 */
#include "world/ArrowTrap.hpp"

#include "core/Calls.hpp"
#include "core/Resources.hpp"
#include "core/SavedValues.hpp"

#include <cmath>
#include <limits>

namespace pelko {

namespace {
constexpr const char *kArrowScene = "res://scenes/spells/arrow.tscn";
constexpr int32_t kBurst = 3;
constexpr float kArrowInterval = 0.2f;
} // namespace

void ArrowTrap::_register_methods() {
    GameObject::_register_methods();
    godot::register_property<ArrowTrap, float>("startCycle", &ArrowTrap::startCycle, 0.0f);
    godot::register_property<ArrowTrap, float>("maxCycle", &ArrowTrap::maxCycle, 1.5f);
    godot::register_property<ArrowTrap, godot::Vector2>("arrowSpeed", &ArrowTrap::arrowSpeed, godot::Vector2(120, 0));
    godot::register_property<ArrowTrap, bool>("startEnabled", &ArrowTrap::startEnabled, true);
    godot::register_property<ArrowTrap, float>("maxDist", &ArrowTrap::maxDist, 128.0f);
    godot::register_method("_physics_process", &ArrowTrap::_physics_process);
    godot::register_method("castSpell", &ArrowTrap::castSpell);
    godot::register_method("doCast", &ArrowTrap::doCast);
    godot::register_method("enable", &ArrowTrap::enable);
    godot::register_method("disable", &ArrowTrap::disable);
    godot::register_method("saveData", &ArrowTrap::saveData);
    godot::register_method("loadData", &ArrowTrap::loadData);
}

ArrowTrap::ArrowTrap() { typeName = "arrowTrap"; }

void ArrowTrap::_ready() {
    bool base = readyBase();
    // readyTrap stands first in the test so that it runs even when the base failed; armed needs
    // both.
    armed = readyTrap() && base;
}

bool ArrowTrap::readyTrap() {
    castPosition.set(getChildAs<godot::Node2D>(this, "SpellCastPosition"));
    if (!castPosition) return failed("!spellCastPosition");
    soundPlayer.set(getChildAs<godot::AudioStreamPlayer2D>(this, "SamplePlayer2D"));
    if (!soundPlayer) return failed("!samplePlayer");
    spell = loadScene(kArrowScene);
    if (!spell.is_valid()) return failed("!spell.is_valid()");
    if (godot::Object *l = loader.get()) {
        float baseWidth = float(callByName(l, "getBaseWidth"));
        float scale = float(callByName(l, "getScale"));
        soundPlayer->set_attenuation(2.0f);
        // The range is the base width times the scale: a width of 320 at scale 2 gives 640.
        // Without a loader the player keeps the settings of its scene.
        soundPlayer->set_max_distance(scale * baseWidth);
    }
    if (startEnabled) {
        cycle = startCycle;
        set_physics_process(true);
    } else {
        set_physics_process(false);
    }
    return true;
}

// Arrows are handled before the cycle, so a burst begun in this step shoots its first arrow in the
// next. With a delta of 0.0625, castTimer needs four steps to pass 0.2, and the following arrow
// leaves on the fifth.
void ArrowTrap::_physics_process(float delta) {
    if (castCount >= 1) {
        if (castTimer >= kArrowInterval) {
            castSpell();
            castCount -= 1;
            castTimer = 0;
        } else {
            castTimer += delta;
        }
    }
    if (cycle >= maxCycle) {
        doCast(); // a burst still running starts again at three arrows
        // This step's own time counts toward the new cycle; starting from 0 would make each cycle
        // one step longer.
        cycle = delta;
    } else {
        cycle += delta;
    }
}

void ArrowTrap::castSpell() {
    // A trap whose _ready stopped early, or that stands in no area, makes no arrow at all.
    godot::Node2D *from = castPosition.get();
    godot::AudioStreamPlayer2D *sound = soundPlayer.get();
    if (!armed || !from || !sound || !spawn) return;
    auto *arrow = godot::Object::cast_to<godot::Node>(spell->instance());
    if (!arrow) return failMark("!bi");
    godot::Vector2 scale = get_scale();
    // The marker's offset follows the trap's scale: a trap at (100, 50) mirrored with scale (-1,
    // 1) and a marker at (10, 0) shoots from (90, 50).
    godot::Vector2 at = get_position() + from->get_position() * scale;
    arrow->set_meta("group", godot::String("spellEnemy"));
    callByName(arrow, "setSpeed", arrowSpeed.x, arrowSpeed.y);
    callByName(arrow, "setPosition", at);
    callByName(arrow, "set_scale", scale);
    callByName(arrow, "setMaxDist", maxDist);
    addProjectile(arrow);
    sound->play(0);
}

void ArrowTrap::doCast() {
    castCount = kBurst;
    // Starting full lets the first arrow leave without a wait.
    castTimer = kArrowInterval;
}

void ArrowTrap::enable() {
    cycle = startCycle;
    set_physics_process(true);
}

// The burst counters stay as they are, so arrows left over are shot after the next enable.
void ArrowTrap::disable() { set_physics_process(false); }

void ArrowTrap::saveData() {
    if (saveName.empty() || !data) return;
    godot::Dictionary record;
    record["cycle"] = cycle;
    record["castTimer"] = castTimer;
    record["castCount"] = castCount;
    callByName(data.get(), "setGameData", saveName, record);
}

void ArrowTrap::loadData() {
    if (saveName.empty() || !data) return;
    if (!bool(callByName(data.get(), "hasGameData", saveName))) return;
    godot::Variant stored = callByName(data.get(), "getGameData", saveName);
    if (stored.get_type() != godot::Variant::DICTIONARY) return;
    const godot::Dictionary record = stored;
    double value;
    // A value that savedNumber refuses leaves its field as it was. For the count, 2 is taken while
    // 2.5 is dropped.
    if (savedNumber(record["cycle"], value)) cycle = float(value);
    if (savedNumber(record["castTimer"], value)) castTimer = float(value);
    // A saved game keeps whole numbers as reals; only a whole count in range is one.
    if (savedNumber(record["castCount"], value) && value == std::floor(value) &&
        std::fabs(value) <= std::numeric_limits<int32_t>::max())
        castCount = int32_t(value);
}

} // namespace pelko
