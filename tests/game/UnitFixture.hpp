#pragma once
// Small worlds for the unit tests: the data pack's services, a readied root object, an area node
// (a recording double the loader names as current) scaled by the world scale, tiles under it,
// and units built as a data pack scene builds them.

#include "GameFixture.hpp"
#include "Recorder.hpp"
#include "scenes/UnitScene.hpp"

#include "runtime/physics/Bodies.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "units/Unit.hpp"

#include <datapack/Services.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using UnitKit = scenes::UnitKit;

// A behaviour script that looks at its unit when checkAI runs: what the frame step had done by then.
class UnitBrain : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://test/unit_brain.gd";
    static void registerScript();
    static std::vector<float> &seenVelocityY(); // the unit's vertical velocity at each checkAI
    void checkAI(eng::Object *unit, double delta);
};

class UnitTest : public GameTest {
protected:
    void SetUp() override;

    // Services, root object, then the area at world scale `scale` (the area node takes the
    // loader's vector scale, as the game area does). `skip` leaves one of "achievements_core",
    // "data", "loader", "area" out. With `recordServices`, "achievements_core" and "Root/Hud"
    // are recording doubles.
    void addWorld(double scale = 1.0, const std::string &skip = "", bool recordServices = false);
    // A tile map under the area with 8 × 8 cells; each pair is a cell (x, y).
    eng::Node2D *addTiles(const std::vector<std::pair<int, int>> &cells);
    // A row of solid cells from x0 to x1 at row y.
    static std::vector<std::pair<int, int>> row(int x0, int x1, int y);
    // A static box under the area, centred at a local position, of half size `extents`.
    eng::Node2D *addBox(const char *name, godot::Vector2 position, godot::Vector2 extents);

    // A unit node carrying the library's Unit, with the children the kit names; not in the tree.
    eng::Node2D *makeUnit(const char *name, const UnitKit &kit = {});
    // The same, placed under the area at a local position and readied.
    eng::Node2D *addUnit(const char *name, godot::Vector2 position, const UnitKit &kit = {});
    // A recording player node under the area, answered by the area's getPlayer.
    eng::Node2D *addPlayer(godot::Vector2 position);

    static pelko::Unit *unitOf(const eng::Node *n) { return instanceOf<pelko::Unit>(n); }
    static Recorder *extraOf(eng::Node *unit);
    static eng::KinematicBody2D *body(eng::Node *n) { return dynamic_cast<eng::KinematicBody2D *>(n); }
    static godot::Vector2 pos(const eng::Node *n) { return dynamic_cast<const eng::Node2D *>(n)->get_position(); }
    static godot::Vector2 globalPos(const eng::Node *n) {
        return dynamic_cast<const eng::Node2D *>(n)->get_global_position();
    }

    void step(int frames = 1, double delta = 1.0 / 64) { tree->step(frames, delta); }

    datapack::Services services{};
    eng::Node *rootObject = nullptr;
    eng::Node2D *area = nullptr;
    Recorder *areaRec = nullptr;
};

// Makes the units built while it lives carry a test subclass T under the "Unit" script, the way
// NPC and Player instances answer the unit's registered table through their overrides.
class UnitKindScope {
public:
    template <class T> static UnitKindScope of() {
        return UnitKindScope([](eng::Object *owner) -> void * {
            T *t = new T();
            t->_owner = reinterpret_cast<godot_object *>(owner);
            return static_cast<godot::Object *>(t);
        });
    }
    ~UnitKindScope();
    UnitKindScope(UnitKindScope &&o) noexcept : saved_(std::move(o.saved_)), active_(o.active_) { o.active_ = false; }

private:
    explicit UnitKindScope(std::function<void *(eng::Object *)> create);
    std::function<void *(eng::Object *)> saved_;
    bool active_ = true;
};

} // namespace testing_support
