// The game area's lifecycle: its ready order, frame step, loading hand-shake, resize and save.

#include "WorldFixture.hpp"

using namespace testing_support;

namespace {

// Takes a whole game area through its life, from entering the tree over frame steps and a resize
// to saving, and reads the outcome from the log the recording doubles share. That log keeps
// growing, so tests clear it just before the step they examine. Where a test swaps or removes the
// loader, it does so before the level enters the tree and then calls the root object's `onReady`.
// The tables vary one condition per row, such as what the loader answers or which node is absent.
class GameAreaTest : public WorldTest {
protected:
    // Looks the script up afresh on each call. It suits only tests that keep the data pack's
    // loader, not those that put a recorder in its place.
    datapack::LoaderScript *loader() { return datapack::loader_of(services.loader); }
};

TEST_F(GameAreaTest, ReadyTalksToItsServicesInOrder) {
    addServices();
    // A recording loader in place of the data pack's, so that its calls take their place in the
    // one log with those to the map, the achievements, the behaviour script and the controllers.
    eng::destroy(services.loader);
    Recorder *rec = nullptr;
    root()->add_child(makeRecorder("Node", "loader", &rec));
    eng::Node *hud = root()->get_node(NodePath("Root/Hud"));
    // The area reaches the display and the map through the loader, so the double has to hand out
    // the real fixture nodes for their calls to appear in the log.
    rec->answer("getHud", eng::from_object(hud));
    rec->answer("getMap", eng::from_object(map));
    rec->answer("getVectorScale", Vector2(1, 1));
    // No saved game was loaded, which is the case in which the conditions are cleared and the
    // music starts.
    rec->answer("loadData", false);
    rootObject->call("onReady");
    LevelSpec spec;
    spec.withExtraScript = true;
    spec.controllers = 2;
    eng::Node2D *level = makeLevel(spec);
    level->set("musicTheme", "theme1");
    level->set("fadeIn", 0.5);
    level->call("loadStage");
    // Drops what the set-up and `loadStage` logged, so the order starts with the level entering
    // the tree.
    Recorder::log().clear();
    // No frame is stepped before the log is read, so the whole sequence has to happen within this
    // call.
    root()->add_child(level);
    std::vector<std::string> order;
    for (const std::string &e : Recorder::log())
        for (const char *who : {"loader.", "Map.", "achievements_core.", "ExtraScript.", "Controller"})
            if (e.rfind(who, 0) == 0) order.push_back(e);
    // The map is reset before it loads, so old state cannot mix with the loaded one. The behaviour
    // script and then the controllers come last, when data and music are already in place.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "loader.getHud", "loader.getVectorScale", "loader.doFadeIn", "achievements_core.onAreaChange",
                         "loader.getMap", "Map.reset", "Map.loadData", "loader.loadData", "loader.clearConditions",
                         "loader.playTrack", "ExtraScript.onReady", "Controller0.onReady", "Controller1.onReady"}));
    EXPECT_DOUBLE_EQ(double(rec->argsOf("doFadeIn")[0][0]), 0.5);
    EXPECT_EQ(String(rec->argsOf("playTrack")[0][0]), String("theme1"));
    EXPECT_EQ(String(recorderOf(achievements)->argsOf("onAreaChange")[0][0]), String("cave"));
    EXPECT_EQ(eng::to_object(recorderOf(dynamic_cast<eng::Node *>(level->get_node(NodePath("ExtraScript"))))->argsOf("onReady")[0][0]), level);
    EXPECT_TRUE(recorderOf(map)->argsOf("reset")[0].empty());
}

struct MusicAndRow {
    // Zero means no fade call at all; any other value, negative ones included, is handed on
    // unchanged.
    double fadeIn;
    // What the loader's `loadData` answers; true keeps the area from starting its own music.
    bool savedGameLoaded;
    const char *theme;
    std::vector<std::string> loaderCalls; // the fade and music calls, in order
};

