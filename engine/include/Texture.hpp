/*
 * Declares the image resource that Sprite displays, with read-only access to its dimensions.
 */
#pragma once

#include "Resource.hpp"
#include "Vector2.hpp"

namespace godot {

class Texture : public Resource {
public:
    static const char *___get_class_name() { return "Texture"; }

    int64_t get_width() const;
    int64_t get_height() const;
    Vector2 get_size() const;
};

} // namespace godot
