/*
 * Counts game events against a shared list of definition dictionaries, then stores, reports and
 * announces the results. Handlers pass through countKind, or through onEvent's own loop, which
 * pick unfinished definitions of the matching type; add raises the count and then completes the
 * definition or reports progress. A definition carries its state under its data key, and loadAll
 * swaps in the store's own dictionary, so init has to run first: it finds the store and would
 * otherwise reset loaded states. Progress is saved at once, while a completion waits for onSave.
 */
#include "ui/AchievementsCore.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

#include <SceneTree.hpp>
#include <Viewport.hpp>

#include <limits>

namespace pelko {

using godot::register_method;

void AchievementsCore::_register_methods() {
    register_method("_init", &AchievementsCore::_init);
    register_method("init", &AchievementsCore::init);
    register_method("loadAll", &AchievementsCore::loadAll);
    register_method("onAreaChange", &AchievementsCore::onAreaChange);
    register_method("onBuy", &AchievementsCore::onBuy);
    register_method("onDeath", &AchievementsCore::onDeath);
    register_method("onEvent", &AchievementsCore::onEvent);
    register_method("onGold", &AchievementsCore::onGold);
    register_method("onGoldSpent", &AchievementsCore::onGoldSpent);
    register_method("onKill", &AchievementsCore::onKill);
    register_method("onLavaDeath", &AchievementsCore::onLavaDeath);
    register_method("onPickup", &AchievementsCore::onPickup);
    register_method("onSave", &AchievementsCore::onSave);
    register_method("onTimed", &AchievementsCore::onTimed);
    register_method("onQuit", &AchievementsCore::onQuit);
    register_method("showHintFor", &AchievementsCore::showHintFor);
}

namespace {

const godot::Variant kName("name");
const godot::Variant kType("type");
const godot::Variant kArea("area");
const godot::Variant kItem("item");
const godot::Variant kUnit("unit");
const godot::Variant kIds("ids");
const godot::Variant kAmount("amount");
const godot::Variant kNoDeaths("no_deaths");
const godot::Variant kMode("mode");
const godot::Variant kTimer("timer");
const godot::Variant kData("data");
const godot::Variant kCompleted("completed");
const godot::Variant kCount("count");
const godot::Variant kTakenIds("takenIds");

// The definitions are the data pack's: an entry that is not a Dictionary is no definition.
bool definitionAt(const godot::Array &list, int i, godot::Dictionary &out) {
    godot::Variant v = list[i];
    if (v.get_type() != godot::Variant::DICTIONARY) return false;
    // Dictionaries are shared by reference, so what callers write through `out` lands in the
    // list's own entry.
    out = v;
    return true;
}

godot::Dictionary freshState(const godot::Dictionary &def) {
    godot::Dictionary state;
    state[kCompleted] = false;
    // Without an amount there is no counter, and add completes such a definition on its first
    // counted event.
    if (def.has(kAmount)) state[kCount] = int64_t(0);
    return state;
}

// The definition's state, shared with the definition; a definition given after `init` (the list
// is shared with the scripts) gets one as `init` would have made it.
godot::Dictionary stateOf(godot::Dictionary &def) {
    godot::Variant v = def.get(kData);
    if (v.get_type() == godot::Variant::DICTIONARY) return v;
    godot::Dictionary state = freshState(def);
    def[kData] = state;
    return state;
}

// The ids of a list value; anything but an array holds none.
godot::Array idList(const godot::Variant &v) {
    return v.get_type() == godot::Variant::ARRAY ? godot::Array(v) : godot::Array();
}

// Takes the id for the definition: it must be one of its ids and not taken yet.
bool takeId(const godot::Dictionary &def, godot::Dictionary &state, const godot::String &id) {
    // Taking an id uses it up, so callers test their other conditions first. With ids "a" and "b",
    // the first "a" is recorded and answers true, a second "a" answers false, and "c" is refused
    // outright.
    if (!idList(def.get(kIds)).has(id)) return false;
    godot::Variant taken = state.get(kTakenIds);
    if (taken.get_type() == godot::Variant::ARRAY) {
        godot::Array ids = taken;
        if (ids.has(id)) return false;
        // `ids` refers to the same array the state holds, so the append needs no write back.
        ids.append(id);
        return true;
    }
    state[kTakenIds] = godot::Array::make(id);
    return true;
}

// Stops at the limits instead of wrapping: the maximum plus 5 stays the maximum, where a wrapped
// sum would turn negative and fall below the target again.
int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

} // namespace

void AchievementsCore::_init() {}

void AchievementsCore::init(godot::Array list, godot::Object *node) {
    // The array is shared with the caller, so the amounts and states written below show up in the
    // caller's definitions too.
    definitions = list;
    if (auto *n = godot::Object::cast_to<godot::Node>(node)) {
        // A node outside the tree has no tree to ask. In that case the store and loader handles
        // keep what an earlier call gave them.
        godot::SceneTree *tree = n->is_inside_tree() ? n->get_tree() : nullptr;
        godot::Viewport *root = tree ? tree->get_root() : nullptr;
        if (root) {
            data.set(root->has_node("data") ? root->get_node("data") : nullptr);
            loader.set(root->has_node("loader") ? root->get_node("loader") : nullptr);
        }
    }
    for (int i = 0; i < definitions.size(); ++i) {
        godot::Dictionary def;
        if (!definitionAt(definitions, i, def)) continue;
        // An id list sets its own target, replacing a given amount: three ids make it 3. This must
        // precede freshState, which adds a counter only when an amount is present.
        if (def.has(kIds)) def[kAmount] = int64_t(idList(def.get(kIds)).size());
        def[kData] = freshState(def);
    }
}

void AchievementsCore::loadAll() {
    godot::Object *store = data.get();
    if (!store) return;
    callByName(store, "loadAchievementsData");
    for (int i = 0; i < definitions.size(); ++i) {
        godot::Dictionary def;
        if (!definitionAt(definitions, i, def)) continue;
        godot::Variant name = def.get(kName);
        // A definition the store has no record of keeps the fresh state from init.
        if (!bool(callByName(store, "hasAchievementsData", name))) continue;
        // Shared, not copied: what the tracker counts is what the store holds.
        godot::Variant state = callByName(store, "getAchievementsData", name);
        if (state.get_type() == godot::Variant::DICTIONARY) def[kData] = state;
    }
}

// ---- events ----

template <class Count> void AchievementsCore::countKind(const char *kind, Count count) {
    const godot::Variant type(kind);
    // By index over the shared list: a popup or a store call may reach scripts that change it.
    for (int i = 0; i < definitions.size(); ++i) {
        godot::Dictionary def;
        // The type is compared first because conditionsHold may create a missing state and ask the
        // loader for the player. Both come before `count`, which may use up an id.
        if (!definitionAt(definitions, i, def) || def.get(kType) != type || !conditionsHold(def)) continue;
        godot::Dictionary state = stateOf(def);
        int64_t n = count(def, state);
        if (n > 0) add(def, n);
    }
}

void AchievementsCore::onAreaChange(godot::String name) {
    PelkoNative *root = PelkoNative::instance();
    if (!root) return; // "!sn" is already written
    area.set(root->getArea());
    godot::Object *a = area.get();
    if (!a) return failMark("!area");
    // Updated before counting, since conditionsHold compares a definition's area with this name. A
    // definition is thus counted only when its area equals both the area's own name and the name
    // passed in. If no area is found, the old name stays and nothing is counted.
    areaName = asText(callByName(a, "getAreaName"));
    countKind("area_change", [&](const godot::Dictionary &def, godot::Dictionary &) {
        return def[kArea] == godot::Variant(name) ? 1 : 0;
    });
}

// Counts of nothing or less are no purchase, gain or spending: they would only report progress
// that did not happen, and a negative count is no progress the platform can show.
void AchievementsCore::onBuy(godot::String item, int amount) {
    if (amount <= 0) return;
    countKind("buy", [&](const godot::Dictionary &def, godot::Dictionary &) {
        return def.has(kItem) && def[kItem] == godot::Variant(item) ? int64_t(amount) : 0;
    });
}

void AchievementsCore::onDeath() {
    countKind("death", [](const godot::Dictionary &, godot::Dictionary &) { return 1; });
}

// Matches the definition's own name and completes it directly, so an amount on an event definition
// plays no part.
void AchievementsCore::onEvent(godot::String name) {
    const godot::Variant type("event");
    for (int i = 0; i < definitions.size(); ++i) {
        godot::Dictionary def;
        if (!definitionAt(definitions, i, def) || def.get(kType) != type || !conditionsHold(def)) continue;
        if (def.get(kName) == godot::Variant(name)) complete(def);
    }
}

void AchievementsCore::onGold(int amount) {
    if (amount <= 0) return;
    countKind("gold", [&](const godot::Dictionary &, godot::Dictionary &) { return int64_t(amount); });
}

void AchievementsCore::onGoldSpent(int amount) {
    if (amount <= 0) return;
    countKind("gold_spent", [&](const godot::Dictionary &, godot::Dictionary &) { return int64_t(amount); });
}

void AchievementsCore::onKill(godot::String unit, godot::String id) {
    countKind("kill", [&](const godot::Dictionary &def, godot::Dictionary &state) {
        // A definition without a unit accepts every kill. The unit is tested before takeId, so
        // killing the wrong unit does not use up the id.
        if (def.has(kUnit) && def[kUnit] != godot::Variant(unit)) return 0;
        if (def.has(kIds) && !takeId(def, state, id)) return 0;
        return 1;
    });
}

void AchievementsCore::onLavaDeath() {
    countKind("lava_death", [](const godot::Dictionary &, godot::Dictionary &) { return 1; });
}

void AchievementsCore::onPickup(godot::String id) {
    countKind("pickup", [&](const godot::Dictionary &def, godot::Dictionary &state) {
        // A pickup definition without an id list is never counted.
        return def.has(kIds) && takeId(def, state, id) ? 1 : 0;
    });
}

void AchievementsCore::onTimed(int time) {
    countKind("timed", [&](const godot::Dictionary &def, godot::Dictionary &) {
        // The area is required here, and conditionsHold has already matched it to the current one.
        // The limit is strict: with a timer of 60, a time of 59 counts and 60 does not.
        if (!def.has(kArea) || def[kMode] != godot::Variant("lt")) return 0;
        return int64_t(time) < int64_t(def[kTimer]) ? 1 : 0;
    });
}

void AchievementsCore::onSave() {
    if (!changed) return;
    // Cleared before the call, so a completion recorded while the save runs asks for another one.
    // Only `complete` sets the flag.
    changed = false;
    callByName(data.get(), "saveAchievementsData");
}

void AchievementsCore::onQuit() { onSave(); }

// Hints open in list order: the first definition has one from the start, a later one once its
// predecessor is completed. With A, B and C and only A completed, A and B answer true and C false.
// An unknown name answers false.
bool AchievementsCore::showHintFor(godot::String name) {
    const godot::Variant wanted(name);
    for (int i = 0; i < definitions.size(); ++i) {
        godot::Dictionary def;
        if (!definitionAt(definitions, i, def) || def.get(kName) != wanted) continue;
        if (i == 0) return true;
        godot::Dictionary previous;
        if (!definitionAt(definitions, i - 1, previous)) return false;
        return bool(godot::Dictionary(previous.get(kData)).get(kCompleted));
    }
    return false;
}

// ---- counting ----

bool AchievementsCore::conditionsHold(const godot::Dictionary &def) {
    if (def.has(kArea) && def[kArea] != godot::Variant(areaName)) return false;
    // A second reference to the same dictionary, needed because stateOf may write a missing state
    // into it.
    godot::Dictionary d = def;
    if (bool(stateOf(d).get(kCompleted))) return false;
    if (def.has(kNoDeaths)) {
        godot::Object *p = player();
        // Without a player there are no deaths to read, and the condition counts as met.
        if (p && int64_t(p->get("deaths")) > 0) return false;
    }
    return true;
}

void AchievementsCore::add(godot::Dictionary &def, int64_t n) {
    if (!def.has(kAmount)) return complete(def);
    godot::Dictionary state = stateOf(def);
    int64_t count = saturatingAdd(int64_t(state.get(kCount, int64_t(0))), n);
    state[kCount] = count;
    // The count is stored as it stands, not cut to the target: with amount 3, a count of 2 and 5
    // more, 7 is kept and the definition completes.
    if (count >= int64_t(def.get(kAmount))) complete(def);
    else reportProgress(def);
}

// The state is marked before the store receives it, and from then on conditionsHold turns the
// definition away, so later events do not announce it again.
void AchievementsCore::complete(godot::Dictionary &def) {
    godot::Dictionary state = stateOf(def);
    state[kCompleted] = true;
    godot::Variant name = def.get(kName);
    callByName(steam(), "setAchievement", name);
    callByName(data.get(), "setAchievementsData", name, state);
    changed = true;
    // The popup comes last: should it lead into scripts that raise more events or save, the state,
    // the store and the flag are already up to date.
    if (godot::Object *p = player()) callByName(p, "showAchievement", p->tr(asText(name)) + "!");
}

// Saves right away and leaves `changed` alone, so a partial count does not depend on a later
// onSave.
void AchievementsCore::reportProgress(godot::Dictionary &def) {
    godot::Dictionary state = stateOf(def);
    godot::Variant name = def.get(kName);
    callByName(steam(), "indicateAchievementProgress", name, int64_t(state.get(kCount)), int64_t(def.get(kAmount)));
    callByName(data.get(), "setAchievementsData", name, state);
    callByName(data.get(), "saveAchievementsData");
}

godot::Object *AchievementsCore::player() { return asObject(callByName(loader.get(), "getPlayer")); }
godot::Object *AchievementsCore::steam() { return asObject(callByName(loader.get(), "getSteam")); }

} // namespace pelko
