#pragma once
// Characters for the tests: the unit world with its services recording, a character node built as
// the data pack's character scenes are (every animation the class plays, the sounds of death, a
// damage area, a recording behaviour script), and the library's instance behind it.

#include "UnitFixture.hpp"

#include "units/NPC.hpp"

#include <set>
#include <string>
#include <vector>

namespace testing_support {

class NpcTest : public UnitTest {
protected:
    static UnitKit npcKit(std::vector<std::pair<const char *, godot::Variant>> properties = {}) {
        UnitKit k;
        k.script = "NPC";
        k.animations = {"Idle", "Walk", "Jump", "Attack", "Cast", "Death"};
        k.sounds = {"Hit", "Explosion", "ExplosionBoss"};
        k.damageArea = true;
        k.extraScript = true;
        k.properties = std::move(properties);
        return k;
    }
    // The world with recording services, at world scale `scale`.
    void world(double scale = 1.0) { addWorld(scale, "", true); }
    // Placed under the area and readied; "Idle" and "Walk" loop, as in the data pack's scenes.
    eng::Node2D *addNpc(const char *name, godot::Vector2 position, const UnitKit &kit);
    eng::Node2D *addNpc(const char *name = "Npc", godot::Vector2 position = {40, 40}) {
        return addUnit(name, position, npcKit());
    }
    static pelko::NPC *npcOf(const eng::Node *n) { return instanceOf<pelko::NPC>(n); }
    // A recording node under the area, e.g. a controller.
    eng::Node *addRecorder(const char *name, Recorder **out = nullptr) {
        eng::Node *n = makeRecorder("Node2D", name, out);
        area->add_child(n);
        return n;
    }
    // The shared log, only the calls to the named nodes.
    static std::vector<std::string> logOf(const std::set<std::string> &nodes);
    static int played(eng::Node *unit, const char *sound);
    static bool alive(uint64_t id) { return eng::ObjectDB::get(id) != nullptr; }
};

// The next draw of the library's generator becomes `value` (0..32767).
void nextDrawIs(int value);

} // namespace testing_support
