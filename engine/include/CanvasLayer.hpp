#pragma once

#include "Node.hpp"
#include "Vector2.hpp"

namespace godot {

class CanvasLayer : public Node {
public:
    static const char *___get_class_name() { return "CanvasLayer"; }
    static CanvasLayer *_new();

    Vector2 get_scale() const;            // the layer's own scale, (1, 1) by default
    void set_scale(const Vector2 &scale);
    Vector2 get_offset() const;
    void set_offset(const Vector2 &offset);
    int64_t get_layer() const;            // 1 by default
    void set_layer(int64_t layer);
};

} // namespace godot
