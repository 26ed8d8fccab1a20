#pragma once
// One level: its containers and layers, the scenes it instances, the camera, the player, the path
// graph, the loading hand-shake and the area's save. Split by concern over several files.

#include "core/Handle.hpp"

#include <AStar.hpp>
#include <Godot.hpp>
#include <Node2D.hpp>
#include <PackedScene.hpp>

namespace godot {
class TileMap;
}

namespace pelko {

class GameArea : public godot::Node2D {
    GODOT_CLASS(GameArea, godot::Node2D)
public:
    static void _register_methods();
    GameArea();
    ~GameArea();
    void _init();

    // Lifecycle and saving.
    void loadStage();
    void _ready();
    void _physics_process(float delta);
    void saveData(bool full);
    void resize();
    godot::String getAreaName();
    double getAreaTimer();
    godot::Object *getPlayer();
    bool isDisableMiniMap();
    void showAreaName();

    // Level from tiles, the player and its start, bounds and single tiles.
    void spawnSpikes();
    godot::Object *spawnEnemy(godot::Vector2 position, godot::Ref<godot::PackedScene> scene);
    godot::Object *spawnNpc(godot::Vector2 position, godot::Ref<godot::PackedScene> scene);
    godot::Object *spawnObject(godot::Vector2 position, godot::Ref<godot::PackedScene> scene);
    godot::Object *spawnPickup(godot::Vector2 position, godot::Ref<godot::PackedScene> scene);
    void spawnPlayer();
    godot::Vector2 getStartingPosition();
    godot::Vector2 getTopLeftTile();
    godot::Vector2 getBottomRightTile();
    godot::Rect2 getCameraLimits();
    int64_t getCell(godot::Vector2 cell);
    void setCell(godot::Vector2 cell, int64_t id);
    godot::PoolVector2Array findPath(godot::Vector2 from, godot::Vector2 to);

    // The camera.
    void cameraInit(godot::Vector2 position);
    void cameraSetSpeed(double speed);
    void cameraDisableDrag();
    void cameraEnableDrag();
    void cameraCustomDrag(godot::Rect2 margins);
    void cameraMoveAbsolute(godot::Vector2 to);
    void cameraMoveRelative(godot::Vector2 by);
    void cameraSetZoom(godot::Vector2 zoom);
    godot::Object *cameraGet();
    godot::Object *cameraGetCtrl();

    // Test and benchmark seam: the area's path graph.
    godot::AStar *pathGraphForTests() const { return pathGraph.ptr(); }

    // Properties set by the level scene.
    godot::String areaName;
    godot::String musicTheme;
    float fadeIn = 0.0f;
    bool disableMiniMap = false;

private:
    void findServices();
    void loadScenes();
    void findContainers();
    void warnOffsetContainers();
    // Calls a method without arguments on every child of a container, in child order.
    void callOnChildren(godot::Node *container, const char *method, bool onlyWhereDefined);
    void placeTileObject(const godot::Ref<godot::PackedScene> &scene, godot::TileMap *layer, const godot::Vector2 &cell);
    void spawnLava();
    void spawnDestructibles();
    godot::Object *spawnInto(Handle<godot::Node> &container, godot::Vector2 position,
                             const godot::Ref<godot::PackedScene> &scene);
    godot::Vector2 worldScale();
    void printDebug(const godot::String &text);
    void buildPathGraph();
    void addPathPoint(int a, int b);
    bool pathPointId(godot::Vector2 position, int64_t &id);

    godot::Ref<godot::AStar> pathGraph;
    Handle<> achievementsCore;
    Handle<> dataNode;
    Handle<> loaderNode;
    Handle<godot::Node> areasContainer;
    Handle<godot::Node> controllersContainer;
    Handle<godot::Node> enemiesContainer;
    Handle<godot::Node> npcsContainer;
    Handle<godot::Node> objectsContainer;
    Handle<godot::Node> pickupsContainer;
    Handle<godot::Node2D> staticObjectsContainer;
    Handle<> displayNode;
    Handle<godot::Node> cameraController;
    Handle<godot::Node> camera;
    Handle<godot::Node> playerNode;
    Handle<godot::Node> behaviourScript;
    Handle<godot::Node2D> spellsContainer;
    Handle<godot::Node> animMapLayer;
    Handle<godot::Node> secretMapLayer;
    Handle<godot::Node> tileMapLayer;
    Handle<godot::Node> destructibleMapLayer;
    godot::Ref<godot::PackedScene> spikeScenes[4];
    godot::Ref<godot::PackedScene> lavaScene;
    godot::Ref<godot::PackedScene> playerScene;
    godot::Ref<godot::PackedScene> destructibleScenes[4];
    int32_t gridOriginX = 0;
    int32_t gridOriginY = 0;
    int32_t gridWidth = 0;  // row stride of the point ids
    int32_t gridHeight = 0; // rows of points
    double areaTimer = 0.0;
    float loadingTimer = 0.0f;
    bool loadingDone = false;
};

} // namespace pelko
