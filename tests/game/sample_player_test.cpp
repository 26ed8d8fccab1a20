// The named-sound player: its table of child players, their range from the world scale, and the
// warning for a name it does not have.

#include "UnitFixture.hpp"

#include "runtime/world/Audio.hpp"

using namespace testing_support;

namespace {

// Builds the sound player detached, with its children already in place. Tests set up the world and
// then add the node to the area, because it looks at its children and the services on the way in.
class SamplePlayerTest : public UnitTest {
protected:
    // A sound player with a positional "Coin", a plain "Life" and a "Sprite" that is no player.
    eng::Node *sounds(float coinMaxDistance = 2000) {
        eng::Node *sp = makeNode("Node2D", "SamplePlayer2D", "SamplePlayer");
        eng::Node *coin = makeNode("AudioStreamPlayer2D", "Coin");
        // Given as the scene's own value before the node enters the tree, so a test can tell a
        // distance that was kept from one that was computed.
        coin->call("set_max_distance", coinMaxDistance);
        sp->add_child(coin);
        sp->add_child(makeNode("AudioStreamPlayer", "Life"));
        sp->add_child(makeNode("Sprite", "Sprite"));
        return sp;
    }
    // Looks the child up by name each time, so it gives null once Coin has been destroyed.
    static eng::AudioStreamPlayer2D *coin(eng::Node *sp) {
        return dynamic_cast<eng::AudioStreamPlayer2D *>(sp->get_node_or_null(eng::NodePath("Coin")));
    }
    static eng::AudioStreamPlayer *life(eng::Node *sp) {
        return dynamic_cast<eng::AudioStreamPlayer *>(sp->get_node_or_null(eng::NodePath("Life")));
    }
};

TEST_F(SamplePlayerTest, PlaysItsChildPlayersByExactNameFromTheStart) {
    addWorld();
    eng::Node *sp = sounds();
    area->add_child(sp);
    // Starting it directly at 0.75 leaves a start other than zero behind. The 0.0 read after the
    // named play then shows a restart from the beginning, and the count of 2 includes this direct
    // call.
    coin(sp)->play(0.75);
    sp->call("play", String("Coin"));
    EXPECT_EQ(coin(sp)->voice().play_count, 2);
    EXPECT_EQ(coin(sp)->voice().from, 0.0);
    EXPECT_TRUE(coin(sp)->is_playing());
    sp->call("play", String("Life"));
    EXPECT_EQ(life(sp)->voice().play_count, 1);
    EXPECT_EQ(life(sp)->voice().from, 0.0);

    eng::Log::clear();
    // Three ways to miss: a child of the wrong class, a name in the wrong case and an empty name.
    // The empty one still logs a warning, with nothing between the two spaces.
    for (const char *missing : {"Sprite", "coin", ""}) {
        sp->call("play", String(missing));
        EXPECT_TRUE(eng::Log::contains(std::string("SamplePlayer::play: ") + missing + " not found")) << missing;
    }
    EXPECT_EQ(coin(sp)->voice().play_count, 2);

    // The table is made once: a sound added later is unknown, and so is one freed since.
    sp->add_child(makeNode("AudioStreamPlayer", "Late"));
    eng::Log::clear();
    sp->call("play", String("Late"));
    EXPECT_TRUE(eng::Log::contains("SamplePlayer::play: Late not found"));
    // Destroying the child does not tell the table. Playing the name afterwards must notice that
    // the node is gone instead of using it, and must log the one warning and no further error.
    eng::destroy(coin(sp));
    eng::Log::clear();
    sp->call("play", String("Coin"));
    EXPECT_TRUE(eng::Log::contains("SamplePlayer::play: Coin not found"));
    EXPECT_EQ(eng::Log::lines().size(), 1u);
}

struct PositionalSoundsCase {
    const char *what;
    double scale;
    bool withArea;
    bool noMiniMap;
    float sceneMaxDistance;
    double attenuation;
    double maxDistance;
};

// The reach is the base width times the world scale: 480 * 2 = 960 and 480 * 1 = 480, in place of
// the scene's 2000. Without a mini-map the attenuation is 0 and the scene's own distance, 1234,
// stays.
const PositionalSoundsCase kPositionalSoundsRows[] = {
    {"scale 2, an area with a mini-map", 2, true, false, 2000, 2, 960},
    {"scale 2, no area", 2, false, false, 2000, 2, 960},
    {"scale 1", 1, true, false, 2000, 2, 480},
    {"an area without a mini-map", 2, true, true, 1234, 0, 1234},
};

using PositionalSoundsRows = RowTest<SamplePlayerTest, PositionalSoundsCase>;

TEST_P(PositionalSoundsRows, PositionalSoundsReachAcrossTheScaledScreenUnlessTheAreaIsSmall) {
    const PositionalSoundsCase &c = GetParam();
    addWorld(c.scale, c.withArea ? "" : "area");
    // The base size has to be set before the node is added, because the ranges are read right
    // afterwards with no frame in between.
    services.loader->call("setBaseSize", 480.0, 270.0);
    areaRec->answer("isDisableMiniMap", c.noMiniMap);
    eng::Node *sp = sounds(c.sceneMaxDistance);
    area->add_child(sp);
    EXPECT_EQ(coin(sp)->get_attenuation(), c.attenuation);
    EXPECT_EQ(coin(sp)->get_max_distance(), c.maxDistance);
    EXPECT_EQ(areaRec->count("isDisableMiniMap"), c.withArea ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(SamplePlayerTest, PositionalSoundsRows, ::testing::ValuesIn(kPositionalSoundsRows), ByWhat());

TEST_F(SamplePlayerTest, WithoutTheLoaderItKnowsNoSounds) {
    addWorld(1.0, "loader");
    eng::Node *sp = nullptr;
    {
        // The capture covers building and adding the node and ends with this block, so the mark
        // for the missing loader is compared on its own.
        MarkCapture marks;
        sp = sounds();
        area->add_child(sp);
        EXPECT_EQ(marks.take(), "!loader");
    }
    eng::Log::clear();
    sp->call("play", String("Coin"));
    EXPECT_TRUE(eng::Log::contains("SamplePlayer::play: Coin not found"));
    EXPECT_EQ(coin(sp)->voice().play_count, 0);
    // Neither the 2 nor the 0 of the configured cases shows up: the child was left as it was made.
    EXPECT_EQ(coin(sp)->get_attenuation(), 1.0);
}

} // namespace
