#pragma once
// The engine singletons plug-ins fetch by name: "ResourceLoader", "Input", "Performance".

#include "runtime/Object.hpp"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace eng {

class InputEvent;

class ResourceLoaderSingleton : public Object {
public:
    static const char *class_name_static() { return "_ResourceLoader"; }
    const char *get_class_name() const override { return "_ResourceLoader"; }
    using Super = Object;
    static void _bind_methods();
    static ResourceLoaderSingleton *get();
};

// The held state of the input map's actions. Events pass through parse_input_event, which updates
// the state first and then hands the event to the listener (the data pack's input script).
class InputSingleton : public Object {
public:
    static const char *class_name_static() { return "Input"; }
    const char *get_class_name() const override { return "Input"; }
    using Super = Object;
    static void _bind_methods();
    static InputSingleton *get();

    bool is_action_pressed(const String &action) const;
    // True in the frame the press (release) happened in: the tree's frame counter, which is the
    // frame about to run between frames and the running one during it.
    bool is_action_just_pressed(const String &action) const;
    bool is_action_just_released(const String &action) const;
    void action_press(const String &action);
    void action_release(const String &action);
    // A null event is an engine error. Echoes never change the state.
    void parse_input_event(InputEvent *event);

    using EventListener = std::function<void(InputEvent *event)>;
    void set_event_listener(EventListener listener) { listener_ = std::move(listener); }

    void reset(); // every action released, the listener kept (tests)

private:
    struct ActionState {
        bool pressed = false;
        uint64_t pressed_frame = UINT64_MAX;
        uint64_t released_frame = UINT64_MAX;
    };
    std::unordered_map<std::string, ActionState> actions_;
    EventListener listener_;

    void set_action(const std::string &action, bool pressed);
};

class PerformanceSingleton : public Object {
public:
    static const char *class_name_static() { return "Performance"; }
    const char *get_class_name() const override { return "Performance"; }
    using Super = Object;
    static void _bind_methods();
    static PerformanceSingleton *get();

    enum Monitor {
        TIME_FPS = 0,             // frames per second the tree is stepped at
        TIME_PROCESS = 1,         // seconds of the last idle step
        TIME_PHYSICS_PROCESS = 2, // seconds of the last physics processing and step
        MEMORY_STATIC = 3,        // bytes the process has allocated
        MEMORY_DYNAMIC = 4,       // bytes of a pooled allocator: the stand-in has none, 0
        OBJECT_COUNT = 8,
        PHYSICS_2D_ACTIVE_OBJECTS = 20,
    };

    double get_monitor(int monitor) const; // an unknown monitor is an engine error and 0
    // A value answered instead of the measured one (tests).
    void set_monitor_override(int monitor, double value) { overrides_[monitor] = value; }
    void clear_monitor_overrides() { overrides_.clear(); }

private:
    std::map<int, double> overrides_;
};

} // namespace eng
