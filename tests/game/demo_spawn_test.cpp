// The demo level's spawn controllers with the real characters and hearts: the patroller comes back
// on the game clock after it is killed, the heart after the player takes it, and the heart's
// controller keeps to its game modes.

#include "DemoFixture.hpp"

using namespace testing_support;

namespace {

constexpr double kFrame = 1.0 / 32;

class DemoSpawnTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        tree->step(3, kFrame);
    }

    eng::Node *data() { return root()->get_node(NodePath("data")); }
    double clock() { return double(data()->call("getGameTime")); }

    // What a controller spawned into a container, by its scene's root name: "Patroller" under
    // Enemies, "Heart" under Pickups (the level's own hearts are numbered).
    std::vector<eng::Node2D *> spawned(const char *container, const std::string &name) {
        std::vector<eng::Node2D *> out;
        eng::Node *box = area()->get_node_or_null(NodePath(container));
        for (int i = 0; box && i < box->get_child_count(); ++i) {
            auto *n = dynamic_cast<eng::Node2D *>(box->get_child(i));
            std::string own = n ? n->get_name().std_str() : "";
            if (own == name || own.rfind("@" + name + "@", 0) == 0) out.push_back(n);
        }
        return out;
    }

    // Frames until `done` holds or `seconds` of game clock have passed; the clock when it held, or -1.
    template <class F> double runUntil(double seconds, F done) {
        double until = clock() + seconds;
        while (clock() <= until) {
            tree->step(1, kFrame);
            if (done()) return clock();
        }
        return -1;
    }
};

} // namespace

TEST_F(DemoSpawnTest, AKilledPatrollerComesBackAfterItsDelay) {
    std::vector<eng::Node2D *> first = spawned("Enemies", "Patroller");
    ASSERT_EQ(first.size(), 1u);
    uint64_t firstId = first[0]->get_instance_id();
    first[0]->call("decreaseHealth", 1000.0);

    // The kill is in the store as soon as the character is gone, before any save of the area.
    double gone = runUntil(5, [&] { return eng::ObjectDB::get(firstId) == nullptr; });
    ASSERT_GE(gone, 0);
    Dictionary record = data()->call("getGameData", "demo_PatrolSpawn");
    EXPECT_EQ(record.get("firstKill"), Variant(false));
    EXPECT_FALSE(record.has("npcData"));

    // 30 seconds of play after it is gone, a fresh patroller.
    double back = runUntil(40, [&] { return spawned("Enemies", "Patroller").size() == 1; });
    ASSERT_GE(back, 0);
    EXPECT_NEAR(back - gone, 30.0, 2 * kFrame);
    EXPECT_GT(double(spawned("Enemies", "Patroller")[0]->call("getHealth")), 0.0);
}

TEST_F(DemoSpawnTest, ATakenHeartComesBackAfterItsDelay) {
    std::vector<eng::Node2D *> hearts = spawned("Pickups", "Heart");
    ASSERT_EQ(hearts.size(), 1u);
    auto *player = dynamic_cast<eng::Node2D *>(area()->get_node(NodePath("Player")));
    Vector2 away = player->get_position();
    player->set_global_position(hearts[0]->get_global_position());
    double taken = runUntil(1, [&] { return bool(hearts[0]->call("isUsed")); });
    ASSERT_GE(taken, 0);
    player->set_position(away);
    double fadedAt = runUntil(2, [&] { return spawned("Pickups", "Heart").empty(); });
    ASSERT_GE(fadedAt, 0);

    double back = runUntil(25, [&] { return spawned("Pickups", "Heart").size() == 1; });
    ASSERT_GE(back, 0);
    EXPECT_NEAR(back - taken, 20.0, 2 * kFrame);
}

TEST_F(DemoSpawnTest, TheHeartsControllerKeepsToItsGameModes) {
    struct Case {
        int mode;
        bool heart;
    };
    for (Case c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.mode);
        data()->call("setGameData", "mode", c.mode);
        loader()->call("loadLevel", "demo");
        tree->step(3, kFrame);
        EXPECT_EQ(area()->has_node(NodePath("Controllers/HeartSpawn")), c.heart);
        EXPECT_EQ(spawned("Pickups", "Heart").size(), c.heart ? 1u : 0u);
    }
}

TEST_F(DemoSpawnTest, APatrollerReplacedWhileDyingReportsNoKill) {
    std::vector<eng::Node2D *> first = spawned("Enemies", "Patroller");
    ASSERT_EQ(first.size(), 1u);
    uint64_t firstId = first[0]->get_instance_id();
    first[0]->call("decreaseHealth", 1000.0);
    // Replaced before its death is over, as when the player dies during its battle.
    area()->get_node(NodePath("Controllers/PatrolSpawn"))->call("reSpawn");
    ASSERT_GE(runUntil(5, [&] { return eng::ObjectDB::get(firstId) == nullptr; }), 0);
    EXPECT_FALSE(bool(data()->call("hasGameData", "demo_PatrolSpawn")));
    std::vector<eng::Node2D *> fresh = spawned("Enemies", "Patroller");
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_GT(double(fresh[0]->call("getHealth")), 0.0);
}
