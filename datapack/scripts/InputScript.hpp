#pragma once
// The data pack's "input" service: the names of the keys bound to the game's actions, for prompts.

#include "runtime/Script.hpp"

namespace datapack {

class InputScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/input.gd";

    static void register_class(); // registers the script class under kPath with its methods

    InputScript();
    eng::String get_input_string(const eng::String &action) const; // the bound key's name; "" for an unknown action
    void setKey(const eng::String &action, const eng::String &key);  // binds key to action

private:
    eng::Dictionary keys_;
};

} // namespace datapack
