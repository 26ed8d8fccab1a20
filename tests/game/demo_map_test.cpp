// The demo level's map: painted from the level at its start, the fog cleared where the player goes
// and the cleared part kept across a save and a rebuild of the level.

#include "DemoFixture.hpp"

#include "runtime/world/Canvas.hpp"
#include "runtime/world/Image.hpp"

using namespace testing_support;

namespace {

class DemoMapTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        tree->step(3, 1.0 / 64);
    }

    eng::ImageTexture *fogTexture() {
        auto *sprite = dynamic_cast<eng::Sprite *>(root()->get_node_or_null(NodePath("Root/Map/FullMap/Fog")));
        return sprite ? dynamic_cast<eng::ImageTexture *>(sprite->get_texture().ptr()) : nullptr;
    }

    // Which fog pixels are cleared, one flag per pixel.
    std::vector<bool> cleared() {
        std::vector<bool> out;
        eng::ImageTexture *t = fogTexture();
        if (!t) return out;
        const std::vector<uint8_t> &px = t->pixels();
        for (size_t i = 0; i + 3 < px.size(); i += 4) out.push_back(!px[i] && !px[i + 1] && !px[i + 2] && !px[i + 3]);
        return out;
    }
};

int count(const std::vector<bool> &v) { return int(std::count(v.begin(), v.end(), true)); }

} // namespace

TEST_F(DemoMapTest, TheFogClearsAlongThePlayersWayAndSurvivesARebuild) {
    eng::Node2D *level = area();
    ASSERT_NE(level, nullptr);
    auto *player = dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath("Player")));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(fogTexture(), nullptr);
    std::vector<bool> atStart = cleared();
    ASSERT_FALSE(atStart.empty());
    EXPECT_GT(count(atStart), 0);
    EXPECT_LT(count(atStart), int(atStart.size())); // the level is wider than one screen

    // Over to the level's far side: more is cleared, and nothing clears back to fog.
    player->set_position(Vector2(600, 200));
    tree->step(2, 1.0 / 64);
    std::vector<bool> walked = cleared();
    EXPECT_GT(count(walked), count(atStart));
    for (size_t i = 0; i < atStart.size(); ++i)
        if (atStart[i]) EXPECT_TRUE(walked[i]) << i;

    level->call("saveData", true);
    eng::Node *data = root()->get_node(NodePath("data"));
    EXPECT_EQ(Array(data->call("getGameData", "demo_fog")).size(), count(walked));

    loader()->call("loadLevel", "demo");
    tree->step(3, 1.0 / 64);
    ASSERT_NE(area(), level);
    std::vector<bool> rebuilt = cleared();
    ASSERT_EQ(rebuilt.size(), walked.size());
    for (size_t i = 0; i < walked.size(); ++i)
        if (walked[i]) EXPECT_TRUE(rebuilt[i]) << i;
}
