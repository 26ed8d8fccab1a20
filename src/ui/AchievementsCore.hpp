#pragma once
// The achievement tracker: game events are counted against the data pack's definitions, kept in
// the achievement store, reported to the platform and announced by a popup.

#include "core/Handle.hpp"

#include <Godot.hpp>
#include <Node.hpp>

#include <cstdint>

namespace pelko {

class AchievementsCore : public godot::Node {
    GODOT_CLASS(AchievementsCore, godot::Node)
public:
    static void _register_methods();

    void _init();
    void init(godot::Array definitions, godot::Object *node);
    void loadAll();
    void onAreaChange(godot::String area);
    void onBuy(godot::String item, int amount);
    void onDeath();
    void onEvent(godot::String name);
    void onGold(int amount);
    void onGoldSpent(int amount);
    void onKill(godot::String unit, godot::String id);
    void onLavaDeath();
    void onPickup(godot::String id);
    void onSave();
    void onTimed(int time);
    void onQuit();
    bool showHintFor(godot::String name);

private:
    // Which definitions of a kind an event counts, and by how much; a definition that passes
    // the tracker's own conditions is asked, and answers 0 to be left alone.
    template <class Count> void countKind(const char *kind, Count count);
    bool conditionsHold(const godot::Dictionary &def);
    void add(godot::Dictionary &def, int64_t n);
    void complete(godot::Dictionary &def);
    void reportProgress(godot::Dictionary &def);
    godot::Object *player();
    godot::Object *steam();

    godot::Array definitions;
    Handle<> data;
    Handle<> loader;
    Handle<> area;
    godot::String areaName;
    bool changed = false;
};

} // namespace pelko
