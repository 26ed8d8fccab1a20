#include "scripts/RootScript.hpp"

#include "scripts/ScriptUtil.hpp"

namespace datapack {

void RootScript::register_class() {
    eng::HostScriptBuilder<RootScript> b(kPath, "Node");
    b.method("_ready", &RootScript::ready)
        .method("quit", &RootScript::quit)
        .method("getDefinitions", &RootScript::getDefinitions)
        .method("getFirstLevel", &RootScript::getFirstLevel);
    add_property(b.cls(), "firstLevel", &RootScript::first_level_);
    add_property(b.cls(), "definitions", &RootScript::definitions_);
    // The scene's list is the cached scene's own value: each game takes a copy of its own, which
    // the tracker then shares with this script (and fills in) as the game goes.
    eng::ScriptProperty defs = *b.cls()->properties.find("definitions");
    defs.set = [](eng::Object *, void *ud, const eng::Variant &v) {
        static_cast<RootScript *>(static_cast<eng::HostScript *>(ud))->definitions_ = eng::Array(v).duplicate(true);
    };
    b.cls()->properties.put("definitions", std::move(defs));
}

void RootScript::ready() {
    eng::Node *loader = root_child(owner(), "loader");
    if (loader) {
        // Before the tracker's init, which asks the loader for the platform object.
        if (eng::Node *layer = child_of(owner(), "ScreenLayer"))
            loader->call("setScreenLayer", eng::from_object(layer));
        if (eng::Node *steam = child_of(owner(), "Steam")) loader->call("setSteam", eng::from_object(steam));
    }
    call_if(root_child(owner(), "PelkoNative"), "onReady");
    eng::Node *achievements = root_child(owner(), "achievements_core");
    call_if(achievements, "init", definitions_, eng::from_object(owner()));
    call_if(achievements, "loadAll");
    if (loader && !first_level_.empty()) loader->call("loadLevel", first_level_);
}

void RootScript::quit() { call_if(root_child(owner(), "achievements_core"), "onQuit"); }

eng::Array RootScript::getDefinitions() const { return definitions_; }
eng::String RootScript::getFirstLevel() const { return first_level_; }

} // namespace datapack
