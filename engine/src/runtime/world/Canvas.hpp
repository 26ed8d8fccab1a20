#pragma once
// Canvas node kinds: layers, controls and labels, sprites, polygons and markers.

#include "runtime/Node2D.hpp"
#include "runtime/world/Image.hpp"

#include <PoolArrays.hpp>
#include <Rect2.hpp>

namespace eng {

// A layer is a plain node with a transform of its own; the canvas items under it do not inherit it.
class CanvasLayer : public Node {
    ENG_CLASS(CanvasLayer, Node)
public:
    Vector2 get_scale() const { return scale_; }
    void set_scale(const Vector2 &s) { scale_ = s; }
    Vector2 get_offset() const { return offset_; }
    void set_offset(const Vector2 &o) { offset_ = o; }
    int get_layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

private:
    Vector2 scale_{1, 1};
    Vector2 offset_;
    int layer_ = 1;
};

class Control : public CanvasItem {
    ENG_CLASS(Control, CanvasItem)
public:
    Vector2 get_position() const { return position_; }
    void set_position(const Vector2 &p) { position_ = p; }
    Vector2 get_size() const { return size_; }
    // Never below the combined minimum size, as the engine lays controls out.
    void set_size(const Vector2 &s);
    Vector2 get_custom_minimum_size() const { return custom_min_; }
    void set_custom_minimum_size(const Vector2 &s);
    virtual Vector2 get_minimum_size() const { return Vector2(); } // what the content needs
    Vector2 get_combined_minimum_size() const;
    Transform2D get_transform() const override;

    void enter_tree_hook() override;

protected:
    // The engine grows the size to a changed minimum at the next deferred flush, not at once.
    void minimum_size_changed();

private:
    Vector2 position_;
    Vector2 size_;
    Vector2 custom_min_;
    bool update_queued_ = false;

    void update_minimum_size(); // the deferred step: grow, never shrink
};

// Text with a fixed-pitch metric so that sizes are the same on every machine: each character is
// kCharWidth wide and each line kLineHeight high; an empty text still has one line.
class Label : public Control {
    ENG_CLASS(Label, Control)
public:
    static constexpr int kCharWidth = 8;
    static constexpr int kLineHeight = 14;

    String get_text() const { return text_; }
    void set_text(const String &text);
    Vector2 get_minimum_size() const override;

private:
    String text_;
};

class Sprite : public Node2D {
    ENG_CLASS(Sprite, Node2D)
public:
    Ref<Texture> get_texture() const { return texture_; }
    void set_texture(Ref<Texture> texture) { texture_ = texture; } // null clears
    bool is_region() const { return region_; }
    void set_region(bool enabled) { region_ = enabled; }
    Rect2 get_region_rect() const { return region_rect_; }
    void set_region_rect(const Rect2 &r) { region_rect_ = r; }
    // A frame indexes the hframes x vframes grid of the texture; outside it is an engine error.
    int get_frame() const { return frame_; }
    void set_frame(int frame);
    int get_hframes() const { return hframes_; }
    void set_hframes(int n);
    int get_vframes() const { return vframes_; }
    void set_vframes(int n);
    bool is_flipped_h() const { return flip_h_; }
    void set_flip_h(bool flip) { flip_h_ = flip; }

private:
    Ref<Texture> texture_;
    bool region_ = false;
    Rect2 region_rect_;
    int frame_ = 0;
    int hframes_ = 1;
    int vframes_ = 1;
    bool flip_h_ = false;
};

class Polygon2D : public Node2D {
    ENG_CLASS(Polygon2D, Node2D)
public:
    godot::PoolVector2Array get_polygon() const { return polygon_; }
    void set_polygon(const godot::PoolVector2Array &p) { polygon_ = p; }
    Color get_color() const { return color_; }
    void set_color(const Color &c) { color_ = c; }

private:
    godot::PoolVector2Array polygon_;
    Color color_{1, 1, 1, 1};
};

// A marker: only its transform matters.
class Position2D : public Node2D {
    ENG_CLASS(Position2D, Node2D)
};

} // namespace eng
