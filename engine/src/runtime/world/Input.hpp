#pragma once
// Input events and the input map: actions by name, each with the events that trigger it. The
// held state of the actions is the Input singleton's (runtime/Singletons.hpp).

#include "runtime/Resource.hpp"
#include "runtime/Singletons.hpp"

#include <string>
#include <vector>

namespace eng {

class InputEvent : public Resource {
    ENG_CLASS(InputEvent, Resource)
public:
    virtual bool is_pressed() const { return false; }
    virtual bool is_echo() const { return false; }
    // Whether this event is one of the action's events in the input map.
    bool is_action(const String &action) const;
    // A press of the action that is not an echo (a held key repeating).
    bool is_action_pressed(const String &action) const { return is_pressed() && !is_echo() && is_action(action); }
    bool is_action_released(const String &action) const { return !is_pressed() && is_action(action); }
    // The same input as another event (the key, the action), whatever the pressed state.
    virtual bool matches(const InputEvent &) const { return false; }
};

class InputEventKey : public InputEvent {
    ENG_CLASS(InputEventKey, InputEvent)
public:
    int get_scancode() const { return scancode_; }
    void set_scancode(int code) { scancode_ = code; }
    bool is_pressed() const override { return pressed_; }
    void set_pressed(bool p) { pressed_ = p; }
    bool is_echo() const override { return echo_; }
    void set_echo(bool e) { echo_ = e; }
    bool matches(const InputEvent &other) const override;

private:
    int scancode_ = 0;
    bool pressed_ = false;
    bool echo_ = false;
};

class InputEventAction : public InputEvent {
    ENG_CLASS(InputEventAction, InputEvent)
public:
    String get_action() const { return action_; }
    void set_action(const String &a) { action_ = a; }
    bool is_pressed() const override { return pressed_; }
    void set_pressed(bool p) { pressed_ = p; }
    bool matches(const InputEvent &other) const override;

private:
    String action_;
    bool pressed_ = false;
};

class InputMap : public Object {
    ENG_CLASS(InputMap, Object)
public:
    static InputMap *get();

    void add_action(const String &action, double deadzone = 0.5); // an existing action is kept (engine error)
    void erase_action(const String &action);
    bool has_action(const String &action) const;
    Array get_actions() const; // in the order they were added
    void action_add_event(const String &action, Ref<InputEvent> event);
    void action_erase_event(const String &action, Ref<InputEvent> event);
    bool action_has_event(const String &action, Ref<InputEvent> event) const;
    Array get_action_list(const String &action) const; // the action's events
    bool event_is_action(InputEvent *event, const String &action) const;

    void clear(); // no actions (tests)

private:
    struct Action {
        std::string name;
        double deadzone = 0.5;
        std::vector<Ref<InputEvent>> events;
    };
    std::vector<Action> actions_;

    Action *find(const std::string &name);
    const Action *find(const std::string &name) const;
    Action *find_or_report(const String &action, const char *method);
};

} // namespace eng
