/*
 * Holds a 2D camera's settings and its claim to be the current camera. Inside a tree the claim is
 * passed to the WorldStage; outside it only the flag is kept, and entering a tree makes the claim
 * again. Limits and drag margins are arrays indexed by side, with the index checked on each
 * access.
 */
#include "runtime/world/Camera2D.hpp"

#include "runtime/Log.hpp"
#include "runtime/world/WorldStage.hpp"

namespace eng {

Camera2D::Camera2D() {
    // The arrays have no initialisers in the class, so they must be filled here.
    limits_[MARGIN_LEFT] = limits_[MARGIN_TOP] = -10000000;
    limits_[MARGIN_RIGHT] = limits_[MARGIN_BOTTOM] = 10000000;
    for (real_t &m : drag_margins_) m = real_t(0.2);
}

// The flag is set even when there is no tree or stage to tell, which is what enter_tree_hook()
// relies on later.
void Camera2D::make_current() {
    current_ = true;
    if (WorldStage *s = tree() ? tree()->stage<WorldStage>() : nullptr) s->camera_became_current(this);
}

void Camera2D::set_current(bool current) {
    // Giving up only clears this camera's flag: the stage is not told and no other camera is
    // chosen here.
    if (current) make_current();
    else current_ = false;
}

void Camera2D::enter_tree_hook() {
    if (current_) make_current(); // a camera that was current before takes the tree over again
}

// Guards the four-element arrays. On a bad index the setters change nothing and the getters return
// 0, each with an error naming the calling method.
bool Camera2D::valid_margin(int margin, const char *method) {
    if (margin >= MARGIN_LEFT && margin <= MARGIN_BOTTOM) return true;
    Log::error(std::string("Camera2D::") + method + ": margin " + std::to_string(margin) + " is outside 0..3.");
    return false;
}

void Camera2D::set_limit(int margin, int limit) {
    if (valid_margin(margin, "set_limit")) limits_[margin] = limit;
}

int Camera2D::get_limit(int margin) const { return valid_margin(margin, "get_limit") ? limits_[margin] : 0; }

void Camera2D::set_drag_margin(int margin, real_t value) {
    if (valid_margin(margin, "set_drag_margin")) drag_margins_[margin] = value;
}

real_t Camera2D::get_drag_margin(int margin) const {
    return valid_margin(margin, "get_drag_margin") ? drag_margins_[margin] : 0;
}

void Camera2D::_bind_methods() {
    const char *C = "Camera2D";
    bind_method<Camera2D>("make_current", &Camera2D::make_current);
    bind_method<Camera2D>("is_current", &Camera2D::is_current);
    bind_method<Camera2D>("set_current", &Camera2D::set_current);
    bind_method<Camera2D>("align", &Camera2D::align);
    bind_method<Camera2D>("get_offset", &Camera2D::get_offset);
    bind_method<Camera2D>("set_offset", &Camera2D::set_offset);
    bind_method<Camera2D>("get_zoom", &Camera2D::get_zoom);
    bind_method<Camera2D>("set_zoom", &Camera2D::set_zoom);
    bind_method<Camera2D>("set_limit", &Camera2D::set_limit);
    bind_method<Camera2D>("get_limit", &Camera2D::get_limit);
    bind_method<Camera2D>("is_h_drag_enabled", &Camera2D::is_h_drag_enabled);
    bind_method<Camera2D>("set_h_drag_enabled", &Camera2D::set_h_drag_enabled);
    bind_method<Camera2D>("is_v_drag_enabled", &Camera2D::is_v_drag_enabled);
    bind_method<Camera2D>("set_v_drag_enabled", &Camera2D::set_v_drag_enabled);
    bind_method<Camera2D>("set_drag_margin", &Camera2D::set_drag_margin);
    bind_method<Camera2D>("get_drag_margin", &Camera2D::get_drag_margin);
    // Limits and drag margins are left out here because their accessors take a side as well as a
    // value; scripts reach them through the methods.
    bind_property(C, "current", "set_current", "is_current");
    bind_property(C, "offset", "set_offset", "get_offset");
    bind_property(C, "zoom", "set_zoom", "get_zoom");
    bind_property(C, "drag_margin_h_enabled", "set_h_drag_enabled", "is_h_drag_enabled");
    bind_property(C, "drag_margin_v_enabled", "set_v_drag_enabled", "is_v_drag_enabled");
}

} // namespace eng
