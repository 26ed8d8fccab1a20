#pragma once

#include "Resource.hpp"

namespace godot {

class InputEvent : public Resource {
public:
    static const char *___get_class_name() { return "InputEvent"; }

    bool is_pressed() const;
    bool is_echo() const;                                 // a held key repeating
    bool is_action(const String &action) const;           // one of the action's events in the input map
    bool is_action_pressed(const String &action) const;   // a press of the action, echoes excluded
    bool is_action_released(const String &action) const;
};

} // namespace godot
