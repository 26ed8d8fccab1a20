#pragma once
// The 2D camera as state: which camera of a tree is current, limits, drag and zoom. Nothing is
// rendered, so scrolling and smoothing are not simulated.

#include "runtime/Node2D.hpp"

namespace eng {

class Camera2D : public Node2D {
    ENG_CLASS(Camera2D, Node2D)
public:
    enum Margin { MARGIN_LEFT = 0, MARGIN_TOP = 1, MARGIN_RIGHT = 2, MARGIN_BOTTOM = 3 };

    Camera2D();

    // One camera per tree is current; outside the tree the wish is kept until it enters.
    void make_current();
    bool is_current() const { return current_; }
    void set_current(bool current);
    void align() { ++align_count_; }
    int get_align_count() const { return align_count_; }

    Vector2 get_offset() const { return offset_; }
    void set_offset(const Vector2 &o) { offset_ = o; }
    Vector2 get_zoom() const { return zoom_; }
    void set_zoom(const Vector2 &z) { zoom_ = z; }
    void set_limit(int margin, int limit);
    int get_limit(int margin) const;
    bool is_h_drag_enabled() const { return h_drag_; }
    void set_h_drag_enabled(bool e) { h_drag_ = e; }
    bool is_v_drag_enabled() const { return v_drag_; }
    void set_v_drag_enabled(bool e) { v_drag_ = e; }
    void set_drag_margin(int margin, real_t value);
    real_t get_drag_margin(int margin) const;

    void enter_tree_hook() override;

private:
    friend class WorldStage;
    bool current_ = false;
    int align_count_ = 0;
    Vector2 offset_;
    Vector2 zoom_{1, 1};
    int limits_[4];
    real_t drag_margins_[4];
    bool h_drag_ = true;
    bool v_drag_ = true;

    static bool valid_margin(int margin, const char *method);
};

} // namespace eng
