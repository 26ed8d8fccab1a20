// The reference data pack's demo level with the library linked in: the area readies, steps and
// saves, and a coin taken by the player's body stays taken when the level is built again.

#include "DemoFixture.hpp"

using namespace testing_support;

namespace {

class DemoLevelTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        tree->step(3, 1.0 / 64);
    }
};

} // namespace

TEST_F(DemoLevelTest, ATakenCoinStaysTakenAcrossARebuild) {
    eng::Node2D *level = area();
    ASSERT_NE(level, nullptr);
    auto *coin = dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath("Pickups/Coin1")));
    auto *player = dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath("Player")));
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(player, nullptr);
    String key = coin->call("getSaveName");
    EXPECT_FALSE(key.empty());

    // The player's body walks into the coin's area: the physics step reports it, the coin takes it.
    player->set_global_position(coin->get_global_position());
    tree->step(3, 1.0 / 64);
    EXPECT_TRUE(bool(coin->call("isUsed")));
    eng::Node *data = root()->get_node(NodePath("data"));
    EXPECT_TRUE(bool(data->call("hasGameData", key)));
    level->call("saveData", true);
    EXPECT_EQ(String(data->call("getGameData", "areaName")), String(level->get("areaName")));

    loader()->call("loadLevel", "demo");
    tree->step(3, 1.0 / 64);
    eng::Node2D *again = area();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, level);
    EXPECT_EQ(again->get_node_or_null(NodePath("Pickups/Coin1")), nullptr);
    EXPECT_NE(again->get_node_or_null(NodePath("Pickups/Coin2")), nullptr);
    EXPECT_GT(double(again->call("getAreaTimer")), 0.0);
}
