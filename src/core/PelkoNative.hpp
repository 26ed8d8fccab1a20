#pragma once
// The root object: hands the data pack's service nodes, the current area and the map to every class.

#include "core/Handle.hpp"

#include <Godot.hpp>
#include <Node.hpp>

namespace pelko {

class PelkoNative : public godot::Node {
    GODOT_CLASS(PelkoNative, godot::Node)
public:
    // The root object, or a fallback whose service fields stay empty; null (after "!sn") only when
    // none can be made.
    static PelkoNative *instance();

    static void _register_methods();
    PelkoNative();
    ~PelkoNative();

    void _init();
    void _ready();
    godot::Object *getArea();
    godot::Object *getAchievementsCore();
    godot::Object *getData();
    godot::Object *getInput();
    godot::Object *getHud();
    godot::Object *getLoader();
    godot::Object *getMap();
    void onReady();

    // Test seam: forget the process-wide instance (the fallback included).
    static void resetInstanceForTests();

private:
    Handle<> achievementsCore;
    Handle<> data;
    Handle<> input;
    Handle<> hud;
    Handle<> loader;
    Handle<> map;
};

} // namespace pelko
