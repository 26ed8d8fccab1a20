#pragma once

#include "Node2D.hpp"
#include "Vector2.hpp"

namespace godot {

class Camera2D : public Node2D {
public:
    static const char *___get_class_name() { return "Camera2D"; }
    static Camera2D *_new();

    enum { MARGIN_LEFT = 0, MARGIN_TOP = 1, MARGIN_RIGHT = 2, MARGIN_BOTTOM = 3 };

    void make_current();                                // the only current camera of its tree
    bool is_current() const;
    void align();                                       // counted; nothing scrolls
    Vector2 get_offset() const;
    void set_offset(const Vector2 &offset);
    Vector2 get_zoom() const;                           // (1, 1) by default
    void set_zoom(const Vector2 &zoom);
    int64_t get_limit(int64_t margin) const;            // engine error and 0 for a margin outside 0..3
    void set_limit(int64_t margin, int64_t limit);
    bool is_h_drag_enabled() const;                     // true by default
    void set_h_drag_enabled(bool enabled);
    bool is_v_drag_enabled() const;                     // true by default
    void set_v_drag_enabled(bool enabled);
    real_t get_drag_margin(int64_t margin) const;       // 0.2 by default
    void set_drag_margin(int64_t margin, real_t drag_margin);
};

} // namespace godot
