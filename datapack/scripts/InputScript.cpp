/*
 * Keeps a key for each action in the engine's input map and translates between key names and the
 * engine's scancodes in both directions. on_created fills the map from the table of default
 * bindings through setKey, and ready installs a listener that turns an engine event into a call of
 * the owner's "_input" method. That call arrives in input, which asks the "loader" node for the
 * current player and display and offers the event to both.
 */
#include "scripts/InputScript.hpp"

#include "runtime/world/Input.hpp"
#include "scripts/ScriptUtil.hpp"

namespace datapack {

using eng::String;

namespace {

// The game's actions and their keys; an empty key leaves the action to other inputs.
const char *const kBindings[][2] = {
    {"move_left", "Left"},   {"move_right", "Right"}, {"look_up", "Up"},        {"look_down", "Down"},
    {"jump", "Space"},       {"attack", "X"},         {"shuriken", "C"},        {"use", "E"},
    {"accept", "Enter"},     {"cancel", "Escape"},    {"fps", "F9"},            {"perf", "F10"},
    {"devconsole", "F12"},   {"zoom_in", "Plus"},     {"zoom_out", "Minus"},    {"dev_f1", "F1"},
    {"dev_f2", "F2"},        {"dev_f3", "F3"},        {"dev_f4", "F4"},         {"dev_f5", "F5"},
    {"dev_f6", "F6"},
};

// The engine's key codes: printable keys are their character, the others sit above 2^24.
const struct {
    const char *name;
    int64_t code;
} kSpecialKeys[] = {
    {"Escape", 16777217}, {"Enter", 16777221}, {"Left", 16777231}, {"Up", 16777232}, {"Right", 16777233},
    {"Down", 16777234},   {"Space", 32},       {"Plus", 43},       {"Minus", 45},
};
// The function keys run on without gaps from here, so F5 is 16777244 + 4 = 16777248.
const int64_t kF1 = 16777244;

} // namespace

int64_t InputScript::scancode_of(const String &key) {
    std::string k = key.std_str();
    for (const auto &s : kSpecialKeys)
        if (k == s.name) return s.code;
    // A digit or capital letter is its own code, so "E" gives 69; a lower-case "e" matches nothing
    // and ends at 0.
    if (k.size() == 1 && ((k[0] >= 'A' && k[0] <= 'Z') || (k[0] >= '0' && k[0] <= '9'))) return k[0];
    if (k.size() >= 2 && k[0] == 'F') {
        int n = std::atoi(k.c_str() + 1);
        // Rebuilding the name rejects spellings that atoi lets through: "F05" parses to 5 but is
        // not "F5", so it gives 0.
        if (n >= 1 && n <= 12 && k == "F" + std::to_string(n)) return kF1 + n - 1;
    }
    return 0;
}

String InputScript::key_name_of(int64_t code) {
    for (const auto &s : kSpecialKeys)
        if (code == s.code) return s.name;
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return String(std::string(1, char(code)));
    if (code >= kF1 && code < kF1 + 12) return String(("F" + std::to_string(code - kF1 + 1)).c_str());
    return String();
}

void InputScript::register_class() {
    eng::HostScriptBuilder<InputScript>(kPath, "Node")
        .method("_ready", &InputScript::ready)
        .method("get_input_string", &InputScript::get_input_string)
        .method("setKey", &InputScript::setKey)
        .method("_input", &InputScript::input)
        .method("getForwardedCount", &InputScript::getForwardedCount);
}

void InputScript::on_created() {
    eng::InputMap *map = eng::InputMap::get();
    for (const auto &b : kBindings) {
        if (map->has_action(b[0])) continue;
        map->add_action(b[0]);
        setKey(b[0], b[1]);
    }
}

void InputScript::ready() {
    // The listener captures the id and not this script, so it holds no pointer that could go
    // stale.
    uint64_t self = owner() ? owner()->get_instance_id() : 0;
    // By id: a listener that outlives this node finds it gone and hands nothing on.
    eng::InputSingleton::get()->set_event_listener([self](eng::InputEvent *event) {
        if (eng::Object *o = eng::ObjectDB::get(self)) o->call("_input", eng::from_object(event));
    });
}

String InputScript::get_input_string(const String &action) const {
    eng::InputMap *map = eng::InputMap::get();
    if (!map->has_action(action)) return String();
    eng::Array events = map->get_action_list(action);
    // The first key event decides, even when its code has no name here and the answer is "";
    // events of other kinds are passed over.
    for (int i = 0; i < events.size(); ++i)
        if (auto *key = eng::to_object_as<eng::InputEventKey>(events[i])) return key_name_of(key->get_scancode());
    return String();
}

void InputScript::setKey(const String &action, const String &key) {
    eng::InputMap *map = eng::InputMap::get();
    if (!map->has_action(action)) map->add_action(action);
    eng::Array events = map->get_action_list(action);
    // Key events alone are taken off the action; its bindings of other kinds stay.
    for (int i = 0; i < events.size(); ++i)
        if (auto *old = eng::to_object_as<eng::InputEventKey>(events[i]))
            map->action_erase_event(action, eng::Ref<eng::InputEvent>(old));
    int64_t code = scancode_of(key);
    // The old keys are gone by now, so an empty or unknown key name leaves the action without a
    // key.
    if (code == 0) return;
    eng::Ref<eng::InputEventKey> ev(new eng::InputEventKey());
    ev->set_scancode(int(code));
    map->action_add_event(action, ev);
}

void InputScript::input(const eng::Variant &event) {
    eng::Node *loader = root_child(owner(), "loader");
    if (!loader) return;
    // Counts an event once when there is a loader, whether or not the player or the display takes
    // it.
    ++forwarded_;
    // Looked up per event: the player is replaced at every level load.
    call_if(eng::to_object(loader->call("getPlayer")), "event_input", event);
    call_if(eng::to_object(loader->call("getHud")), "event_input", event);
}

int InputScript::getForwardedCount() const { return forwarded_; }

} // namespace datapack
