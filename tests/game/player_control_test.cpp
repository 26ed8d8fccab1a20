// The player's table, its set-up, and its frame as input sequences: walking, jumping and the
// double jump, looking and the camera offset, water and air, hits by game mode, the animation
// choice, the long-fall rescue, the camera's shake and limits, the use hint and cut scenes.

#include "PlayerFixture.hpp"

#include "runtime/Singletons.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/world/AnimationPlayer.hpp"

#include <filesystem>
#include <fstream>

using namespace testing_support;

namespace {

// The registration test compares this list with the class table by index, so the order counts as
// much as the names. A method added, removed or moved in the registration has to be changed here
// at the same position.
const char *const kPlayerMethods[] = {
    "isInCutScene", "getGold", "hasScimitar", "hasLongSword", "onGoldSpent", "addShuriken", "updateSword",
    "addScimitar", "addLongSword", "addGold", "addScore", "setLifes", "incLifes", "decLifes", "addBaseHP",
    "addSacredStone", "getMaxAir", "modAir", "setInCutScene", "updateFacing", "getIdleTimer", "setHasUsedMap",
    "castSpell", "doJump", "dialogStop", "dialogSpeak", "dialogIsVisible", "dialogSetText", "slowDown", "playAnim",
    "onChangeScene", "enableSword", "disableSword", "event_input", "onGameContinue", "showAchievement",
    "showMessage", "showNote", "showRestMenu", "showVendorMenu", "setOnSaveArea", "isOnSaveArea",
    "respawnOnLevel", "respawn", "canTeleport", "teleportNext", "teleportPrev", "teleport", "saveData", "loadData",
    "cameraRemoveControl", "cameraTakeControl", "cameraShake", "cameraShakeEx", "cameraSetExtraOfs",
    "cameraGetExtraOfs", "cameraUpdatePosition", "cameraGetLimitsX0", "cameraGetLimitsX1", "cameraGetLimitsY0",
    "cameraGetLimitsY1", "cameraSetLimits", "cameraUpdateLimits", "_onAnimFinished", "_onDamageArea_bodyEnter",
    "_onSwordArea",
};

// The result is null when the child is missing or has another type. The callers dereference it
// unchecked, so this is only for players spawned with their animation player, not for the trimmed
// kits of PlayerMissingRows.
eng::AnimationPlayer *animOf(eng::Node *player) {
    return dynamic_cast<eng::AnimationPlayer *>(player->get_node_or_null(NodePath("AnimationPlayer")));
}

// The value is 7.8125, which a float holds exactly. That is why many speed checks below can use
// exact equality instead of a tolerance.
constexpr float kGravityStep = 500.0f / 64; // one frame of gravity at scale 1

TEST(PlayerRegistration, TheTableFollowsTheUnitsAndAddsTheHealthShareToIt) {
    ensureLibrary();
    eng::ScriptClass *cls = eng::ScriptRegistry::find("Player");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->base_name, "Unit");
    // This has to be an ASSERT: the loop below indexes the class table by this list's size, so a
    // shorter table must end the test first.
    ASSERT_EQ(cls->methods.size(), std::size(kPlayerMethods));
    for (size_t i = 0; i < std::size(kPlayerMethods); ++i)
        EXPECT_EQ(cls->methods.items()[i].name, kPlayerMethods[i]) << i;
    ASSERT_EQ(cls->properties.size(), 1u);
    EXPECT_EQ(cls->properties.items()[0].name, "deaths");
    EXPECT_TRUE(cls->properties.items()[0].default_value == Variant(0.0));
    // The health share is looked up in the base class's own table, which is why it is absent from
    // kPlayerMethods.
    EXPECT_NE(eng::ScriptRegistry::find("Unit")->methods.find("getHealthPercent"), nullptr);
}

// The empty subclass only gives these tests a suite name of their own; all the set-up comes from
// PlayerTest.
class PlayerSetUp : public PlayerTest {};

struct GameModeCase {
    const char *what;
    Variant mode; // nil: no "mode" key
    float shurikens, lifes;
};

// A missing mode and mode 0 give the same stock. Mode 7 stands for a value outside 0 to 3: it gets
// no shurikens but still 3 lifes.
const GameModeCase kGameModeRows[] = {
    {"no mode", Variant(), 10, 4}, {"mode 0", 0, 10, 4}, {"mode 1", 1, 5, 3},
    {"mode 2", 2, 3, 3},           {"mode 3", 3, 50, 5}, {"mode 7", 7, 0, 3},
};

using GameModeRows = RowTest<PlayerSetUp, GameModeCase>;

TEST_P(GameModeRows, TheGameModeSetsTheStartingStock) {
    const GameModeCase &c = GetParam();
    // The nil row must leave the key out altogether. Storing a nil under "mode" would test a key
    // that is present without a value, which is a different case.
    if (c.mode.get_type() == Variant::NIL) world();
    else world(1.0, {{"mode", c.mode}});
    spawn();
    EXPECT_EQ(pl()->shurikens, c.shurikens);
    EXPECT_EQ(pl()->lifes, c.lifes);
    EXPECT_EQ(String(player->call("getName")), String("Pelko"));
}

INSTANTIATE_TEST_SUITE_P(PlayerSetUp, GameModeRows, ::testing::ValuesIn(kGameModeRows), ByWhat());

