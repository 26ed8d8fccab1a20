#pragma once
// The data pack's "input" service: the game's input map (each action with the key that triggers
// it), the names of those keys for prompts, and the hand-off of every input event to the player
// and the display.

#include "runtime/Script.hpp"

namespace datapack {

class InputScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/input.gd";

    static void register_class(); // registers the script class under kPath with its methods

    // Puts the game's actions into the engine's input map (an action already there is kept as it is).
    void on_created() override;
    // Becomes the engine's input listener: every event that passes through Input comes here.
    void ready();

    // The name of the first key bound to the action ("E"); "" for an action without a key.
    eng::String get_input_string(const eng::String &action) const;
    void setKey(const eng::String &action, const eng::String &key); // the action's key is now that one

    // The event goes to the current player's `event_input`, then to the display's, each only when
    // it has the method.
    void input(const eng::Variant &event);
    int getForwardedCount() const; // events handed on so far

    static int64_t scancode_of(const eng::String &key); // 0 for a key name the pack does not know
    static eng::String key_name_of(int64_t scancode);  // "" for a code the pack does not know

private:
    int forwarded_ = 0;
};

} // namespace datapack
