// The player's own state: counters and their display calls, air, tutorial flags as node metadata,
// the display relays, the "player" record and the other saved keys, and death, respawn, continue
// and game over by game mode.

#include "PlayerFixture.hpp"

#include "runtime/world/Canvas.hpp"

using namespace testing_support;

namespace {

// Drives a player node through named calls and checks its counters, saved record and death against
// recorders that log what reaches the display, tracker, map and area. Tests seed the store first,
// then call spawn(), act, and compare the log, the player's fields or the store; seeding has to
// come first because spawning already loads the saved record. The log is shared, so it is cleared
// after spawn() wherever an exact list of calls is expected. Parameterised tests take their rows
// from constant tables, and the death tests reuse these helpers through a derived fixture.
class PlayerState : public PlayerTest {
protected:
    // Only the calls of the tracker and the display, in the order they were made.
    static std::vector<std::string> trackerAndHud() {
        std::vector<std::string> out;
        // With a start of 0, rfind can match only at the beginning, so this is a prefix test:
        // "Hud.updateGold" is kept, while an entry that merely contains "Hud." further on is not.
        for (const std::string &e : Recorder::log())
            if (e.rfind("Hud.", 0) == 0 || e.rfind("achievements_core.", 0) == 0) out.push_back(e);
        return out;
    }
    std::string sheet() const {
        auto *s = dynamic_cast<eng::Sprite *>(player->get_node(NodePath("Sprite")));
        // An empty text stands for a sprite without a texture, so a comparison with a sheet's path
        // fails instead of reading through a null texture.
        return s->get_texture().is_valid() ? s->get_texture()->get_path().std_str() : "";
    }
    // Kills the player with one hit and plays its "Death" animation to the end.
    void dieAndPlayDeath() {
        // A hit of 100 is far above the 3 to 5 health points used here, so one is enough. The
        // steps run after it have to outlast the animation, because the life is taken and the
        // player respawned only when it ends.
        player->call("forceHit", 100.0, Variant());
        run(65);
    }
};

// Builds a saved "player" record from key and value pairs. A key listed twice keeps its last
// value.
Dictionary record(std::initializer_list<std::pair<const char *, Variant>> kv) {
    Dictionary d;
    for (auto &p : kv) d[p.first] = p.second;
    return d;
}

TEST_F(PlayerState, CountersChangeAndTheDisplayShowsEachNewTotal) {
    world();
    spawn();
    // Drops whatever world() and spawn() logged, so the exact list below holds the calls of
    // addGold alone.
    Recorder::log().clear();
    player->call("addGold", 10.0);
    // The tracker hears of the gold before the display shows it.
    EXPECT_EQ(trackerAndHud(), (std::vector<std::string>{"achievements_core.onGold", "Hud.updateGold"}));
    EXPECT_EQ(float(player->call("getGold")), 10.0f);
    // Spending is reported to the tracker with its amount, 4, but the total stays at 10: this call
    // does not lower the counter.
    player->call("onGoldSpent", 4.0);
    EXPECT_EQ(float(player->call("getGold")), 10.0f);
    EXPECT_EQ(float(tracker->argsOf("onGoldSpent")[0][0]), 4.0f);

    Recorder::log().clear();
    player->call("addScore", 5.0);
    player->call("addShuriken", -1.0);
    player->call("setLifes", 7.0);
    player->call("incLifes");
    player->call("decLifes");
    player->call("decLifes");
    player->call("addBaseHP", 2.0);
    player->call("addSacredStone", 1.0);
    // The 10 starting shurikens less one give 9, the lives go 7, 8, 7, 6, and two more base points
    // lift health from 3 of 3 to 5 of 5. addSacredStone adds no entry to this list, so it is
    // checked through its field.
    EXPECT_EQ(hudCalls(), (std::vector<std::string>{"updateScore(5)", "updateShurikens(9)",
                                                     "updateLifes(7)", "updateLifes(8)", "updateLifes(7)",
                                                     "updateLifes(6)", "updateHealth(5, 5)"}));
    EXPECT_EQ(pl()->sacredStones, 1.0f);
    EXPECT_EQ(float(player->call("getHealthPercent")), 1.0f);

    // Better swords change the sprite sheet; the scimitar wins over the long sword.
    EXPECT_EQ(sheet(), "res://images/MainCharacter_Spritesheet_01.png");
    player->call("addLongSword");
    EXPECT_TRUE(bool(player->call("hasLongSword")));
    EXPECT_EQ(sheet(), "res://images/MainCharacter_Spritesheet_02.png");
    player->call("addScimitar");
    EXPECT_TRUE(bool(player->call("hasScimitar")));
    EXPECT_EQ(sheet(), "res://images/MainCharacter_Spritesheet_03.png");
    EXPECT_EQ(float(player->get("deaths")), 0.0f);
}

TEST_F(PlayerState, AirStaysBetweenNoneAndTheMostTheHealthAllows) {
    world();
    spawn();
    // The limit is 33.3 for each point of base health, so 3 points allow 99.9.
    EXPECT_EQ(float(player->call("getMaxAir")), 99.9f);
    struct Step {
        double change;
        float air;
    } steps[] = {{0, 99.9f}, {-200, 0}, {30.5, 30.5f}, {1000, 99.9f}};
    // The steps build on each other, so their order matters: 99.9 - 200 stops at 0, 0 + 30.5 gives
    // 30.5, and 30.5 + 1000 stops at 99.9.
    for (const Step &s : steps) {
        player->call("modAir", s.change);
        EXPECT_EQ(pl()->air, s.air) << s.change;
        EXPECT_EQ(describeCall("updateAir", hud->argsOf("updateAir").back()),
                  "updateAir(" + String(Variant(s.air)).std_str() + ", " + String(Variant(99.9f)).std_str() + ")");
    }
    player->call("addBaseHP", 1.0);
    player->call("modAir", 1000.0);
    // A fourth base point raises the limit to 133.2. The product is worked out in double and
    // narrowed once, because the comparison is exact and a differently rounded float would fail
    // it.
    EXPECT_EQ(pl()->air, float(4 * 33.3));
}

TEST_F(PlayerState, TutorialFlagsAreMirroredAsNodeMetadata) {
    world();
    spawn();
    player->call("setHasUsedMap", true);
    EXPECT_TRUE(player->get_meta("hasUsedMap") == Variant(true));
    EXPECT_TRUE(pl()->hasUsedMap);
    player->call("setHasUsedMap", false);
    EXPECT_TRUE(player->get_meta("hasUsedMap") == Variant(false));
    // A loaded record sets them through the same setters.
    store()->setGameData("player", record({{"hasJumped", true}, {"hasUsedSpecial", true}, {"longSword", false}}));
    // The record carries longSword, even as false, because a record without that key is taken for
    // the older format and converted. It has no hasMoved, which therefore reads as false.
    player->call("loadData", false);
    EXPECT_TRUE(player->get_meta("hasJumped") == Variant(true));
    EXPECT_TRUE(player->get_meta("hasUsedSpecial") == Variant(true));
    EXPECT_TRUE(player->get_meta("hasMoved") == Variant(false));
}

TEST_F(PlayerState, TheDisplayRelaysPassTheirArgumentsOnUnchanged) {
    world();
    spawn();
    // Gives the recorder a value to return, so that the check on dialogIsVisible proves the relay
    // hands the display's answer back to the caller.
    hud->answer("dialogIsVisible", true);
    Recorder::log().clear();
    player->call("showAchievement", String("A"));
    player->call("showMessage", String("M"));
    player->call("showNote", String("N"));
    player->call("showRestMenu");
    player->call("showVendorMenu");
    player->call("dialogStop");
    player->call("dialogSpeak", String("Hello"), String("Pelko"), 2.5);
    EXPECT_TRUE(bool(player->call("dialogIsVisible")));
    player->call("dialogSetText", String("T"));
    EXPECT_EQ(hudCalls(), (std::vector<std::string>{"showAchievement(A)", "showMessage(M)", "showNote(N)",
                                                     "showRestMenu()", "showVendorMenu()", "dialogStop()",
                                                     "dialogSpeak(Hello, Pelko, 2.5)", "dialogIsVisible()",
                                                     "dialogSetText(T)"}));

    // A display without dialogSetText is not called for it, and nothing is logged.
    hud->only({"showNote", "showRestMenu"});
    eng::Log::clear();
    Recorder::log().clear();
    player->call("dialogSetText", String("T"));
    EXPECT_TRUE(hudCalls().empty());
    EXPECT_TRUE(eng::Log::lines().empty());
    // The rest menu takes a use hint down first.
    pl()->useHintShown = true;
    player->call("showRestMenu");
    // The hint is taken down by a showNote without arguments, which is why showNote is among the
    // methods left to the display above.
    EXPECT_EQ(hudCalls(), (std::vector<std::string>{"showNote()", "showRestMenu()"}));
    EXPECT_FALSE(pl()->useHintShown);
}

// Saves with one player, rebuilds the whole fixture and loads with another, so state can carry
// over only through the copied store.
TEST_F(PlayerState, TheRecordRoundTripsThroughTheStore) {
    world(1.0, {{"mode", 2}});
    services.loader->call("setCurLevel", String("cave"));
    map->answer("isMiniVisible", true);
    spawn(Vector2(40, kStandY));
    player->call("addGold", 12.0);
    player->call("addScore", 300.0);
    player->call("addLongSword");
    player->call("addSacredStone", 2.0);
    player->call("modAir", -20.0);
    player->call("setHasUsedMap", true);
    player->call("setFacingRight", true);
    player->call("forceHit", 1.0, Variant());
    // Running takes the player off its spawn place and sets hasMoved; both are checked again after
    // the load.
    run(30, {"move_right"});
    player->call("saveData", true);

    Dictionary saved = store()->getGameData("player");
    std::vector<std::string> keys;
    for (int i = 0; i < saved.keys().size(); ++i) keys.push_back(String(saved.keys()[i]).std_str());
    // The dictionary lists its keys in the order they were added, so this fixes the order of the
    // fields as well as their names. Base health is not among them: loading works it out from
    // sacredStones, 3 + 2 = 5.
    EXPECT_EQ(keys, (std::vector<std::string>{"healthPoints", "air", "shurikens", "gold", "score", "lifes", "deaths",
                                              "scimitar", "longSword", "sacredStones", "hasMoved", "hasJumped",
                                              "hasDoubleJumped", "hasAttacked", "hasLookedUp", "hasLookedDown",
                                              "hasUsedMap", "hasUsedSpecial", "facingRight"}));
    EXPECT_TRUE(store()->getGameData("minimap") == Variant(true));
    EXPECT_TRUE(store()->getGameData("level") == Variant(String("cave")));
    EXPECT_EQ(float(store()->getGameData("position_x")), pos(player).x);
    Vector2 where = pos(player);

    // A new player on a new level, loaded from disk, comes back with all of it.
    Dictionary kept = store()->store().duplicate(true);
    // The deep copy above has to be taken before this, as the store is rebuilt here. Calling the
    // two in this order keeps them paired with the SetUp and TearDown that the test framework runs
    // around the test.
    TearDown();
    SetUp();
    world();
    for (int i = 0; i < kept.keys().size(); ++i) store()->setGameData(String(kept.keys()[i]), kept[kept.keys()[i]]);
    // Has to be set before spawn(), which restores the saved place only with this flag on and then
    // clears it. The spawn place of 200 differs from the saved one, so the position check cannot
    // pass without the restore.
    store()->setLoadFromDisk(true);
    spawn(Vector2(200, kStandY));
    EXPECT_EQ(pl()->gold, 12.0f);
    EXPECT_EQ(pl()->score, 300.0f);
    EXPECT_EQ(pl()->shurikens, 3.0f);
    EXPECT_TRUE(pl()->longSword);
    EXPECT_FALSE(pl()->scimitar);
    EXPECT_EQ(pl()->sacredStones, 2.0f);
    EXPECT_EQ(float(player->get("baseHP")), 5.0f); // three plus the stones
    EXPECT_EQ(float(player->call("getHealth")), 2.0f);
    EXPECT_TRUE(pl()->hasMoved);
    EXPECT_TRUE(pl()->hasUsedMap);
    EXPECT_TRUE(bool(player->call("isFacingRight")));
    EXPECT_EQ(pos(player), where);
    EXPECT_FALSE(store()->getLoadFromDisk());
    EXPECT_EQ(map->count("showMini"), 1);
    EXPECT_EQ(sheet(), "res://images/MainCharacter_Spritesheet_02.png");
}

TEST_F(PlayerState, LoadingWithoutADiskLoadKeepsTheNodeWhereTheSceneHasIt) {
    world(1.0, {{"position_x", 300.0}, {"position_y", -50.0}, {"minimap", false}});
    store()->setGameData("player", record({{"gold", 3.0}, {"longSword", false}}));
    // The stored place (300, -50) is ignored because the disk flag is off, while the gold and the
    // mini-map setting from the same store are still applied.
    spawn(Vector2(100, kStandY));
    EXPECT_EQ(pl()->gold, 3.0f);
    EXPECT_EQ(pos(player), Vector2(100, kStandY));
    EXPECT_EQ(map->count("hideAll"), 1);
}

// One stored "player" value and what the player has to hold after spawning with it.
struct RecordsOfCase {
    const char *what;
    // A Variant and not a Dictionary, so that rows can also hold values that are no record at all.
    Variant stored;
    float gold, health, shurikens;
    bool longSword, scimitar;
};

// The longSword key tells the formats apart. A record without it counts as older and gets the 50
// gold even if it names no sword, so 10 becomes 60 and a missing amount becomes 50. A converted
// scimitar ends up false.
const RecordsOfCase kRecordsOfRows[] = {
    // Missing keys read as 0 or false, health included.
    {"partial", record({{"gold", 5.0}, {"longSword", true}}), 5, 0, 0, true, false},
    // The older format: its scimitar is the long sword, and 50 gold come with the conversion.
    {"older format", record({{"gold", 10.0}, {"scimitar", true}, {"healthPoints", 3.0}}), 60, 3, 0, true, false},
    {"older, no sword", record({{"healthPoints", 2.0}}), 50, 2, 0, false, false},
    // Not a record at all: as if nothing were saved (mode 0's stock stays).
    {"a number", Variant(7.0), 0, 3, 10, false, false},
    {"a text", Variant(String("player")), 0, 3, 10, false, false},
    {"an array", Variant(Array::make(1, 2)), 0, 3, 10, false, false},
};

using RecordsOfRows = RowTest<PlayerState, RecordsOfCase>;

TEST_P(RecordsOfRows, RecordsOfOtherShapesAndOlderFormats) {
    const RecordsOfCase &c = GetParam();
    world(1.0, {{"player", c.stored}});
    spawn();
    EXPECT_EQ(pl()->gold, c.gold);
    EXPECT_EQ(float(player->call("getHealth")), c.health);
    EXPECT_EQ(pl()->shurikens, c.shurikens);
    EXPECT_EQ(pl()->longSword, c.longSword);
    EXPECT_EQ(pl()->scimitar, c.scimitar);
    // Every read converts anew: the gold is the record's again, not added up.
    player->call("loadData", false);
    EXPECT_EQ(pl()->gold, c.gold);
}

INSTANTIATE_TEST_SUITE_P(PlayerState, RecordsOfRows, ::testing::ValuesIn(kRecordsOfRows), ByWhat());

TEST_F(PlayerState, ASaveThatIsNotFullWritesTheRecordAndTheMiniMapOnly) {
    world(1.0, {{"level", String("old")}, {"position_x", 1.0}, {"position_y", 2.0}});
    spawn(Vector2(100, kStandY));
    // Written again after the spawn, so that the last check judges the save alone and not anything
    // spawning may have stored.
    store()->setGameData("position_x", 1.0);
    player->call("saveData", false);
    EXPECT_TRUE(store()->hasGameData("player"));
    EXPECT_TRUE(store()->hasGameData("minimap"));
    EXPECT_TRUE(store()->getGameData("level") == Variant(String("old")));
    EXPECT_EQ(double(store()->getGameData("position_x")), 1.0);
}

// Without a map object the mini-map is neither written nor applied.
TEST_F(PlayerState, WithoutAMapObjectTheMiniMapIsNeitherWrittenNorApplied) {
    world(1.0, {{"minimap", true}});
    eng::Node *game = root()->get_node(NodePath("Root"));
    eng::Node *m = game->get_node(NodePath("Map"));
    game->remove_child(m);
    // Once out of the tree the node has no parent to free it, so the test does. This happens
    // before spawn(), so the player never starts with a map.
    eng::destroy(m);
    store()->setGameData("player", record({{"longSword", false}}));
    spawn();
    player->call("saveData", true);
    // The seeded true survives even a full save, since there is no map to ask for a newer value.
    EXPECT_TRUE(store()->getGameData("minimap") == Variant(true));
    player->call("onChangeScene");
    // Stops the test if the call is missing, so that the index in the next check stays in range.
    ASSERT_EQ(areaRec->count("saveData"), 1);
    EXPECT_TRUE(areaRec->argsOf("saveData")[0][0] == Variant(false));
}

// Adds nothing to the base fixture; it gives the death tests a suite name of their own.
class PlayerDeath : public PlayerState {};

TEST_F(PlayerDeath, DyingCountsEmitsTheSignalAndEndsABossFight) {
    world();
    // The signal has to be declared on the area before a listener can be connected to it.
    area->add_user_signal("PlayerDeath");
    Recorder *listener = nullptr;
    area->add_child(makeRecorder("Node", "Listener", &listener));
    area->connect("PlayerDeath", listener->owner_as<eng::Node>(), "onPlayerDeath");
    Recorder *boss = nullptr;
    area->add_child(makeRecorder("Node", "Boss", &boss));
    boss->answer("isOnBattle", true);
    // The player reaches the boss through the area's getBoss, so the recorder is handed out there.
    areaRec->answer("getBoss", eng::from_object(boss->owner_as<eng::Node>()));
    spawn();
    Recorder::log().clear();
    player->call("forceHit", 100.0, Variant());
    std::vector<std::string> order;
    for (const std::string &e : Recorder::log())
        if (e.rfind("Listener.", 0) == 0 || e.rfind("achievements_core.", 0) == 0 || e.rfind("Boss.", 0) == 0)
            order.push_back(e);
    // The signal goes out first, then the tracker hears of the death, and the boss comes last. It
    // is asked whether it is fighting before its battle is ended and it is put back.
    EXPECT_EQ(order, (std::vector<std::string>{"Listener.onPlayerDeath", "achievements_core.onDeath",
                                               "Boss.isOnBattle", "Boss.onBattleEnd", "Boss.reSpawn"}));
    EXPECT_EQ(float(player->get("deaths")), 1.0f);
    EXPECT_EQ(sounds().back(), "PlayerDeath");
    // With a mask of 0 the area detects nothing, so it picks up no further hits while the player
    // is dead. Respawning sets the mask back to 2, as the next test checks.
    EXPECT_EQ(int64_t(player->get_node(NodePath("DamageArea"))->call("get_collision_mask")), 0);
    // Dead, the player takes no input and shows "Death".
    Vector2 at = pos(player);
    run(10, {"move_right", "jump"});
    EXPECT_EQ(pos(player), at);
    EXPECT_EQ(String(player->call("getCurrentAnimation")), String("Death"));
    // A boss that is not fighting is left alone.
    boss->answer("isOnBattle", false);
    player->call("respawnOnLevel");
    // The respawn just before makes this a second real death. The count of 1 below is still the
    // one from the first.
    player->call("forceHit", 100.0, Variant());
    EXPECT_EQ(boss->count("reSpawn"), 1);
}

TEST_F(PlayerDeath, TheEndOfDeathTakesALifeAndRespawnsOnTheSavedLevel) {
    world(1.0, {{"mode", 1}, {"level", String("cave")}});
    // The loader's level equals the saved one, which lets the player respawn in place. A different
    // or missing level makes it load the saved game instead.
    services.loader->call("setCurLevel", String("cave"));
    spawn(Vector2(100, kStandY)); // its place is saved here
    // Moves the player away from 100, and the next call lowers its air, so the checks for x and
    // full air below prove a reset and not an untouched value.
    run(20, {"move_right"});
    player->call("modAir", -50.0);
    dieAndPlayDeath();
    EXPECT_EQ(pl()->lifes, 2.0f);
    EXPECT_EQ(hud->argsOf("updateLifes").back()[0], Variant(2.0));
    EXPECT_TRUE(bool(player->call("isAlive")));
    EXPECT_EQ(float(player->call("getHealth")), 3.0f);
    EXPECT_EQ(pos(player).x, 100);
    EXPECT_EQ(pl()->air, 99.9f);
    EXPECT_EQ(int64_t(player->get_node(NodePath("DamageArea"))->call("get_collision_mask")), 2);
    EXPECT_TRUE(player->get_modulate() == Color(1, 1, 1, 1));
    EXPECT_TRUE(pl()->movementLocked);
    // Without a saved place it comes back at the area's start.
    Dictionary(store()->store()).erase("position_x");
    // The erase above goes through a temporary, yet it reaches the store because copies of a
    // Dictionary share their data. This second death takes the lives from 2 to 1.
    dieAndPlayDeath();
    EXPECT_EQ(pos(player).x, 24);
    EXPECT_EQ(pl()->lifes, 1.0f);
    // Gold, shurikens and flags are as they were in memory.
    EXPECT_EQ(pl()->shurikens, 5.0f);
}

// One game mode, the display call expected once the lives are used up, and the lives held after
// continuing.
struct OutOfCase {
    int mode;
    const char *screen;
    float continued;
};

// Modes 0 and 3 offer to continue, modes 1 and 2 end the game; the lives given back also depend on
// the mode.
const OutOfCase kOutOfRows[] = {
    {0, "showContinue", 4}, {1, "showGameOver", 3}, {2, "showGameOver", 3}, {3, "showContinue", 5}};

using OutOfRows = RowTest<PlayerDeath, OutOfCase>;

TEST_P(OutOfRows, OutOfLivesTheModeDecidesBetweenContinueAndGameOver) {
    const OutOfCase &c = GetParam();
    world(1.0, {{"mode", c.mode}, {"level", String("cave")}});
    services.loader->call("setCurLevel", String("cave"));
    spawn(Vector2(100, kStandY));
    // With one life left, the first death brings it to 0 and still respawns the player. Only a
    // death that starts from 0 lives brings up a screen.
    player->call("setLifes", 1.0);
    dieAndPlayDeath();
    // The last life taken, the player is up again; the next death ends the game.
    EXPECT_EQ(pl()->lifes, 0.0f);
    EXPECT_TRUE(bool(player->call("isAlive")));
    dieAndPlayDeath();
    EXPECT_FALSE(bool(player->call("isAlive")));
    // The sum shows that exactly one screen came up; the next check shows that it was the right
    // one.
    EXPECT_EQ(hud->count("showContinue") + hud->count("showGameOver"), 1);
    EXPECT_EQ(hud->count(c.screen), 1);
    // Called for each row, including those that showed game over, so the lives it sets are checked
    // for all four modes.
    player->call("onGameContinue");
    EXPECT_EQ(pl()->lifes, c.continued);
    EXPECT_TRUE(bool(player->call("isAlive")));
}

INSTANTIATE_TEST_SUITE_P(PlayerDeath, OutOfRows, ::testing::ValuesIn(kOutOfRows),
                         [](const ::testing::TestParamInfo<OutOfCase> &info) {
                             // The rows have no text to be named by, so the mode names the test.
                             // Test names must be unique within a suite, so two rows with the same
                             // mode would clash.
                             const OutOfCase &c = info.param;
                             return testName(c.mode);
                         });

// A saved level that does not match the loader's current one, either because it differs or because
// there is none.
struct SavedGameCase {
    const char *what;
    Variant level; // nil: none saved
};

const SavedGameCase kSavedGameRows[] = {{"another level", String("cave")}, {"no level", Variant()}};

using SavedGameRows = RowTest<PlayerDeath, SavedGameCase>;

TEST_P(SavedGameRows, ASavedGameOfAnotherLevelOrNoneIsLoadedOnRespawn) {
    const SavedGameCase &c = GetParam();
    world(1.0, {{"mode", 1}});
    // The key is left out for the nil row and not stored as nil, so that row tests a store without
    // a level.
    if (c.level.get_type() != Variant::NIL) store()->setGameData("level", c.level);
    services.loader->call("setCurLevel", String("forest"));
    spawn(Vector2(100, kStandY));
    dieAndPlayDeath();
    // The saved game is loaded (the store comes from the disk), once, and a life was taken.
    EXPECT_TRUE(store()->getLoadFromDisk());
    // Mode 1 starts with 3 lives, so 2 shows that the death was charged before the saved game took
    // over.
    EXPECT_EQ(pl()->lifes, 2.0f);
    // The store is the disk's now; the player waits, dead, for the loaded game's level.
    EXPECT_FALSE(store()->hasGameData("mode"));
    EXPECT_FALSE(bool(player->call("isAlive")));
}

INSTANTIATE_TEST_SUITE_P(PlayerDeath, SavedGameRows, ::testing::ValuesIn(kSavedGameRows), ByWhat());

} // namespace
