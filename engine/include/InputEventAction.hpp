/*
 * Adds an action name and a pressed setter to InputEvent, whose is_pressed() is the matching
 * reader.
 */
#pragma once

#include "InputEvent.hpp"

namespace godot {

class InputEventAction : public InputEvent {
public:
    static const char *___get_class_name() { return "InputEventAction"; }
    static InputEventAction *_new();

    String get_action() const;
    void set_action(const String &action);
    void set_pressed(bool pressed);
};

} // namespace godot