// A stored health above the usual 3 also decides the sacred stones: 5 stored gives a base health
// of 5 and 5 - 3 = 2 stones. The display calls are compared as one list, so an extra, missing or
// reordered call fails.
TEST_F(PlayerSetUp, ReadyRefreshesTheDisplayFlagsAndSavesWhereThePlayerStands) {
    world(1.0, {{"playerHp", 5.0}});
    spawn(Vector2(40, kStandY));
    // The stored health comes first, then the whole display is refreshed.
    EXPECT_EQ(hudCalls(), (std::vector<std::string>{"updateHealth(5, 5)", "updateAir(100, 166.5)",
                                                     "updateHealth(5, 5)", "updateLifes(4)", "updateGold(0)",
                                                     "updateShurikens(10)", "updateScore(0)", "hideBoss()",
                                                     "show()"}));
    EXPECT_EQ(float(player->get("baseHP")), 5.0f);
    EXPECT_EQ(pl()->sacredStones, 2.0f);
    EXPECT_EQ(float(player->call("getHealth")), 5.0f);
    for (const char *flag : {"hasMoved", "hasJumped", "hasDoubleJumped", "hasAttacked", "hasLookedUp",
                             "hasLookedDown", "hasUsedMap", "hasUsedSpecial"}) {
        // The flags must exist from the start and not merely read as false, so presence is
        // asserted before the value is compared.
        ASSERT_TRUE(player->has_meta(flag)) << flag;
        EXPECT_TRUE(player->get_meta(flag) == Variant(false)) << flag;
    }
    EXPECT_TRUE(player->get_meta("group") == Variant(String("ally")));
    // The long-fall rescue depends on this save: a player who falls before reaching any other save
    // point returns to the place where it was set up.
    EXPECT_EQ(float(store()->getGameData("position_x")), 40.0f);
    EXPECT_EQ(Vector2(player->call("getSpawnPos")), Vector2(40, kStandY));
    // The camera controller was put on the player, a little above it.
    ASSERT_FALSE(ctrl->argsOf("setPos").empty());
    EXPECT_EQ(Vector2(ctrl->argsOf("setPos").back()[0]), Vector2(40, kStandY - 6));
    EXPECT_FALSE(bool(player->call("isSpawning")));
    EXPECT_EQ(float(player->call("getMoveForce")), 80.0f);
}

// The scenes the player loads in its set-up, in order, and the mark each one's absence leaves.
const char *const kPlayerScenes[] = {"scenes/sword.tscn", "scenes/sword2.tscn", "scenes/sword3.tscn",
                                     "scenes/spells/shuriken.tscn"};
// Entry i belongs to entry i of kPlayerScenes, so both arrays must keep the same length and order.
const char *const kSceneMarks[] = {"!sword.is_valid()", "!sword2.is_valid()", "!sword3.is_valid()",
                                   "!spell.is_valid()"};

// How many of the scenes are present.
using MissingSceneCases = RowTest<PlayerSetUp, int>;

// The parameter is the number of scenes copied from the front of the list, so it is also the index
// of the first missing one. With 2, sword.tscn and sword2.tscn exist, sword3.tscn does not, and
// the expected mark is "!sword3.is_valid()".
TEST_P(MissingSceneCases, AMissingSceneStopsTheSetUpAtItsMark) {
    namespace fs = std::filesystem;
    const std::string fixtures = std::string(PELKO_TEST_FIXTURES) + "/units";
    const int present = GetParam();
    // The count in the directory name keeps the cases apart from each other. Leftovers of an
    // aborted run are removed first, because copy_file throws when its target already exists.
    fs::path dir = fs::temp_directory_path() / ("pelko_player_scenes_" + std::to_string(present));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes/spells");
    fs::create_directories(dir / "scenes/ui");
    // The dialog scene is copied in every case, so that its absence cannot be what stops the
    // set-up.
    fs::copy_file(fixtures + "/scenes/ui/dialog_pop.tscn", dir / "scenes/ui/dialog_pop.tscn");
    for (int i = 0; i < present; ++i) fs::copy_file(fixtures + "/" + kPlayerScenes[i], dir / kPlayerScenes[i]);
    // The root has to change before the player is spawned, since the player loads its scenes
    // during its set-up.
    eng::set_resource_root(dir.string());
    // Mode 2 would give 3 shurikens if the set-up got that far, so the 0 expected below shows that
    // it stopped earlier.
    world(1.0, {{"mode", 2}});
    // The capture must exist before the spawn, because the mark is written while the player is
    // being set up.
    MarkCapture marksWritten;
    spawn();
    EXPECT_EQ(marksWritten.take(), kSceneMarks[present]);
    // Nothing after the mark ran: no stock by mode, no display refresh; the node stays.
    EXPECT_EQ(pl()->shurikens, 0.0f);
    EXPECT_TRUE(hud->argsOf("show").empty());
    EXPECT_TRUE(player->is_inside_tree());
    // A player whose set-up stopped halfway stays in the tree and keeps getting frames, so it must
    // also survive input that would use the missing scenes.
    run(4, {"move_right", "jump", "attack"});
    fs::remove_all(dir);
}

// Range leaves out its end, so the parameter runs from 0 to 3. A 4 would read past the end of
// kSceneMarks, both here and in the test.
INSTANTIATE_TEST_SUITE_P(PlayerSetUp, MissingSceneCases, ::testing::Range(0, 4),
                         [](const auto &info) { return testName(kSceneMarks[info.param]); });

class PlayerMoves : public PlayerTest {};

// Each frame closes a fifth of the gap to the full speed: at scale 1 the speed goes from 0 to 16,
// then to 16 + 64 * 0.2 = 28.8. The scale multiplies the full speed, so the same steps lead to 160
// at scale 2.
struct WalkingSteersCase {
    double scale;
    const char *action;
    float first, second, full; // the speed after one frame, two frames and a second
    Vector2 sprite;
};

