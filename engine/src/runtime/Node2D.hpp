/*
 * Holds the drawing state of canvas items and the placement of 2D nodes. CanvasItem supplies the
 * visibility flag and colours, and composes global transforms from the virtual get_transform;
 * Node2D overrides that with its own position, rotation and scale. The setters just store values
 * and notify nobody, so readers see a change when they next ask.
 */
#pragma once
// Canvas items and 2D nodes: visibility, modulation and the local/global transform.

#include "runtime/Node.hpp"

#include <Color.hpp>
#include <Transform2D.hpp>
#include <Vector2.hpp>

namespace eng {

class CanvasItem : public Node {
    ENG_CLASS(CanvasItem, Node)
public:
    bool is_visible() const { return visible_; }
    // Changes this item's own flag only; descendants take it into account when is_visible_in_tree
    // walks up through it.
    void set_visible(bool v) { visible_ = v; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    bool is_visible_in_tree() const;
    Color get_modulate() const { return modulate_; }
    void set_modulate(const Color &c) { modulate_ = c; }
    Color get_self_modulate() const { return self_modulate_; }
    void set_self_modulate(const Color &c) { self_modulate_ = c; }

    // The transform this item contributes to its children's global transform.
    virtual Transform2D get_transform() const { return Transform2D(); }
    Transform2D get_global_transform() const;

private:
    bool visible_ = true;
    Color modulate_{1, 1, 1, 1};
    Color self_modulate_{1, 1, 1, 1};
};

class Node2D : public CanvasItem {
    ENG_CLASS(Node2D, CanvasItem)
public:
    Vector2 get_position() const { return position_; }
    void set_position(const Vector2 &p) { position_ = p; }
    real_t get_rotation() const { return rotation_; }
    void set_rotation(real_t r) { rotation_ = r; }
    real_t get_rotation_degrees() const;
    void set_rotation_degrees(real_t d);
    Vector2 get_scale() const { return scale_; }
    void set_scale(const Vector2 &s) { scale_ = s; }
    Transform2D get_transform() const override;
    void set_transform(const Transform2D &t);
    Vector2 get_global_position() const;
    void set_global_position(const Vector2 &p);
    void set_global_transform(const Transform2D &t);
    void look_at(const Vector2 &point);
    Vector2 to_local(const Vector2 &global) const;
    Vector2 to_global(const Vector2 &local) const;
    void translate(const Vector2 &by) { position_ += by; }

private:
    // Relative to the parent, as are the rotation and scale below.
    Vector2 position_;
    // In radians; the degree accessors convert on the way in and out.
    real_t rotation_ = 0;
    Vector2 scale_{1, 1};
};

} // namespace eng
