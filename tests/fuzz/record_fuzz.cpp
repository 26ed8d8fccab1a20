// libFuzzer target: the records the game library reads back from the saved-game store, each fed a
// value tree built from the input's bytes, in the reference game (main scene and demo level)
// started once. The record read here is chosen when the fuzzer starts (PELKO_RECORD, one of the
// names in kRecords), so each runs as a target of its own with its own corpus.
//
// For every input: the tree of values goes under the record's keys, its owner reads it, and then
// neither the rest of the store nor any node outside the owner (and what the owner spawns) may
// have changed; the frames after it must run, and what the owner saves again must hold no
// number that is not finite. A crash, a sanitizer report or a broken check aborts with the input.

#include "core/Entry.hpp"
#include "core/PelkoNative.hpp"

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"
#include "runtime/VariantText.hpp"
#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ScriptResources.hpp"

#include <datapack/MainScene.hpp>
#include <datapack/Services.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

using godot::Array;
using godot::Dictionary;
using godot::NodePath;
using godot::String;
using godot::Variant;
using godot::Vector2;

namespace {

// ---- a value tree from bytes ----

// The names the records use, so that the fuzzer reaches past the first lookup.
const char *const kKeys[] = {
    "timer", "firstKill", "npcData", "hp", "used", "first", "cycle", "motion", "accum", "castTimer", "castCount",
    "direction", "spawnPos_x", "spawnPos_y", "velocity_x", "velocity_y", "healthPoints", "air", "shurikens", "gold",
    "score", "lifes", "deaths", "sacredStones", "scimitar", "longSword", "facingRight", "hasAttacked",
    "hasDoubleJumped", "hasJumped", "hasLookedDown", "hasLookedUp", "hasMoved", "hasUsedMap", "hasUsedSpecial",
    "minimap", "level", "position_x", "position_y", "playerHp", "mode", "name", "type", "ids", "amount", "data",
    "completed", "count", "takenIds", "area", "item", "unit", "no_deaths", "explode", "group", "isAlive"};

class Bytes {
public:
    Bytes(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ >= end_; }
    uint8_t byte() { return empty() ? 0 : *p_++; }
    template <class T> T raw() {
        T out{};
        size_t n = std::min(sizeof(T), size_t(end_ - p_));
        std::memcpy(&out, p_, n);
        p_ += n;
        return out;
    }
    String text() {
        uint8_t tag = byte();
        if (tag < 128) return String(kKeys[tag % (sizeof(kKeys) / sizeof(*kKeys))]);
        size_t n = std::min(size_t(tag - 128), size_t(end_ - p_));
        std::string s(reinterpret_cast<const char *>(p_), n);
        p_ += n;
        return String(s.c_str());
    }

