#pragma once
// A small world for the player's tests: the data pack's services with recording doubles for the
// display ("Root/Hud"), the achievement tracker and the map, an area double that hands out a real
// camera and a recording camera controller, a floor of tiles, and the player node built as the
// data pack's player scene builds it. Input is the engine's: the test holds actions frame by frame.

#include "UnitFixture.hpp"

#include "units/Player.hpp"

#include "runtime/world/Camera2D.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct PlayerKit {
    // Name, length, looping: the animations of the player scene.
    std::vector<std::pair<std::string, std::pair<double, bool>>> animations{
        {"Idle", {0.75, true}},    {"Walk", {0.5, true}},     {"Jump", {0.25, false}},   {"JumpOnAir", {0.25, false}},
        {"Attack", {0.25, false}}, {"Cast", {0.5, false}},    {"Death", {1, false}},     {"LookUp", {0.125, true}},
        {"LookDown", {0.125, true}}, {"Teleport", {0.5, false}},
    };
    bool animPlayer = true;
    bool sprite = true;
    bool damageArea = true;
    bool samplePlayer = true; // a recording double: its "play" calls are the sounds
    std::vector<std::pair<const char *, godot::Variant>> properties{{"baseHP", 3.0}};
};

class PlayerTest : public UnitTest {
protected:
    static constexpr double kDelta = 1.0 / 64;
    // The floor's top, in area units: the player's body (half height 7) rests 7 above it.
    static constexpr float kFloorTop = 8;
    static constexpr float kStandY = kFloorTop - 7;

    void SetUp() override;
    void TearDown() override;

    // The world at a scale, with the floor from x −160 to 480; `gameData` goes into the store first.
    void world(double scale = 1.0, const std::vector<std::pair<const char *, godot::Variant>> &gameData = {});
    // The player node with the kit's children, not in the tree.
    eng::Node2D *makePlayer(const PlayerKit &kit = {});
    // The same, placed under the area and readied.
    eng::Node2D *spawn(godot::Vector2 at = godot::Vector2(0, kStandY), const PlayerKit &kit = {});

    // Holds exactly these of the seven polled actions (and "accept", "cancel") from now on.
    static void hold(const std::set<std::string> &actions);
    // Runs frames with these actions held.
    void run(int frames, const std::set<std::string> &actions = {});

    pelko::Player *pl() const { return instanceOf<pelko::Player>(player); }
    datapack::DataScript *store() const { return datapack::data_of(services.data); }
    // The sounds played so far, by name, in order.
    std::vector<std::string> sounds() const;
    // What the display was called with: "method(arg, ...)" per call, in order.
    std::vector<std::string> hudCalls() const;

    eng::Node2D *player = nullptr;
    Recorder *hud = nullptr;
    Recorder *tracker = nullptr;
    Recorder *map = nullptr;
    Recorder *ctrl = nullptr;
    eng::Camera2D *camera = nullptr;
};

// "method(a, b)" of a recorder's calls of that method, one string per call.
std::string describeCall(const std::string &method, const std::vector<godot::Variant> &args);

} // namespace testing_support
