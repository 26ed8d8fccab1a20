/*
 * Declares a 2D node that draws a texture, optionally limited to a region and divided into a grid
 * of frames.
 */
#pragma once

#include "Node2D.hpp"
#include "Rect2.hpp"
#include "Ref.hpp"
#include "Texture.hpp"

namespace godot {

class Sprite : public Node2D {
public:
    static const char *___get_class_name() { return "Sprite"; }
    static Sprite *_new();

    Ref<Texture> get_texture() const;
    void set_texture(const Ref<Texture> &texture); // null clears
    bool is_region() const;
    void set_region(bool enabled);
    Rect2 get_region_rect() const;
    void set_region_rect(const Rect2 &rect);
    int64_t get_frame() const;
    // Frames count from 0, so 4 hframes and 2 vframes allow 0 to 7; set the grid before choosing a
    // frame beyond the old one.
    void set_frame(int64_t frame);                  // within hframes x vframes, else an engine error
    int64_t get_hframes() const;
    void set_hframes(int64_t frames);
    int64_t get_vframes() const;
    void set_vframes(int64_t frames);
    bool is_flipped_h() const;
    void set_flip_h(bool flip);
};

} // namespace godot
