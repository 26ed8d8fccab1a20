#pragma once
// The data pack's "input" service: the names of the keys bound to the game's actions, for prompts,
// and the hand-off of every input event to the player and the display.

#include "runtime/Script.hpp"

namespace datapack {

class InputScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/input.gd";

    static void register_class(); // registers the script class under kPath with its methods

    InputScript();
    eng::String get_input_string(const eng::String &action) const; // the bound key's name; "" for an unknown action
    void setKey(const eng::String &action, const eng::String &key);  // binds key to action

    // The engine's input callback: the event goes to the current player's `event_input`, then to
    // the display's, each only when it has the method.
    void input(const eng::Variant &event);
    int getForwardedCount() const; // events handed on so far

private:
    eng::Dictionary keys_;
    int forwarded_ = 0;
};

} // namespace datapack
