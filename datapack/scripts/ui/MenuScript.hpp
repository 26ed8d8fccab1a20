#pragma once
// The display's menus ("MainMenu", "ContMenu", "SaveMenu", "RestMenu", "VendorMenu",
// "GameOverMenu" under "Root/Hud"): a menu is shown while active and takes every input event then.
// What "accept" and "cancel" do depends on which menu it is, told by its node name, the name the
// display finds it by.

#include "runtime/Script.hpp"

namespace datapack {

class MenuScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/ui/menu.gd";

    static void register_class(); // registers the script class under kPath with its methods

    void setActive(bool active, bool from_save_area); // shown while active; the second flag is kept
    // False while inactive. While active the event is consumed: "accept" on the continue screen
    // calls the player's `onGameContinue`, on the save menu saves the game (the area's record, the
    // level, the disk, the achievements), on the vendor's menu sells the player its next better
    // sword for one gold, on the game-over screen starts the level anew; "move_left" and
    // "move_right" on the save menu teleport the player to the previous or next save area; "cancel"
    // closes the menus that allow it.
    bool event_input(const eng::Variant &event);
    bool isActive() const;            // the menu is up
    bool getFromSaveArea() const;     // setActive's second argument, last time
    eng::String getLastAction() const; // "accept", "cancel", "previous", "next" or "" for the last event taken
    int getEventCount() const;        // events taken while active

private:
    bool active_ = false;
    bool from_save_area_ = false;
    eng::String last_action_;
    int events_ = 0;

    eng::String name() const;
    void accept();
};

} // namespace datapack
