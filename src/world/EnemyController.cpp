/*
 * Runs one enemy spawn point: it waits for the game clock, spawns, and waits again after a kill.
 * GameArea calls onReady after the loader's loadData; that reads the record and starts the physics
 * step, which spawns when due and then switches itself off until onKilled or reSpawn starts it
 * again. The spawned enemy is tracked by path and id, and the record also tells a Door about the
 * kill.
 */
#include "world/EnemyController.hpp"

#include "core/Calls.hpp"
#include "core/SavedValues.hpp"
#include "world/Spawning.hpp"

namespace pelko {

namespace {
// A state of a dead enemy would spawn it dead: it is no state to spawn with.
bool isDeadState(const godot::Dictionary &state) {
    // A state with no readable hp does not count as dead; hp 12 passes, hp 0 does not.
    double hp = 0;
    return savedNumber(state.get("hp"), hp) && hp <= 0;
}
} // namespace

void EnemyController::_register_methods() {
    godot::register_property("enemyResource", &EnemyController::enemyResource, godot::String(""));
    godot::register_property("extraOption", &EnemyController::extraOption, godot::String(""));
    godot::register_property("spawnTime", &EnemyController::spawnTime, 240.0f);
    godot::register_method("_ready", &EnemyController::_ready);
    godot::register_method("_physics_process", &EnemyController::_physics_process);
    godot::register_method("saveData", &EnemyController::saveData);
    godot::register_method("loadData", &EnemyController::loadData);
    godot::register_method("spawnEnemy", &EnemyController::spawnEnemy);
    godot::register_method("reSpawn", &EnemyController::reSpawn);
    godot::register_method("onKilled", &EnemyController::onKilled);
    godot::register_method("onReady", &EnemyController::onReady);
}

EnemyController::EnemyController() = default;

bool EnemyController::ready() const { return data && spawn; }

void EnemyController::_ready() {
    // Stopping here skips the switch-off below, which is why _physics_process checks ready()
    // itself.
    if (!takeControllerServices(data, loader, spawn, "!spawn")) return;
    saveName = controllerSaveName(spawn.get(), this);
    set_physics_process(false);
}

void EnemyController::_physics_process(float) {
    if (!ready()) return;
    // With spawnTime 240, a kill at clock 1000 brings the enemy back at 1240, while a timer of
    // -240 is due from clock 0 on.
    if (gameClock(data.get()) - timer >= spawnTime) {
        spawnEnemy();
        // Switched off even when nothing was spawned, so a failed spawn is not tried again on
        // every step.
        set_physics_process(false);
    }
}

void EnemyController::onReady() {
    if (!ready()) return;
    // Due at once, unless the record loaded next brings its own timer.
    timer = -spawnTime;
    loadData();
    // With spawnTime 0, an enemy that was killed once is not brought back here.
    if (firstKill || spawnTime > 0) set_physics_process(true);
}

void EnemyController::spawnEnemy() {
    if (!ready()) return;
    godot::Ref<godot::PackedScene> scene = loadSpawnScene(enemyResource);
    Handle<godot::Node> enemy(asObject(callByName(spawn.get(), "spawnEnemy", get_position(), scene)));
    if (!enemy) return;
    // Each call may run the enemy's scripts: the handle is asked again before the next one.
    callByName(enemy.get(), "setSpawning", true);
    callByName(enemy.get(), "setFirstKill", firstKill);
    callByName(enemy.get(), "setController", this);
    if (!extraOption.empty()) callByName(enemy.get(), "setExtraOption", extraOption);
    callByName(enemy.get(), "loadData", npcData);
    if (godot::Node *e = enemy.get()) {
        enemyPath = e->get_path();
        enemyId = e->get_instance_id();
    }
}

godot::Node *EnemyController::currentEnemy() const {
    // The lookup needs the tree, and the path is empty until the first spawn.
    if (enemyPath.is_empty() || !is_inside_tree() || !has_node(enemyPath)) return nullptr;
    godot::Node *node = get_node(enemyPath);
    return node && node->get_instance_id() == enemyId ? node : nullptr;
}

void EnemyController::reSpawn() {
    if (!ready()) return;
    if (godot::Node *old = currentEnemy()) {
        // Detached first: the replaced unit is removed, not killed, and reports nothing here.
        Handle<godot::Node> held(old);
        callByName(held.get(), "setController", godot::Variant());
        callByName(held.get(), "deSpawn");
    }
    // The new enemy comes on a later physics step; firstKill is untouched, as nothing was killed.
    timer = -spawnTime;
    set_physics_process(true);
}

void EnemyController::onKilled() {
    if (!ready()) return;
    // Set before the write, because Door opens on a stored firstKill of false.
    firstKill = false;
    writeRecord(false); // still the timer from before this kill
    if (spawnTime > 0) {
        timer = gameClock(data.get());
        set_physics_process(true);
    }
}

void EnemyController::saveData() {
    if (!ready()) return;
    writeRecord(true);
}

void EnemyController::writeRecord(bool full) {
    if (full) {
        if (godot::Node *enemy = currentEnemy()) {
            godot::Variant state = callByName(enemy, "saveData");
            if (state.get_type() == godot::Variant::DICTIONARY && !isDeadState(state)) npcData = state;
        }
    }
    godot::Dictionary record;
    record["timer"] = timer;
    record["firstKill"] = firstKill;
    // Left out after a kill, so a new controller that loads that record hands its enemy an empty
    // state.
    if (full) record["npcData"] = npcData;
    callByName(data.get(), "setGameData", saveName, record);
}

void EnemyController::loadData() {
    if (!ready()) return;
    if (!bool(callByName(data.get(), "hasGameData", saveName))) return;
    godot::Variant stored = callByName(data.get(), "getGameData", saveName);
    if (stored.get_type() != godot::Variant::DICTIONARY) return;
    godot::Dictionary record = stored;
    double t = 0;
    if (savedNumber(record.get("timer"), t)) timer = float(t);
    savedFlag(record.get("firstKill"), firstKill);
    godot::Variant state = record.get("npcData");
    if (state.get_type() == godot::Variant::DICTIONARY && !isDeadState(state)) npcData = state;
}

} // namespace pelko
