/*
 * Keeps one process-wide root object through which other classes reach the service nodes, the
 * current area and the map. The constructor publishes the newest object in g_instance, the
 * destructor withdraws it, and instance() makes a fallback when none stands. onReady fills the
 * service handles from the scene root; the area and the map are asked of the loader, so they
 * answer null until that handle is set.
 */
#include "core/PelkoNative.hpp"

#include "core/Calls.hpp"

#include <SceneTree.hpp>
#include <Viewport.hpp>

#include <memory>
#include <new>

namespace pelko {

namespace {
PelkoNative *g_instance = nullptr;
std::unique_ptr<PelkoNative> g_fallback; // released when the library is unloaded
}

void PelkoNative::_register_methods() {
    godot::register_method("_init", &PelkoNative::_init);
    godot::register_method("_ready", &PelkoNative::_ready);
    godot::register_method("getArea", &PelkoNative::getArea);
    godot::register_method("getAchievementsCore", &PelkoNative::getAchievementsCore);
    godot::register_method("getData", &PelkoNative::getData);
    godot::register_method("getInput", &PelkoNative::getInput);
    godot::register_method("getHud", &PelkoNative::getHud);
    godot::register_method("getLoader", &PelkoNative::getLoader);
    godot::register_method("getMap", &PelkoNative::getMap);
    godot::register_method("onReady", &PelkoNative::onReady);
}

PelkoNative::PelkoNative() { g_instance = this; }

PelkoNative::~PelkoNative() {
    // Only the current object withdraws itself. When instance() replaces an earlier fallback, the
    // new one is constructed first and the old one deleted afterwards; without this test that
    // deletion would clear the new pointer.
    if (g_instance == this) g_instance = nullptr;
}

PelkoNative *PelkoNative::instance() {
    if (g_instance) return g_instance;
    // The fallback is never handed to the engine and lives until the library is unloaded.
    g_fallback.reset(new (std::nothrow) PelkoNative());
    if (!g_fallback) {
        failMark("!sn");
        return nullptr;
    }
    // The constructor has already pointed g_instance at the new fallback.
    return g_instance;
}

void PelkoNative::resetInstanceForTests() {
    g_instance = nullptr;
    g_fallback.reset();
}

void PelkoNative::_init() {}
void PelkoNative::_ready() {}

// Asked of the loader on each call and not kept, unlike the map, so a change of area shows at
// once.
godot::Object *PelkoNative::getArea() {
    godot::Object *l = loader.get();
    if (!l) return nullptr;
    return asObject(callByName(l, "getAreaScript"));
}

godot::Object *PelkoNative::getAchievementsCore() { return achievementsCore.get(); }
godot::Object *PelkoNative::getData() { return data.get(); }
godot::Object *PelkoNative::getInput() { return input.get(); }
godot::Object *PelkoNative::getHud() { return hud.get(); }
godot::Object *PelkoNative::getLoader() { return loader.get(); }

godot::Object *PelkoNative::getMap() {
    // Kept once given; a map the data pack has freed since counts as none and is asked for again.
    if (godot::Object *m = map.get()) return m;
    godot::Object *l = loader.get();
    if (!l) return nullptr;
    godot::Object *m = asObject(callByName(l, "getMap"));
    map.set(m);
    return m;
}

void PelkoNative::onReady() {
    // The owner is tested first because is_inside_tree itself goes through it.
    if (!_owner || !is_inside_tree()) return;
    godot::SceneTree *tree = get_tree();
    if (!tree) return;
    godot::Viewport *root = tree->get_root();
    if (!root) return;
    auto lookup = [root](Handle<> &field, const char *path) { field.set(findNode(root, path)); };
    lookup(achievementsCore, "achievements_core");
    lookup(data, "data");
    lookup(loader, "loader");
    lookup(input, "input");
    lookup(hud, "Root/Hud");
}

} // namespace pelko
