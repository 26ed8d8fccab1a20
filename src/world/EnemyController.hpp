#pragma once
// Places one enemy in the area, hands it its settings and saved state, and spawns it again on the
// game clock after a kill. Its record keeps the kill and the enemy's own state.

#include "core/Handle.hpp"

#include <Dictionary.hpp>
#include <Godot.hpp>
#include <Node2D.hpp>
#include <NodePath.hpp>

#include <cstdint>

namespace pelko {

class EnemyController : public godot::Node2D {
    GODOT_CLASS(EnemyController, godot::Node2D)
public:
    static void _register_methods();
    EnemyController();

    void _ready();
    void _physics_process(float delta);
    void saveData();
    void loadData();
    void spawnEnemy();
    void reSpawn();
    void onKilled();
    void onReady();

    // Properties set by the level scene.
    godot::String enemyResource;
    godot::String extraOption;
    float spawnTime = 240.0f;

private:
    bool ready() const; // the services were found: otherwise the controller is inert
    // The enemy this controller spawned last, while it is still the node at its path.
    godot::Node *currentEnemy() const;
    void writeRecord(bool full);

    Handle<> data;
    Handle<> loader;
    Handle<> spawn;
    godot::String saveName;
    godot::NodePath enemyPath;
    // The engine hands a freed enemy's name to the next node of that name, possibly another
    // controller's: the id tells them apart.
    uint64_t enemyId = 0;
    godot::Dictionary npcData;
    float timer = 0.0f;
    bool firstKill = true;
};

} // namespace pelko
