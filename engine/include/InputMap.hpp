/*
 * Reaches the engine's single map of named actions and the input events bound to each, which
 * InputEvent::is_action and Input's held state refer to by action name.
 */
#pragma once

#include "InputEvent.hpp"
#include "Object.hpp"
#include "Ref.hpp"

namespace godot {

class InputMap : public Object {
public:
    static const char *___get_class_name() { return "InputMap"; }
    static InputMap *get_singleton();

    void add_action(const String &action, real_t deadzone = 0.5);
    void erase_action(const String &action);
    bool has_action(const String &action) const;
    Array get_actions() const;                                        // in the order they were added
    void action_add_event(const String &action, const Ref<InputEvent> &event);
    void action_erase_event(const String &action, const Ref<InputEvent> &event);
    bool action_has_event(const String &action, const Ref<InputEvent> &event);
    Array get_action_list(const String &action);                      // the action's events
    // Takes the event first, while the other calls here that pair the two take the action first.
    bool event_is_action(const Ref<InputEvent> &event, const String &action) const;
};

} // namespace godot