// The second row has no saved game, yet the empty theme alone is enough to leave out both
// `clearConditions` and `playTrack`. The third has a theme, but the loaded game leaves only the
// fade.
const MusicAndRow kMusicAndRows[] = {
    {0.0, false, "theme1", {"clearConditions", "playTrack"}},
    {-1.0, false, "", {"doFadeIn"}},
    {2.0, true, "theme1", {"doFadeIn"}},
};

using MusicAndRows = RowTest<GameAreaTest, MusicAndRow>;

TEST_P(MusicAndRows, MusicAndFadeFollowTheLoaderAndTheProperties) {
    const MusicAndRow &r = GetParam();
    addServices();
    // A recording loader in place of the data pack's, to see every call it gets.
    eng::destroy(services.loader);
    Recorder *rec = nullptr;
    root()->add_child(makeRecorder("Node", "loader", &rec));
    rec->answer("loadData", r.savedGameLoaded);
    rootObject->call("onReady");
    eng::Node2D *level = makeLevel(LevelSpec());
    level->set("fadeIn", r.fadeIn);
    level->set("musicTheme", r.theme);
    root()->add_child(level);
    std::vector<std::string> calls;
    for (const std::string &c : Recorder::callsTo("loader"))
        if (c == "doFadeIn" || c == "clearConditions" || c == "playTrack") calls.push_back(c);
    EXPECT_EQ(calls, r.loaderCalls);
    // Without a fade there is no recorded call to index, hence the condition.
    if (r.fadeIn != 0) EXPECT_DOUBLE_EQ(double(rec->argsOf("doFadeIn")[0][0]), r.fadeIn);
    if (!r.loaderCalls.empty() && r.loaderCalls.back() == "playTrack")
        EXPECT_EQ(String(rec->argsOf("playTrack")[0][0]), String(r.theme));
}

INSTANTIATE_TEST_SUITE_P(GameAreaTest, MusicAndRows, ::testing::ValuesIn(kMusicAndRows),
                         [](const ::testing::TestParamInfo<MusicAndRow> &info) {
                             const MusicAndRow &r = info.param;
                             // Tests are named after `fadeIn` alone, so each row needs a value of
                             // its own.
                             return testName(r.fadeIn);
                         });

struct LoadingHandRow {
    std::vector<bool> loading;
    double delta;
    // Counted from 1; 0 means that loading never completes.
    int completesOn;
};

// At 1/16 a frame the third loading frame completes, at 1/32 the fifth: two sixteenths, or 0.125,
// are not enough, and 5/32, or 0.15625, is. In the fourth row frames 1, 4 and 5 are the loading
// ones, so a pause neither counts nor sets the time back. The deltas are binary fractions, so
// their sums are exact.
const LoadingHandRow kLoadingHandRows[] = {
    {{true, true, true, true, true, true}, 1.0 / 16, 3},
    {{true, true, true, true, true, true, true}, 1.0 / 32, 5},
    {{false, false, true, true, true, true}, 1.0 / 16, 5},
    {{true, false, false, true, true, true}, 1.0 / 16, 5},
    {{false, false, false}, 1.0 / 16, 0},
};

using LoadingHandRows = RowTest<GameAreaTest, LoadingHandRow>;

TEST_P(LoadingHandRows, TheLoadingHandShakeCountsOnlyLoadingFrames) {
    // Each row: what the loader answers frame by frame, and the frame (1-based) that completes.
    const LoadingHandRow &r = GetParam();
    addServices();
    eng::Node2D *level = buildLevel(LevelSpec());
    int completedOn = 0;
    for (size_t f = 0; f < r.loading.size(); ++f) {
        // Set before the step, so that the frame already sees this answer.
        loader()->setLoading(r.loading[f]);
        int before = loader()->getLoadingCompleteCount();
        step(1, r.delta);
        // Keeps the first frame on which the count rose; later frames cannot overwrite it.
        if (loader()->getLoadingCompleteCount() > before && !completedOn) completedOn = int(f) + 1;
    }
    EXPECT_EQ(completedOn, r.completesOn);
    EXPECT_LE(loader()->getLoadingCompleteCount(), 1); // once, for good
    // The area's timer runs in every frame, loading or not: six frames of 1/16 give 0.375.
    EXPECT_DOUBLE_EQ(double(level->call("getAreaTimer")), r.delta * double(r.loading.size()));
}

