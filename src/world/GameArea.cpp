// The area's registration, construction and lifecycle.

#include "world/GameArea.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"
#include "core/Resources.hpp"

#include <SceneTree.hpp>
#include <Viewport.hpp>

namespace pelko {

namespace {
// The position in this list is the index into spikeScenes: 0 bottom, 1 top, 2 left, 3 right.
// loadScenes walks exactly four entries, so a change of length or order must be carried into that
// loop and into whatever reads spikeScenes by index.
const char *const kSpikeScenes[4] = {
    "res://scenes/objects/spikeBottom.tscn", "res://scenes/objects/spikeTop.tscn",
    "res://scenes/objects/spikeLeft.tscn", "res://scenes/objects/spikeRight.tscn"};
const char *const kLavaScene = "res://scenes/objects/lava.tscn";
const char *const kPlayerScene = "res://scenes/player.tscn";
// The same rule holds here: 0 left, 1 centre, 2 right and 3 the main top piece keep their index in
// destructibleScenes.
const char *const kDestructibleScenes[4] = {
    "res://scenes/objects/destructiblePlatformLeft.tscn", "res://scenes/objects/destructiblePlatformCenter.tscn",
    "res://scenes/objects/destructiblePlatformRight.tscn", "res://scenes/objects/destructibleMainTop.tscn"};
} // namespace

// Scripts and signals reach the area through these strings, not through the C++ names. The
// on_resized connection made in _ready, for one, calls "resize" and would find no method without
// its entry here.
void GameArea::_register_methods() {
    godot::register_signal<GameArea>("PlayerDeath");
    godot::register_property("areaName", &GameArea::areaName, godot::String(""));
    godot::register_property("musicTheme", &GameArea::musicTheme, godot::String(""));
    godot::register_property("fadeIn", &GameArea::fadeIn, 0.0f);
    godot::register_property("disableMiniMap", &GameArea::disableMiniMap, false);

    godot::register_method("_ready", &GameArea::_ready);
    godot::register_method("_physics_process", &GameArea::_physics_process);
    godot::register_method("cameraInit", &GameArea::cameraInit);
    godot::register_method("cameraSetSpeed", &GameArea::cameraSetSpeed);
    godot::register_method("cameraDisableDrag", &GameArea::cameraDisableDrag);
    godot::register_method("cameraEnableDrag", &GameArea::cameraEnableDrag);
    godot::register_method("cameraCustomDrag", &GameArea::cameraCustomDrag);
    godot::register_method("cameraMoveAbsolute", &GameArea::cameraMoveAbsolute);
    godot::register_method("cameraMoveRelative", &GameArea::cameraMoveRelative);
    godot::register_method("cameraSetZoom", &GameArea::cameraSetZoom);
    godot::register_method("cameraGet", &GameArea::cameraGet);
    godot::register_method("cameraGetCtrl", &GameArea::cameraGetCtrl);
    godot::register_method("getCameraLimits", &GameArea::getCameraLimits);
    godot::register_method("getTopLeftTile", &GameArea::getTopLeftTile);
    godot::register_method("getBottomRightTile", &GameArea::getBottomRightTile);
    godot::register_method("getStartingPosition", &GameArea::getStartingPosition);
    godot::register_method("canActivateNear", &GameArea::canActivateNear);
    godot::register_method("onActivateNear", &GameArea::onActivateNear);
    godot::register_method("isDisableMiniMap", &GameArea::isDisableMiniMap);
    godot::register_method("getAreaName", &GameArea::getAreaName);
    godot::register_method("getAreaTimer", &GameArea::getAreaTimer);
    godot::register_method("getEnemies", &GameArea::getEnemies);
    godot::register_method("getNpcs", &GameArea::getNpcs);
    godot::register_method("getObjects", &GameArea::getObjects);
    godot::register_method("getStaticObjects", &GameArea::getStaticObjects);
    godot::register_method("getPickups", &GameArea::getPickups);
    godot::register_method("getTileMap", &GameArea::getTileMap);
    godot::register_method("getAnimMap", &GameArea::getAnimMap);
    godot::register_method("getSecretMap", &GameArea::getSecretMap);
    godot::register_method("getBoss", &GameArea::getBoss);
    godot::register_method("getDoor", &GameArea::getDoor);
    godot::register_method("getLever", &GameArea::getLever);
    godot::register_method("getPlayer", &GameArea::getPlayer);
    godot::register_method("getSaveArea", &GameArea::getSaveArea);
    godot::register_method("getEnemy", &GameArea::getEnemy);
    godot::register_method("getEnemyNear", &GameArea::getEnemyNear);
    godot::register_method("getEnemyCount", &GameArea::getEnemyCount);
    godot::register_method("getNpc", &GameArea::getNpc);
    godot::register_method("getObject", &GameArea::getObject);
    godot::register_method("getObjectByType", &GameArea::getObjectByType);
    godot::register_method("getObjectNear", &GameArea::getObjectNear);
    godot::register_method("getObjectNearByType", &GameArea::getObjectNearByType);
    godot::register_method("getNextObjectByType", &GameArea::getNextObjectByType);
    godot::register_method("getNextDoor", &GameArea::getNextDoor);
    godot::register_method("getNextLever", &GameArea::getNextLever);
    godot::register_method("getNextSaveArea", &GameArea::getNextSaveArea);
    godot::register_method("getPrevSaveArea", &GameArea::getPrevSaveArea);
    godot::register_method("getUnit", &GameArea::getUnit);
    godot::register_method("enableObject", &GameArea::enableObject);
    godot::register_method("disableObject", &GameArea::disableObject);
    godot::register_method("spawnPlayer", &GameArea::spawnPlayer);
    godot::register_method("spawnSpikes", &GameArea::spawnSpikes);
    godot::register_method("spawnEnemy", &GameArea::spawnEnemy);
    godot::register_method("spawnPickup", &GameArea::spawnPickup);
    godot::register_method("spawnNpc", &GameArea::spawnNpc);
    godot::register_method("spawnObject", &GameArea::spawnObject);
    godot::register_method("addSpell", &GameArea::addSpell);
    godot::register_method("findPath", &GameArea::findPath);
    godot::register_method("loadStage", &GameArea::loadStage);
    godot::register_method("saveData", &GameArea::saveData);
    godot::register_method("despawnObjectsByType", &GameArea::despawnObjectsByType);
    godot::register_method("despawnSpawnedBy", &GameArea::despawnSpawnedBy);
    godot::register_method("showAreaName", &GameArea::showAreaName);
    godot::register_method("musicTrack", &GameArea::musicTrack);
    godot::register_method("customEvent", &GameArea::customEvent);
    godot::register_method("skipCutscene", &GameArea::skipCutscene);
    godot::register_method("onPlayerHit", &GameArea::onPlayerHit);
    godot::register_method("onActivateObject", &GameArea::onActivateObject);
    godot::register_method("resize", &GameArea::resize);
    godot::register_method("setCell", &GameArea::setCell);
    godot::register_method("getCell", &GameArea::getCell);
}

GameArea::GameArea() = default;
GameArea::~GameArea() = default;

// godot-cpp runs this when the object is created, before the node enters the tree, so the graph is
// there by the time _ready calls buildPathGraph.
void GameArea::_init() {
    pathGraph = godot::Ref<godot::AStar>(godot::AStar::_new());
    if (pathGraph.is_valid()) pathGraph->clear();
}

// Takes the optional parts of a level. The node found as ExtraScript is the one that gets the
// onReady and fixedProcess hooks, so to receive the first of them it must be taken before _ready
// reaches its end.
void GameArea::loadStage() {
    // Only what the level has is taken: a second call keeps what the first found.
    auto take = [this](Handle<godot::Node> &field, const char *name) {
        // Unlike the lookup in findContainers, a miss here leaves the field alone instead of
        // emptying it.
        if (godot::Node *n = findNode(this, name)) field.set(n);
    };
    take(animMapLayer, "AnimMap");
    take(destructibleMapLayer, "DestructibleMap");
    take(secretMapLayer, "SecretMap");
    take(behaviourScript, "ExtraScript");
}

// The lookup starts at the root viewport, so it works only once the area is in the tree. HUD,
// scale, fade, music and saved game in _ready all go through the loader found here.
void GameArea::findServices() {
    if (!is_inside_tree()) return;
    godot::SceneTree *tree = get_tree();
    godot::Viewport *root = tree ? tree->get_root() : nullptr;
    if (!root) return;
    // A missing service stays empty and every call to it is skipped.
    auto look = [root](Handle<> &field, const char *path) { field.set(findNode(root, path)); };
    look(achievementsCore, "achievements_core");
    look(dataNode, "data");
    look(loaderNode, "loader");
}

// Runs early in _ready so that the scenes are loaded before the spawn steps that follow.
void GameArea::loadScenes() {
    for (int i = 0; i < 4; ++i) spikeScenes[i] = loadScene(kSpikeScenes[i]);
    lavaScene = loadScene(kLavaScene);
    playerScene = loadScene(kPlayerScene);
    for (int i = 0; i < 4; ++i) destructibleScenes[i] = loadScene(kDestructibleScenes[i]);
}

// Finds the level's groups by node name. A group the level lacks leaves its handle empty, and the
// later walks over containers pass over it.
void GameArea::findContainers() {
    auto look = [this](Handle<godot::Node> &field, const char *name) { field.set(findNode(this, name)); };
    look(tileMapLayer, "TileMap");
    look(areasContainer, "Areas");
    look(controllersContainer, "Controllers");
    look(enemiesContainer, "Enemies");
    look(objectsContainer, "Objects");
    godot::Node2D *statics = godot::Node2D::_new();
    if (statics) {
        // Godot draws siblings in tree order, so static objects placed right after Objects cover
        // it but not the groups that come later. Without an Objects node the container goes to the
        // end.
        if (godot::Node *objects = objectsContainer.get()) add_child_below_node(objects, statics);
        else add_child(statics);
        staticObjectsContainer.set(statics);
    }
    look(npcsContainer, "Npcs");
    look(pickupsContainer, "Pickups");
}

// Positions are handed on as local ones: EnemyController passes its own get_position() to
// spawnEnemy, so an offset of its container is lost on the way. With Controllers at (32, 0) and a
// controller at (100, 0), the enemy is asked for at (100, 0), not (132, 0). The message only
// informs; nothing is moved.
void GameArea::warnOffsetContainers() {
    godot::Node *containers[] = {areasContainer.get(), controllersContainer.get(), enemiesContainer.get(),
                                 objectsContainer.get(), staticObjectsContainer.get(), npcsContainer.get(),
                                 pickupsContainer.get()};
    for (godot::Node *c : containers) {
        auto *n2d = godot::Object::cast_to<godot::Node2D>(c);
        if (n2d && n2d->get_position() != godot::Vector2(0, 0))
            godot::Godot::print(n2d->get_name() + " position != 0x0");
    }
}

// With onlyWhereDefined, children without the method are passed over. Children appended during the
// walk are reached too.
void GameArea::callOnChildren(godot::Node *container, const char *method, bool onlyWhereDefined) {
    if (!container) return;
    // The count is read again at every step: a call may change the children.
    for (int64_t i = 0; i < container->get_child_count(); ++i) {
        godot::Node *child = container->get_child(i);
        if (!child || (onlyWhereDefined && !child->has_method(method))) continue;
        callByName(child, method);
    }
}

// The order matters. Services come first, since the HUD and the scale are asked of the loader;
// scenes and containers come before the spawn steps; the loader's loadData comes before the script
// hook and the controllers' onReady. Godot has by now run _ready on the nodes the level placed
// below the area.
void GameArea::_ready() {
    findServices();
    loadScenes();
    displayNode.set(asObject(callByName(loaderNode.get(), "getHud")));
    findContainers();
    warnOffsetContainers();
    if (godot::Object *l = loaderNode.get()) {
        // A script may run _ready again by name; the screen still resizes the area once.
        if (!l->is_connected("on_resized", this, "resize")) l->connect("on_resized", this, "resize");
        // The signal reports only later changes, so the present scale is fetched once by hand.
        resize();
    }
    // Appended after the nodes the level came with, so spells are drawn over them unless a z index
    // says otherwise.
    if (godot::Node2D *spells = godot::Node2D::_new()) {
        add_child(spells);
        spellsContainer.set(spells);
    }
    cameraInit(godot::Vector2(0, 0));
    spawnSpikes();
    spawnLava();
    spawnDestructibles();
    // Hiding the Controllers node drops the controllers in it. queue_free removes them only later,
    // at the end of the frame, so the indices hold still during the loop, and the nodes still get
    // the onReady call that closes this method.
    if (auto *controllers = godot::Object::cast_to<godot::CanvasItem>(controllersContainer.get())) {
        if (!controllers->is_visible()) {
            for (int64_t i = 0; i < controllers->get_child_count(); ++i)
                if (godot::Node *c = controllers->get_child(i)) c->queue_free();
        }
    }
    spawnPlayer();
    buildPathGraph();
    if (fadeIn != 0.0f) callByName(loaderNode.get(), "doFadeIn", fadeIn);
    callByName(achievementsCore.get(), "onAreaChange", areaName);
    PelkoNative *root = PelkoNative::instance();
    if (godot::Object *map = root ? root->getMap() : nullptr) {
        callByName(map, "reset");
        callByName(map, "loadData");
    }
    if (godot::Object *l = loaderNode.get()) {
        bool savedGameLoaded = bool(callByName(l, "loadData"));
        // The area's own theme starts only when loadData reports false; after a loaded game the
        // music is left alone here.
        if (!savedGameLoaded && !musicTheme.empty()) {
            callByName(l, "clearConditions");
            callByName(l, "playTrack", musicTheme);
        }
    }
    callHook(behaviourScript.get(), hooks::onReady, godot::Variant(), this);
    // Must stay after the loader's loadData: EnemyController::onReady reads its record from the
    // store, and an earlier call would miss what the saved game brings.
    callOnChildren(controllersContainer.get(), "onReady", false);
}

// While the loader says it is loading, the timer gathers 0.1 seconds before onLoadingComplete is
// called: from 0 with a delta of 0.0625 it stands at 0.125 after two steps, and the third makes
// the call. loadingDone then closes this branch. Area time and the script hook run on, loading or
// not.
void GameArea::_physics_process(float delta) {
    if (!loadingDone) {
        if (godot::Object *l = loaderNode.get()) {
            if (bool(callByName(l, "isLoading"))) {
                if (loadingTimer >= 0.1f) {
                    loadingTimer = 0.0f;
                    callByName(l, "onLoadingComplete");
                    loadingDone = true;
                } else {
                    loadingTimer += delta;
                }
            }
        }
    }
    areaTimer += double(delta);
    callHook(behaviourScript.get(), hooks::fixedProcess, godot::Variant(), this, delta);
}

// Scales the area node, and its children with it, by the loader's current factor. Without a loader
// the scale stays as it is.
void GameArea::resize() {
    godot::Object *l = loaderNode.get();
    if (!l) return;
    set_scale(godot::Vector2(callByName(l, "getVectorScale")));
}

} // namespace pelko
