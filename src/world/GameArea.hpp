/*
 * Runs one level as a Godot node that reaches its containers, layers and services through handles,
 * fetching the node again at each use and testing or passing on a null result. Tile layers become
 * children of the static object container, while spawned scenes go into the enemy, character,
 * object or pickup container; look-ups, activation and removal then walk those children in order.
 * Path finding depends on buildPathGraph having filled the graph from the main tile map, and the
 * grid origin and width must stay those of that build. Events specific to a level are passed to
 * the behaviour script through hooks.
 */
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
    // Both ends snap to the nearest half-cell point, with 8 units to a cell: for a grid origin of
    // (0, 0), (21, 13) becomes grid point (5, 3), which comes back as (20, 12). The path is empty
    // when an end lies outside the grid, has no point there, or cannot be joined to the other.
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

    // Containers, layers and look-ups in them.
    godot::Object *getEnemies();
    godot::Object *getNpcs();
    godot::Object *getObjects();
    godot::Object *getStaticObjects();
    godot::Object *getPickups();
    godot::Object *getTileMap();
    godot::Object *getAnimMap();
    godot::Object *getSecretMap();
    int64_t getEnemyCount();
    godot::Object *getEnemy(godot::String name);
    godot::Object *getNpc(godot::String name);
    // The name "player" is reserved and tested first; after that a character hides an enemy of the
    // same name.
    godot::Object *getUnit(godot::String name);
    godot::Object *getBoss();
    godot::Object *getObject(godot::String path);
    godot::Object *getObjectByType(godot::String type);
    godot::Object *getDoor();
    godot::Object *getLever();
    godot::Object *getSaveArea();
    // Returns the last enemy in child order that is strictly closer than the distance, which need
    // not be the nearest one; null when none is.
    godot::Object *getEnemyNear(godot::Vector2 position, float distance);
    godot::Object *getObjectNear(godot::Vector2 position, float distance);
    godot::Object *getObjectNearByType(godot::String type, godot::Vector2 position, float distance);
    // Steps in child order from the object within 32 units of the position and wraps to the first.
    // With levers at x = 0, 100 and 200, x = 100 gives the one at 200, and x = 200 gives the one
    // at 0.
    godot::Object *getNextObjectByType(godot::String type, godot::Vector2 position);
    godot::Object *getNextDoor(godot::Vector2 position);
    godot::Object *getNextLever(godot::Vector2 position);
    // Steps over discovered save areas only. Unlike the door and lever steps it has no fallback to
    // the first one: the result is null without a discovered save area near the position, or
    // without a second one to go to.
    godot::Object *getNextSaveArea(godot::Vector2 position);
    godot::Object *getPrevSaveArea(godot::Vector2 position);

    // Activation, removal, projectiles and the behaviour script's hooks.
    bool canActivateNear(godot::Vector2 position);
    void onActivateNear(godot::Vector2 position);
    void enableObject(godot::String path);
    void disableObject(godot::String path);
    void despawnObjectsByType(godot::String type);
    void despawnSpawnedBy(godot::String name);
    void addSpell(godot::Object *spell);
    bool customEvent(int64_t id);
    void onPlayerHit(int64_t value);
    void onActivateObject(godot::Object *object);
    void skipCutscene();
    godot::String musicTrack();

    // Test and benchmark seam: the area's path graph.
    godot::AStar *pathGraphForTests() const { return pathGraph.ptr(); }

    // Properties set by the level scene.
    godot::String areaName;
    // The answer of musicTrack() when the behaviour script does not offer its own musicTrack hook.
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
    // The metadata "type" equals the type as engine values; a child without it never matches.
    static bool hasType(const godot::Node *child, const godot::String &type);
    godot::Node *objectAt(const godot::String &path);
    godot::Object *nodeNamed(godot::Node *container, const godot::String &name);
    godot::Object *lastNear(godot::Node *container, const godot::String *type, godot::Vector2 position, float distance);
    godot::Object *stepSaveArea(godot::Vector2 position, bool forwards);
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
    // Saved without asking whether saveData exists, so each child here is expected to have it.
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
    // Valid only until spawnDestructibles has turned its cells into objects; the layer is then
    // freed and this handle cleared.
    Handle<godot::Node> destructibleMapLayer;
    // Runs parallel to the spike tile ids in GameAreaTiles.cpp: the scene at an index is placed on
    // the cells of the id at that index.
    godot::Ref<godot::PackedScene> spikeScenes[4];
    godot::Ref<godot::PackedScene> lavaScene;
    godot::Ref<godot::PackedScene> playerScene;
    godot::Ref<godot::PackedScene> destructibleScenes[4];
    // First used column and row of the main tile map, in cells. For columns 2 to 5 the origin is 2
    // and the width 2 × 3 + 1 = 7, so grid x runs from 0 to 6 and point (3, 2) has id 3 + 2 × 7 =
    // 17.
    int32_t gridOriginX = 0;
    int32_t gridOriginY = 0;
    int32_t gridWidth = 0;  // row stride of the point ids
    int32_t gridHeight = 0; // rows of points
    double areaTimer = 0.0;
    float loadingTimer = 0.0f;
    bool loadingDone = false;
};

} // namespace pelko
