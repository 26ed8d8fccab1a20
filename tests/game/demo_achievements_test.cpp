// The demo's achievements with the library linked in: entering the level and taking its coins
// complete them, each reported to the platform's recorder, written to the store and shown on the
// display one popup at a time.

#include "DemoFixture.hpp"

#include <datapack/Services.hpp>

#include <vector>

using namespace testing_support;

namespace {

class DemoAchievementsTest : public DemoTest {
protected:
    eng::Node *steam() { return root()->get_node(NodePath("Root/Steam")); }
    eng::Node *data() { return root()->get_node(NodePath("data")); }
    bool achieved(const char *name) { return bool(steam()->call("isAchieved", name)); }
    bool stored(const char *name) {
        return bool(Dictionary(data()->call("getAchievementsData", name)).get("completed"));
    }
    std::string popup() {
        return String(root()->get_node(NodePath("Root/Hud/MainHud/Achievement/Label"))->call("get_text")).std_str();
    }
    void takeCoin(const char *name) {
        auto *coin =
            dynamic_cast<eng::Node2D *>(area()->get_node_or_null(NodePath(("Pickups/" + std::string(name)).c_str())));
        auto *player = dynamic_cast<eng::Node2D *>(area()->get_node_or_null(NodePath("Player")));
        ASSERT_NE(coin, nullptr);
        ASSERT_NE(player, nullptr);
        player->set_global_position(coin->get_global_position());
        tree->step(3, 1.0 / 64);
    }
};

} // namespace

TEST_F(DemoAchievementsTest, EnteringTheLevelAndTakingItsCoinsCompleteTheirAchievements) {
    tree->step(1, 1.0 / 64);
    EXPECT_TRUE(achieved("DEMO_VISITED"));
    EXPECT_TRUE(stored("DEMO_VISITED"));
    EXPECT_EQ(popup(), "DEMO_VISITED!");

    takeCoin("Coin1");
    EXPECT_TRUE(achieved("FIRST_GOLD"));
    EXPECT_FALSE(achieved("COIN_HUNTER"));
    Array log = steam()->call("getCallLog");
    EXPECT_TRUE(log.has("indicateAchievementProgress:COIN_HUNTER:1/5"));
    for (const char *c : {"Coin2", "Coin3", "Coin4", "Coin5"}) takeCoin(c);
    EXPECT_TRUE(achieved("COIN_HUNTER"));
    EXPECT_TRUE(stored("COIN_HUNTER"));

    // The popups follow one another, one run of the display's "Show" each.
    std::vector<std::string> shown{popup()};
    for (int i = 0; i < 64 * 4 && shown.size() < 3; ++i) {
        tree->step(1, 1.0 / 32);
        if (popup() != shown.back()) shown.push_back(popup());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"DEMO_VISITED!", "FIRST_GOLD!", "COIN_HUNTER!"}));

    // Completions reach the disk with the next save.
    const Dictionary &disk = datapack::data_of(data())->achievement_disk();
    EXPECT_FALSE(bool(Dictionary(disk.get("COIN_HUNTER")).get("completed")));
    root()->get_node(NodePath("achievements_core"))->call("onSave");
    EXPECT_TRUE(bool(Dictionary(datapack::data_of(data())->achievement_disk().get("COIN_HUNTER")).get("completed")));
}
