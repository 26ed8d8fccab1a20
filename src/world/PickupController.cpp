/*
 * Spawns a pickup into the area, waits until that pickup reports that it was taken, and spawns the
 * next after spawnTime on the game clock. _ready finds the services and leaves the physics step
 * off; onReady then loads the saved state and turns it on. The step runs only while a spawn is
 * due: it switches itself off after spawning, and onTaken switches it on again. The time of the
 * last taking and the first flag are kept in the game data under saveName.
 */
#include "world/PickupController.hpp"

#include "core/Calls.hpp"
#include "core/SavedValues.hpp"
#include "world/Spawning.hpp"

#include <Dictionary.hpp>

namespace pelko {

void PickupController::_register_methods() {
    godot::register_property("resource", &PickupController::resource, godot::String(""));
    godot::register_property("spawnTime", &PickupController::spawnTime, 120.0);
    godot::register_property("givesScore", &PickupController::givesScore, true);
    godot::register_property("spawnMask", &PickupController::spawnMask, int32_t(0));
    godot::register_method("_ready", &PickupController::_ready);
    godot::register_method("_physics_process", &PickupController::_physics_process);
    godot::register_method("saveData", &PickupController::saveData);
    godot::register_method("loadData", &PickupController::loadData);
    godot::register_method("spawnPickup", &PickupController::spawnPickup);
    godot::register_method("onReady", &PickupController::onReady);
    godot::register_method("onTaken", &PickupController::onTaken);
}

PickupController::PickupController() = default;

// The other entry points ask this first. The excluded flag matters because queue_free removes the
// node only later, and calls can still arrive until then.
bool PickupController::ready() const { return data && area && !excluded; }

void PickupController::_ready() {
    if (!takeControllerServices(data, loader, area, "!area")) return;
    saveName = controllerSaveName(area.get(), this);
    if (!modeAllowed()) {
        excluded = true;
        queue_free();
    }
    set_physics_process(false);
}

// Mask 0 allows every mode, and so does game data without a mode. Otherwise bit n stands for mode
// n: mask 5 is binary 101, so modes 0 and 2 pass and mode 1 does not.
bool PickupController::modeAllowed() const {
    if (spawnMask == 0 || !bool(callByName(data.get(), "hasGameData", godot::String("mode")))) return true;
    // A saved mode outside the mask's 32 bits names no bit of it.
    int64_t mode = callByName(data.get(), "getGameData", godot::String("mode"));
    // The range is tested before the shift, since shifting 32 bits by a negative count or by 32
    // and more is undefined. The unsigned cast makes bit 31 an ordinary bit.
    return mode >= 0 && mode < 32 && (uint32_t(spawnMask) >> mode & 1u);
}

void PickupController::_physics_process(float) {
    if (!ready()) return;
    // With timer at 300 and spawnTime at 120, the next pickup comes once the clock reaches 420.
    if (float(double(gameClock(data.get())) - timer) >= spawnTime) {
        spawnPickup();
        set_physics_process(false);
    }
}

void PickupController::onReady() {
    if (!ready()) return;
    // Makes the first pickup due at once: at clock 0 the elapsed time is 0 - (-120) = 120. It must
    // come before loadData, which can replace it with the saved time.
    timer = -spawnTime;
    loadData();
    // With a spawnTime of 0 or less the clock never starts, and a pickup appears only when
    // spawnPickup is called directly.
    if (spawnTime > 0) set_physics_process(true);
}

// spawnAllowed keeps it to one pickup at a time: it is cleared at the end here and set again by
// onTaken.
void PickupController::spawnPickup() {
    if (!ready() || !spawnAllowed) return;
    godot::Ref<godot::PackedScene> scene = loadSpawnScene(resource);
    Handle<> pickup(asObject(callByName(area.get(), "spawnPickup", get_position(), scene)));
    // Each call may run the pickup's scripts: the handle is asked again before the next one.
    callByName(pickup.get(), "setSpawning", true);
    // first is passed on but not cleared here; only onTaken clears it, so a first pickup that was
    // placed and never taken still counts as first after a save and load.
    callByName(pickup.get(), "setFirst", first);
    callByName(pickup.get(), "setGivesScore", givesScore);
    callByName(pickup.get(), "setController", this);
    spawnAllowed = false;
}

void PickupController::onTaken() {
    if (!ready()) return;
    timer = double(callByName(data.get(), "getGameTime"));
    first = false;
    spawnAllowed = true;
    if (spawnTime > 0) set_physics_process(true);
}

// spawnAllowed is not saved. The timer does not move when a pickup is placed, so one left standing
// at the save is already due again after loading.
void PickupController::saveData() {
    if (!ready()) return;
    godot::Dictionary record;
    record["timer"] = timer;
    record["first"] = first;
    callByName(data.get(), "setGameData", saveName, record);
}

void PickupController::loadData() {
    if (!ready()) return;
    if (!bool(callByName(data.get(), "hasGameData", saveName))) return;
    godot::Variant stored = callByName(data.get(), "getGameData", saveName);
    if (stored.get_type() != godot::Variant::DICTIONARY) return;
    godot::Dictionary record = stored;
    savedNumber(record.get("timer"), timer);
    savedFlag(record.get("first"), first);
}

} // namespace pelko