const WalkingSteersCase kWalkingSteersRows[] = {
    {1, "move_right", 80 * 0.2f, 16 + (80 - 16) * 0.2f, 80, Vector2(1, 1)},
    {2, "move_right", 160 * 0.2f, 32 + (160 - 32) * 0.2f, 160, Vector2(1, 1)},
    {1, "move_left", -80 * 0.2f, -16 + (-80 + 16) * 0.2f, -80, Vector2(-1, 1)},
};

using WalkingSteersRows = RowTest<PlayerMoves, WalkingSteersCase>;

TEST_P(WalkingSteersRows, WalkingSteersTowardTheScaledSpeedAndFacesTheWay) {
    const WalkingSteersCase &c = GetParam();
    world(c.scale);
    spawn(Vector2(100, kStandY));
    run(1, {c.action});
    EXPECT_EQ(pl()->velocity.x, c.first);
    run(1, {c.action});
    EXPECT_EQ(pl()->velocity.x, c.second);
    // This makes 64 frames in all. The gap left is 80 * 0.8^64, about 0.00005, or twice that at
    // scale 2, which is well inside the tolerance of 0.001.
    run(62, {c.action});
    EXPECT_NEAR(pl()->velocity.x, c.full, 1e-3);
    EXPECT_EQ(String(animOf(player)->get_current_animation()), String("Walk"));
    // The scale read here carries only the facing: walking left flips x to -1, and the screen
    // scale of 2 does not show in it.
    EXPECT_EQ(Vector2(player->call("getScale")), c.sprite);
    EXPECT_TRUE(player->get_meta("hasMoved") == Variant(true));
    EXPECT_EQ(pos(player).y, kStandY);
    EXPECT_GT(std::fabs(pos(player).x - 100), 30);
    // Letting go slows to a stand and the idle timer starts.
    run(64);
    EXPECT_EQ(String(animOf(player)->get_current_animation()), String("Idle"));
    EXPECT_GT(float(player->call("getIdleTimer")), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(PlayerMoves, WalkingSteersRows, ::testing::ValuesIn(kWalkingSteersRows),
                         [](const ::testing::TestParamInfo<WalkingSteersCase> &info) {
                             // Test names must be unique within a suite, and two rows share
                             // "move_right", so the scale is part of the name.
                             const WalkingSteersCase &c = info.param;
                             return testName(std::to_string(c.scale) + " " + c.action);
                         });

TEST_F(PlayerMoves, JumpsDoubleJumpsAndShortHops) {
    world();
    spawn(Vector2(100, kStandY));
    run(1, {"jump"});
    // The frame of the press ends at exactly -150; gravity is added from the next frame on, giving
    // -142.1875.
    EXPECT_EQ(pl()->velocity.y, -150);
    EXPECT_TRUE(bool(player->call("isJumping")));
    EXPECT_TRUE(player->get_meta("hasJumped") == Variant(true));
    // Held, the jump rises under gravity alone.
    run(1, {"jump"});
    EXPECT_EQ(pl()->velocity.y, -150 + kGravityStep);
    // Let go while rising: the upward speed is halved every such frame.
    run(1);
    // Gravity comes first and the halving second: (-142.1875 + 7.8125) * 0.5 = -67.1875. The next
    // released frame gives (-67.1875 + 7.8125) * 0.5 = -29.6875. Swapping the two steps would
    // change both values.
    EXPECT_EQ(pl()->velocity.y, (-150 + 2 * kGravityStep) * 0.5f);
    run(1);
    float v = ((-150 + 2 * kGravityStep) * 0.5f + kGravityStep) * 0.5f;
    EXPECT_EQ(pl()->velocity.y, v);
    // A new press in the air is the double jump, once.
    run(1, {"jump"});
    EXPECT_EQ(pl()->velocity.y, -150);
    EXPECT_TRUE(player->get_meta("hasDoubleJumped") == Variant(true));
    run(1, {"jump"});
    run(1);
    run(1, {"jump"});
    // One frame after a jump the speed is -142.1875. Anything above that shows that the third
    // press did not set the speed back to -150.
    EXPECT_GT(pl()->velocity.y, -150 + kGravityStep);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Jump", "Jump"}));
    // Holding jump through the landing does not jump again.
    run(200, {"jump"});
    EXPECT_EQ(pos(player).y, kStandY);
    EXPECT_FALSE(bool(player->call("isJumping")));
    EXPECT_EQ(sounds().size(), 2u);
    // A fresh press after landing jumps again, with its own double jump.
    run(1);
    // The empty frame before this one releases the button. Without it the action would still count
    // as held from the landing and no new press would be seen.
    run(1, {"jump"});
    EXPECT_EQ(pl()->velocity.y, -150);
}

// Walking or falling off a ledge does not use up the first jump. Both presses in the air give the
// full -150, and only a third one is ignored. The single empty frames between them are needed to
// make each press a new one.
TEST_F(PlayerMoves, OffALedgeTheFirstPressIsAFullJumpAndTheSecondTheDoubleJump) {
    world();
    spawn(Vector2(600, -100)); // beyond the floor's end
    run(20);
    EXPECT_GT(pl()->velocity.y, 0);
    run(1, {"jump"});
    EXPECT_EQ(pl()->velocity.y, -150);
    run(1);
    run(1, {"jump"});
    EXPECT_EQ(pl()->velocity.y, -150);
    run(1);
    run(1, {"jump"});
    EXPECT_GT(pl()->velocity.y, -150 + kGravityStep);
    EXPECT_EQ(sounds().size(), 2u);
}

struct LookingMovesCase {
    const char *what;
    std::set<std::string> held;
    bool cameraOff;
    bool airborne;
    float offset;   // after 8 frames
    const char *anim;
};

// The offset moves 1.25 a frame, so 8 frames give 10, negative for up. The last three rows are the
// conditions that block looking: an attack, a camera without control, and too long without floor.
const LookingMovesCase kLookingMovesRows[] = {
    {"look up", {"look_up"}, false, false, -10, "LookUp"},
    {"look down", {"look_down"}, false, false, 10, "LookDown"},
    {"both: up wins", {"look_up", "look_down"}, false, false, -10, "LookUp"},
    {"while attacking", {"look_up", "attack"}, false, false, 0, "Attack"},
    {"camera control off", {"look_up"}, true, false, 0, "Idle"},
    {"0.2 s off the floor", {"look_up"}, false, true, 0, "Idle"},
};

using LookingMovesRows = RowTest<PlayerMoves, LookingMovesCase>;

TEST_P(LookingMovesRows, LookingMovesTheCameraOffsetWhileStandingWithCameraControl) {
    const LookingMovesCase &c = GetParam();
    world(2.0);
    spawn(c.airborne ? Vector2(600, -400) : Vector2(100, kStandY));
    if (c.cameraOff) player->call("cameraRemoveControl");
    // Twelve frames would be only 0.1875 s, still under the 0.2 s limit; the thirteenth makes
    // 0.203 s.
    if (c.airborne) run(13); // 13/64 s without floor
    run(8, c.held);
    EXPECT_EQ(pl()->lookOffset, c.offset);
    // The animation of the airborne row is not compared, so its entry in the table has no effect.
    if (!c.airborne) EXPECT_EQ(String(animOf(player)->get_current_animation()), String(c.anim));
    if (!c.cameraOff && !c.airborne) EXPECT_EQ(camera->get_offset(), Vector2(0, c.offset * 2));
}

INSTANTIATE_TEST_SUITE_P(PlayerMoves, LookingMovesRows, ::testing::ValuesIn(kLookingMovesRows), ByWhat());

TEST_F(PlayerMoves, TheLookOffsetStopsJustPastItsBoundAndComesBackToExactlyZero) {
    world();
    spawn(Vector2(100, kStandY));
    // At 1.25 a frame, 19 frames give 23.75, which is still inside the bound, so one more step is
    // taken to 25 and then no further.
    run(19, {"look_up"});
    EXPECT_EQ(pl()->lookOffset, -23.75f);
    run(1, {"look_up"});
    EXPECT_EQ(pl()->lookOffset, -25.0f); // tested before the step: one step past the bound
    run(10, {"look_up"});
    EXPECT_EQ(pl()->lookOffset, -25.0f);
    EXPECT_TRUE(player->get_meta("hasLookedUp") == Variant(true));
    EXPECT_TRUE(player->get_meta("hasLookedDown") == Variant(false));
    run(19);
    EXPECT_EQ(pl()->lookOffset, -1.25f);
    run(1);
    EXPECT_EQ(pl()->lookOffset, 0.0f);
    run(13, {"look_down"});
    EXPECT_EQ(pl()->lookOffset, 16.25f);
    // The way back from 16.25 needs 13 frames. The fourteenth checks that the offset rests at zero
    // instead of stepping over to the other side.
    run(14);
    EXPECT_EQ(pl()->lookOffset, 0.0f);
}

TEST_F(PlayerMoves, WaterCutsTheFallOnceWeakensGravityAndDrainsAir) {
    world();
    spawn(Vector2(600, -1000));
    run(32);
    float v = pl()->velocity.y;
    EXPECT_EQ(v, 32 * kGravityStep);
    player->call("setOnWater", true);
    run(1);
    // On entry the speed of 250 is cut to 25, the weakened gravity adds 3.125, and the drag leaves
    // 28.125 * 0.95 = 26.71875. The cut to a tenth happens only in this frame. The casts between
    // double and float repeat the roundings in order, so that the exact comparison holds.
    float entered = float(double(float(double(v) * 0.1) + float(double(kGravityStep) * 0.4)) * 0.95);
    EXPECT_EQ(pl()->velocity.y, entered);
    run(1);
    EXPECT_EQ(pl()->velocity.y, float(double(entered + float(double(kGravityStep) * 0.4)) * 0.95));
    // The first change cuts the fresh 100 to the most air there is, 99.9; then 3 a second go.
    EXPECT_EQ(pl()->air, 99.9f - 3.0f / 64 - 3.0f / 64);
    // Together with the two frames before, this makes one full second under water, which costs 3
    // air.
    run(62);
    EXPECT_NEAR(pl()->air, 99.9f - 3, 1e-3);
    // Out of the water air comes back at 20 a second, up to the most.
    player->call("setOnWater", false);
    // A second would bring back 20, from 96.9 to 116.9, so the result also checks the cap at 99.9.
    run(64);
    EXPECT_EQ(pl()->air, 99.9f);
}

TEST_F(PlayerMoves, WithoutAirTheFirstDrowningHitComesAtOnceThenEveryTwoSeconds) {
    // In mode 1 a hit takes its full damage, so each drowning hit shows as one whole point of the
    // 3 health.
    world(1.0, {{"mode", 1}});
    spawn(Vector2(100, kStandY));
    player->call("setOnWater", true);
    player->call("modAir", -1000.0);
    run(1);
    EXPECT_EQ(float(player->call("getHealth")), 2.0f);
    // These 128 frames are exactly 2 s and must not bring the second hit yet. It comes in frame
    // 129, once the time has gone past 2 s.
    run(128);
    EXPECT_EQ(float(player->call("getHealth")), 2.0f);
    run(1);
    EXPECT_EQ(float(player->call("getHealth")), 1.0f);
    EXPECT_EQ(areaRec->count("onPlayerHit"), 2);
}

// In god mode the air comes back even under water.
TEST_F(PlayerMoves, InGodModeTheAirComesBackEvenUnderWater) {
    world();
    spawn(Vector2(100, kStandY));
    pl()->godMode = true;
    player->call("setOnWater", true);
    // The cap applies to the result of the change, so this leaves 100 - 50 = 50. A second at 20
    // then gives the 70 expected below.
    player->call("modAir", -50.0);
    run(64);
    EXPECT_NEAR(pl()->air, 70, 1e-3);
}

struct HitsTakeCase {
    int mode;
    bool god;
    float taken;
};

// Each row hits for 1, so taken is also the mode's share: a half in mode 0, a quarter in mode 3
// and the whole in modes 1 and 2. God mode is paired with mode 1, where a hit that got through
// would show in full.
const HitsTakeCase kHitsTakeRows[] = {{0, false, 0.5f}, {1, false, 1}, {2, false, 1}, {3, false, 0.25f}, {1, true, 0}};

using HitsTakeRows = RowTest<PlayerMoves, HitsTakeCase>;

TEST_P(HitsTakeRows, HitsTakeTheGameModesShareAndGodModeTakesNone) {
    const HitsTakeCase &c = GetParam();
    world(1.0, {{"mode", c.mode}});
    spawn();
    pl()->godMode = c.god;
    // The call returns the damage after the share, which must agree with the health lost and with
    // what the area is told.
    EXPECT_EQ(float(player->call("hit", 1.0, Variant())), c.taken);
    EXPECT_EQ(float(player->call("getHealth")), 3 - c.taken);
    // The area hears of every hit taken, with the damage after the share.
    ASSERT_EQ(areaRec->count("onPlayerHit"), c.god ? 0 : 1);
    if (!c.god) EXPECT_EQ(float(areaRec->argsOf("onPlayerHit")[0][0]), c.taken);
}

INSTANTIATE_TEST_SUITE_P(PlayerMoves, HitsTakeRows, ::testing::ValuesIn(kHitsTakeRows),
                         [](const ::testing::TestParamInfo<HitsTakeCase> &info) {
                             const HitsTakeCase &c = info.param;
                             // Mode 1 appears twice in the table, so the god mode row needs the
                             // suffix to keep its name unique.
                             return testName(std::to_string(c.mode) + (c.god ? " god" : ""));
                         });

TEST_F(PlayerMoves, TheAnimationFollowsItsPriorities) {
    world();
    spawn(Vector2(100, kStandY));
    eng::AnimationPlayer *anim = animOf(player);
    auto current = [&] { return String(anim->get_current_animation()).std_str(); };
    // An attack wins over walking, plays to its end, then the walk shows again.
    run(4, {"move_right"});
    EXPECT_EQ(current(), "Walk");
    run(1, {"move_right", "attack"});
    EXPECT_EQ(current(), "Attack");
    EXPECT_TRUE(player->get_meta("hasAttacked") == Variant(true));
    run(10, {"move_right", "attack"});
    EXPECT_EQ(current(), "Attack"); // held: one attack per press
    // Holding the button through the earlier frames must not start a second attack. The animation
    // ends while these frames run, and the single "Sword" sound below confirms one attack per
    // press.
    run(8, {"move_right"});
    EXPECT_EQ(current(), "Walk");
    EXPECT_FALSE(pl()->attacking);
    EXPECT_EQ(sounds(), std::vector<std::string>{"Sword"});
    // A throw starts on a press while shurikens are left.
    run(1, {"shuriken"});
    EXPECT_EQ(current(), "Cast");
    EXPECT_TRUE(player->get_meta("hasUsedSpecial") == Variant(true));
    // The button stays down past the end of the throw, so coming back to "Idle" shows that a
    // throw, too, needs a new press.
    run(40, {"shuriken"});
    EXPECT_EQ(current(), "Idle");
    // A jump shows "Jump", then "JumpOnAir" once "Jump" has played.
    run(1, {"jump"});
    EXPECT_EQ(current(), "Jump");
    run(17, {"jump"});
    EXPECT_EQ(current(), "JumpOnAir");
    // This is long enough to land, so the forced animation below starts from the floor and not
    // from the end of a jump.
    run(200);
    // A forced animation wins over death; death shows once it has finished.
    player->call("playAnim", String("Teleport"));
    player->call("setHealth", 0.0);
    run(1);
    EXPECT_EQ(current(), "Teleport");
    run(32);
    run(1);
    EXPECT_EQ(current(), "Death");
}

// The attack starts while no animation is playing. If that were taken for the attack's own end,
// the flag would be cleared in the same frame and "Attack" would never show.
TEST_F(PlayerMoves, AnAttackIsNotCutShortByAnEarlierAnimationThatFinished) {
    world();
    spawn(Vector2(100, kStandY));
    run(2);
    animOf(player)->stop(); // nothing playing: an earlier one-shot has ended
    // The log is emptied here so that the last check covers only the frame in which the attack
    // starts.
    eng::Log::clear();
    run(1, {"attack"});
    EXPECT_TRUE(pl()->attacking);
    EXPECT_EQ(String(animOf(player)->get_current_animation()), String("Attack"));
    EXPECT_EQ(eng::Log::errors_text(), "");
}

using SpeedOfCases = RowTest<PlayerMoves, float>;

TEST_P(SpeedOfCases, ASpeedOfExactlyOneTenthIsStanding) {
    float vx = GetParam();
    world();
    spawn(Vector2(100, kStandY));
    run(1);
    // While the screen fades the control step rests, so the speed is what the test set.
    services.loader->call("doFadeIn", 1.0);
    player->call("setVelocity", Vector2(vx, 0));
    run(1);
    // An unchanged speed proves that the control step really rested. Otherwise the player would
    // have been slowed before the animation was chosen.
    EXPECT_EQ(pl()->velocity.x, vx);
    // The f suffix matters: as a double, 0.1f is slightly greater than 0.1, so comparing it with a
    // double literal would turn the boundary case into walking.
    EXPECT_EQ(String(animOf(player)->get_current_animation()), String(std::fabs(vx) > 0.1f ? "Walk" : "Idle"));
}

INSTANTIATE_TEST_SUITE_P(PlayerMoves, SpeedOfCases, ::testing::Values(0.1f, 0.11f, -0.1f, -0.11f),
                         [](const auto &info) { return testName(info.param); });

TEST_F(PlayerMoves, TenSecondsWithoutFloorPutThePlayerBackOnTheLevelInTheSameFrame) {
    world();
    spawn(Vector2(600, -100)); // its set-up saved this place
    // This is one frame short of 640 / 64 = 10 s, so the player must still be falling here.
    run(639);
    EXPECT_GT(pos(player).y, 1000);
    run(1);
    // Respawned where it was saved, then one frame of fall from a standstill.
    EXPECT_EQ(pos(player).x, 600);
    EXPECT_NEAR(pos(player).y, -100 + kGravityStep / 64, 1e-4);
    EXPECT_EQ(pl()->velocity.y, kGravityStep);
    // The rescue is not a death: it costs no life and leaves the death count alone. The time in
    // the air starts again from zero, or the next frame would trigger another rescue.
    EXPECT_EQ(pl()->lifes, 4);
    EXPECT_EQ(pl()->deaths, 0);
    EXPECT_EQ(pl()->onAirTime, 0);
}

// Without a saved place the rescue uses the area's starting position.
TEST_F(PlayerMoves, WithoutASavedPlaceTheRescueUsesTheAreasStartingPosition) {
    world();
    spawn(Vector2(600, -100));
    // The erase goes through a temporary Dictionary, so it counts on that handle sharing the
    // store's entries instead of copying them.
    Dictionary(store()->store()).erase("position_x");
    run(640);
    EXPECT_EQ(pos(player).x, 24);
}

// The platform holds the player up only if both move the same way. Walking right on a platform
// moving at 10 gives a vertical speed of 0, while at -10 the fall goes on. A player standing still
// is not held either, whatever the platform does.
struct StandingOnCase {
    const char *held;
    float platformVx;
    bool carried;
};

const StandingOnCase kStandingOnRows[] = {
    {"move_right", 10, true}, {"move_right", -10, false}, {"move_left", -10, true}, {"", 10, false}};

using StandingOnRows = RowTest<PlayerMoves, StandingOnCase>;

TEST_P(StandingOnRows, StandingOnAPlatformThatMovesTheSameWayKeepsThePlayerFromSinking) {
    const StandingOnCase &c = GetParam();
    world();
    spawn(Vector2(600, -100));
    Recorder *rb = nullptr;
    auto *p = dynamic_cast<eng::Node2D *>(makeRecorder("RigidBody2D", "Platform", &rb));
    p->set_position(Vector2(600, -1000)); // above the player: it does not lift it
    area->add_child(p);
    rb->answer("get_linear_velocity", Vector2(c.platformVx, 0));
    std::set<std::string> held;
    if (*c.held) held.insert(c.held);
    // The walk must have built up a horizontal speed before the platform is set, because its
    // direction is what gets compared with the platform's.
    run(4, held);
    player->call("setOnPlatform", true);
    player->call("setPlatform", eng::from_object(p));
    run(1, held);
    EXPECT_EQ(pl()->velocity.y == 0, c.carried);
    // The platform is asked for its speed once in the single frame after it is set, and not at all
    // when the player has no direction of its own.
    EXPECT_EQ(rb->count("get_linear_velocity"), *c.held ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(PlayerMoves, StandingOnRows, ::testing::ValuesIn(kStandingOnRows),
                         [](const ::testing::TestParamInfo<StandingOnCase> &info) {
                             const StandingOnCase &c = info.param;
                             return testName(std::string(c.held) + " " + std::to_string(c.platformVx));
                         });

TEST_F(PlayerMoves, TheCameraShakesForHalfASecondOrUntilSwitchedOff) {
    world();
    spawn(Vector2(100, kStandY));
    player->call("cameraShake");
    // The shake lasts 32 frames by default. After 31 the offset is still displaced, at most 2 on
    // each axis, and the next frame resets it.
    run(31);
    Vector2 shaken = camera->get_offset();
    EXPECT_NE(shaken, Vector2(0, 0));
    EXPECT_LE(std::fabs(shaken.x), 2);
    EXPECT_LE(std::fabs(shaken.y), 2);
    run(1);
    EXPECT_EQ(camera->get_offset(), Vector2(0, 0));
    EXPECT_FALSE(pl()->shaking);

    // The first argument is the length in seconds, and 0 means no end by time, so the shake still
    // runs after 200 frames. The last argument switches it on or off.
    player->call("cameraShakeEx", 0.0, 3.0, true);
    run(200);
    EXPECT_TRUE(pl()->shaking);
    Vector2 last = camera->get_offset();
    EXPECT_NE(last, Vector2(0, 0));
    // Switched off, the last offset stays until a later shake ends by time.
    player->call("cameraShakeEx", 0.0, 3.0, false);
    run(10);
    EXPECT_EQ(camera->get_offset(), last);
    // A shake as long as one frame ends by time in the very next one. That ending resets the
    // offset which switching off had left in place.
    player->call("cameraShakeEx", 1.0 / 64, 3.0, true);
    run(1);
    EXPECT_EQ(camera->get_offset(), Vector2(0, 0));
}

TEST_F(PlayerMoves, TheExtraOffsetEasesToItsTargetAndIsScaled) {
    world(2.0);
    spawn(Vector2(100, kStandY));
    player->call("cameraSetExtraOfs", Vector2(10, -3));
    EXPECT_EQ(Vector2(player->call("cameraGetExtraOfs")), Vector2(10, -3));
    run(1);
    // Each axis moves by 50 / 64 = 0.78125 a frame on its own, and the scale of 2 plays no part
    // yet. So y reaches -3 in 4 frames and x reaches 10 in 13, both without overshooting. The
    // scale comes in only when the value goes to the camera.
    EXPECT_EQ(pl()->extraOffset, Vector2(50.0f / 64, -50.0f / 64));
    run(15);
    EXPECT_EQ(pl()->extraOffset, Vector2(10, -3));
    run(1);
    EXPECT_EQ(camera->get_offset(), Vector2(20, -6));
    // Without camera control the extra offset stays out of the camera and keeps its value.
    player->call("cameraRemoveControl");
    player->call("cameraSetExtraOfs", Vector2(0, 0));
    // The count is taken after control was removed, so an equal count later means that the
    // controller no longer follows the player.
    size_t follows = ctrl->argsOf("setPos").size();
    run(4);
    EXPECT_EQ(camera->get_offset(), Vector2(0, 0));
    EXPECT_EQ(pl()->extraOffset, Vector2(10, -3));
    EXPECT_EQ(ctrl->argsOf("setPos").size(), follows);
}

TEST_F(PlayerMoves, AResizeScalesTheSpeedByTheNewScaleOverTheOldAndSkipsAScaleOfZero) {
    world();
    spawn(Vector2(100, kStandY));
    EXPECT_EQ(pl()->lastScale, 1.0f);
    pl()->velocity = Vector2(80, -30);
    services.loader->call("setScale", 2.0);
    EXPECT_EQ(pl()->velocity, Vector2(160, -60));
    // A scale of 0 is skipped completely: neither the speed nor the remembered scale changes.
    // Remembering it would make the next resize divide by zero. The step to 1.0 below therefore
    // still uses 1 / 2 and brings 160 back to 80.
    services.loader->call("setScale", 0.0);
    EXPECT_EQ(pl()->velocity, Vector2(160, -60));
    EXPECT_EQ(pl()->lastScale, 2.0f);
    services.loader->call("setScale", 1.0);
    EXPECT_EQ(pl()->velocity, Vector2(80, -30));
    // The camera's limits follow the scale, truncated toward zero.
    player->call("cameraSetLimits", 0.5, -10.7, 640.9, 240.0);
    services.loader->call("setScale", 2.0);
    // The limits are given as left, top, right and bottom. At scale 2 they become 1, -21.4, 1281.8
    // and 480, and dropping the fraction turns -21.4 into -21, not -22.
    EXPECT_EQ(camera->get_limit(eng::Camera2D::MARGIN_LEFT), 1);
    EXPECT_EQ(camera->get_limit(eng::Camera2D::MARGIN_TOP), -21);
    EXPECT_EQ(camera->get_limit(eng::Camera2D::MARGIN_RIGHT), 1281);
    EXPECT_EQ(camera->get_limit(eng::Camera2D::MARGIN_BOTTOM), 480);
    // The getter returns the limit as it was set, without the scale or the truncation.
    EXPECT_EQ(float(player->call("cameraGetLimitsY0")), -10.7f);
    // Converting a float outside the int range, or a NaN, is undefined in C++. These values check
    // that the limits are clamped to the int32 range and that NaN becomes 0. They are applied at
    // once, without waiting for a resize.
    player->call("cameraSetLimits", 1e30, -1e30, std::nan(""), 0.0);
    EXPECT_EQ(camera->get_limit(eng::Camera2D::MARGIN_LEFT), INT32_MAX);
    EXPECT_EQ(camera->get_limit(eng::Camera2D::MARGIN_TOP), INT32_MIN);
    EXPECT_EQ(camera->get_limit(eng::Camera2D::MARGIN_RIGHT), 0);
}

TEST_F(PlayerMoves, TheFirstResizeLeavesTheSpeedAsItIs) {
    world(2.0);
    // The player is built by hand because its speed must be set before it enters the tree, where
    // the first resize happens. With no earlier scale there is no ratio to apply, so the scale of
    // 2 is only remembered.
    eng::Node2D *p = makePlayer();
    instanceOf<pelko::Player>(p)->velocity = Vector2(40, 0);
    p->set_position(Vector2(100, kStandY));
    area->add_child(p);
    player = p;
    EXPECT_EQ(pl()->lastScale, 2.0f);
    EXPECT_EQ(pl()->velocity.x, 40);
}

TEST_F(PlayerMoves, TheUseHintShowsOnceWhileSomethingIsNearAndGoesWhenNothingIsOrOnATeleport) {
    world();
    spawn(Vector2(100, kStandY));
    // The hint's word goes through the translation while the key name is added as it is. The table
    // outlives this test, so the last line puts the entry back.
    eng::set_translation("PRESS", "DRÜCKE");
    areaRec->answer("canActivateNear", true);
    run(5);
    EXPECT_EQ(hud->argsOf("showNote").size(), 1u);
    EXPECT_EQ(String(hud->argsOf("showNote")[0][0]), String("DRÜCKE E"));
    EXPECT_EQ(Vector2(areaRec->argsOf("canActivateNear").back()[0]), pos(player));
    areaRec->answer("canActivateNear", false);
    run(3);
    // Three frames with nothing near add just one call, with an empty text, which takes the hint
    // down.
    ASSERT_EQ(hud->argsOf("showNote").size(), 2u);
    EXPECT_EQ(String(hud->argsOf("showNote")[1][0]), String(""));
    // A teleport takes the hint down without asking the area.
    areaRec->answer("canActivateNear", true);
    run(1);
    int asked = areaRec->count("canActivateNear");
    player->call("teleportNext");
    run(1);
    // The four calls are the hint, its removal, the hint again, and the removal by the teleport.
    EXPECT_EQ(hud->argsOf("showNote").size(), 4u);
    EXPECT_EQ(areaRec->count("canActivateNear"), asked);
    eng::set_translation("PRESS", "PRESS");
}

TEST_F(PlayerMoves, DuringACutSceneTheActionsAreIgnoredButTheIdleTimerSeesThem) {
    world();
    spawn(Vector2(100, kStandY));
    // With air missing, a refill during the cut scene would show; the check below expects it to
    // stay the same.
    player->call("modAir", -10.0);
    float air = pl()->air;
    player->call("setInCutScene", true);
    // The flag is false while the cut scene runs and true once it is over, so code that reads it
    // must go by this sense and not by its name.
    EXPECT_FALSE(pl()->movementLocked);
    run(30, {"move_right", "jump", "attack", "shuriken", "look_up"});
    EXPECT_EQ(pos(player).x, 100);
    EXPECT_FALSE(pl()->attacking);
    EXPECT_FALSE(pl()->casting);
    EXPECT_EQ(pl()->lookOffset, 0);
    EXPECT_EQ(pl()->air, air);
    // The held actions keep the idle timer at zero even though they do nothing else. Only the 30
    // empty frames that follow let it count.
    EXPECT_EQ(float(player->call("getIdleTimer")), 0.0f);
    EXPECT_TRUE(player->get_meta("hasMoved") == Variant(false));
    run(30);
    EXPECT_EQ(float(player->call("getIdleTimer")), 30.0f / 64);
    player->call("setInCutScene", false);
    EXPECT_TRUE(pl()->movementLocked);
    run(1, {"move_right"});
    EXPECT_GT(pl()->velocity.x, 0);
}

// The area belongs to the loader and not to the player's kit, so its absence needs a flag of its
// own. The trim functions are plain pointers, so the lambdas in the rows must not capture
// anything.
struct PlayerMissingCase {
    const char *what;
    bool noArea;
    void (*trim)(PlayerKit &);
};

const PlayerMissingCase kPlayerMissingRows[] = {
    {"no animation player", false, [](PlayerKit &k) { k.animPlayer = false; }},
    {"no sprite", false, [](PlayerKit &k) { k.sprite = false; }},
    {"no damage area", false, [](PlayerKit &k) { k.damageArea = false; }},
    {"no area", true, [](PlayerKit &) {}},
};

using PlayerMissingRows = RowTest<PlayerMoves, PlayerMissingCase>;

TEST_P(PlayerMissingRows, APlayerMissingItsPartsOrItsAreaStillRunsWithoutEngineErrors) {
    const PlayerMissingCase &c = GetParam();
    world();
    // The area has to be taken away before the spawn, so that the set-up also runs without it.
    if (c.noArea) services.loader->call("setCurrentArea", Variant());
    // Saved on this level: the death that follows respawns here.
    services.loader->call("setCurLevel", String("test"));
    store()->setGameData("level", String("test"));
    PlayerKit kit;
    c.trim(kit);
    // Marks written while an incomplete player is set up are expected, so they are caught and
    // dropped, and the log is cleared after the spawn. The final check then covers only the frames
    // and calls that follow.
    MarkCapture marks;
    spawn(Vector2(100, kStandY), kit);
    marks.take();
    eng::Log::clear();
    run(3, {"move_right", "jump"});
    run(3, {"attack"});
    run(40);
    player->call("cameraShake");
    // Even halved, as in mode 0, this hit exceeds the 3 health, so the frames after it run through
    // the death and the respawn with the part still missing.
    player->call("hit", 10.0, Variant());
    run(80);
    player->call("respawnOnLevel");
    run(3, {"shuriken"});
    EXPECT_EQ(eng::Log::errors_text(), "");
    EXPECT_TRUE(player->is_inside_tree());
}

INSTANTIATE_TEST_SUITE_P(PlayerMoves, PlayerMissingRows, ::testing::ValuesIn(kPlayerMissingRows), ByWhat());

} // namespace
