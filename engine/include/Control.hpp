#pragma once

#include "CanvasItem.hpp"
#include "Vector2.hpp"

namespace godot {

class Control : public CanvasItem {
public:
    static const char *___get_class_name() { return "Control"; }
    static Control *_new();

    Vector2 get_position() const;
    void set_position(const Vector2 &position);
    Vector2 get_size() const;
    void set_size(const Vector2 &size);                     // clamped to get_combined_minimum_size()
    Vector2 get_custom_minimum_size() const;
    void set_custom_minimum_size(const Vector2 &size);      // the size grows to it at the next deferred flush
    Vector2 get_minimum_size() const;                       // what the content needs
    Vector2 get_combined_minimum_size() const;              // the larger of both, per axis
};

} // namespace godot