    Variant value(int depth = 0) {
        uint8_t tag = byte();
        switch (depth > 6 ? tag % 8 : tag % 12) {
        case 0: return Variant();
        case 1: return Variant(bool(byte() & 1));
        case 2: return Variant(int64_t(int8_t(byte()))); // small whole numbers, the common case
        case 3: return Variant(raw<int64_t>());
        case 4: return Variant(double(int16_t(raw<int16_t>())) / 4.0);
        case 5: return Variant(raw<double>()); // NaN, infinities and huge ones included
        case 6: return Variant(text());
        case 7: return Variant(Vector2(raw<float>(), raw<float>()));
        case 8:
        case 9: {
            Dictionary d;
            for (int i = 0, n = byte() % 12; i < n && !empty(); ++i) d[Variant(text())] = value(depth + 1);
            return d;
        }
        case 10: {
            Array a;
            for (int i = 0, n = byte() % 12; i < n && !empty(); ++i) a.append(value(depth + 1));
            return a;
        }
        default: {
            Dictionary d; // a key that is not a string
            d[value(depth + 1)] = value(depth + 1);
            return d;
        }
        }
    }

private:
    const uint8_t *p_, *end_;
};

// ---- the game ----

eng::SceneTree *tree = nullptr;
int inputsSinceStart = 0;

eng::Node *node(const char *path) { return tree ? tree->get_root()->get_node_or_null(NodePath(path)) : nullptr; }
eng::Node *data() { return node("data"); }
eng::Node *area() { return eng::to_object_as<eng::Node>(node("loader")->call("getAreaScript")); }

void startGame() {
    delete tree;
    pelko::PelkoNative::resetInstanceForTests();
    tree = new eng::SceneTree();
    std::string error;
    if (!datapack::start_main_scene(*tree, "res://main.tscn", {}, &error)) {
        std::fprintf(stderr, "record_fuzz: %s\n", error.c_str());
        std::abort();
    }
    tree->step(3, 1.0 / 64);
    inputsSinceStart = 0;
}

// ---- the records ----

struct Record {
    const char *name;
    const char *owner;                                  // the owner's path in the area ("" for the root's nodes)
    const char *scene;                                  // where a new owner comes from when one was taken (or null)
    std::vector<const char *> spawnsInto;               // containers of the area the owner fills
    std::function<std::vector<String>(eng::Node *)> keys; // the store keys it reads
    std::function<void(eng::Node *, Bytes &)> read;       // puts the values and has the owner read them
};

std::vector<String> saveNameOf(eng::Node *owner) { return {String(owner->call("getSaveName"))}; }
std::vector<String> controllerKey(eng::Node *owner) {
    return {String(area()->call("getAreaName")) + "_" + owner->get_name()};
}

void setKeys(const std::vector<String> &keys, Bytes &in) {
    for (const String &k : keys)
        if (in.byte() & 1) data()->call("setGameData", k, in.value());
}

void loadOwn(eng::Node *owner, Bytes &in, const std::vector<String> &keys) {
    setKeys(keys, in);
    owner->call("loadData");
}

const std::vector<Record> &records() {
    static const std::vector<Record> list = {
        {"coin", "Pickups/Coin1", "res://scenes/pickups/coin.tscn", {}, saveNameOf,
         [](eng::Node *o, Bytes &in) { loadOwn(o, in, saveNameOf(o)); }},
        {"platform", "Objects/Platform", "res://scenes/objects/platform.tscn", {}, saveNameOf,
         [](eng::Node *o, Bytes &in) { loadOwn(o, in, saveNameOf(o)); }},
        {"spikeTrap", "Objects/SpikeTrap", "res://scenes/objects/spike_trap.tscn", {}, saveNameOf,
         [](eng::Node *o, Bytes &in) { loadOwn(o, in, saveNameOf(o)); }},
        {"arrowTrap", "Objects/ArrowTrap", "res://scenes/objects/arrow_trap.tscn", {}, saveNameOf,
         [](eng::Node *o, Bytes &in) { loadOwn(o, in, saveNameOf(o)); }},
        {"seaMine", "Objects/SeaMine", "res://scenes/pickups/sea_mine.tscn", {}, saveNameOf,
         [](eng::Node *o, Bytes &in) { loadOwn(o, in, saveNameOf(o)); }},
        {"enemyController", "Controllers/PatrolSpawn", nullptr, {"Enemies", "Npcs"}, controllerKey,
         [](eng::Node *o, Bytes &in) { loadOwn(o, in, controllerKey(o)); }},
        {"pickupController", "Controllers/HeartSpawn", nullptr, {"Pickups"}, controllerKey,
         [](eng::Node *o, Bytes &in) { loadOwn(o, in, controllerKey(o)); }},
        // A character's own record comes from its controller's; here it is handed over directly.
        {"npc", "Npcs/Patroller", "res://scenes/enemies/patroller.tscn", {}, [](eng::Node *) { return std::vector<String>{}; },
         [](eng::Node *o, Bytes &in) { o->call("loadData", in.value()); }},
        // The camera follows where the record puts the player.
        {"player", "Player", nullptr, {"CameraController"},
         [](eng::Node *) {
             return std::vector<String>{"player", "position_x", "position_y", "minimap", "playerHp", "mode"};
         },
         [](eng::Node *o, Bytes &in) {
             setKeys({"player", "position_x", "position_y", "minimap", "playerHp", "mode"}, in);
             o->call("loadData", bool(in.byte() & 1));
         }},
        {"fog", "", nullptr, {},
         [](eng::Node *) { return std::vector<String>{String(area()->call("getAreaName")) + "_fog"}; },
         [](eng::Node *, Bytes &in) {
             eng::Node *map = node("Root/Map");
             setKeys({String(area()->call("getAreaName")) + "_fog"}, in);
             map->call("loadData");
         }},
        {"achievements", "", nullptr, {}, [](eng::Node *) { return std::vector<String>{}; },
         [](eng::Node *, Bytes &in) {
             for (const char *name : {"DEMO_VISITED", "COIN_HUNTER", "FIRST_GOLD", "FEARLESS"}) {
                 if (!(in.byte() & 1)) continue;
                 Variant state = in.value();
                 data()->call("setAchievementsData", String(name),
                              state.get_type() == Variant::DICTIONARY ? Dictionary(state) : Dictionary());
             }
             data()->call("saveAchievementsData");
             eng::Node *core = node("achievements_core");
             core->call("loadAll");
             // The events count on what was read.
             core->call("onGold", 1);
             core->call("onPickup", String("Coin1"));
             core->call("onKill", String("Patroller"), String("demo_PatrolSpawn"));
             core->call("onAreaChange", String("demo"));
             core->call("onDeath");
             core->call("onTimed", 5);
         }},
    };
    return list;
}

const Record &chosenRecord() {
    static const Record *chosen = [] {
        const char *name = std::getenv("PELKO_RECORD");
        for (const Record &r : records())
            if (name && r.name == std::string(name)) return &r;
        std::fprintf(stderr, "record_fuzz: set PELKO_RECORD to one of:");
        for (const Record &r : records()) std::fprintf(stderr, " %s", r.name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }();
    return *chosen;
}

// ---- what may not change ----

bool inside(const eng::Node *n, const std::vector<const eng::Node *> &owners) {
    for (const eng::Node *p = n; p; p = p->get_parent())
        for (const eng::Node *o : owners)
            if (p == o) return true;
    return false;
}

// Every node outside the owners, with its class, script and position.
void describe(const eng::Node *n, const std::vector<const eng::Node *> &owners, std::string &out) {
    if (inside(n, owners)) return;
    out += String(n->get_path()).std_str();
    if (const eng::ScriptInstance *si = n->get_script_instance()) out += " [" + si->cls->name + "]";
    if (auto *n2 = dynamic_cast<const eng::Node2D *>(n)) out += " " + eng::var_to_str(Variant(n2->get_position()));
    out += "\n";
    for (const eng::Node *c : n->children()) describe(c, owners, out);
}

std::string storeWithout(const std::vector<String> &keys) {
    Dictionary store = datapack::data_of(data())->store().duplicate(true);
    for (const String &k : keys) store.erase(Variant(k));
    store.erase(Variant("gameTime"));
    return eng::var_to_str(store);
}

bool finiteEverywhere(const Variant &v, int depth = 0) {
    if (depth > 64) return true;
    switch (v.get_type()) {
    case Variant::REAL: return std::isfinite(double(v));
    case Variant::VECTOR2: {
        Vector2 p = v;
        return std::isfinite(p.x) && std::isfinite(p.y);
    }
    case Variant::ARRAY: {
        Array a = v;
        for (int i = 0; i < a.size(); ++i)
            if (!finiteEverywhere(a[i], depth + 1)) return false;
        return true;
    }
    case Variant::DICTIONARY: {
        Dictionary d = v;
        Array values = d.values();
        for (int i = 0; i < values.size(); ++i)
            if (!finiteEverywhere(values[i], depth + 1)) return false;
        return true;
    }
    default: return true;
    }
}

// The count of arguments the class's method takes by name (-1 when it has none of that name).
int arity(const eng::Node *n, const char *method) {
    const eng::ScriptInstance *si = n->get_script_instance();
    for (const eng::ScriptClass *c = si ? si->cls : nullptr; c; c = c->base)
        for (const eng::ScriptMethod &m : c->methods.items())
            if (m.name == method) return m.num_args;
    return -1;
}

[[noreturn]] void fault(const char *what, const std::string &before, const std::string &after) {
    std::fprintf(stderr, "record_fuzz (%s): %s\n--- before\n%s--- after\n%s\n", chosenRecord().name, what,
                 before.c_str(), after.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    eng::ClassDB::ensure_initialized();
    eng::set_resource_root(PELKO_DATA_DIR);
    datapack::register_scripts();
    eng::set_native_library_override(
        "res://bin/libpelkonative.so",
        eng::LinkedPlugin{"pelkonative (linked)", godot_gdnative_init, godot_nativescript_init, godot_gdnative_terminate});
    chosenRecord();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    // A fresh game now and then, so that what earlier inputs left (spawns, taken coins) stays small.
    if (!tree || ++inputsSinceStart > 200) startGame();
    const Record &record = chosenRecord();
    eng::Node *a = area();
    eng::Node *owner = record.owner[0] ? (a ? a->get_node_or_null(NodePath(record.owner)) : nullptr) : a;
    if (!owner && a && record.scene) { // an earlier input had it taken: a new one in its place
        std::string path = record.owner;
        size_t slash = path.rfind('/');
        eng::Ref<eng::Resource> res = eng::load_resource(record.scene, "PackedScene");
        auto *scene = dynamic_cast<eng::PackedScene *>(res.ptr());
        eng::Node *parent = a->get_node_or_null(NodePath(path.substr(0, slash).c_str()));
        if (eng::Node *n = scene && parent ? scene->instance() : nullptr) {
            n->set_name(String(path.substr(slash + 1).c_str()));
            parent->add_child(n);
            tree->step(1, 1.0 / 64);
            owner = a->get_node_or_null(NodePath(record.owner));
        }
    }
    if (!owner) { // an earlier input had it taken or freed: start again for this one
        startGame();
        a = area();
        owner = record.owner[0] ? a->get_node_or_null(NodePath(record.owner)) : a;
        if (!owner) fault("the owner is missing from a fresh game", "", "");
    }
    std::vector<const eng::Node *> owners;
    if (record.owner[0]) owners.push_back(owner);
    for (const char *c : record.spawnsInto) owners.push_back(a->get_node_or_null(NodePath(c)));
    std::vector<String> keys = record.keys(owner);

    std::string treeBefore, treeAfter;
    describe(tree->get_root(), owners, treeBefore);
    std::string storeBefore = storeWithout(keys);

    Bytes in(bytes, size);
    uint64_t ownerId = owner->get_instance_id();
    record.read(owner, in);

    describe(tree->get_root(), owners, treeAfter);
    if (treeAfter != treeBefore) fault("a node outside the record's owner changed", treeBefore, treeAfter);
    std::string storeAfter = storeWithout(keys);
    if (storeAfter != storeBefore) fault("the store changed outside the record's keys", storeBefore, storeAfter);

    tree->step(2, 1.0 / 64);
    if (auto *o = dynamic_cast<eng::Node *>(eng::ObjectDB::get(ownerId)); o && record.owner[0]) {
        // What the owner writes back after it read its record: never a NaN or an infinity.
        Variant saved = arity(o, "saveData") == 1 ? o->call("saveData", true) : o->call("saveData");
        if (record.name == std::string("player")) saved = data()->call("getGameData", String("player"));
        else if (!keys.empty() && bool(data()->call("hasGameData", keys[0]))) saved = data()->call("getGameData", keys[0]);
        if (!finiteEverywhere(saved)) fault("the owner saved a number that is not finite", "", eng::var_to_str(saved));
    }
    Dictionary store = datapack::data_of(data())->store(); // shared: the erase reaches the live store
    for (const String &k : keys) store.erase(Variant(k));
    eng::Log::clear();
    return 0;
}
