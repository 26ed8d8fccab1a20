// The map textures of a large area (2000 x 500 cells, 500 objects), each next to its floor measured
// in the same run: the back layer against a loop of the `get_cell` and `set_pixel` engine calls it
// cannot do without, and one `updatePositions` against the fills and texture uploads it must do.

#include "core/PelkoNative.hpp"

#include "runtime/Node.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/world/Canvas.hpp"

#include <datapack/Services.hpp>

#include "core/Entry.hpp"

#include <Image.hpp>
#include <ImageTexture.hpp>
#include <TileMap.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 500;
constexpr int kObjects = 500;

// The area as the map reaches it by name: its layers and containers are its children.
class MapBenchArea : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://bench/map_area.gd";
    eng::Variant child(const char *name) {
        eng::Node *n = dynamic_cast<eng::Node *>(owner())->get_node_or_null(eng::NodePath(name));
        return n ? eng::from_object(n) : eng::Variant();
    }
    eng::Variant getTileMap() { return child("TileMap"); }
    eng::Variant getSecretMap() { return child("SecretMap"); }
    eng::Variant getAnimMap() { return child("AnimMap"); }
    eng::Variant getEnemies() { return child("Enemies"); }
    eng::Variant getNpcs() { return child("Npcs"); }
    eng::Variant getPickups() { return child("Pickups"); }
    eng::Variant getObjects() { return child("Objects"); }
    godot::String getAreaName() { return "bench"; }
};

class Tones : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://bench/tones.gd";
    godot::Color getColorTone(double level) { return godot::Color(float(level), float(level), float(level), 1); }
};

void loadOnce() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    datapack::register_scripts();
    eng::HostScriptBuilder<MapBenchArea>(MapBenchArea::kPath, "Node2D")
        .method("getTileMap", &MapBenchArea::getTileMap)
        .method("getSecretMap", &MapBenchArea::getSecretMap)
        .method("getAnimMap", &MapBenchArea::getAnimMap)
        .method("getEnemies", &MapBenchArea::getEnemies)
        .method("getNpcs", &MapBenchArea::getNpcs)
        .method("getPickups", &MapBenchArea::getPickups)
        .method("getObjects", &MapBenchArea::getObjects)
        .method("getAreaName", &MapBenchArea::getAreaName);
    eng::HostScriptBuilder<Tones>(Tones::kPath, "CanvasLayer").method("getColorTone", &Tones::getColorTone);
    eng::load_linked_plugin("pelkonative (map bench)", godot_gdnative_init, godot_nativescript_init,
                            godot_gdnative_terminate);
    eng::set_resource_root(PELKO_DATA_DIR);
}

eng::Node *node(const char *cls, const char *name, const char *script = nullptr) {
    auto *n = dynamic_cast<eng::Node *>(eng::ClassDB::instantiate(cls));
    n->set_name(name);
    if (script) eng::attach_script(n, script);
    return n;
}

eng::Node2D *placed(eng::Node *parent, const char *cls, const std::string &name, float x, float y) {
    auto *n = dynamic_cast<eng::Node2D *>(node(cls, name.c_str()));
    n->set_position(godot::Vector2(x, y));
    parent->add_child(n);
    return n;
}

// A cave level: solid rock with winding tunnels and rooms of air, lava pools on the tunnel floors,
// a few secret passages; units and objects spread through the tunnels.
struct MapLevel {
    eng::SceneTree tree;
    eng::Node *helper = nullptr;
    eng::Node2D *player = nullptr;
    eng::TileMap *tiles = nullptr;

    MapLevel() {
        loadOnce();
        datapack::Services s = datapack::add_services(tree);
        eng::Node *root = tree.get_root();
        eng::Node *rootObject = node("Node", "PelkoNative", "PelkoNative");
        root->add_child(rootObject);
        rootObject->call("onReady");
        eng::Node *layer = node("CanvasLayer", "ScreenLayer", Tones::kPath);
        root->add_child(layer);
        s.loader->call("setScreenLayer", eng::from_object(layer));

        auto *area = dynamic_cast<eng::Node2D *>(node("Node2D", "Area", MapBenchArea::kPath));
        tiles = dynamic_cast<eng::TileMap *>(node("TileMap", "TileMap"));
        auto *secret = dynamic_cast<eng::TileMap *>(node("TileMap", "SecretMap"));
        auto *anim = dynamic_cast<eng::TileMap *>(node("TileMap", "AnimMap"));
        for (eng::TileMap *m : {tiles, secret, anim}) {
            m->set_cell_size(godot::Vector2(8, 8));
            area->add_child(m);
        }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                bool tunnel = (y % 25) >= 8 && (y % 25) < 20 && ((x / 40 + y / 25) % 5) != 0;
                if (!tunnel) tiles->set_cell(x, y, (x + y) % 7 == 0 ? 5 : 0);
                else if ((y % 25) == 19 && (x % 60) < 6) anim->set_cell(x, y, 1);
                else if ((y % 25) == 8 && (x % 200) < 10) secret->set_cell(x, y, 0);
            }
        const char *containers[] = {"Enemies", "Npcs", "Pickups", "Objects"};
        eng::Node *c[4];
        for (int i = 0; i < 4; ++i) area->add_child(c[i] = node("Node2D", containers[i]));
        const char *kinds[] = {"platform", "door", "lever", "portal", "savearea", "seaMine", "spikeTrap", "spike"};
        // 500 objects: 350 static ones of every drawn kind, 75 enemies, 25 characters, 50 pickups.
        for (int i = 0; i < kObjects; ++i) {
            float x = float((i * 37) % kWidth) * 8 + 4, y = float((i % 20) * 25 + 18) * 8;
            if (i < 350) {
                placed(c[3], "Node2D", "Object" + std::to_string(i), x, y)
                    ->set_meta("type", godot::String(kinds[i % 8]));
            } else if (i < 425) {
                placed(c[0], "Node2D", "Enemy" + std::to_string(i), x, y);
            } else if (i < 450) {
                placed(c[1], "Node2D", "Npc" + std::to_string(i), x, y);
            } else {
                placed(c[2], "Node2D", "Pickup" + std::to_string(i), x, y);
            }
        }
        player = placed(area, "Node2D", "Player", 800, 120);
        root->add_child(area);
        s.loader->call("setCurrentArea", eng::from_object(area));

