// The camera controller scene and the forwarders the data pack drives it with.

#include "world/GameArea.hpp"

#include "core/Calls.hpp"
#include "core/Resources.hpp"

#include <Camera2D.hpp>

namespace pelko {

// The position is set before add_child, so the controller's own _ready already finds it in place.
// The controller handle stays set even if the child "Camera2D" is missing: moves, speed and zoom
// still reach the controller, while the drag methods do nothing.
void GameArea::cameraInit(godot::Vector2 position) {
    godot::Ref<godot::PackedScene> scene = loadScene("res://scenes/cameraController.tscn");
    // Without a camera controller scene the level simply has no camera.
    godot::Node *ctrl = scene.is_valid() ? scene->instance() : nullptr;
    if (!ctrl) return;
    cameraController.set(ctrl);
    if (auto *c2d = godot::Object::cast_to<godot::Node2D>(ctrl)) c2d->set_position(position);
    add_child(ctrl);
    auto *cam = getChildAs<godot::Camera2D>(ctrl, "Camera2D");
    camera.set(cam);
    if (!cam) return failMark("!camera");
    cam->make_current();
}

void GameArea::cameraSetSpeed(double speed) { callByName(cameraController.get(), "setSpeed", speed); }
void GameArea::cameraMoveAbsolute(godot::Vector2 to) { callByName(cameraController.get(), "moveTo", to); }

// The offset counts from where the controller is now, not from the target of an earlier move: at
// (100, 50), an offset of (10, 0) asks for (110, 50).
void GameArea::cameraMoveRelative(godot::Vector2 by) {
    auto *ctrl = godot::Object::cast_to<godot::Node2D>(cameraController.get());
    if (ctrl) callByName(ctrl, "moveTo", ctrl->get_position() + by);
}

void GameArea::cameraSetZoom(godot::Vector2 zoom) { callByName(cameraController.get(), "setZoom", zoom); }

void GameArea::cameraEnableDrag() {
    if (auto *cam = godot::Object::cast_to<godot::Camera2D>(camera.get())) {
        cam->set_h_drag_enabled(true);
        cam->set_v_drag_enabled(true);
    }
}

void GameArea::cameraDisableDrag() {
    if (auto *cam = godot::Object::cast_to<godot::Camera2D>(camera.get())) {
        cam->set_h_drag_enabled(false);
        cam->set_v_drag_enabled(false);
    }
}

// The rectangle is only a carrier for four margins: position holds left and top, size holds right
// and bottom. Rect2(0.2, 0.1, 0.3, 0.4) thus gives a right margin of 0.3, not 0.5. Dragging itself
// is not switched on here; cameraEnableDrag does that.
void GameArea::cameraCustomDrag(godot::Rect2 margins) {
    auto *cam = godot::Object::cast_to<godot::Camera2D>(camera.get());
    if (!cam) return;
    cam->set_drag_margin(godot::Camera2D::MARGIN_LEFT, margins.position.x);
    cam->set_drag_margin(godot::Camera2D::MARGIN_TOP, margins.position.y);
    cam->set_drag_margin(godot::Camera2D::MARGIN_RIGHT, margins.size.x);
    cam->set_drag_margin(godot::Camera2D::MARGIN_BOTTOM, margins.size.y);
}

godot::Object *GameArea::cameraGet() { return camera.get(); }
godot::Object *GameArea::cameraGetCtrl() { return cameraController.get(); }

} // namespace pelko
