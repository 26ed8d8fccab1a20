#pragma once
// What moving platforms and spike traps share: a child that swings along a line on a sine curve,
// and the record that lets the swing go on from its saved phase when the area is built again.

#include "world/GameObject.hpp"

#include <Vector2.hpp>

namespace pelko {

class SwingObject : public GameObject {
public:
    void saveData() override;
    void loadData() override;

    void _physics_process(float delta);
    godot::Vector2 getPosition();
    void setMotion(godot::Vector2 value);
    void setCycle(float value);

protected:
    // Registers a method of this class under the registered class T's name.
    template <class T, class R, class B, class... A> static void registerAs(const char *name, R (B::*m)(A...)) {
        godot::register_method(name, static_cast<R (T::*)(A...)>(m));
    }

    Handle<godot::Node2D> moving;
    godot::Vector2 motion{0, 0};
    float cycle = 1.0f;
    float accum = 0.0f;
};

} // namespace pelko
