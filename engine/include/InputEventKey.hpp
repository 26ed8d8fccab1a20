/*
 * Adds a scancode to InputEvent, plus setters for the pressed and echo states the base class
 * reads.
 */
#pragma once

#include "InputEvent.hpp"

namespace godot {

class InputEventKey : public InputEvent {
public:
    static const char *___get_class_name() { return "InputEventKey"; }
    static InputEventKey *_new();

    int64_t get_scancode() const;
    void set_scancode(int64_t scancode);
    void set_pressed(bool pressed);
    void set_echo(bool echo);
};

} // namespace godot
