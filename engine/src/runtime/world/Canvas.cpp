/*
 * Implements the state of the 2D canvas nodes: layout sizes for controls, text measurement for
 * labels, frame checks for sprites, and the script bindings of them all. A Control's size is held
 * at or above its combined minimum. When the minimum changes inside a tree, one deferred update is
 * queued through the SceneTree and enlarges the size later; outside a tree the size is settled on
 * entering.
 */
#include "runtime/world/Canvas.hpp"

#include "runtime/Log.hpp"

#include <algorithm>

namespace eng {

namespace {
// Works per axis: (10, 50) with a minimum of (40, 20) gives (40, 50).
Vector2 at_least(const Vector2 &v, const Vector2 &min) { return Vector2(std::max(v.x, min.x), std::max(v.y, min.y)); }
} // namespace

// ---- Control ----

void Control::set_size(const Vector2 &s) { size_ = at_least(s, get_combined_minimum_size()); }

// The size does not change at once: inside a tree it follows when the queued update runs, so
// get_size() right after this call can still return the old value.
void Control::set_custom_minimum_size(const Vector2 &s) {
    custom_min_ = s;
    minimum_size_changed();
}

// The larger of the control's own minimum and the custom one, per axis, so a custom minimum can
// raise the content's size but not undercut it.
Vector2 Control::get_combined_minimum_size() const { return at_least(get_minimum_size(), custom_min_); }

Transform2D Control::get_transform() const {
    Transform2D t;
    // Column 2 of a Transform2D is its origin; the other two stay identity, so a control only
    // translates.
    t.elements[2] = position_;
    return t;
}

void Control::enter_tree_hook() {
    // Entering lays the control out at once.
    size_ = at_least(size_, get_combined_minimum_size());
}

void Control::minimum_size_changed() {
    SceneTree *t = tree();
    if (!t || update_queued_) return; // outside the tree the size is fixed when it enters
    // The flag merges several changes into one queued call. The method is found by its bound name,
    // so the string must match the one in _bind_methods().
    update_queued_ = true;
    t->queue_call(this, "_update_minimum_size", Array());
}

void Control::update_minimum_size() {
    // Cleared first, so that a later change can queue again. The size only grows here: a label
    // whose text gets shorter keeps its width until set_size() is called.
    update_queued_ = false;
    size_ = at_least(size_, get_combined_minimum_size());
}

// ---- Label ----

void Label::set_text(const String &text) {
    // Setting the same text again skips the queued update.
    if (text == text_) return;
    text_ = text;
    minimum_size_changed();
}

Vector2 Label::get_minimum_size() const {
    // Measures with a fixed cell per character. "ab" and "cde" on two lines give 3 x kCharWidth by
    // 2 x kLineHeight. Empty text is still one line high with no width, and a trailing line break
    // adds a line.
    int lines = 1, longest = 0, current = 0;
    for (unsigned char c : text_.std_str()) {
        if (c == '\n') {
            ++lines;
            current = 0;
            continue;
        }
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so a two-byte
        // letter such as é counts once.
        if ((c & 0xC0) == 0x80) continue; // a UTF-8 continuation byte is part of the previous character
        longest = std::max(longest, ++current);
    }
    return Vector2(real_t(longest * kCharWidth), real_t(lines * kLineHeight));
}

// ---- Sprite ----

void Sprite::set_frame(int frame) {
    // Frames run across the whole grid: 4 by 2 allows 0 to 7. The check uses the counts as they
    // stand, so hframes and vframes have to be set before a frame that needs them. A refused frame
    // leaves the old one.
    if (frame < 0 || frame >= hframes_ * vframes_) {
        Log::error("Sprite::set_frame: frame " + std::to_string(frame) + " is outside 0.." +
                   std::to_string(hframes_ * vframes_ - 1) + ".");
        return;
    }
    frame_ = frame;
}

void Sprite::set_hframes(int n) {
    // At least 1 keeps the grid from being empty. With both counts capped at 16384 their product
    // is at most 268435456, which fits an int in set_frame().
    if (n < 1 || n > 16384) {
        Log::error("Sprite::set_hframes: " + std::to_string(n) + " is not a frame count.");
        return;
    }
    hframes_ = n;
}

void Sprite::set_vframes(int n) {
    if (n < 1 || n > 16384) {
        Log::error("Sprite::set_vframes: " + std::to_string(n) + " is not a frame count.");
        return;
    }
    vframes_ = n;
}

// ---- bindings ----

void CanvasLayer::_bind_methods() {
    const char *C = "CanvasLayer";
    bind_method<CanvasLayer>("get_scale", &CanvasLayer::get_scale);
    bind_method<CanvasLayer>("set_scale", &CanvasLayer::set_scale);
    bind_method<CanvasLayer>("get_offset", &CanvasLayer::get_offset);
    bind_method<CanvasLayer>("set_offset", &CanvasLayer::set_offset);
    bind_method<CanvasLayer>("get_layer", &CanvasLayer::get_layer);
    bind_method<CanvasLayer>("set_layer", &CanvasLayer::set_layer);
    bind_property(C, "scale", "set_scale", "get_scale");
    bind_property(C, "offset", "set_offset", "get_offset");
    bind_property(C, "layer", "set_layer", "get_layer");
}

void Control::_bind_methods() {
    const char *C = "Control";
    bind_method<Control>("get_position", &Control::get_position);
    bind_method<Control>("set_position", &Control::set_position);
    bind_method<Control>("get_size", &Control::get_size);
    bind_method<Control>("set_size", &Control::set_size);
    bind_method<Control>("get_custom_minimum_size", &Control::get_custom_minimum_size);
    bind_method<Control>("set_custom_minimum_size", &Control::set_custom_minimum_size);
    bind_method<Control>("get_minimum_size", &Control::get_minimum_size);
    bind_method<Control>("get_combined_minimum_size", &Control::get_combined_minimum_size);
    // Bound because minimum_size_changed() queues it by this name; without the binding the
    // deferred update would not find its method.
    bind_method<Control>("_update_minimum_size", &Control::update_minimum_size);
    // Scripts see these properties with a rect_ prefix that the accessor names lack.
    bind_property(C, "rect_position", "set_position", "get_position");
    bind_property(C, "rect_size", "set_size", "get_size");
    bind_property(C, "rect_min_size", "set_custom_minimum_size", "get_custom_minimum_size");
}

void Label::_bind_methods() {
    bind_method<Label>("get_text", &Label::get_text);
    bind_method<Label>("set_text", &Label::set_text);
    bind_property("Label", "text", "set_text", "get_text");
}

void Sprite::_bind_methods() {
    const char *C = "Sprite";
    bind_method<Sprite>("get_texture", &Sprite::get_texture);
    bind_method<Sprite>("set_texture", &Sprite::set_texture);
    bind_method<Sprite>("is_region", &Sprite::is_region);
    bind_method<Sprite>("set_region", &Sprite::set_region);
    bind_method<Sprite>("get_region_rect", &Sprite::get_region_rect);
    bind_method<Sprite>("set_region_rect", &Sprite::set_region_rect);
    bind_method<Sprite>("get_frame", &Sprite::get_frame);
    bind_method<Sprite>("set_frame", &Sprite::set_frame);
    bind_method<Sprite>("get_hframes", &Sprite::get_hframes);
    bind_method<Sprite>("set_hframes", &Sprite::set_hframes);
    bind_method<Sprite>("get_vframes", &Sprite::get_vframes);
    bind_method<Sprite>("set_vframes", &Sprite::set_vframes);
    bind_method<Sprite>("is_flipped_h", &Sprite::is_flipped_h);
    bind_method<Sprite>("set_flip_h", &Sprite::set_flip_h);
    bind_property(C, "texture", "set_texture", "get_texture");
    // The property is region_enabled, although its accessors are set_region and is_region;
    // region_rect is the separate rectangle.
    bind_property(C, "region_enabled", "set_region", "is_region");
    bind_property(C, "region_rect", "set_region_rect", "get_region_rect");
    bind_property(C, "frame", "set_frame", "get_frame");
    bind_property(C, "hframes", "set_hframes", "get_hframes");
    bind_property(C, "vframes", "set_vframes", "get_vframes");
    bind_property(C, "flip_h", "set_flip_h", "is_flipped_h");
}

void Polygon2D::_bind_methods() {
    bind_method<Polygon2D>("get_polygon", &Polygon2D::get_polygon);
    bind_method<Polygon2D>("set_polygon", &Polygon2D::set_polygon);
    bind_method<Polygon2D>("get_color", &Polygon2D::get_color);
    bind_method<Polygon2D>("set_color", &Polygon2D::set_color);
    bind_property("Polygon2D", "polygon", "set_polygon", "get_polygon");
    bind_property("Polygon2D", "color", "set_color", "get_color");
}

// Adds no methods or properties of its own.
void Position2D::_bind_methods() {}

} // namespace eng
