#pragma once
// The base of the world objects: type and save name, service nodes, spawn marks, used flag, and
// the virtual operations the engine and the area reach by name.

#include "core/Handle.hpp"

#include <AnimationPlayer.hpp>
#include <Godot.hpp>
#include <Node2D.hpp>

namespace pelko {

class GameObject : public godot::Node2D {
    GODOT_CLASS(GameObject, godot::Node2D)
public:
    static void _register_methods();
    GameObject();
    virtual ~GameObject();

    // Virtual operations, registered under their names so each kind's own version answers.
    virtual void _ready();
    virtual void saveData();
    virtual void loadData();

    godot::String getType();
    godot::String getSaveName();
    godot::String getSpawnedBy();
    bool getGivesScore();
    bool isUsed();
    void setController(godot::Object *controller);
    void setFirst(bool value);
    void setSpawnedBy(godot::String name);
    void setSpawning(bool value);
    void setUsed(bool value);
    void setGivesScore(bool value);
    void deSpawn();

protected:
    // The base step of every kind's _ready; false when it stopped at a failure mark.
    bool readyBase();
    // Plays an animation the way every world object starts one.
    void playAnimation(const char *name);
    // Hands a hostile projectile to the area; one the area did not take is freed, not left behind.
    void addProjectile(godot::Node *projectile);

    Handle<> data;
    Handle<> loader;
    Handle<> spawn;
    Handle<> controller;
    Handle<godot::AnimationPlayer> animPlayer;
    godot::String typeName = "gameobject";
    godot::String saveName;
    godot::String spawnerName;
    bool used = false;
    bool first = false;
    bool givesScore = true;
};

} // namespace pelko
