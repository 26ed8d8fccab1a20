#pragma once
// A door: opens on its first physics frame from saved state (its guarding enemy's first kill or a
// lever's value); the data pack opens and closes it by name afterwards.

#include "world/GameObject.hpp"

namespace pelko {

class Door : public GameObject {
    GODOT_CLASS(Door, GameObject)
public:
    static void _register_methods();
    Door();

    void _ready() override;
    void _physics_process(float delta);
    bool isOpen();
    bool isClosed();
    void open();
    void close();

    // Properties set by the level scene: saved-game keys of the guarding controller's record and
    // of a lever's value; empty for none.
    godot::String enemyString;
    godot::String leverString;

private:
    bool closed = true;
};

} // namespace pelko
