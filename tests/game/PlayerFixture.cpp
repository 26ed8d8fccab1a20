/*
 * Builds the player's world, drives it with held actions and reads back what the doubles recorded.
 * A test calls world() first, since it creates the area, the store and the recorders that spawn()
 * and hudCalls() use. Then spawn() places the player, run() steps frames, and sounds() and
 * hudCalls() turn the recorded calls into strings to compare.
 */
#include "PlayerFixture.hpp"

#include "runtime/Singletons.hpp"

#include <map>

namespace testing_support {

namespace {
// hold() walks this table alone, so an action missing here is neither pressed nor released by it.
const char *const kHeld[] = {"move_left", "move_right", "look_up", "look_down", "attack",
                             "jump",      "shuriken",   "accept",  "cancel"};

// Swaps a plain service node under `parent` for a recording one of the same name.
Recorder *recordInstead(eng::Node *parent, const char *name, const char *engineClass) {
    // The old node goes first, so that the double can take its name among the siblings. Pointers
    // to the old node are dead afterwards. If there was none, the double is simply added.
    if (eng::Node *old = parent->get_node_or_null(eng::NodePath(name))) {
        parent->remove_child(old);
        eng::destroy(old);
    }
    Recorder *r = nullptr;
    parent->add_child(makeRecorder(engineClass, name, &r));
    return r;
}
} // namespace

std::string describeCall(const std::string &method, const std::vector<godot::Variant> &args) {
    std::string s = method + "(";
    // "play" with the arguments Hit and 1 gives "play(Hit, 1)"; without arguments it gives
    // "play()".
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + String(args[i]).std_str();
    return s + ")";
}

void PlayerTest::SetUp() {
    UnitTest::SetUp();
    eng::InputSingleton::get()->reset();
    player = nullptr;
    hud = tracker = map = ctrl = nullptr;
    camera = nullptr;
}

void PlayerTest::TearDown() {
    eng::InputSingleton::get()->reset();
    UnitTest::TearDown();
}

void PlayerTest::world(double scale, const std::vector<std::pair<const char *, godot::Variant>> &gameData) {
    addWorld(scale);
    eng::Node *game = root()->get_node(eng::NodePath("Root"));
    hud = recordInstead(game, "Hud", "CanvasLayer");
    map = recordInstead(game, "Map", "Node2D");
    map->answer("isMiniVisible", false);
    tracker = recordInstead(root(), "achievements_core", "Node");
    // The root object found the plain nodes: it looks again.
    rootObject->call("onReady");

    eng::Node *c = makeRecorder("Node2D", "CameraController", &ctrl);
    camera = dynamic_cast<eng::Camera2D *>(makeNode("Camera2D", "Camera2D"));
    c->add_child(camera);
    area->add_child(c);
    camera->make_current();
    // The area double hands out the real camera and the recording controller, so calls on the
    // controller can be read through `ctrl`.
    areaRec->answer("cameraGet", eng::from_object(camera));
    areaRec->answer("cameraGetCtrl", eng::from_object(c));
    areaRec->answer("canActivateNear", false);
    areaRec->answer("getStartingPosition", Vector2(24, kStandY));
    // The floor spans x -160 to 480 from column -20 to 60, so a tile is 8 units and row 1 has its
    // top at 8. That is kFloorTop; change them together.
    addTiles(row(-20, 60, 1));
    for (auto &kv : gameData) store()->setGameData(kv.first, kv.second);
}

eng::Node2D *PlayerTest::makePlayer(const PlayerKit &kit) {
    auto *p = dynamic_cast<eng::Node2D *>(makeNode("KinematicBody2D", "Player", "Player"));
    // Properties are set before the node enters a tree, so they are in place when it is readied.
    for (auto &prop : kit.properties) p->set(prop.first, prop.second);
    eng::Node *shape = makeNode("CollisionShape2D", "Shape");
    eng::Object *rect = eng::ClassDB::instantiate("RectangleShape2D");
    // Extents are half sizes: the body is 6 wide and 14 high. The 7 is the one in kStandY, 8 - 7 =
    // 1, where the player rests on the floor.
    rect->call("set_extents", Vector2(3, 7));
    shape->call("set_shape", eng::from_object(rect));
    p->add_child(shape);
    if (kit.samplePlayer) p->add_child(makeRecorder("Node2D", "SamplePlayer2D"));
    if (kit.animPlayer) {
        eng::Node *anim = makeNode("AnimationPlayer", "AnimationPlayer");
        for (auto &a : kit.animations) {
            eng::Object *res = eng::ClassDB::instantiate("Animation");
            // The pair holds length, then looping: "Idle" is 0.75 long and loops.
            res->call("set_length", a.second.first);
            res->call("set_loop", a.second.second);
            anim->call("add_animation", String(a.first.c_str()), eng::from_object(res));
        }
        p->add_child(anim);
    }
    if (kit.sprite) {
        eng::Node *sprite = makeNode("Sprite", "Sprite");
        auto *cast = dynamic_cast<eng::Node2D *>(makeNode("Position2D", "SpellCastPosition"));
        cast->set_position(Vector2(6, -1));
        sprite->add_child(cast);
        p->add_child(sprite);
    }
    if (kit.damageArea) p->add_child(makeNode("Area2D", "DamageArea"));
    return p;
}

eng::Node2D *PlayerTest::spawn(godot::Vector2 at, const PlayerKit &kit) {
    player = makePlayer(kit);
    player->set_position(at);
    area->add_child(player);
    // A second spawn redirects both `player` and this answer to the new node, while the earlier
    // one stays under the area.
    areaRec->answer("getPlayer", eng::from_object(player));
    return player;
}

void PlayerTest::hold(const std::set<std::string> &actions) {
    eng::InputSingleton *in = eng::InputSingleton::get();
    for (const char *a : kHeld) {
        if (actions.count(a)) in->action_press(a);
        else in->action_release(a);
    }
}

void PlayerTest::run(int frames, const std::set<std::string> &actions) {
    hold(actions);
    // The actions are set once and stay held after the last frame, until the next hold() or run().
    // At 1/64 a frame, run(32) covers half a second.
    step(frames, kDelta);
}

std::vector<std::string> PlayerTest::sounds() const {
    std::vector<std::string> out;
    eng::Node *sp = player ? player->get_node_or_null(eng::NodePath("SamplePlayer2D")) : nullptr;
    Recorder *r = sp ? recorderOf(sp) : nullptr;
    // No player, or a kit without the sample player, reads as no sounds.
    if (!r) return out;
    for (auto &args : r->argsOf("play")) out.push_back(args.empty() ? "" : String(args[0]).std_str());
    return out;
}

std::vector<std::string> PlayerTest::hudCalls() const {
    // The shared log gives the order (it may have been cleared since the display's first calls),
    // the recorder every call's arguments: the log's calls of a method are its last ones.
    std::vector<std::string> methods;
    std::map<std::string, size_t> inLog;
    for (const std::string &entry : Recorder::log()) {
        if (entry.compare(0, 4, "Hud.") != 0) continue;
        methods.push_back(entry.substr(4));
        // The totals must be complete before any index is worked out, hence two passes over the
        // calls.
        ++inLog[methods.back()];
    }
    std::map<std::string, size_t> seen;
    std::vector<std::string> out;
    for (const std::string &method : methods) {
        const auto &calls = hud->argsOf(method);
        // Lines up the end of the recorder's list with the log. With 5 recorded calls of a method
        // and 2 in the log, the indices are 5 - 2 + 0 = 3, then 4. An index out of range prints
        // the method without arguments.
        size_t i = calls.size() - inLog[method] + seen[method]++;
        out.push_back(describeCall(method, i < calls.size() ? calls[i] : std::vector<godot::Variant>()));
    }
    return out;
}

} // namespace testing_support
