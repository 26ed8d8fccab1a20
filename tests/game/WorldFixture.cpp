/*
 * Builds the scenes the world tests run in: the data pack's services and root object, a level put
 * together from a LevelSpec, and loose world objects. SetUp clears what the tests share,
 * addServices fills it, and makeLevel and enterLevel then build a level and put it in the tree.
 * Services come first, because enterLevel tells the loader about the level only if services.loader
 * is already set.
 */
#include "WorldFixture.hpp"

#include "runtime/resources/ResourceLoader.hpp"

#include <algorithm>

namespace testing_support {

namespace {
bool skipped(const LevelSpec &spec, const std::string &name) {
    return std::find(spec.skip.begin(), spec.skip.end(), name) != spec.skip.end();
}

eng::Node *tileLayer(const char *name, const std::vector<std::pair<godot::Vector2, int>> &cells) {
    eng::Node *tm = makeNode("TileMap", name);
    tm->call("set_cell_size", godot::Vector2(8, 8));
    // Positions are cell indices, not pixels: ((3, 4), 1) puts tile 1 in column 3, row 4.
    for (auto &c : cells) tm->call("set_cell", int(c.first.x), int(c.first.y), c.second);
    return tm;
}
} // namespace

void WorldTest::SetUp() {
    GameTest::SetUp();
    services = datapack::Services{};
    // Some tests call TearDown and SetUp again on the same fixture object, so pointers into the
    // previous tree have to be dropped here.
    achievements = map = rootObject = nullptr;
    Recorder::registerScript();
    Recorder::log().clear();
    eng::set_resource_root(std::string(PELKO_TEST_FIXTURES) + "/world");
}

void WorldTest::addServices(bool withAchievements) {
    services = datapack::add_services(*tree);
    if (withAchievements) {
        achievements = makeRecorder("Node", "achievements_core");
        root()->add_child(achievements);
    }
    eng::Node *r = makeNode("Node", "Root");
    r->add_child(makeRecorder("Node", "Hud"));
    map = makeRecorder("Node", "Map");
    r->add_child(map);
    root()->add_child(r);
    rootObject = makeNode("Node", "PelkoNative", "PelkoNative");
    root()->add_child(rootObject);
    // Comes last because onReady looks the services up in the tree; a node added later would be
    // missed.
    rootObject->call("onReady");
}

eng::Node2D *WorldTest::makeLevel(const LevelSpec &spec) {
    auto *level = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Level", "GameArea"));
    level->set("areaName", godot::String(spec.areaName.c_str()));
    if (!skipped(spec, "TileMap")) level->add_child(tileLayer("TileMap", spec.tiles));
    // Unlike TileMap, which is there even without cells, the two optional layers exist only when
    // the spec gives them cells.
    if (!spec.animTiles.empty()) level->add_child(tileLayer("AnimMap", spec.animTiles));
    if (!spec.destructibleTiles.empty()) level->add_child(tileLayer("DestructibleMap", spec.destructibleTiles));
    for (const char *c : {"Areas", "Controllers", "Enemies", "Objects", "Npcs", "Pickups"}) {
        if (skipped(spec, c)) continue;
        eng::Node *n = makeNode("Node2D", c);
        if (std::string(c) == "Controllers") {
            if (spec.hiddenControllers) dynamic_cast<eng::CanvasItem *>(n)->hide();
            for (int i = 0; i < spec.controllers; ++i)
                n->add_child(makeRecorder("Node2D", ("Controller" + std::to_string(i)).c_str()));
        }
        level->add_child(n);
    }
    if (spec.withExtraScript) level->add_child(makeRecorder("Node", "ExtraScript"));
    return level;
}

eng::Node2D *WorldTest::enterLevel(eng::Node2D *level) {
    if (services.loader) services.loader->call("setCurrentArea", eng::from_object(level));
    level->call("loadStage");
    root()->add_child(level);
    return level;
}

eng::Node2D *WorldTest::makeObject(const char *cls, const char *name, bool withAnimPlayer, bool withArea) {
    auto *obj = dynamic_cast<eng::Node2D *>(makeNode("Node2D", name, cls));
    if (withAnimPlayer) {
        eng::Node *anim = makeNode("AnimationPlayer", "AnimationPlayer");
        // At the default step of 1/32 an animation of 0.25 lasts 8 frames.
        for (const char *a : {"Spawn", "Despawn", "Fade"}) {
            eng::Object *res = eng::ClassDB::instantiate("Animation");
            res->call("set_length", 0.25);
            anim->call("add_animation", a, eng::from_object(res));
        }
        obj->add_child(anim);
    }
    if (withArea) obj->add_child(makeNode("Area2D", "Area2D"));
    return obj;
}

} // namespace testing_support