INSTANTIATE_TEST_SUITE_P(GameAreaTest, LoadingHandRows, ::testing::ValuesIn(kLoadingHandRows));

TEST_F(GameAreaTest, HiddenControllersGetOnReadyAndAreGoneByTheSave) {
    addServices();
    LevelSpec spec;
    spec.hiddenControllers = true;
    spec.controllers = 2;
    eng::Node2D *level = buildLevel(spec);
    EXPECT_EQ(Recorder::callsTo("Controller0"), (std::vector<std::string>{"onReady"}));
    // The controllers are still there to receive `onReady`, and it takes a frame until they have
    // left the container.
    step();
    EXPECT_EQ(level->get_node(NodePath("Controllers"))->get_child_count(), 0);
    Recorder::log().clear();
    level->call("saveData", true);
    EXPECT_TRUE(Recorder::callsTo("Controller0").empty());
}

TEST_F(GameAreaTest, SaveWalksTheChainInOrder) {
    addServices();
    LevelSpec spec;
    spec.controllers = 1;
    eng::Node2D *level = makeLevel(spec);
    eng::Node *objects = level->get_node(NodePath("Objects"));
    Recorder *saver = nullptr;
    objects->add_child(makeRecorder("Node2D", "Saver", &saver));
    Recorder *mute = nullptr;
    objects->add_child(makeRecorder("Node2D", "Mute", &mute));
    // Without a `saveData` of its own this object must be passed over, so "Mute.saveData" may not
    // turn up in the order.
    mute->only({"enable"});
    level->add_child(makeRecorder("KinematicBody2D", "Player"));
    enterLevel(level);
    for (bool full : {true, false}) {
        SCOPED_TRACE(full);
        // Removes the area name the full save stored, as the partial save would otherwise seem to
        // have written it.
        services.data->call("clear");
        Recorder::log().clear();
        level->call("saveData", full);
        std::vector<std::string> order;
        for (const std::string &e : Recorder::log())
            if (e.find(".saveData") != std::string::npos) order.push_back(e);
        // The order is the same for both kinds of save: player, map, controllers, then objects.
        // What differs is the flag handed on and whether the area's name is stored.
        EXPECT_EQ(order, (std::vector<std::string>{"Player.saveData", "Map.saveData", "Controller0.saveData", "Saver.saveData"}));
        EXPECT_EQ(bool(recorderOf(dynamic_cast<eng::Node *>(level->get_node(NodePath("Player"))))->argsOf("saveData").back()[0]), full);
        EXPECT_EQ(bool(services.data->call("hasGameData", "areaName")), full);
        EXPECT_EQ(datapack::loader_of(services.loader)->last_save_full(), full);
    }
}

TEST_F(GameAreaTest, ResizeFollowsTheLoaderAndAFreedAreaIsNotCalled) {
    addServices();
    eng::Node2D *level = buildLevel(LevelSpec());
    services.loader->call("setScale", 2.0);
    EXPECT_EQ(level->get_scale(), Vector2(2, 2));
    // One connection and no more, so a single resize reaches the area once.
    EXPECT_EQ(services.loader->connection_count("on_resized"), 1);
    level->queue_free();
    step();
    // Emptied here, so that a line found at the end can only come from the resize after the area
    // was freed.
    eng::Log::clear();
    services.loader->call("setScale", 3.0); // the connection died with the area
    step();
    EXPECT_EQ(services.loader->connection_count("on_resized"), 0);
    EXPECT_EQ(Vector2(services.loader->call("getVectorScale")), Vector2(3, 3));
    EXPECT_TRUE(eng::Log::lines().empty()) << eng::Log::errors_text();
}

