/*
 * Turns input events into the pressed state of named actions. InputMap keeps the actions in order,
 * each with its events; parse_input_event asks it which actions an event belongs to, records the
 * press or release with the current frame, and then passes the event to the listener. The "just
 * pressed" and "just released" queries compare the recorded frame with the running one. Map and
 * state are separate tables joined by action name, so action_press also works for a name that the
 * map lacks.
 */
#include "runtime/world/Input.hpp"

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"

#include <algorithm>

namespace eng {

namespace {
// The frame that "just pressed" refers to: the one running, or the one about to run.
uint64_t input_frame() {
    SceneTree *t = SceneTree::current();
    // Without a tree both recording and asking use frame 0, so a press made then counts as just
    // pressed for as long as there is no tree and the action stays held.
    return t ? t->get_frame() : 0;
}
} // namespace

// ---- events ----

bool InputEvent::is_action(const String &action) const {
    // The cast only fits the signature: event_is_action reads the event and doesn't change it. An
    // action missing from the map is logged there and gives false.
    return InputMap::get()->event_is_action(const_cast<InputEvent *>(this), action);
}

// Scancode 0 means no key was set and matches nothing, not even another 0, so two fresh key events
// are not the same input. An event of another kind fails the cast and gives false.
bool InputEventKey::matches(const InputEvent &other) const {
    auto *k = dynamic_cast<const InputEventKey *>(&other);
    return k && k->scancode_ == scancode_ && scancode_ != 0;
}

bool InputEventAction::matches(const InputEvent &other) const {
    auto *a = dynamic_cast<const InputEventAction *>(&other);
    return a && a->action_ == action_;
}

// ---- InputMap ----

InputMap *InputMap::get() {
    // Created on the first call and held by a plain pointer, so no destructor runs for it at exit,
    // when other statics may already be gone.
    static InputMap *s = new InputMap();
    return s;
}

// A linear search. The pointer leads into the vector, so it must not be kept across add_action,
// erase_action or clear.
InputMap::Action *InputMap::find(const std::string &name) {
    for (Action &a : actions_)
        if (a.name == name) return &a;
    return nullptr;
}

const InputMap::Action *InputMap::find(const std::string &name) const {
    return const_cast<InputMap *>(this)->find(name);
}

// For the methods that edit an action's events, where a wrong name is an error. has_action,
// action_has_event and get_action_list use find directly and stay silent.
InputMap::Action *InputMap::find_or_report(const String &action, const char *method) {
    Action *a = find(action.std_str());
    if (!a) Log::error(std::string("InputMap::") + method + ": nonexistent action '" + action.std_str() + "'.");
    return a;
}

void InputMap::add_action(const String &action, double deadzone) {
    if (action.empty()) {
        Log::error("InputMap::add_action: an action needs a name.");
        return;
    }
    if (find(action.std_str())) {
        Log::error("InputMap::add_action: the action '" + action.std_str() + "' already exists.");
        return;
    }
    // Appending is what gives get_actions its order. The action starts without events, so until
    // some are added an InputEventAction with its name is what triggers it.
    actions_.push_back(Action{action.std_str(), deadzone, {}});
}

void InputMap::erase_action(const String &action) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [&](const Action &a) { return a.name == action.std_str(); });
    if (it == actions_.end()) {
        Log::error("InputMap::erase_action: nonexistent action '" + action.std_str() + "'.");
        return;
    }
    actions_.erase(it);
}

bool InputMap::has_action(const String &action) const { return find(action.std_str()) != nullptr; }

Array InputMap::get_actions() const {
    Array out;
    for (const Action &a : actions_) out.append(String(a.name.c_str()));
    return out;
}

void InputMap::action_add_event(const String &action, Ref<InputEvent> event) {
    if (event.is_null()) {
        Log::error("InputMap::action_add_event: the event is null.");
        return;
    }
    Action *a = find_or_report(action, "action_add_event");
    // Duplicates are judged by matches, which ignores the pressed state: adding key 65 pressed and
    // then key 65 released leaves one entry.
    if (!a || action_has_event(action, event)) return;
    // Keeps a reference to the caller's event, not a copy, so changing its scancode later also
    // changes what triggers the action.
    a->events.push_back(event);
}

void InputMap::action_erase_event(const String &action, Ref<InputEvent> event) {
    Action *a = find_or_report(action, "action_erase_event");
    if (!a || event.is_null()) return;
    // Compares by input and not by object, so a newly made event with the same scancode removes
    // the stored one.
    a->events.erase(std::remove_if(a->events.begin(), a->events.end(),
                                   [&](const Ref<InputEvent> &e) { return e->matches(*event); }),
                    a->events.end());
}

bool InputMap::action_has_event(const String &action, Ref<InputEvent> event) const {
    const Action *a = find(action.std_str());
    if (!a || event.is_null()) return false;
    for (const Ref<InputEvent> &e : a->events)
        if (e->matches(*event)) return true;
    return false;
}

Array InputMap::get_action_list(const String &action) const {
    Array out;
    // An unknown action gives an empty array without an error.
    if (const Action *a = find(action.std_str()))
        for (const Ref<InputEvent> &e : a->events) out.append(from_object(e.ptr()));
    return out;
}

bool InputMap::event_is_action(InputEvent *event, const String &action) const {
    if (!event) return false;
    const Action *a = find(action.std_str());
    if (!a) {
        Log::error("InputMap: request for nonexistent action '" + action.std_str() + "'.");
        return false;
    }
    // An action event names its action itself, so the names decide and the event list is not
    // consulted: an event for "jump" triggers "jump" even if the map lists just a key for it.
    if (auto *ea = dynamic_cast<InputEventAction *>(event)) return ea->get_action() == action;
    for (const Ref<InputEvent> &e : a->events)
        if (e->matches(*event)) return true;
    return false;
}

