#include "world/SwingObject.hpp"

#include "core/Calls.hpp"
#include "core/SavedValues.hpp"

#include <Transform2D.hpp>

#include <cmath>

namespace pelko {

namespace {
constexpr double kTwoPi = 2 * M_PI;
} // namespace

void SwingObject::_physics_process(float delta) {
    godot::Node2D *child = moving.get();
    // A cycle of 0 or one that is not a number has no phase to go on from: the part stays where it
    // is rather than hand a NaN (or a jump to the origin) to the physics and the saved game.
    if (!child || !std::isfinite(cycle) || cycle == 0) return;
    float step = (1.0f / cycle) * delta;
    if (!std::isfinite(step)) return; // a delta that is not a number
    float sum = float(double(accum) + 2.0 * (double(step) * M_PI));
    float phase = float(std::fmod(double(sum), kTwoPi));
    godot::Vector2 offset = motion * std::sin(phase);
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    accum = phase;
    child->set_transform(godot::Transform2D(0, offset));
}

godot::Vector2 SwingObject::getPosition() {
    godot::Vector2 p = get_position();
    if (godot::Node2D *child = moving.get()) p += child->get_position();
    return p;
}

void SwingObject::setMotion(godot::Vector2 value) { motion = value; }
void SwingObject::setCycle(float value) { cycle = value; }

void SwingObject::saveData() {
    godot::Node2D *child = moving.get();
    if (!child || saveName.empty() || !data) return;
    godot::Dictionary record;
    godot::Vector2 p = child->get_position();
    record["position_x"] = p.x;
    record["position_y"] = p.y;
    record["accum"] = accum;
    callByName(data.get(), "setGameData", saveName, record);
}

void SwingObject::loadData() {
    godot::Node2D *child = moving.get();
    if (!child || saveName.empty() || !data) return;
    if (!bool(callByName(data.get(), "hasGameData", saveName))) return;
    godot::Variant stored = callByName(data.get(), "getGameData", saveName);
    if (stored.get_type() != godot::Variant::DICTIONARY) return;
    const godot::Dictionary record = stored;
    godot::Vector2 p = child->get_position();
    double x = p.x, y = p.y, phase = accum;
    savedNumber(record["position_x"], x);
    savedNumber(record["position_y"], y);
    savedNumber(record["accum"], phase);
    child->set_position(godot::Vector2(float(x), float(y)));
    accum = float(phase);
}

} // namespace pelko
