// The area's save and its small accessors.

#include "world/GameArea.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

namespace pelko {

void GameArea::saveData(bool full) {
    if (full) callByName(dataNode.get(), "setGameData", godot::String("areaName"), areaName);
    callByName(getPlayer(), "saveData", full);
    PelkoNative *root = PelkoNative::instance();
    callByName(root ? root->getMap() : nullptr, "saveData");
    callByName(loaderNode.get(), "saveData", full);
    // Enemies are saved by their controllers; tile objects, pickups and characters save nothing.
    callOnChildren(controllersContainer.get(), "saveData", false);
    callOnChildren(objectsContainer.get(), "saveData", true);
}

godot::String GameArea::getAreaName() { return areaName; }
double GameArea::getAreaTimer() { return areaTimer; }
bool GameArea::isDisableMiniMap() { return disableMiniMap; }

godot::Object *GameArea::getPlayer() { return has_node("Player") ? get_node("Player") : nullptr; }

void GameArea::showAreaName() {
    godot::Object *display = displayNode.get();
    if (!display) return;
    godot::String message = tr("AREA") + ":" + tr(areaName).to_upper();
    callByName(display, "showMessage", message);
}

} // namespace pelko