void InputMap::clear() { actions_.clear(); }

// ---- Input ----

InputSingleton *InputSingleton::get() {
    static InputSingleton *s = new InputSingleton();
    return s;
}

bool InputSingleton::is_action_pressed(const String &action) const {
    // Uses find, not operator[], so asking about an action doesn't create a state for it.
    auto it = actions_.find(action.std_str());
    return it != actions_.end() && it->second.pressed;
}

bool InputSingleton::is_action_just_pressed(const String &action) const {
    auto it = actions_.find(action.std_str());
    // The action must still be held. If it is pressed and released in frame 7, this gives false
    // and is_action_just_released gives true for that frame.
    return it != actions_.end() && it->second.pressed && it->second.pressed_frame == input_frame();
}

bool InputSingleton::is_action_just_released(const String &action) const {
    auto it = actions_.find(action.std_str());
    return it != actions_.end() && !it->second.pressed && it->second.released_frame == input_frame();
}

// Records changes alone. An action pressed in frame 10 and again in frame 12 keeps frame 10, so a
// repeated press is not "just pressed" a second time. The frame of the opposite change is left
// untouched.
void InputSingleton::set_action(const std::string &action, bool pressed) {
    ActionState &s = actions_[action];
    if (s.pressed == pressed) return;
    s.pressed = pressed;
    (pressed ? s.pressed_frame : s.released_frame) = input_frame();
}

// Sets the state directly: no event is made, so neither the input map nor the listener takes part.
void InputSingleton::action_press(const String &action) { set_action(action.std_str(), true); }
void InputSingleton::action_release(const String &action) { set_action(action.std_str(), false); }

void InputSingleton::parse_input_event(InputEvent *event) {
    if (!event) {
        Log::error("Input::parse_input_event: the event is null.");
        return;
    }
    Ref<InputEvent> hold(event); // the listener may drop every other reference
    // A repeat of a held key doesn't touch the action state, but it still reaches the listener
    // below.
    if (!event->is_echo()) {
        InputMap *map = InputMap::get();
        Array actions = map->get_actions();
        for (int i = 0; i < actions.size(); ++i) {
            String action = actions[i];
            // The loop goes on after a hit because one event may belong to several actions.
            if (map->event_is_action(event, action)) set_action(action.std_str(), event->is_pressed());
        }
    }
    // Runs after the state is updated, so a listener that asks is_action_just_pressed already sees
    // this event.
    if (listener_) listener_(event);
}

// Held actions are forgotten, not released, so none of them reads as just released afterwards. The
// listener stays.
void InputSingleton::reset() { actions_.clear(); }

// ---- bindings ----

void InputEvent::_bind_methods() {
    bind_method<InputEvent>("is_pressed", &InputEvent::is_pressed);
    bind_method<InputEvent>("is_echo", &InputEvent::is_echo);
    bind_method<InputEvent>("is_action", &InputEvent::is_action);
    bind_method<InputEvent>("is_action_pressed", &InputEvent::is_action_pressed);
    bind_method<InputEvent>("is_action_released", &InputEvent::is_action_released);
}

void InputEventKey::_bind_methods() {
    const char *C = "InputEventKey";
    bind_method<InputEventKey>("get_scancode", &InputEventKey::get_scancode);
    bind_method<InputEventKey>("set_scancode", &InputEventKey::set_scancode);
    bind_method<InputEventKey>("set_pressed", &InputEventKey::set_pressed);
    bind_method<InputEventKey>("set_echo", &InputEventKey::set_echo);
    bind_property(C, "scancode", "set_scancode", "get_scancode");
    // The getter name is the one InputEvent binds; that call is virtual and so reaches this
    // class's own is_pressed.
    bind_property(C, "pressed", "set_pressed", "is_pressed");
    bind_property(C, "echo", "set_echo", "is_echo");
}

void InputEventAction::_bind_methods() {
    const char *C = "InputEventAction";
    bind_method<InputEventAction>("get_action", &InputEventAction::get_action);
    bind_method<InputEventAction>("set_action", &InputEventAction::set_action);
    bind_method<InputEventAction>("set_pressed", &InputEventAction::set_pressed);
    bind_property(C, "action", "set_action", "get_action");
    bind_property(C, "pressed", "set_pressed", "is_pressed");
}

void InputMap::_bind_methods() {
    // Repeats the header's default deadzone; the two must stay equal.
    bind_method<InputMap>("add_action", &InputMap::add_action, {Variant(0.5)});
    bind_method<InputMap>("erase_action", &InputMap::erase_action);
    bind_method<InputMap>("has_action", &InputMap::has_action);
    bind_method<InputMap>("get_actions", &InputMap::get_actions);
    bind_method<InputMap>("action_add_event", &InputMap::action_add_event);
    bind_method<InputMap>("action_erase_event", &InputMap::action_erase_event);
    bind_method<InputMap>("action_has_event", &InputMap::action_has_event);
    bind_method<InputMap>("get_action_list", &InputMap::get_action_list);
    bind_method<InputMap>("event_is_action", &InputMap::event_is_action);
}

void InputSingleton::_bind_methods() {
    bind_method<InputSingleton>("is_action_pressed", &InputSingleton::is_action_pressed);
    bind_method<InputSingleton>("is_action_just_pressed", &InputSingleton::is_action_just_pressed);
    bind_method<InputSingleton>("is_action_just_released", &InputSingleton::is_action_just_released);
    bind_method<InputSingleton>("action_press", &InputSingleton::action_press);
    bind_method<InputSingleton>("action_release", &InputSingleton::action_release);
    bind_method<InputSingleton>("parse_input_event", &InputSingleton::parse_input_event);
}

} // namespace eng
