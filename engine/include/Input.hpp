#pragma once

#include "InputEvent.hpp"
#include "Object.hpp"
#include "Ref.hpp"

namespace godot {

// The held state of the input map's actions.
class Input : public Object {
public:
    static const char *___get_class_name() { return "Input"; }
    static Input *get_singleton();

    bool is_action_pressed(const String &action) const;
    bool is_action_just_pressed(const String &action) const;  // pressed in the current frame
    bool is_action_just_released(const String &action) const; // released in the current frame
    void action_press(const String &action);
    void action_release(const String &action);
    void parse_input_event(const Ref<InputEvent> &event);     // the state is updated before the event is handed on
};

} // namespace godot