        eng::Node *map = node("CanvasLayer", "Map");
        for (const char *side : {"MiniMap", "FullMap"}) {
            eng::Node *box = node("Control", side);
            for (const char *sprite : {"Back", "Static", "Anim", "Fog"}) box->add_child(node("Sprite", sprite));
            box->add_child(node("Polygon2D", "Borders"));
            map->add_child(box);
        }
        helper = node("Node", "MapHelper", "MapHelper");
        map->add_child(helper);
        root->add_child(map);
        helper->call("init", eng::from_object(map));
        helper->call("reset", 0, 0, kWidth, kHeight);
        for (const char *b : {"createTextureBack", "createTextureStatic", "createTextureAnim", "createTextureFog"})
            helper->call(b);
    }
};

MapLevel &level() {
    static std::unique_ptr<MapLevel> l(new MapLevel());
    return *l;
}

template <class T> T *wrapper(eng::Object *o) {
    return godot::Object::cast_to<T>(godot::Object::___get_from_variant(eng::from_object(o)));
}

void BM_MapBackLayer(benchmark::State &state) {
    MapLevel &l = level();
    for (auto _ : state) l.helper->call("createTextureBack");
    state.counters["cells"] = double(kWidth) * kHeight;
}
BENCHMARK(BM_MapBackLayer)->Unit(benchmark::kMillisecond);

// The floor: one engine `get_cell` and one `set_pixel` per cell, through the same bindings.
void BM_MapBackLayerFloor(benchmark::State &state) {
    MapLevel &l = level();
    godot::TileMap *tiles = wrapper<godot::TileMap>(l.tiles);
    godot::Ref<godot::Image> image(godot::Image::_new());
    image->create(kWidth, kHeight, false, godot::Image::FORMAT_RGBA8);
    const godot::Color solid(0.4f, 0.4f, 0.4f, 1), air(0.8f, 0.8f, 0.8f, 1);
    for (auto _ : state) {
        image->lock();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) image->set_pixel(x, y, tiles->get_cell(x, y) != -1 ? solid : air);
        image->unlock();
    }
    state.counters["cells"] = double(kWidth) * kHeight;
}
BENCHMARK(BM_MapBackLayerFloor)->Unit(benchmark::kMillisecond);

// The player moves every frame, so the fog is revealed and uploaded too.
void BM_MapUpdatePositions(benchmark::State &state) {
    MapLevel &l = level();
    float x = 800;
    for (auto _ : state) {
        x = x == 800 ? 801 : 800;
        l.player->set_position(godot::Vector2(x, 120));
        l.helper->call("updatePositions");
    }
}
BENCHMARK(BM_MapUpdatePositions)->Unit(benchmark::kMillisecond);

// The floor: the two layer fills and the three uploads (moving things, static objects, fog).
void BM_MapUpdatePositionsFloor(benchmark::State &state) {
    level();
    godot::Ref<godot::Image> images[3];
    godot::Ref<godot::ImageTexture> textures[3];
    for (int i = 0; i < 3; ++i) {
        images[i] = godot::Ref<godot::Image>(godot::Image::_new());
        images[i]->create(kWidth, kHeight, false, godot::Image::FORMAT_RGBA8);
        textures[i] = godot::Ref<godot::ImageTexture>(godot::ImageTexture::_new());
        textures[i]->create_from_image(images[i], 0);
    }
    const godot::Color clear(0, 0, 0, 0);
    for (auto _ : state) {
        images[0]->fill(clear);
        images[1]->fill(clear);
        for (int i = 0; i < 3; ++i) textures[i]->set_data(images[i]);
    }
}
BENCHMARK(BM_MapUpdatePositionsFloor)->Unit(benchmark::kMillisecond);

} // namespace
