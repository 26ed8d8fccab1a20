// The demo level's moving platform, spike trap, arrow trap and sea mine with the library linked in:
// the platform carries the player, the spikes hurt it, arrows fly and fade at the pillar, and the
// mine warns, drifts to its target and bursts into spikes.

#include "DemoFixture.hpp"

#include "runtime/world/Audio.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Frame counts in these tests read as time at this step: 60 frames are one second, so step(90)
// plays 1.5 seconds.
constexpr double kDelta = 1.0 / 60;

class DemoTrapsTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        step(3);
        // A failed ASSERT here also keeps the test body from running, so the tests use level and
        // player without checking them again.
        level = area();
        ASSERT_NE(level, nullptr);
        player = dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath("Player")));
        ASSERT_NE(player, nullptr);
    }
    void step(int frames = 1) { tree->step(frames, kDelta); }
    // The path is taken below the level's Objects node; a missing node, or one that is not a
    // Node2D, gives null.
    eng::Node2D *object(const char *path) {
        return dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath((std::string("Objects/") + path).c_str())));
    }
    // The projectiles in the level whose node name holds `name`.
    std::vector<eng::Node2D *> projectiles(const char *name) {
        std::vector<eng::Node2D *> out;
        std::function<void(eng::Node *)> walk = [&](eng::Node *n) {
            // The name is matched anywhere within the node's own, so generated names such as
            // "@Arrow@5" count too. "Arrow" also matches ArrowTrap, which is why the class is
            // asked for as well.
            if (n->get_name().std_str().find(name) != std::string::npos && n->is_class("RigidBody2D"))
                out.push_back(dynamic_cast<eng::Node2D *>(n));
            for (eng::Node *c : n->children()) walk(c);
        };
        walk(level);
        return out;
    }
    eng::Node2D *level = nullptr;
    eng::Node2D *player = nullptr;
};

} // namespace

TEST_F(DemoTrapsTest, ThePlatformCarriesThePlayerUpFromTheFloorAndLetsItGoWhenItWalksOff) {
    eng::Node2D *part = object("Platform/Platform");
    ASSERT_NE(part, nullptr);
    // The platform's lowest point is level with the floor: wait there, then stand the player on it.
    float lowest = 0;
    // y grows downwards, so the lowest point is the largest y seen. The wait ends within 0.1 of
    // the floor's 210, or after 300 frames (5 seconds) if the platform never gets there.
    for (int i = 0; i < 300 && lowest < 209.9f; ++i) {
        step();
        lowest = std::max(lowest, float(part->get_global_position().y));
    }
    EXPECT_NEAR(lowest, 210, 0.1);
    // 200 is 10 above the platform's 210, the same offset the loop below expects in every frame of
    // the ride.
    player->set_global_position(Vector2(316, 200));
    step(2);
    ASSERT_TRUE(bool(player->call("isOnPlatform")));
    for (int i = 0; i < 60; ++i) {
        step();
        ASSERT_NEAR(player->get_global_position().y, part->get_global_position().y - 10, 1e-3) << i;
    }
    // The ride began near y 200, so a value under 190 means at least about 10 units upwards.
    EXPECT_LT(player->get_global_position().y, 190) << "carried up";
    player->set_global_position(Vector2(300, 150));
    step(3);
    EXPECT_FALSE(bool(player->call("isOnPlatform")));
}

TEST_F(DemoTrapsTest, TheSpikeTrapHurtsThePlayer) {
    float health = float(player->call("getHealth"));
    player->set_global_position(Vector2(210, 200));
    step(3);
    EXPECT_LT(float(player->call("getHealth")), health);
}

TEST_F(DemoTrapsTest, ArrowsFlyLeftFromTheTrapAndFadeAtThePillar) {
    eng::Node2D *trap = object("ArrowTrap");
    ASSERT_NE(trap, nullptr);
    // Starts beyond any real position: if no arrow is ever seen it stays at 1e9 and the check
    // against 530 fails.
    float nearest = 1e9f;
    int most = 0;
    for (int i = 0; i < 360; ++i) {
        step();
        std::vector<eng::Node2D *> arrows = projectiles("Arrow");
        // The most arrows present in one frame, not the number fired over the 6 seconds; arrows
        // that were never freed would pile up past the limit of 6.
        most = std::max(most, int(arrows.size()));
        for (eng::Node2D *a : arrows) {
            nearest = std::min(nearest, a->get_global_position().x);
            EXPECT_NEAR(a->get_global_position().y, 168, 1e-3);
        }
    }
    EXPECT_GE(most, 3) << "a burst of three in flight";
    EXPECT_LE(most, 6) << "faded arrows are freed";
    EXPECT_LT(nearest, 530);
    // Arrows fly towards smaller x, so this lets one get at most 8 units past the face.
    EXPECT_GE(nearest, 488) << "gone by the pillar's face at 496";
}

TEST_F(DemoTrapsTest, TheSeaMineWarnsTheNearPlayerThenDriftsToItsTargetAndBurstsIntoSpikes) {
    eng::Node2D *mine = object("SeaMine");
    ASSERT_NE(mine, nullptr);
    auto *warn = dynamic_cast<eng::AudioStreamPlayer2D *>(mine->get_node(NodePath("SamplePlayer2D/SeaMineWarn")));
    ASSERT_NE(warn, nullptr);
    player->set_global_position(Vector2(250, 200)); // under it: in the warning area, not the close one
    step(40);
    // Exactly one: staying in the area for 40 frames does not repeat the warning.
    EXPECT_EQ(warn->voice().play_count, 1);
    player->set_global_position(Vector2(40, 200));
    step(60);
    EXPECT_FALSE(bool(mine->call("isUsed")));

    eng::Node *drift = level->get_node_or_null(NodePath("Objects/MineDrift"));
    ASSERT_NE(drift, nullptr);
    while (!bool(drift->call("isSent"))) step();
    // Taken in the frame the drift reports itself sent, as the height the climb is measured from.
    float y = mine->get_position().y;
    step(90);
    EXPECT_EQ(mine->get_position().x, 250);
    EXPECT_LT(mine->get_position().y, y);
    EXPECT_NEAR(mine->get_position().y, 144, 1.5) << "at its target";
    float stopped = mine->get_position().y;
    step(30);
    // Compared exactly: half a second later the mine has not moved at all.
    EXPECT_EQ(mine->get_position().y, stopped);

    for (int i = 0; i < 120 && !bool(mine->call("isUsed")); ++i) step();
    EXPECT_TRUE(bool(mine->call("isUsed")));
    // The burst is looked at one frame after isUsed turns true.
    step();
    EXPECT_EQ(projectiles("MineSpike").size(), 8u);
    EXPECT_EQ(String(mine->get_node(NodePath("AnimationPlayer"))->call("get_current_animation")), String("Explode"));
}
