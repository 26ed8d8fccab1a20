#include "scripts/InputScript.hpp"

namespace datapack {

using eng::String;

void InputScript::register_class() {
    eng::HostScriptBuilder<InputScript>(kPath, "Node")
        .method("get_input_string", &InputScript::get_input_string)
        .method("setKey", &InputScript::setKey);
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

} // namespace datapack
