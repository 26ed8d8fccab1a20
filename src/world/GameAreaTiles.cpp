// The level from its tile layers: tile objects, placing scenes, the player and its start, bounds.

#include "world/GameArea.hpp"

#include "core/Calls.hpp"

#include <Position2D.hpp>
#include <TileMap.hpp>

#include <cmath>

namespace pelko {

namespace {
// The spike tile ids of the main tile map, in the order the scenes are loaded and placed.
const int kSpikeIds[4] = {13, 14, 5, 6};

// The destructible scene of a DestructibleMap id, or -1.
int destructibleIndex(int64_t id) {
    // The result indexes destructibleScenes, so it must stay within 0 to 3. An id that gives -1
    // spawns nothing, and its cell disappears with the layer.
    switch (id) {
    case 19: return 0;
    case 20: return 1;
    case 21: return 2;
    case 1: return 3;
    default: return -1;
    }
}
} // namespace

// Puts the object's origin on the top-left corner of the cell: cell (3, 2) with 8 × 8 cells gives
// (24, 16). That is a position in the layer's space used in the container's space, so the two
// agree only while layer and container share the same transform.
void GameArea::placeTileObject(const godot::Ref<godot::PackedScene> &scene, godot::TileMap *layer, const godot::Vector2 &cell) {
    godot::Node2D *statics = staticObjectsContainer.get();
    if (scene.is_null() || !layer || !statics) return;
    godot::Node *instance = scene->instance();
    auto *node = godot::Object::cast_to<godot::Node2D>(instance);
    if (!node) {
        // A root that cannot be placed never joins the tree, where nothing else would free it.
        if (instance) instance->queue_free();
        return;
    }
    node->set_position(cell * layer->get_cell_size());
    statics->add_child(node);
}

// The spike cells stay in the tile map, so getCell still reports them and the path graph treats
// them as filled.
void GameArea::spawnSpikes() {
    auto *tiles = godot::Object::cast_to<godot::TileMap>(tileMapLayer.get());
    if (!tiles) return;
    for (int i = 0; i < 4; ++i) {
        godot::Array cells = tiles->get_used_cells_by_id(kSpikeIds[i]);
        for (int64_t c = 0; c < cells.size(); ++c) placeTileObject(spikeScenes[i], tiles, cells[int(c)]);
    }
}

// Lava is read from the animated layer, not the main tile map, and is placed with that layer's own
// cell size.
void GameArea::spawnLava() {
    auto *anim = godot::Object::cast_to<godot::TileMap>(animMapLayer.get());
    if (!anim) return;
    godot::Array cells = anim->get_used_cells_by_id(1);
    for (int64_t c = 0; c < cells.size(); ++c) placeTileObject(lavaScene, anim, cells[int(c)]);
}

void GameArea::spawnDestructibles() {
    auto *layer = godot::Object::cast_to<godot::TileMap>(destructibleMapLayer.get());
    if (!layer) return;
    godot::Array cells = layer->get_used_cells();
    for (int64_t c = 0; c < cells.size(); ++c) {
        godot::Vector2 cell = cells[int(c)];
        int index = destructibleIndex(layer->get_cellv(cell));
        if (index >= 0) placeTileObject(destructibleScenes[index], layer, cell);
    }
    // Deletion waits until the end of the frame, so the layer pointer is still valid here, but it
    // must not be kept beyond this method.
    layer->queue_free();
    destructibleMapLayer.clear(); // the layer is on its way out: nothing may reach it again
}

// Returns the new child, which the container then owns, or null when the scene, the container or
// the instance is missing. Unlike placeTileObject it accepts a root that is not a Node2D and adds
// it without a position.
godot::Object *GameArea::spawnInto(Handle<godot::Node> &container, godot::Vector2 position,
                                   const godot::Ref<godot::PackedScene> &scene) {
    godot::Node *target = container.get();
    if (scene.is_null() || !target) return nullptr;
    godot::Node *node = scene->instance();
    if (!node) return nullptr;
    if (auto *n2d = godot::Object::cast_to<godot::Node2D>(node)) n2d->set_position(position);
    target->add_child(node);
    return node;
}

godot::Object *GameArea::spawnEnemy(godot::Vector2 position, godot::Ref<godot::PackedScene> scene) {
    return spawnInto(enemiesContainer, position, scene);
}
godot::Object *GameArea::spawnNpc(godot::Vector2 position, godot::Ref<godot::PackedScene> scene) {
    return spawnInto(npcsContainer, position, scene);
}
godot::Object *GameArea::spawnObject(godot::Vector2 position, godot::Ref<godot::PackedScene> scene) {
    return spawnInto(objectsContainer, position, scene);
}
godot::Object *GameArea::spawnPickup(godot::Vector2 position, godot::Ref<godot::PackedScene> scene) {
    return spawnInto(pickupsContainer, position, scene);
}

// A "Player" already placed in the level is kept where it stands; only a newly instanced one is
// moved to the starting position. getPlayer() looks the node up by that same name, so the root of
// the player scene has to be called "Player" to be found there.
void GameArea::spawnPlayer() {
    if (has_node("Player")) {
        playerNode.set(get_node("Player"));
    } else {
        // A data pack without a usable player scene gets no player, and the level goes on.
        godot::Node *player = playerScene.is_valid() ? playerScene->instance() : nullptr;
        if (!player) return;
        playerNode.set(player);
        if (auto *p2d = godot::Object::cast_to<godot::Node2D>(player)) p2d->set_position(getStartingPosition());
        add_child(player);
    }
    godot::Rect2 limits = getCameraLimits();
    callByName(playerNode.get(), "cameraSetLimits", limits.position.x, limits.position.y, limits.size.x,
               limits.size.y);
}

// Each axis is repaired on its own: a scale of (0, 2) becomes (1, 2).
godot::Vector2 GameArea::worldScale() {
    godot::Vector2 s = callByName(loaderNode.get(), "getVectorScale");
    // A scale of 0 or not finite would make the start position NaN, and it would be saved.
    if (!std::isfinite(s.x) || s.x == 0) s.x = 1;
    if (!std::isfinite(s.y) || s.y == 0) s.y = 1;
    return s;
}

void GameArea::printDebug(const godot::String &text) { callByName(displayNode.get(), "printDebug", text); }

// Tries the area-change markers first, looking for the one that leads back to the level the player
// came from, then the "StartingPosition" node, and last (0, 0). It reads the saved data, the areas
// container and the loader's scale, so those handles must be set before the player is spawned.
godot::Vector2 GameArea::getStartingPosition() {
    godot::Object *data = dataNode.get();
    if (data && bool(callByName(data, "hasGameData", godot::String("oldLevel")))) {
        godot::String oldLevel = callByName(data, "getGameData", godot::String("oldLevel"));
        printDebug(oldLevel);
        godot::Node *areas = areasContainer.get();
        for (int64_t i = 0; areas && i < areas->get_child_count(); ++i) {
            godot::Node *marker = areas->get_child(i);
            if (!marker || !marker->has_method("isAreaChange") || !bool(callByName(marker, "isAreaChange"))) continue;
            if (godot::String(callByName(marker, "getToLevel")) != oldLevel) continue;
            // Tells apart several passages to the same level. Without a stored extra value the
            // first marker that leads to the old level wins.
            if (bool(callByName(data, "hasGameData", godot::String("toLevelExtra")))) {
                godot::String extra = callByName(data, "getGameData", godot::String("toLevelExtra"));
                if (godot::String(callByName(marker, "getToLevelExtra")) != extra) continue;
            }
            auto *pos = godot::Object::cast_to<godot::Node2D>(marker->get_node("Position2D"));
            if (!pos) continue;
            // The global position includes the scale of the parents, while the player is placed in
            // the area's own units: a marker at (640, 320) under a scale of 2 gives (320, 160).
            godot::Vector2 result = pos->get_global_position() / worldScale();
            printDebug(godot::String::num(result.x) + ", " + godot::String::num(result.y));
            return result;
        }
    }
    // This node's position is already relative to the area, so it is not divided by the scale.
    if (has_node("StartingPosition")) {
        printDebug("getStartingPosition: fallback StartingPosition");
        auto *start = godot::Object::cast_to<godot::Node2D>(get_node("StartingPosition"));
        return start ? start->get_position() : godot::Vector2();
    }
    printDebug("getStartingPosition: Position not found!");
    return godot::Vector2();
}

// The minimum is taken for each axis separately, so the result may be a cell that is not in use:
// cells (5, 1) and (2, 7) give (2, 1). With no cells the start value (9999, 9999) remains;
// together with the (-9999, -9999) of getBottomRightTile it tells buildPathGraph that there is no
// grid.
godot::Vector2 GameArea::getTopLeftTile() {
    godot::Vector2 tl(9999, 9999);
    auto *tiles = godot::Object::cast_to<godot::TileMap>(tileMapLayer.get());
    if (!tiles) return tl;
    godot::Array cells = tiles->get_used_cells();
    for (int64_t i = 0; i < cells.size(); ++i) {
        godot::Vector2 c = cells[int(i)];
        tl.x = std::min(tl.x, c.x);
        tl.y = std::min(tl.y, c.y);
    }
    return tl;
}

// The result is the last used column and row themselves, not one past them.
godot::Vector2 GameArea::getBottomRightTile() {
    godot::Vector2 br(-9999, -9999);
    auto *tiles = godot::Object::cast_to<godot::TileMap>(tileMapLayer.get());
    if (!tiles) return br;
    godot::Array cells = tiles->get_used_cells();
    for (int64_t i = 0; i < cells.size(); ++i) {
        godot::Vector2 c = cells[int(i)];
        br.x = std::max(br.x, c.x);
        br.y = std::max(br.y, c.y);
    }
    return br;
}

// With 8-unit cells in columns 0 to 39 the right limit is 39 × 8 = 312, not 320. Without cells the
// start values remain, with left greater than right.
godot::Rect2 GameArea::getCameraLimits() {
    // Position holds (left, top) and size holds (right, bottom): the top-left corners of the
    // outermost cells, as the player's camera takes them.
    float left = 9999, top = 9999, right = -9999, bottom = -9999;
    auto *tiles = godot::Object::cast_to<godot::TileMap>(tileMapLayer.get());
    if (tiles) {
        godot::Vector2 size = tiles->get_cell_size();
        godot::Array cells = tiles->get_used_cells();
        for (int64_t i = 0; i < cells.size(); ++i) {
            godot::Vector2 p = godot::Vector2(cells[int(i)]) * size;
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    }
    return godot::Rect2(left, top, right, bottom);
}

// An empty cell and a missing tile map both give -1.
int64_t GameArea::getCell(godot::Vector2 cell) {
    auto *tiles = godot::Object::cast_to<godot::TileMap>(tileMapLayer.get());
    return tiles ? tiles->get_cellv(cell) : -1;
}

// Any flip or transposition of the cell is reset, and an id of -1 empties it. Only the tile map
// changes: findPath goes on using the points of the last graph build.
void GameArea::setCell(godot::Vector2 cell, int64_t id) {
    if (auto *tiles = godot::Object::cast_to<godot::TileMap>(tileMapLayer.get())) tiles->set_cellv(cell, id, false, false, false);
}

} // namespace pelko
