/*
 * Moves its owner node toward a target by a share of the remaining gap in each physics step.
 * moveTo starts the easing, while setPos jumps and cancels it; both write the target that the step
 * reads. The setters also log their calls, so a caller can check what was asked.
 */
#include "scripts/CameraControllerScript.hpp"

#include "runtime/Node2D.hpp"
#include "scripts/ScriptUtil.hpp"

#include <cmath>

namespace datapack {

using eng::String;
using eng::Vector2;

void CameraControllerScript::register_class() {
    eng::HostScriptBuilder<CameraControllerScript>(kPath, "Node2D")
        .method("setSpeed", &CameraControllerScript::setSpeed)
        .method("moveTo", &CameraControllerScript::moveTo)
        .method("setZoom", &CameraControllerScript::setZoom)
        .method("setPos", &CameraControllerScript::setPos)
        .method("_physics_process", &CameraControllerScript::physicsProcess)
        .method("getSpeed", &CameraControllerScript::getSpeed)
        .method("getTarget", &CameraControllerScript::getTarget)
        .method("getCallLog", &CameraControllerScript::getCallLog);
}

void CameraControllerScript::setSpeed(double speed) {
    speed_ = speed;
    append_capped(log_, String("setSpeed:") + String(eng::Variant(speed)));
}

void CameraControllerScript::moveTo(const Vector2 &to) {
    target_ = to;
    moving_ = true;
    append_capped(log_, String("moveTo:") + String(eng::Variant(to)));
}

void CameraControllerScript::setZoom(const Vector2 &zoom) {
    append_capped(log_, String("setZoom:") + String(eng::Variant(zoom)));
    // Without a Camera2D child the call is logged and nothing else happens.
    if (eng::Node *camera = child_of(owner(), "Camera2D")) camera->set("zoom", zoom);
}

void CameraControllerScript::setPos(const Vector2 &p) {
    append_capped(log_, String("setPos:") + String(eng::Variant(p)));
    target_ = p;
    moving_ = false;
    if (auto *n = owner_as<eng::Node2D>()) n->set_position(p);
}

void CameraControllerScript::physicsProcess(double delta) {
    auto *n = owner_as<eng::Node2D>();
    // A delta or speed that is not finite would spoil the position for good, so the step is
    // skipped and the move stays pending.
    if (!n || !moving_ || !std::isfinite(delta) || !std::isfinite(speed_)) return;
    Vector2 at = n->get_position();
    Vector2 gap = target_ - at;
    // With speed 8 and delta 1/60 the share is about 0.133, so a gap of 30 shrinks by 4. A
    // negative speed gives 0, and a delta of 0.125 or more covers the whole gap.
    double share = std::fmax(0.0, std::fmin(1.0, speed_ * delta));
    // Close enough counts as there, so that the easing ends instead of creeping forever.
    if (gap.length() < 0.01f || share >= 1.0) {
        n->set_position(target_);
        moving_ = false;
        return;
    }
    n->set_position(at + gap * eng::real_t(share));
}

double CameraControllerScript::getSpeed() const { return speed_; }
Vector2 CameraControllerScript::getTarget() const { return target_; }
// A copy, so callers cannot change the log.
eng::Array CameraControllerScript::getCallLog() const { return log_.duplicate(); }

} // namespace datapack
