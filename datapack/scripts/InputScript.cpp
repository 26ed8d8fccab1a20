#include "scripts/InputScript.hpp"

#include "scripts/ScriptUtil.hpp"

namespace datapack {

using eng::String;

void InputScript::register_class() {
    eng::HostScriptBuilder<InputScript>(kPath, "Node")
        .method("get_input_string", &InputScript::get_input_string)
        .method("setKey", &InputScript::setKey)
        .method("_input", &InputScript::input)
        .method("getForwardedCount", &InputScript::getForwardedCount);
}

InputScript::InputScript() {
    keys_["use"] = "E";
    keys_["jump"] = "Space";
    keys_["attack"] = "X";
    keys_["accept"] = "Enter";
    keys_["cancel"] = "Escape";
}

String InputScript::get_input_string(const String &action) const { return String(keys_.get(action, String())); }
void InputScript::setKey(const String &action, const String &key) { keys_[action] = key; }

void InputScript::input(const eng::Variant &event) {
    eng::Node *loader = root_child(owner(), "loader");
    if (!loader) return;
    ++forwarded_;
    // Looked up per event: the player is replaced at every level load.
    call_if(eng::to_object(loader->call("getPlayer")), "event_input", event);
    call_if(eng::to_object(loader->call("getHud")), "event_input", event);
}

int InputScript::getForwardedCount() const { return forwarded_; }

} // namespace datapack