TEST_F(GameAreaTest, ShowAreaNameTranslatesAndUpperCases) {
    addServices();
    eng::Node2D *level = buildLevel(LevelSpec());
    Recorder *hud = recorderOf(root()->get_node(NodePath("Root/Hud")));
    level->call("showAreaName");
    // Without translations the keys stand for themselves, and only the name is put in capitals.
    EXPECT_EQ(String(hud->argsOf("showMessage").back()[0]), String("AREA:CAVE"));
    eng::set_translation("AREA", "Zone");
    eng::set_translation("cave", "Grotte");
    level->call("showAreaName");
    // Translations outlive the level, so they are cleared before the check, whatever its outcome.
    eng::clear_translations();
    // The name is translated first and put in capitals afterwards, "cave" to "Grotte" to "GROTTE";
    // the other way round, the key "cave" would not be found. The prefix "Zone" keeps its case.
    EXPECT_EQ(String(hud->argsOf("showMessage").back()[0]), String("Zone:GROTTE"));
}

// The area takes its required nodes on trust; a level without one must still come up quietly,
// place its player and save what it can reach.
struct MissingNodeRow {
    // Only a label, used for the test's name; what is really left out is set by the fields below.
    std::string missing;
    // The last two matter only when `services` is true, since without services neither is created.
    bool services, achievements, loader;
    std::vector<std::string> skip;
    bool shown; // the area's name reached the display (through the loader's getHud)
};

// Gives one row for each child left out alone, then rows without the loader, without the
// achievements, and without everything at once.
std::vector<MissingNodeRow> missingNodeRows() {
    const std::vector<std::string> allChildren = {"TileMap", "Areas", "Controllers", "Enemies", "Objects", "Npcs", "Pickups"};
    std::vector<MissingNodeRow> rows;
    for (const std::string &child : allChildren) rows.push_back({child, true, true, true, {child}, true});
    rows.push_back({"loader", true, true, false, {}, false});
    rows.push_back({"achievements_core", true, false, true, {}, true});
    rows.push_back({"everything", false, false, false, allChildren, false});
    return rows;
}

using MissingNodeRows = RowTest<GameAreaTest, MissingNodeRow>;

TEST_P(MissingNodeRows, ALevelMissingARequiredNodeStillReadiesStepsAndSaves) {
    const MissingNodeRow &r = GetParam();
    if (r.services) {
        addServices(r.achievements);
        if (!r.loader) {
            eng::destroy(services.loader);
            services.loader = nullptr;
            // Called again after the loader is gone, so that the root object does not go on with
            // the destroyed one.
            rootObject->call("onReady");
        }
    }
    LevelSpec spec;
    spec.skip = r.skip;
    // Starts capturing before the level is built, so marks made while it becomes ready are
    // included in the check below.
    MarkCapture marks;
    eng::Node2D *level = buildLevel(spec);
    step(3);
    // Whatever was stored while the area came up is removed, so the area name found later must
    // come from this save.
    if (r.services) services.data->call("clear");
    Recorder::log().clear();
    level->call("saveData", true);
    level->call("resize");
    level->call("showAreaName");
    step();
    EXPECT_EQ(marks.take(), "");
    auto *player = dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath("Player")));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->get_position(), Vector2(0, 0)); // no marker, no StartingPosition
    EXPECT_EQ(level->get_parent(), root());
    // The remaining checks read the game data, the loader and the display, which the row without
    // services does not have.
    if (!r.services) return;
    // Holds for the row without a loader too: the area's name is saved without its help.
    EXPECT_EQ(String(services.data->call("getGameData", "areaName")), String("cave"));
    // The map object comes from the loader: without one there is no map to save.
    EXPECT_EQ(Recorder::callsTo("Map"), r.loader ? std::vector<std::string>{"saveData"} : std::vector<std::string>{});
    if (r.loader) EXPECT_TRUE(datapack::loader_of(services.loader)->last_save_full());
    Recorder *hud = recorderOf(root()->get_node(NodePath("Root/Hud")));
    EXPECT_EQ(hud->count("showMessage"), r.shown ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(GameAreaTest, MissingNodeRows, ::testing::ValuesIn(missingNodeRows()),
                         [](const auto &info) { return testName(info.param.missing); });

} // namespace
