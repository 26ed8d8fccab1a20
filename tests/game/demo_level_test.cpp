// The reference data pack's demo level with the library linked in: the area readies, steps and
// saves, and a coin taken by the player's body stays taken when the level is built again.

#include "DemoFixture.hpp"

#include <map>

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

TEST_F(DemoLevelTest, DoorsOpenFromALeverStateAndASavedKillWhenTheAreaIsBuiltAgain) {
    eng::Node2D *level = area();
    ASSERT_NE(level, nullptr);
    eng::Node *door = level->get_node_or_null(NodePath("Objects/Door"));
    eng::Node *guard = level->get_node_or_null(NodePath("Objects/GuardDoor"));
    auto *lever = dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath("Objects/Lever")));
    ASSERT_TRUE(door && guard && lever);
    EXPECT_TRUE(bool(door->call("isClosed")));
    EXPECT_TRUE(bool(guard->call("isClosed")));
    EXPECT_EQ(eng::to_object(level->call("getObjectByType", "portal")), level->get_node(NodePath("Objects/Portal")));

    // The lever is pulled where the player stands; the kill is recorded as the patroller's
    // controller records it. Both doors read them only when they are built again.
    ASSERT_TRUE(bool(level->call("canActivateNear", lever->get_position())));
    level->call("onActivateNear", lever->get_position());
    eng::Node *data = root()->get_node(NodePath("data"));
    Dictionary record;
    record["timer"] = 2.0;
    record["firstKill"] = false;
    data->call("setGameData", "demo_PatrolSpawn", record); // the controller's save name, its door's key
    tree->step(2, 1.0 / 64);
    EXPECT_TRUE(bool(door->call("isClosed")));
    EXPECT_TRUE(bool(guard->call("isClosed")));

    loader()->call("loadLevel", "demo");
    tree->step(3, 1.0 / 64);
    eng::Node2D *again = area();
    ASSERT_NE(again, level);
    EXPECT_TRUE(bool(again->get_node(NodePath("Objects/Door"))->call("isOpen")));
    EXPECT_TRUE(bool(again->get_node(NodePath("Objects/GuardDoor"))->call("isOpen")));
}

TEST_F(DemoLevelTest, TileSpikesAndLavaAreTheirOwnClassesAndHurtAUnitThatSinksIn) {
    eng::Node2D *level = area();
    ASSERT_NE(level, nullptr);
    auto *statics = eng::to_object_as<eng::Node>(level->call("getStaticObjects"));
    ASSERT_NE(statics, nullptr);
    std::map<std::string, int> byType;
    eng::Node2D *lava = nullptr;
    for (int i = 0; i < statics->get_child_count(); ++i) {
        eng::Node *c = statics->get_child(i);
        std::string type = String(c->call("getType")).std_str();
        ++byType[type];
        if (type == "lava" && !lava) lava = dynamic_cast<eng::Node2D *>(c);
    }
    EXPECT_EQ(byType["lava"], 10);
    EXPECT_EQ(byType["spike"], 11);
    ASSERT_NE(lava, nullptr);

    auto *unit = dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath("Npcs/Faller")));
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(bool(unit->call("isAlive")));
    unit->set_global_position(lava->get_global_position() + Vector2(4, 4) * level->get_scale());
    tree->step(3, 1.0 / 64);
    EXPECT_FALSE(bool(unit->call("isAlive")));
    EXPECT_LE(double(unit->call("getHealth")), 0.0);
}

// An arrow trap reads its record only when asked; the level's script asks once the level is up,
// so a saved trap comes back where its cycle stood rather than at its start.
TEST_F(DemoLevelTest, TheArrowTrapsSavedCycleComesBackWhenTheAreaIsBuiltAgain) {
    eng::Node2D *level = area();
    ASSERT_NE(level, nullptr);
    tree->step(50, 1.0 / 64); // into its cycle
    level->call("saveData", true);
    eng::Node *data = root()->get_node(NodePath("data"));
    Variant record = data->call("getGameData", "demo_ArrowTrap");
    ASSERT_EQ(record.get_type(), Variant::DICTIONARY);
    double cycle = double(Dictionary(record).get("cycle", 0.0));
    ASSERT_GT(cycle, 0.0);

    loader()->call("loadLevel", "demo");
    tree->flush_deferred();
    tree->flush_deletes();
    eng::Node2D *again = area();
    ASSERT_NE(again, level);
    again->call("saveData", true);
    Dictionary resaved = data->call("getGameData", "demo_ArrowTrap");
    EXPECT_EQ(double(resaved.get("cycle", -1.0)), cycle);
}

// The way down to the depths and back: walking into a marker stores the level left and the
// entrance taken, and the level on the other side puts the player at its marker for that entrance.
TEST_F(DemoLevelTest, AMarkerLeadsToTheDepthsAndTheDepthsMarkerLeadsBackToIt) {
    eng::Node *data = root()->get_node(NodePath("data"));
    struct Leg {
        const char *from, *marker, *to;
        Vector2 arrival;
    } legs[] = {{"demo", "Areas/Down", "depths", Vector2(32, 200)}, {"depths", "Areas/West", "demo", Vector2(456, 200)}};
    for (const Leg &leg : legs) {
        SCOPED_TRACE(leg.marker);
        tree->step(10, 1.0 / 64); // a level that is still loading lets nobody out
        eng::Node2D *level = area();
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(String(level->call("getAreaName")), String(leg.from));
        auto *marker = dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath(leg.marker)));
        auto *player = dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath("Player")));
        ASSERT_TRUE(marker && player);
        String extra = marker->get("toLevelExtra"); // the old level is freed on the way
        player->set_global_position(marker->get_global_position());
        tree->step(2, 1.0 / 64);
        eng::Node2D *next = area();
        ASSERT_NE(next, level);
        EXPECT_EQ(String(next->call("getAreaName")), String(leg.to));
        EXPECT_EQ(String(data->call("getGameData", "oldLevel")), String(leg.from));
        EXPECT_EQ(String(data->call("getGameData", "toLevelExtra")), extra);
        auto *arrived = dynamic_cast<eng::Node2D *>(next->get_node_or_null(NodePath("Player")));
        ASSERT_NE(arrived, nullptr);
        EXPECT_TRUE(arrived->get_position() == leg.arrival) << arrived->get_position().x << ", " << arrived->get_position().y;
    }
}
