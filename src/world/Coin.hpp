#pragma once
// The collectible coin: taken once by the player's body, remembered in the saved-game store.

#include "world/GameObject.hpp"

namespace pelko {

class Coin : public GameObject {
    GODOT_CLASS(Coin, GameObject)
public:
    static void _register_methods();
    Coin();

    void _ready() override;
    void saveData() override;
    void loadData() override;
    void _onBodyEnter(godot::Object *body);

private:
    void collect(godot::Node *body);

    Handle<> achievementsCore;
};

} // namespace pelko
