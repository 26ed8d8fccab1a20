// One physics frame of an area full of walking units: the library's frame step, its calls by
// name (the behaviour script's, the loader's scale) and the stand-in's slide moves and rays.

#include "core/PelkoNative.hpp"

#include "runtime/Node.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"
#include "runtime/resources/ResourceLoader.hpp"

#include <datapack/Services.hpp>

#include "core/Entry.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A patrolling behaviour script: walks until a wall is ahead, then turns round.
class Patrol : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://bench/patrol.gd";
    // Only the side the unit is heading for is asked about. A direction of 0 counts as right: if
    // canMoveRight then answers false, the unit is sent off with -1.
    void checkAI(eng::Object *unit, double) {
        if (!unit) return;
        double dir = double(unit->call("getDirection"));
        if (dir == 0) dir = 1;
        bool blocked = dir > 0 ? !bool(unit->call("canMoveRight")) : !bool(unit->call("canMoveLeft"));
        if (blocked) dir = -dir;
        unit->call("setDirection", dir);
    }
};

// The area as the units reach it by name.
class BenchArea : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://bench/area.gd";
    // Filled in by Level before the first unit enters the tree; getPlayer hands it out by name.
    eng::Variant player;
    eng::Variant getPlayer() { return player; }
    bool isDisableMiniMap() { return false; }
};

// Each Level calls this, and the benchmark builds several in one process, so the flag keeps the
// registrations to a single pass.
void loadOnce() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    datapack::register_scripts();
    // The path given here is the name that attach_script takes later, so this must run before any
    // node asks for the script.
    eng::HostScriptBuilder<Patrol>(Patrol::kPath, "Node").method("checkAI", &Patrol::checkAI);
    eng::HostScriptBuilder<BenchArea>(BenchArea::kPath, "Node2D")
        .method("getPlayer", &BenchArea::getPlayer)
        .method("isDisableMiniMap", &BenchArea::isDisableMiniMap);
    eng::load_linked_plugin("pelkonative (units bench)", godot_gdnative_init, godot_nativescript_init,
                            godot_gdnative_terminate);
    eng::set_resource_root(PELKO_DATA_DIR);
}

// The class must exist and derive from Node, because the cast result is used without a test. The
// script is attached while the node is still outside the tree.
eng::Node *node(const char *cls, const char *name, const char *script = nullptr) {
    auto *n = dynamic_cast<eng::Node *>(eng::ClassDB::instantiate(cls));
    n->set_name(name);
    if (script) eng::attach_script(n, script);
    return n;
}

// Extents are half sizes: (4, 6) makes a box 8 wide and 12 high.
eng::Node *box(godot::Vector2 extents) {
    eng::Node *shape = node("CollisionShape2D", "Shape");
    eng::Object *rect = eng::ClassDB::instantiate("RectangleShape2D");
    rect->call("set_extents", extents);
    shape->call("set_shape", eng::from_object(rect));
    return shape;
}

// Units in pens of twelve cells, twenty pens to a row, at world scale 2: each walks its pen
// from wall to wall.
struct Level {
    eng::SceneTree tree;
    // The order matters: the services, the Hud and the library's object come first, then the area
    // and its player, then the tiles, and the units last. Each unit therefore enters a tree that
    // already has its surroundings.
    explicit Level(int units) {
        loadOnce();
        datapack::Services s = datapack::add_services(tree);
        eng::Node *root = tree.get_root();
        root->add_child(node("Node", "achievements_core"));
        eng::Node *r = node("Node", "Root");
        r->add_child(node("Node", "Hud"));
        root->add_child(r);
        eng::Node *rootObject = node("Node", "PelkoNative", "PelkoNative");
        root->add_child(rootObject);
        rootObject->call("onReady");
        // Matches the area's own scale of 2 set below; change both together.
        s.loader->call("setScale", 2.0);

        auto *area = dynamic_cast<eng::Node2D *>(node("Node2D", "Area", BenchArea::kPath));
        area->set_scale(godot::Vector2(2, 2));
        root->add_child(area);
        s.loader->call("setCurrentArea", eng::from_object(area));
        eng::Node *player = node("Node2D", "Player");
        area->add_child(player);
        // Set before the units are added, so that getPlayer never answers them with an empty
        // value.
        eng::host_script<BenchArea>(area)->player = eng::from_object(player);

        eng::Node *tiles = node("TileMap", "TileMap");
        tiles->call("set_cell_size", godot::Vector2(8, 8));
        for (int i = 0; i < units; ++i) {
            // Unit 21 gets cx = 12 and cy = 14: the floor is row 14, the walls are columns 12 and
            // 23 in rows 11 to 13. Pens start 12 columns and 8 rows apart, so neighbours in a row
            // have their walls side by side.
            int cx = (i % 20) * 12, cy = (i / 20) * 8 + 6;
            for (int x = 0; x < 12; ++x) tiles->call("set_cell", cx + x, cy, 0);
            for (int y = 1; y <= 3; ++y) {
                tiles->call("set_cell", cx, cy - y, 0);
                tiles->call("set_cell", cx + 11, cy - y, 0);
            }
        }
        area->add_child(tiles);

        for (int i = 0; i < units; ++i) {
            int cx = (i % 20) * 12, cy = (i / 20) * 8 + 6;
            // The temporary string lives until the end of the whole statement, so the c_str()
            // pointer is valid throughout the call to node. The children below are added before
            // the unit enters the tree, so they are in place when it does.
            auto *u = dynamic_cast<eng::Node2D *>(node("KinematicBody2D", ("Unit" + std::to_string(i)).c_str(), "Unit"));
            u->add_child(box(godot::Vector2(4, 6)));
            eng::Node *sounds = node("Node2D", "SamplePlayer2D", "SamplePlayer");
            sounds->add_child(node("AudioStreamPlayer2D", "Hit"));
            u->add_child(sounds);
            eng::Node *anim = node("AnimationPlayer", "AnimationPlayer");
            for (const char *a : {"Idle", "Walk", "Jump"}) {
                eng::Object *res = eng::ClassDB::instantiate("Animation");
                res->call("set_length", 0.5);
                anim->call("add_animation", godot::String(a), eng::from_object(res));
            }
            u->add_child(anim);
            u->add_child(node("Sprite", "Sprite"));
            u->add_child(node("Node", "ExtraScript", Patrol::kPath));
            // Spread over the pen so that the units do not turn in step.
            u->set_position(godot::Vector2(float(cx * 8 + 16 + (i * 7) % 60), float(cy * 8 - 6)));
            area->add_child(u);
        }
        // 120 steps of 1/60 s make two seconds of play, spent before the measured loop.
        tree.step(120, 1.0 / 60); // settled on the floors, walking
    }
};

void BM_UnitsPhysicsFrame(benchmark::State &state) {
    Level level(int(state.range(0)));
    for (auto _ : state) level.tree.iteration(1.0 / 60);
    state.counters["units"] = double(state.range(0));
    // The rate of units over all iterations, inverted, gives the seconds one unit costs per frame:
    // a 1 ms frame with 200 units reads as 5 microseconds.
    state.counters["per_unit"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnitsPhysicsFrame)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
