// The data pack's player scene in the demo level with the library linked in: its set-up finds
// every part it looks for, and its animations drive the sword, the throw and the teleport.

#include "DemoFixture.hpp"

#include "units/Player.hpp"

#include <AnimationPlayer.hpp>

#include "runtime/Singletons.hpp"

using namespace testing_support;

namespace {

class DemoPlayerTest : public DemoTest {
protected:
    void SetUp() override {
        eng::InputSingleton::get()->reset();
        DemoTest::SetUp();
        // Past the fade-in, so the player takes input.
        tree->step(40, 1.0 / 64);
        node = dynamic_cast<eng::Node2D *>(area()->get_node_or_null(NodePath("Player")));
        ASSERT_NE(node, nullptr);
        player = instanceOf<pelko::Player>(node);
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        eng::InputSingleton::get()->reset();
        DemoTest::TearDown();
    }
    void press(const char *action, int frames) {
        eng::InputSingleton::get()->action_press(action);
        tree->step(frames, 1.0 / 64);
        eng::InputSingleton::get()->action_release(action);
    }

    eng::Node2D *node = nullptr;
    pelko::Player *player = nullptr;
};

} // namespace

TEST_F(DemoPlayerTest, TheSceneGivesTheSetUpEveryPartItLooksFor) {
    EXPECT_TRUE(player->animPlayer);
    EXPECT_TRUE(player->sprite);
    EXPECT_TRUE(player->damageArea);
    EXPECT_TRUE(player->samplePlayer);
    EXPECT_TRUE(player->spellCastPosition);
    EXPECT_TRUE(player->sword.is_valid() && player->sword2.is_valid() && player->sword3.is_valid());
    EXPECT_TRUE(player->spell.is_valid());
    EXPECT_TRUE(player->hud);
    EXPECT_TRUE(player->camera);
    EXPECT_TRUE(player->cameraCtrl);
    EXPECT_TRUE(player->input);
    EXPECT_FALSE(player->spawning);
    EXPECT_TRUE(player->movementLocked);
    EXPECT_EQ(player->jumpSpeed.y, 150);
    EXPECT_EQ(float(node->get("baseHP")), 3.0f);
    // Both connections of the set-up are made.
    EXPECT_TRUE(player->damageArea->is_connected("body_entered", player, "_onDamageArea_bodyEnter"));
    EXPECT_TRUE(player->animPlayer->is_connected("animation_finished", player, "_onAnimFinished"));
    EXPECT_EQ(eng::Log::errors_text(), "");
}

TEST_F(DemoPlayerTest, TheAnimationsPlaceTheSwordThrowTheShurikenAndTeleport) {
    eng::Node *sprite = node->get_node(NodePath("Sprite"));
    auto swordsUnder = [&] {
        int n = 0;
        for (eng::Node *c : sprite->children())
            if (c->is_class("Area2D") && !c->is_queued_for_deletion()) ++n;
        return n;
    };
    press("attack", 2);
    EXPECT_EQ(swordsUnder(), 1); // "Attack" placed it at its start
    tree->step(20, 1.0 / 64);
    EXPECT_EQ(swordsUnder(), 0); // and took it away at its end
    float before = player->shurikens;
    press("shuriken", 20);       // "Cast" throws halfway through
    EXPECT_EQ(player->shurikens, before - 1);
    // From the save area, "Teleport" moves the player to the one at the start halfway through.
    node->set_position(Vector2(120, 200));
    tree->step(2, 1.0 / 64);
    node->call("teleportPrev");
    tree->step(20, 1.0 / 64);
    EXPECT_EQ(node->get_position().x, 24);
}
