// The depths, the demo's second area: its boss starts a battle when the player comes near, calls
// patrollers to its side while it lasts, and takes them with it when it falls.

#include "DemoFixture.hpp"

using namespace testing_support;

namespace {

class DemoDepthsTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        loader()->call("loadLevel", "depths");
        tree->step(10, 1.0 / 64);
    }
    std::vector<eng::Node *> minions(eng::Node2D *level) {
        std::vector<eng::Node *> out;
        for (eng::Node *e : level->get_node(NodePath("Enemies"))->children())
            if (String(e->call("getSpawnedBy")) == String("boss") && !e->is_queued_for_deletion()) out.push_back(e);
        return out;
    }
};

} // namespace

TEST_F(DemoDepthsTest, TheBossFightsWithItsMinionsAndTakesThemWithItWhenItFalls) {
    eng::Node2D *level = area();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(String(level->call("getAreaName")), String("depths"));
    auto *boss = eng::to_object_as<eng::Node2D>(level->call("getBoss"));
    auto *player = dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath("Player")));
    ASSERT_TRUE(boss && player);
    auto *bar = dynamic_cast<eng::CanvasItem *>(root()->get_node_or_null(NodePath("Root/Hud/MainHud/Boss")));
    ASSERT_NE(bar, nullptr);
    player->call("setInvulnerable", true);

    // Far off, nothing starts.
    tree->step(64, 1.0 / 64);
    EXPECT_FALSE(bool(boss->call("isOnBattle")));
    EXPECT_TRUE(minions(level).empty());

    player->set_position(boss->get_position() - Vector2(60, 0));
    tree->step(2, 1.0 / 64);
    EXPECT_TRUE(bool(boss->call("isOnBattle")));
    EXPECT_TRUE(bar->is_visible());
    // A patroller every 4 seconds, two at most.
    tree->step(4 * 64, 1.0 / 64);
    ASSERT_EQ(minions(level).size(), 1u);
    tree->step(8 * 64, 1.0 / 64);
    EXPECT_EQ(minions(level).size(), 2u);

    std::vector<uint64_t> ids;
    for (eng::Node *m : minions(level)) ids.push_back(m->get_instance_id());
    boss->call("forceHit", 99.0, Variant());
    EXPECT_FALSE(bool(boss->call("isAlive")));
    tree->step(2 * 64, 1.0 / 64);
    for (uint64_t id : ids) EXPECT_EQ(eng::ObjectDB::get(id), nullptr);
}
