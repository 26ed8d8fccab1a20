/*
 * Holds the state that the game shares between levels and swaps one level for another. loadLevel
 * instances a scene, makes it the current area and puts it under /root/Root/Level; getAreaScript
 * and getPlayer then answer from that area. Nodes are looked up again on each call, by id or by
 * path from the tree root, so a replaced or freed one is not handed out. Loading is a hand-shake:
 * loadLevel raises the flag and onLoadingComplete lowers it. Fades run down in physicsProcess,
 * while music and save calls are just recorded here.
 */
#include "scripts/LoaderScript.hpp"

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "scripts/ScriptUtil.hpp"

#include <vector>

namespace datapack {

using eng::Array;
using eng::Node;
using eng::Object;
using eng::String;
using eng::Variant;
using eng::Vector2;

namespace {

// The held object if it is still alive.
Variant alive_or_nil(const Variant &held) { return object_or_nil(eng::to_object(held)); }

} // namespace

void LoaderScript::register_class() {
    eng::HostScriptBuilder<LoaderScript> b(kPath, "Node");
    b.signal("on_resized")
        .method("getAreaScript", &LoaderScript::getAreaScript)
        .method("setCurrentArea", &LoaderScript::setCurrentArea)
        .method("getMap", &LoaderScript::getMap)
        .method("getHud", &LoaderScript::getHud)
        .method("getPlayer", &LoaderScript::getPlayer)
        .method("getSteam", &LoaderScript::getSteam)
        .method("setSteam", &LoaderScript::setSteam)
        .method("getScale", &LoaderScript::getScale)
        .method("getVectorScale", &LoaderScript::getVectorScale)
        .method("setScale", &LoaderScript::setScale)
        .method("getBaseWidth", &LoaderScript::getBaseWidth)
        .method("getBaseHeight", &LoaderScript::getBaseHeight)
        .method("setBaseSize", &LoaderScript::setBaseSize)
        .method("getScreenLayer", &LoaderScript::getScreenLayer)
        .method("setScreenLayer", &LoaderScript::setScreenLayer)
        .method("isDev", &LoaderScript::isDev)
        .method("setDev", &LoaderScript::setDev)
        .method("getVersion", &LoaderScript::getVersion)
        .method("setVersion", &LoaderScript::setVersion)
        .method("getShowFps", &LoaderScript::getShowFps)
        .method("setShowFps", &LoaderScript::setShowFps)
        .method("isLoading", &LoaderScript::isLoading)
        .method("setLoading", &LoaderScript::setLoading)
        .method("onLoadingComplete", &LoaderScript::onLoadingComplete)
        .method("getLoadingCompleteCount", &LoaderScript::getLoadingCompleteCount)
        .method("doFadeIn", &LoaderScript::doFadeIn)
        .method("isFading", &LoaderScript::isFading)
        .method("_physics_process", &LoaderScript::physicsProcess)
        .method("loadData", &LoaderScript::loadData)
        .method("setLoadedFromSave", &LoaderScript::setLoadedFromSave)
        .method("saveData", &LoaderScript::saveData)
        .method("clearConditions", &LoaderScript::clearConditions)
        .method("playTrack", &LoaderScript::playTrack)
        .method("getMusicLog", &LoaderScript::getMusicLog)
        .method("getCurLevel", &LoaderScript::getCurLevel)
        .method("setCurLevel", &LoaderScript::setCurLevel)
        .method("rootHasNode", &LoaderScript::rootHasNode)
        .method("rootGetNode", &LoaderScript::rootGetNode)
        .method("loadLevel", &LoaderScript::loadLevel);
    // A script variable in the pack, so the game library reads it as a property.
    eng::ScriptProperty track;
    // Reads and writes of this property go straight to current_track_, the same field that
    // playTrack sets.
    track.name = "currentTrack";
    track.type = Variant::STRING;
    track.default_value = String();
    // The untyped pointer is read back as a HostScript first and cast down from there; going
    // directly to LoaderScript would skip that base-class step.
    track.get = [](Object *, void *ud) -> Variant {
        return static_cast<LoaderScript *>(static_cast<eng::HostScript *>(ud))->current_track_;
    };
    // Setting the property changes the name alone; unlike playTrack, it adds nothing to the music
    // log.
    track.set = [](Object *, void *ud, const Variant &v) {
        static_cast<LoaderScript *>(static_cast<eng::HostScript *>(ud))->current_track_ = String(v);
    };
    const std::string name = track.name; // put() takes the property by value, moving the name away
    b.cls()->properties.put(name, std::move(track));
}

// Null when no area is set, when the area has been freed, or when the object behind the id is not
// a Node.
Node *LoaderScript::area() const { return dynamic_cast<Node *>(eng::ObjectDB::get(area_id_)); }

// Resolves a path such as "/root/Root/Map" from the tree root. The answer is null when the owner
// is not a Node or is outside a tree, so callers must be ready for null even for nodes that
// normally exist.
Node *LoaderScript::from_root(const String &path) const {
    auto *self = owner_as<Node>();
    eng::SceneTree *tree = self ? self->tree() : nullptr;
    // An empty path would name the root itself; the pack treats it as naming nothing.
    if (!tree || path.empty()) return nullptr;
    return tree->get_root()->get_node_or_null(eng::NodePath(path));
}

Variant LoaderScript::getAreaScript() const { return object_or_nil(area()); }
// Only the id is kept: the loader does not own the area and does not keep it alive.
void LoaderScript::setCurrentArea(Object *a) { area_id_ = a ? a->get_instance_id() : 0; }
Variant LoaderScript::getMap() const { return object_or_nil(from_root("/root/Root/Map")); }
Variant LoaderScript::getHud() const { return object_or_nil(from_root("/root/Root/Hud")); }

Variant LoaderScript::getPlayer() const {
    Node *a = area();
    if (!a) return Variant();
    // Looks at direct children only, so a "Player" deeper in the level is not found.
    for (Node *c : a->children())
        if (c->get_name() == String("Player")) return eng::from_object(c);
    return Variant();
}

// Liveness is checked at the read, so an object freed after setSteam comes back as nil.
Variant LoaderScript::getSteam() const { return alive_or_nil(steam_); }
void LoaderScript::setSteam(Object *steam) { steam_ = object_or_nil(steam); }

double LoaderScript::getScale() const { return scale_; }
Vector2 LoaderScript::getVectorScale() const { return Vector2(eng::real_t(scale_), eng::real_t(scale_)); }

void LoaderScript::setScale(double scale) {
    // Stored before the signal goes out, so a listener that calls getScale gets the new value. The
    // signal is sent even when the scale has not changed.
    scale_ = scale;
    if (owner()) owner()->emit("on_resized");
}

double LoaderScript::getBaseWidth() const { return base_width_; }
double LoaderScript::getBaseHeight() const { return base_height_; }
void LoaderScript::setBaseSize(double width, double height) {
    base_width_ = width;
    base_height_ = height;
}

Variant LoaderScript::getScreenLayer() const { return alive_or_nil(screen_layer_); }
void LoaderScript::setScreenLayer(Object *layer) { screen_layer_ = object_or_nil(layer); }

bool LoaderScript::isDev() const { return dev_; }
void LoaderScript::setDev(bool dev) { dev_ = dev; }
String LoaderScript::getVersion() const { return version_; }
void LoaderScript::setVersion(const String &version) { version_ = version; }
bool LoaderScript::getShowFps() const { return show_fps_; }
void LoaderScript::setShowFps(bool shown, bool save) {
    show_fps_ = shown;
    show_fps_saved_ = save;
}

bool LoaderScript::isLoading() const { return loading_; }
void LoaderScript::setLoading(bool loading) { loading_ = loading; }
// The count rises on every call, including one that arrives when nothing was loading.
void LoaderScript::onLoadingComplete() {
    loading_ = false;
    ++loading_complete_count_;
}
int LoaderScript::getLoadingCompleteCount() const { return loading_complete_count_; }

// Replaces the time left of a running fade; a zero or negative length means no fade at all.
void LoaderScript::doFadeIn(double seconds) { fade_left_ = seconds; }
bool LoaderScript::isFading() const { return fade_left_ > 0.0; }
void LoaderScript::physicsProcess(double delta) {
    // Stops at exactly 0: with 0.1 s left and a step of 0.25 s the result is 0.0, not -0.15.
    if (fade_left_ > 0.0) fade_left_ = fade_left_ > delta ? fade_left_ - delta : 0.0;
}

// Reading clears the flag, so a second call returns false until setLoadedFromSave(true) is called
// again.
bool LoaderScript::loadData() {
    bool loaded = loaded_from_save_;
    loaded_from_save_ = false;
    return loaded;
}
void LoaderScript::setLoadedFromSave(bool loaded) { loaded_from_save_ = loaded; }

// Writes no data; it notes that a save was asked for and with which argument.
void LoaderScript::saveData(bool full) {
    ++save_data_count_;
    last_save_full_ = full;
}

void LoaderScript::clearConditions() { music_log_.append(String("clearConditions")); }
void LoaderScript::playTrack(const String &track) {
    current_track_ = track;
    music_log_.append(String("playTrack:") + track);
}
// A copy, so a caller that edits the returned array leaves the log as it was.
Array LoaderScript::getMusicLog() const { return music_log_.duplicate(); }

String LoaderScript::getCurLevel() const { return cur_level_; }
// Changes the name alone; no level is loaded or removed.
void LoaderScript::setCurLevel(const String &level) { cur_level_ = level; }

bool LoaderScript::rootHasNode(const String &path) const { return from_root(path) != nullptr; }
Variant LoaderScript::rootGetNode(const String &path) const { return object_or_nil(from_root(path)); }

// Every step that can fail comes before the old level is touched. On an early return the old
// level, the current area and cur_level_ are unchanged, but last_level_ already names the request
// and loading_ is already true.
void LoaderScript::loadLevel(const String &name) {
    last_level_ = name;
    loading_ = true; // the loading screen is up until the area reports back, or for good if the level is bad
    std::string path = "res://levels/" + name.std_str() + ".tscn";
    Node *holder = from_root("/root/Root/Level");
    if (!holder) {
        eng::Log::error("loader: there is no /root/Root/Level to hold the level '" + name.std_str() + "'.");
        return;
    }
    eng::Ref<eng::Resource> res = eng::load_resource(path, "PackedScene");
    // A missing resource and one that is not a scene both become null here, and so share the error
    // branch below with a scene that fails to instance.
    auto *scene = dynamic_cast<eng::PackedScene *>(res.ptr());
    Node *level = scene ? scene->instance() : nullptr;
    if (!level) {
        eng::Log::error("loader: the level '" + name.std_str() + "' (" + path + ") does not load.");
        return;
    }
    cur_level_ = name;
    // Current before the level enters the tree, so that every descendant's _ready finds its area.
    setCurrentArea(level);
    // Staging is optional, and it runs while the new level is still outside the tree and the old
    // one is still under the holder.
    if (level->has_method("loadStage")) level->call("loadStage");
    // The old level leaves the tree before the new one enters: reloading the same level keeps its
    // node name (and so the absolute paths that spells and saves hold). Queued first, while it is
    // still in this tree, so that this tree's end of frame frees it.
    std::vector<Node *> old(holder->children());
    // Walks a copy of the child list, because remove_child changes the holder's own list during
    // the loop. Every child of the holder goes, not just the first.
    for (Node *n : old) {
        n->queue_free();
        holder->remove_child(n);
    }
    holder->add_child(level);
}

} // namespace datapack
