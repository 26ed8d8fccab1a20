#pragma once
// Levels for the world tests: the data pack's services, a root object, and a game area built from
// a description, with recording doubles where a test watches the calls.

#include "GameFixture.hpp"
#include "Recorder.hpp"

#include "runtime/resources/ResourceLoader.hpp"

#include <datapack/Services.hpp>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct LevelSpec {
    std::string areaName = "cave";
    std::vector<std::string> skip;                 // required children left out
    std::vector<std::pair<godot::Vector2, int>> tiles; // main TileMap cells (8 × 8)
    std::vector<std::pair<godot::Vector2, int>> animTiles;
    std::vector<std::pair<godot::Vector2, int>> destructibleTiles;
    bool withExtraScript = false;
    bool hiddenControllers = false;
    int controllers = 0; // recorder nodes under Controllers
};

class WorldTest : public GameTest {
protected:
    void SetUp() override;
    // The services under the root (a recorder stands in for achievements_core and the map),
    // then the root object, readied.
    void addServices(bool withAchievements = true);
    // A level node carrying GameArea, not yet in the tree.
    eng::Node2D *makeLevel(const LevelSpec &spec);
    // As the data pack's loader does it: current area, loadStage, then into the tree.
    eng::Node2D *enterLevel(eng::Node2D *level);
    eng::Node2D *buildLevel(const LevelSpec &spec) { return enterLevel(makeLevel(spec)); }
    // A world object of a library class, with the children a scene would give it.
    eng::Node2D *makeObject(const char *cls, const char *name, bool withAnimPlayer = true, bool withArea = true);
    void step(int frames = 1, double delta = 1.0 / 32) { tree->step(frames, delta); }

    datapack::Services services{};
    eng::Node *achievements = nullptr;
    eng::Node *map = nullptr;
    eng::Node *rootObject = nullptr;
};

} // namespace testing_support
