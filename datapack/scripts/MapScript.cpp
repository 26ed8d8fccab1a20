#include "scripts/MapScript.hpp"

#include "runtime/Node2D.hpp"
#include "scripts/ScriptUtil.hpp"

namespace datapack {

using eng::Variant;
using eng::Vector2;

void MapScript::register_class() {
    eng::HostScriptBuilder<MapScript>(kPath, "Node")
        .method("_ready", &MapScript::ready)
        .method("reset", &MapScript::reset)
        .method("loadData", &MapScript::loadData)
        .method("saveData", &MapScript::saveData)
        .method("isPositionDiscovered", &MapScript::isPositionDiscovered)
        .method("isMiniVisible", &MapScript::isMiniVisible)
        .method("showMini", &MapScript::showMini)
        .method("hideAll", &MapScript::hideAll)
        .method("isFullVisible", &MapScript::isFullVisible)
        .method("_physics_process", &MapScript::physicsProcess)
        .method("getResetCount", &MapScript::getResetCount);
}

eng::Object *MapScript::helper() const { return child_of(owner(), kHelper); }

void MapScript::show_control(const char *name, bool shown) {
    // A child that is missing or is not a CanvasItem is passed over without an error.
    if (auto *c = dynamic_cast<eng::CanvasItem *>(child_of(owner(), name))) c->set_visible(shown);
}

void MapScript::ready() { hideAll(); }

void MapScript::reset() {
    ++resets_;
    // The helper is set up at the first level rather than in _ready: the root hands the screen
    // layer to the loader in its own _ready, which runs after this child's.
    if (!helper_set_up_) {
        helper_set_up_ = true;
        call_if(helper(), "init", eng::from_object(owner()));
    }
    eng::Node *loader = root_child(owner(), "loader");
    eng::Object *area = loader ? eng::to_object(loader->call("getAreaScript")) : nullptr;
    if (area && area->has_method("getTopLeftTile") && area->has_method("getBottomRightTile")) {
        Vector2 tl = area->call("getTopLeftTile");
        Vector2 br = area->call("getBottomRightTile");
        // An area without tiles answers (9999, 9999) and (-9999, -9999): nothing to size.
        if (tl.x <= br.x && tl.y <= br.y)
            call_if(helper(), "reset", int(tl.x), int(tl.y), int(br.x - tl.x + 1), int(br.y - tl.y + 1));
    }
    call_if(helper(), "createTextureBack");
    call_if(helper(), "createTextureStatic");
    call_if(helper(), "createTextureAnim");
    call_if(helper(), "createTextureFog");
}

void MapScript::loadData() { call_if(helper(), "loadData"); }
void MapScript::saveData() { call_if(helper(), "saveData"); }
bool MapScript::isPositionDiscovered(const Vector2 &p) { return bool(call_if(helper(), "isPositionDiscovered", p)); }

bool MapScript::isMiniVisible() const { return mini_visible_; }
bool MapScript::isFullVisible() const { return full_visible_; }

void MapScript::showMini() {
    mini_visible_ = true;
    show_control("MiniMap", true);
}

void MapScript::hideAll() {
    // The flags change even when the control nodes are absent, so isMiniVisible reports what was
    // asked for, not what is drawn.
    mini_visible_ = full_visible_ = false;
    show_control("MiniMap", false);
    show_control("FullMap", false);
}

void MapScript::physicsProcess(double) {
    eng::Node *loader = root_child(owner(), "loader");
    if (loader && eng::to_object(loader->call("getAreaScript"))) call_if(helper(), "updatePositions");
}

int MapScript::getResetCount() const { return resets_; }

} // namespace datapack
