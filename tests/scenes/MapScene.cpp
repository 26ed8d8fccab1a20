/*
 * Finds a map area's layers and containers by child name, and registers both script doubles under
 * their paths with the methods that callers reach by name.
 */
#include "MapScene.hpp"

namespace scenes {

godot::Variant MapArea::child(const char *name) {
    eng::Node *n = dynamic_cast<eng::Node *>(owner())->get_node_or_null(eng::NodePath(name));
    return n ? eng::from_object(n) : godot::Variant();
}

void registerMapDoubles() {
    // A second call returns early, so several tests may each call this without registering a path
    // twice.
    static bool done = false;
    if (done) return;
    done = true;
    eng::HostScriptBuilder<MapArea>(MapArea::kPath, "Node2D")
        .method("getTileMap", &MapArea::getTileMap)
        .method("getSecretMap", &MapArea::getSecretMap)
        .method("getAnimMap", &MapArea::getAnimMap)
        .method("getEnemies", &MapArea::getEnemies)
        .method("getNpcs", &MapArea::getNpcs)
        .method("getPickups", &MapArea::getPickups)
        .method("getObjects", &MapArea::getObjects)
        .method("getAreaName", &MapArea::getAreaName);
    eng::HostScriptBuilder<ToneLayer>(ToneLayer::kPath, "CanvasLayer").method("getColorTone", &ToneLayer::getColorTone);
}

} // namespace scenes
