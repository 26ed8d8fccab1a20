#pragma once
// The camera controller ("res://scenes/cameraController.tscn"): a Node2D that eases toward the
// place it was sent to, in its own physics step, carrying the child "Camera2D".

#include "runtime/Script.hpp"

namespace datapack {

class CameraControllerScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/camera_controller.gd";

    static void register_class(); // registers the script class under kPath with its methods

    void setSpeed(double speed);           // how fast it closes in: the share of the gap per second
    void moveTo(const eng::Vector2 &to);    // eases there from the next physics step on
    void setZoom(const eng::Vector2 &zoom); // the child camera's zoom
    void setPos(const eng::Vector2 &p);     // there at once; no easing left
    void physicsProcess(double delta);     // one easing step
    double getSpeed() const;               // the speed set
    eng::Vector2 getTarget() const;        // where it is heading
    // "setSpeed:S", "moveTo:(x, y)", "setZoom:(x, y)", "setPos:(x, y)", newest last.
    eng::Array getCallLog() const;

private:
    double speed_ = 8.0;
    eng::Vector2 target_;
    bool moving_ = false;
    eng::Array log_;
};

} // namespace datapack
