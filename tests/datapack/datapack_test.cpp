// The reference data pack's services as the game library reaches them, by name, and the engine's
// text form of values that their saves are written in.

#include "TestFiles.hpp"

#include "Services.hpp"
#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Script.hpp"
#include "runtime/VariantText.hpp"
#include "runtime/resources/ResourceLoader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace eng;
using godot::PoolColorArray;
using godot::PoolIntArray;
using godot::PoolRealArray;
using godot::PoolStringArray;
using godot::PoolVector2Array;

namespace {

// A power of two, so adding frames up brings no rounding: three of them are exactly 0.046875 s.
const double kFrame = 1.0 / 64;

// Receiver names in the order the signal reached them. It outlives a single test, so SetUp empties
// it.
std::vector<std::string> g_resized;

// Notes which receiver an "on_resized" reached.
class ResizeReceiver : public HostScript {
public:
    void onResized() { g_resized.push_back(owner_as<Node>()->get_name().std_str()); }
};

// The script path is the link between the registration below and the nodes that named() attaches
// the script to.
const char *const kReceiver = "res://test/datapack_resize_receiver.gd";

// The guard makes this free to call from each test's set-up: the script is registered once per
// process.
void register_receiver() {
    static bool done = false;
    if (done) return;
    done = true;
    HostScriptBuilder<ResizeReceiver>(kReceiver, "Node").method("onResized", &ResizeReceiver::onResized);
}

// The script is attached before the node joins its parent, so it is already in place when the node
// enters the tree. A node made without a parent belongs to the caller, who frees it with destroy.
Node *named(const char *name, Node *parent, const char *script = nullptr) {
    Node *n = new Node();
    n->set_name(name);
    if (script) attach_script(n, script);
    if (parent) parent->add_child(n);
    return n;
}

using test_files::read_text;
using test_files::write_text;

bool exists(const std::string &path) { return std::filesystem::exists(path); }

// Each test gets a tree of its own with the services in it, and starts from an empty log, so a
// closing check that no errors were logged speaks for that test alone.
class DatapackTest : public ::testing::Test {
protected:
    // The members below are built before this runs, so whatever adding the services logs is wiped
    // here too.
    void SetUp() override {
        register_receiver();
        g_resized.clear();
        Log::clear();
    }

    // Declared before the services, which are added to it while the fixture is being built.
    SceneTree tree;
    datapack::Services s = datapack::add_services(tree);

    // The script object behind the node, for what the tests check directly in C++ rather than
    // through call.
    datapack::DataScript *data() { return datapack::data_of(s.data); }
    datapack::LoaderScript *loader() { return datapack::loader_of(s.loader); }
};

TEST_F(DatapackTest, ServicesStandUnderTheRootInOrder) {
    Node *root = tree.get_root();
    // A fatal check, because the lines below index the children.
    ASSERT_EQ(root->get_child_count(), 3);
    EXPECT_EQ(root->get_child(0), s.data);
    EXPECT_EQ(root->get_child(1), s.loader);
    EXPECT_EQ(root->get_child(2), s.input);
    EXPECT_EQ(s.data->get_path(), NodePath("/root/data"));
    EXPECT_NE(data(), nullptr);
    EXPECT_NE(loader(), nullptr);
    EXPECT_NE(datapack::input_of(s.input), nullptr);
    EXPECT_EQ(datapack::data_of(s.loader), nullptr); // the accessors check the script's class
}

// Each value goes in and out through call, the way the game library reaches the store, with the
// key checked as absent before and present after.
TEST_F(DatapackTest, StoreKeepsEveryValueShapeAsWritten) {
    Array list = Array::make(1, "two", Array::make(3.5));
    Dictionary table;
    table["hp"] = 3;
    table[Vector2(1, 2)] = "at";
    struct Case {
        const char *key;
        Variant value;
    } cases[] = {
        {"flag", true},
        {"count", 42},
        {"ratio", 0.25},
        {"name", String("P\xc3\xa9lko")},
        {"spot", Vector2(1.5, -2)},
        {"list", list},
        {"table", table},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(bool(s.data->call("hasGameData", c.key)));
        s.data->call("setGameData", c.key, c.value);
        EXPECT_TRUE(bool(s.data->call("hasGameData", c.key)));
        Variant got = s.data->call("getGameData", c.key);
        // Compared besides the value, so that 42 coming back as 42.0 would fail even if the two
        // count as equal.
        EXPECT_EQ(got.get_type(), c.value.get_type());
        EXPECT_TRUE(got == c.value) << String(got).std_str();
    }
    // Containers are kept as the caller's object: a later change shows at once.
    list.append("later");
    // The nested array counts as one entry, so the list had three and the append makes four.
    EXPECT_EQ(Array(s.data->call("getGameData", "list")).size(), 4);
    // A missing key reads as nil and logs nothing, as the last line of the test confirms.
    EXPECT_TRUE(s.data->call("getGameData", "missing").is_nil());
    EXPECT_FALSE(bool(s.data->call("hasGameData", "missing")));
    EXPECT_EQ(Log::errors_text(), "");
}

TEST_F(DatapackTest, TheClockAndTheMetadataAreTheSameStore) {
    Dictionary meta = s.data->get_meta("gameData");
    // is_same asks for the same object, not equal contents; the checks that follow rely on writes
    // on one side showing on the other.
    EXPECT_TRUE(meta.is_same(data()->store()));
    EXPECT_TRUE(meta.get("gameTime") == s.data->call("getGameTime"));

    s.data->call("addGameTime", 1.5);
    s.data->call("addGameTime", 0.25);
    // 1.5 and 0.25 are exact in binary, so the sum is exactly 1.75.
    EXPECT_DOUBLE_EQ(double(s.data->call("getGameTime")), 1.75);
    EXPECT_DOUBLE_EQ(double(meta.get("gameTime")), 1.75);
    s.data->call("setGameData", "coins", 5);
    EXPECT_EQ(int(meta.get("coins")), 5);

    // A new game empties the same object, and the clock still reads alike on both sides.
    s.data->call("clear");
    // Whoever took the dictionary from the metadata earlier keeps following the running game only
    // because clear empties it in place instead of putting a new one there.
    EXPECT_TRUE(Dictionary(s.data->get_meta("gameData")).is_same(meta));
    EXPECT_FALSE(meta.has("coins"));
    EXPECT_TRUE(meta.get("gameTime") == s.data->call("getGameTime"));
    EXPECT_DOUBLE_EQ(double(s.data->call("getGameTime")), 0.0);
}

// The node never enters a tree, so the metadata must come from attaching the script and not from a
// later ready step.
TEST_F(DatapackTest, TheMetadataIsThereAsSoonAsTheScriptIs) {
    Node *lone = new Node();
    attach_script(lone, datapack::DataScript::kPath);
    EXPECT_TRUE(lone->has_meta("gameData"));
    EXPECT_TRUE(Dictionary(lone->get_meta("gameData")).is_same(datapack::data_of(lone)->store()));
    destroy(lone);
}

TEST_F(DatapackTest, LoadingRefillsTheSameStoreAndAsksTheLoaderForTheSavedLevel) {
    // A data directory with the saved level, and the holder the loader puts levels in.
    std::string tmpl = test_files::make_temp_dir("datapack_level");
    // An empty name means no folder was made; going on would create the level at the file system's
    // root.
    ASSERT_FALSE(tmpl.empty());
    std::filesystem::create_directories(tmpl + "/levels");
    write_text(tmpl + "/levels/cave.tscn", "[gd_scene format=2]\n\n[node name=\"cave\" type=\"Node2D\"]\n");
    // Points resource paths at the temporary folder, so that the loader finds the level file just
    // written.
    set_resource_root(tmpl);
    Node *holder = named("Level", named("Root", tree.get_root()));

    // Taken before the save and the load, to show afterwards that loading refills this very
    // object.
    Dictionary held = s.data->get_meta("gameData");
    Array bag = Array::make("key");
    s.data->call("setGameData", "bag", bag);
    s.data->call("setGameData", "level", "cave");
    s.data->call("setGameTime", 12.0);
    // From here there are two states: the save with cave, 12.0 and one item in the bag, and the
    // running game, which the next lines move on to town, 99.0 and two items.
    s.data->call("saveGameToDisk");

    bag.append("sword"); // after the save: the save must not share it
    s.data->call("setGameData", "level", "town");
    s.data->call("setGameTime", 99.0);
    s.data->call("loadGameData");

    EXPECT_TRUE(held.is_same(data()->store()));
    EXPECT_EQ(String(held.get("level")), String("cave"));
    // The bag held "key" when saved and got "sword" later. A size of 1 shows that the save copied
    // nested containers as well, not just the outer dictionary.
    EXPECT_EQ(Array(held.get("bag")).size(), 1);
    EXPECT_DOUBLE_EQ(double(s.data->call("getGameTime")), 12.0);
    EXPECT_TRUE(bool(s.data->call("getLoadFromDisk")));

    // The level is asked for at the next flush, not inside the caller's code.
    EXPECT_FALSE(bool(s.loader->call("isLoading")));
    EXPECT_EQ(holder->get_child_count(), 0);
    // One iteration flushes the deferred request, and only then does the loader start on the
    // level.
    tree.iteration(kFrame);
    EXPECT_EQ(loader()->last_level(), String("cave"));
    EXPECT_TRUE(bool(s.loader->call("isLoading")));
    // Fatal, since the next line reads the first child.
    ASSERT_EQ(holder->get_child_count(), 1);
    EXPECT_EQ(holder->get_child(0)->get_name(), String("cave"));
    EXPECT_EQ(String(s.loader->call("getCurLevel")), String("cave"));

    // Each load hands out fresh copies: what the last game did to them does not reach the save.
    Array(held.get("bag")).append("junk");
    // The append made the running bag two long; a second load bringing back one item shows the
    // save kept its own array.
    s.data->call("loadGameData");
    EXPECT_EQ(Array(held.get("bag")).size(), 1);
    EXPECT_EQ(Log::errors_text(), "");
    // Resource paths are put back before the folder goes, so that later tests do not resolve into
    // it.
    set_resource_root("");
    std::filesystem::remove_all(tmpl);
}

// Written without the fixture because the second half needs a tree with a different set of
// services. Each tree lives in its own block, so both are gone before the log is checked and
// errors raised while they are torn down count as well.
TEST(DatapackLoad, NoLevelOrNoLoaderMeansNoLevelRequest) {
    register_receiver();
    Log::clear();
    {
        SceneTree tree;
        auto s = datapack::add_services(tree);
        s.data->call("saveGameToDisk");
        // The save has no "level" entry, so there is nothing to ask the loader for.
        s.data->call("loadGameData");
        tree.iteration(kFrame);
        EXPECT_FALSE(bool(s.loader->call("isLoading")));
        EXPECT_EQ(datapack::loader_of(s.loader)->last_level(), String());
    }
    {
        // A "loader" without the method: asking it would be an engine error.
        SceneTree tree;
        // Only the data service is added; the loader and input pointers come back null.
        auto s = datapack::add_services(tree, true, false, false);
        EXPECT_EQ(s.loader, nullptr);
        EXPECT_EQ(s.input, nullptr);
        // A plain node takes the loader's name, so a lookup by name succeeds and only a check for
        // the method can prevent the call.
        named("loader", tree.get_root());
        s.data->call("setGameData", "level", "cave");
        s.data->call("saveGameToDisk");
        s.data->call("loadGameData");
        tree.iteration(kFrame);
        // The load itself still counts as done, though nobody could be asked for the level.
        EXPECT_TRUE(bool(s.data->call("getLoadFromDisk")));
    }
    EXPECT_EQ(Log::errors_text(), "");
}

// The missing value must not be filled in with nil: the call is reported as an error and the key
// stays absent.
TEST_F(DatapackTest, TooFewArgumentsDoNotRunTheMethod) {
    s.data->call("setGameData", "key");
    EXPECT_TRUE(Log::contains("Expected 2 arguments, got 1")) << Log::errors_text();
    EXPECT_FALSE(bool(s.data->call("hasGameData", "key")));
}

TEST_F(DatapackTest, OnResizedReachesLiveReceiversOnly) {
    Node *a = named("A", tree.get_root(), kReceiver);
    Node *b = named("B", tree.get_root(), kReceiver);
    // connect answers with an error code; without both connections the rest of the test would
    // prove nothing.
    ASSERT_EQ(s.loader->connect("on_resized", a, "onResized"), int(godot::OK));
    ASSERT_EQ(s.loader->connect("on_resized", b, "onResized"), int(godot::OK));
    s.loader->call("setScale", 2.0);
    // Receivers are reached in the order they were connected.
    EXPECT_EQ(g_resized, (std::vector<std::string>{"A", "B"}));

    b->queue_free();
    // queue_free only marks the node; this iteration deletes it, so the next signal goes out with
    // B really gone.
    tree.iteration(kFrame);
    // Drops the first round, so that the list below holds just what the second signal reached.
    g_resized.clear();
    s.loader->call("setScale", 3.0);
    EXPECT_EQ(g_resized, (std::vector<std::string>{"A"}));
    EXPECT_DOUBLE_EQ(double(s.loader->call("getScale")), 3.0);
    // The vector form carries the one scale on both axes.
    EXPECT_TRUE(Vector2(s.loader->call("getVectorScale")) == Vector2(3, 3));
    EXPECT_EQ(Log::errors_text(), "");
}

// A fresh loader has to answer with the right type as well as the right value, since a whole
// number where a real belongs could pass a plain comparison.
TEST_F(DatapackTest, LoaderDefaultsAnswerWithTheirTypes) {
    struct Case {
        const char *method;
        Variant expected;
    } cases[] = {
        {"getScale", 1.0},         {"getBaseWidth", 480.0},      {"getBaseHeight", 270.0},
        {"getVersion", "1.0"},     {"isDev", false},             {"getShowFps", false},
        {"isLoading", false},      {"isFading", false},          {"loadData", false},
        {"getCurLevel", ""},       {"getLoadingCompleteCount", 0},
    };
    for (const Case &c : cases) {
        Variant got = s.loader->call(c.method);
        EXPECT_EQ(got.get_type(), c.expected.get_type()) << c.method;
        EXPECT_TRUE(got == c.expected) << c.method << ": " << String(got).std_str();
    }
    // Nothing to point at yet: nil, as the scripts' null, not an empty object.
    for (const char *m : {"getAreaScript", "getMap", "getHud", "getPlayer", "getSteam", "getScreenLayer"})
        EXPECT_TRUE(s.loader->call(m).is_nil()) << m;
}

TEST_F(DatapackTest, LoaderFindsTheNodesAroundTheAreaAndForgetsFreedOnes) {
    Node *game = named("Root", tree.get_root());
    Node *map = named("Map", game);
    Node *hud = named("Hud", game);
    Node *area = named("Area", game);
    Node *player = named("Player", area);
    // Only the area is handed over. Map and Hud are its siblings and Player its child, and the
    // loader has to find them from there.
    s.loader->call("setCurrentArea", from_object(area));

    EXPECT_EQ(to_object(s.loader->call("getMap")), map);
    EXPECT_EQ(to_object(s.loader->call("getHud")), hud);
    EXPECT_EQ(to_object(s.loader->call("getAreaScript")), area);
    EXPECT_EQ(to_object(s.loader->call("getPlayer")), player);
    EXPECT_TRUE(bool(s.loader->call("rootHasNode", "/root/Root/Area/Player")));
    EXPECT_EQ(to_object(s.loader->call("rootGetNode", "/root/Root/Hud")), hud);
    EXPECT_FALSE(bool(s.loader->call("rootHasNode", "/root/Root/Nope")));
    // An empty path is an ordinary "no" here: false and nil, without an engine error in the log.
    EXPECT_FALSE(bool(s.loader->call("rootHasNode", "")));
    EXPECT_TRUE(s.loader->call("rootGetNode", "").is_nil());

    // It has no parent, so the test owns it and can free it at once, without waiting for an
    // iteration.
    Node *steam = named("Steam", nullptr);
    s.loader->call("setSteam", from_object(steam));
    EXPECT_EQ(to_object(s.loader->call("getSteam")), steam);
    destroy(steam);
    // The loader was never told of the deletion, yet it must answer nil and not hand out a dead
    // pointer.
    EXPECT_TRUE(s.loader->call("getSteam").is_nil());

    area->queue_free();
    // Freeing the area takes its child along, so both the area and the player must read as nil
    // afterwards.
    tree.iteration(kFrame);
    EXPECT_TRUE(s.loader->call("getAreaScript").is_nil());
    EXPECT_TRUE(s.loader->call("getPlayer").is_nil());

    // Outside a tree there is no root to look from.
    Node *lone = named("lone", nullptr, datapack::LoaderScript::kPath);
    // Here even "/root" is not found, because a node outside a tree has no root to start the path
    // from.
    EXPECT_FALSE(bool(lone->call("rootHasNode", "/root")));
    EXPECT_TRUE(lone->call("rootGetNode", "/root").is_nil());
    EXPECT_TRUE(lone->call("getMap").is_nil());
    destroy(lone);
    EXPECT_EQ(Log::errors_text(), "");
}

TEST_F(DatapackTest, LoaderHandshakeFadeAndRecordedCalls) {
    s.loader->call("loadLevel", "cave");
    // The loading flag goes up with the request and comes down only when onLoadingComplete reports
    // back, which is also what raises the count.
    EXPECT_TRUE(bool(s.loader->call("isLoading")));
    EXPECT_EQ(loader()->last_level(), String("cave"));
    s.loader->call("onLoadingComplete");
    EXPECT_FALSE(bool(s.loader->call("isLoading")));
    EXPECT_EQ(int(s.loader->call("getLoadingCompleteCount")), 1);

    // The loader's own physics processing counts the fade down.
    s.loader->call("doFadeIn", 0.05);
    // Three frames stay below the 0.05 s asked for; the fourth brings the total to 0.0625 s and
    // ends the fade.
    tree.step(3, kFrame); // 0.046875 s
    EXPECT_TRUE(bool(s.loader->call("isFading")));
    tree.iteration(kFrame);
    EXPECT_FALSE(bool(s.loader->call("isFading")));

    s.loader->call("setLoadedFromSave", true);
    // The first call answers for the flag set just above and lowers it, so the second answers
    // false.
    EXPECT_TRUE(bool(s.loader->call("loadData")));
    EXPECT_FALSE(bool(s.loader->call("loadData"))); // consumed

    s.loader->call("clearConditions");
    s.loader->call("playTrack", "theme1");
    // Music calls are kept in order by name, with the argument after a colon where there is one.
    EXPECT_TRUE(Array(s.loader->call("getMusicLog")) == Array::make("clearConditions", "playTrack:theme1"));
    EXPECT_EQ(String(s.loader->get("currentTrack")), String("theme1"));

    s.loader->call("saveData", true);
    // The second argument is what show_fps_saved gives back below; the display itself is switched
    // on regardless of it.
    s.loader->call("setShowFps", true, false);
    EXPECT_EQ(loader()->save_data_count(), 1);
    EXPECT_TRUE(loader()->last_save_full());
    EXPECT_TRUE(bool(s.loader->call("getShowFps")));
    EXPECT_FALSE(loader()->show_fps_saved());
}

TEST_F(DatapackTest, InputNamesTheBoundKeys) {
    const char *bound[][2] = {{"use", "E"},         {"jump", "Space"},     {"attack", "X"},
                              {"accept", "Enter"},  {"cancel", "Escape"},  {"fly", ""}};
    // The last pair has no key bound, and an action without a key reads as an empty string.
    for (auto &b : bound) EXPECT_EQ(String(s.input->call("get_input_string", b[0])), String(b[1])) << b[0];
    s.input->call("setKey", "jump", "W");
    EXPECT_EQ(String(s.input->call("get_input_string", "jump")), String("W"));
}

// ---- saves on disk ----

// One run of the game over a user directory: a tree, the services, and setUserDir as at start-up.
struct Session {
    // Declared first because members are built in this order and the services need the tree.
    SceneTree tree;
    datapack::Services s;
    explicit Session(const std::string &dir) : s(datapack::add_services(tree)) {
        // Naming the directory is also what reads an existing save, so a damaged file is reported
        // while the session is being built.
        s.data->call("setUserDir", String(dir));
    }
    datapack::DataScript *data() const { return datapack::data_of(s.data); }
};

// Each test has an empty user directory of its own. Several sessions over the same directory stand
// for restarts of the game: only what reached the disk can pass from one to the next.
class DatapackSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        std::string tmpl = test_files::make_temp_dir("datapack_test");
        ASSERT_FALSE(tmpl.empty());
        dir = tmpl;
        // Has to match the name the data service writes in its user directory.
        save = dir + "/savegame.txt";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string dir, save;

    // Reads the file itself, past the running services, so a test sees what a restart would find.
    // It uses EXPECT because ASSERT works only in functions that return void; after a failed parse
    // the result is an empty dictionary.
    Dictionary saved() {
        Variant v;
        std::string err;
        EXPECT_TRUE(str_to_var(read_text(save), v, &err)) << err;
        return v;
    }
};

TEST_F(DatapackSaveTest, ASaveReplacesTheFileWholeAndComesBackAfterARestart) {
    {
        // The block ends this run before the next session starts on the same directory.
        Session game(dir);
        EXPECT_TRUE(game.data()->disk().empty());
        game.s.data->call("setGameData", "coins", 1);
        game.s.data->call("saveGameToDisk");
        // Checked after both saves: the second has to replace the first text, not add to it.
        EXPECT_EQ(int(saved().get("coins")), 1);
        game.s.data->call("setGameData", "coins", 2);
        game.s.data->call("saveGameToDisk");
        EXPECT_EQ(int(saved().get("coins")), 2);
        // The temporary file belongs to the writing step and must be gone once the save is
        // complete.
        EXPECT_FALSE(exists(save + ".tmp"));
    }
    Session again(dir);
    // Start-up fills the save, not the running game: that waits for loadGameData.
    EXPECT_FALSE(bool(again.s.data->call("hasGameData", "coins")));
    again.s.data->call("loadGameData");
    EXPECT_EQ(int(again.s.data->call("getGameData", "coins")), 2);
    EXPECT_EQ(Log::errors_text(), "");
}

TEST_F(DatapackSaveTest, AStaleTempFileFromACrashNeverReplacesTheGoodSave) {
    {
        Session game(dir);
        game.s.data->call("setGameData", "coins", 7);
        game.s.data->call("saveGameToDisk");
    }
    // Stands for a run that died while writing: the good save holds 7 and the half-written file
    // beside it says 1.
    write_text(save + ".tmp", "{ \"coins\": 1"); // a write torn by the crash
    Session again(dir);
    again.s.data->call("loadGameData");
    // Start-up read the real save and took no notice of the leftover.
    EXPECT_EQ(int(again.s.data->call("getGameData", "coins")), 7);
    again.s.data->call("setGameData", "coins", 8);
    // The leftover must not block the next save either: it is replaced and gone afterwards.
    again.s.data->call("saveGameToDisk");
    EXPECT_EQ(int(saved().get("coins")), 8);
    EXPECT_FALSE(exists(save + ".tmp"));
    EXPECT_EQ(Log::errors_text(), "");
}

TEST_F(DatapackSaveTest, ACorruptSaveIsAnErrorAndLeavesTheDiskEmpty) {
    // In turn: a dictionary cut short, valid text that is no dictionary, an empty file, binary
    // bytes, and a whole dictionary with one brace too many. The last shows that a readable
    // beginning is not enough for the save to be taken.
    for (const char *text : {"{ \"coins\": ", "[ 1, 2 ]", "", "\x89PNG\r\n", "{ \"coins\": 3 } }"}) {
        SCOPED_TRACE(text);
        write_text(save, text);
        // Cleared for each text, so that the error found below comes from this one.
        Log::clear();
        Session game(dir);
        // The message has to name the file, so that a player's log tells which save is damaged.
        EXPECT_NE(Log::errors_text().find("savegame.txt"), std::string::npos) << Log::errors_text();
        EXPECT_TRUE(game.data()->disk().empty());
        // Loading after the failure is still allowed; it just finds nothing to bring back.
        game.s.data->call("loadGameData");
        EXPECT_FALSE(bool(game.s.data->call("hasGameData", "coins")));
    }
}

TEST_F(DatapackSaveTest, AchievementsKeepTheirOwnSave) {
    Dictionary boss;
    boss["done"] = true;
    {
        Session game(dir);
        game.s.data->call("setAchievementsData", "boss", boss);
        // As with game data, the running side keeps the caller's own dictionary; only saving makes
        // a copy.
        EXPECT_TRUE(Dictionary(game.s.data->call("getAchievementsData", "boss")).is_same(boss));
        game.s.data->call("saveAchievementsData");
        boss["done"] = false; // after the save
        game.s.data->call("loadAchievementsData");
        // The change to false came after the save, so loading brings true back. Had the save
        // shared the dictionary, this would read false.
        EXPECT_TRUE(bool(Dictionary(game.s.data->call("getAchievementsData", "boss")).get("done")));
        game.s.data->call("saveAchievementsData");
        // One for each of the two achievement saves made in this session.
        EXPECT_EQ(int(game.s.data->call("getSaveCount")), 2);
        EXPECT_TRUE(Dictionary(game.s.data->call("getAchievementsData", "nope")).empty());
        EXPECT_FALSE(exists(save)); // the game's save is a file of its own
    }
    Session again(dir);
    // Naming the directory does not fill the running achievements; they wait for their own load
    // call.
    EXPECT_FALSE(bool(again.s.data->call("hasAchievementsData", "boss")));
    again.s.data->call("loadAchievementsData");
    EXPECT_TRUE(bool(again.s.data->call("hasAchievementsData", "boss")));
    EXPECT_EQ(Log::errors_text(), "");
}

// ---- the text form of values ----

class VariantTextTest : public ::testing::Test {
protected:
    void SetUp() override { Log::clear(); }
};

// One of every kind the text carries, nested containers and awkward numbers and strings included.
std::vector<Variant> sample_values() {
    Dictionary keyed; // keys of any kind, in an order that is not sorted
    // Written as z, 3, a vector, a; a writer that sorted its keys would change this order.
    keyed["z"] = 1;
    keyed[3] = "int key";
    keyed[Vector2(1, 2)] = Array();
    keyed["a"] = Dictionary();
    Array nested = Array::make(1, Array::make(2.5, Array::make("deep", keyed)), Dictionary());
    PoolIntArray ints;
    // The lowest value the array's 32-bit elements can hold.
    ints.append(INT32_MIN);
    ints.append(7);
    PoolRealArray reals;
    // Has no exact binary form, so the text needs enough digits to give back the very same float.
    reals.append(0.1f);
    reals.append(-1e-3f);
    PoolStringArray strs;
    strs.append("a");
    strs.append("quo\"te\n");
    PoolVector2Array v2s;
    v2s.append(Vector2(1, 2));
    v2s.append(Vector2(3.25, -4));
    PoolColorArray cols;
    cols.append(Color(0.1f, 0.2f, 0.3f, 0.4f));
    // Includes both ends of the 64-bit integers, the smallest positive double (5e-324) and the
    // infinities. The string "null" checks that quotes keep it apart from the bare word. NaN is
    // left out because it never equals itself, which the comparison in the round trip needs.
    return {
        Variant(), true, false, 0, -7, INT64_MAX, INT64_MIN,
        0.1, 1.0, -2.5e-300, 1e300, 5e-324, -0.0, INFINITY, -INFINITY,
        "", "quote \" backslash \\ newline \n tab \t cr \r end", "\xc3\xbc" "n" "\xc3\xaf" "c" "\xc3\xb6" "de", "null",
        Vector2(1.5, -2), Vector2(0.1f, 1e-7f), Vector3(1, 2, 3), Rect2(0, 0.5, 10, 20),
        Color(1, 0.5, 0.25, 0.125), Transform2D(1, 2, 3, 4, 5, 6), NodePath("a/b:c"), NodePath("/root/Main"),
        NodePath(), nested, keyed, Array(), Dictionary(), ints, reals, strs, v2s, cols,
        PoolIntArray(), PoolColorArray(),
    };
}

TEST_F(VariantTextTest, EveryKindReadsBackAsTheSameValueAndType) {
    for (const Variant &v : sample_values()) {
        std::string text = var_to_str(v);
        SCOPED_TRACE(text);
        Variant back;
        std::string err;
        ASSERT_TRUE(str_to_var(text, back, &err)) << err;
        EXPECT_EQ(back.get_type(), v.get_type());
        EXPECT_TRUE(back == v);
        // Writing the value again also catches what equality may pass over, such as a changed key
        // order.
        EXPECT_EQ(var_to_str(back), text); // stable, and dictionaries keep their order
    }
    Variant nan;
    // Checked by type and isnan, since comparing NaN with itself is false.
    ASSERT_TRUE(str_to_var(var_to_str(NAN), nan));
    EXPECT_EQ(nan.get_type(), Variant::REAL);
    EXPECT_TRUE(std::isnan(double(nan)));
    EXPECT_EQ(Log::errors_text(), "");
}

TEST_F(VariantTextTest, TheTextIsTheEnginesSyntax) {
    Dictionary d;
    d["a"] = 1;
    d[2] = Array();
    PoolVector2Array v2s;
    v2s.append(Vector2(1, 2));
    v2s.append(Vector2(3, 4));
    PoolStringArray strs;
    strs.append("a");
    strs.append("b");
    Node *node = named("obj", nullptr);
    // An object has no text form of its own and is written as null, whether alive or freed.
    Variant live = from_object(node);
    // A real on its own keeps its ".0", so 1.0 does not read back as an integer, while parts of a
    // vector go without, as in "Vector2( 1, 2 )". A pool of vectors is written flat: two vectors
    // become four numbers.
    struct Case {
        Variant value;
        const char *text;
    } cases[] = {
        {Variant(), "null"},
        {true, "true"},
        {12, "12"},
        {1.0, "1.0"},
        {0.5, "0.5"},
        {1e20, "1e+20"},
        {NAN, "nan"},
        {-INFINITY, "-inf"},
        {"a\"b\\c\nd\te", "\"a\\\"b\\\\c\\nd\\te\""},
        {Vector2(1, 2), "Vector2( 1, 2 )"},
        {Vector3(1, 2.5, 3), "Vector3( 1, 2.5, 3 )"},
        {Rect2(1, 2, 3, 4), "Rect2( 1, 2, 3, 4 )"},
        {Color(1, 0, 0, 1), "Color( 1, 0, 0, 1 )"},
        {Transform2D(), "Transform2D( 1, 0, 0, 1, 0, 0 )"},
        {NodePath("a/b:c"), "NodePath(\"a/b:c\")"},
        {Array::make(1, "x"), "[ 1, \"x\" ]"},
        {d, "{ \"a\": 1, 2: [ ] }"},
        {v2s, "PoolVector2Array( 1, 2, 3, 4 )"},
        {strs, "PoolStringArray( \"a\", \"b\" )"},
        {PoolIntArray(), "PoolIntArray( )"},
        {Dictionary(), "{ }"},
        {live, "null"},
    };
    for (const Case &c : cases) EXPECT_EQ(var_to_str(c.value), c.text);
    destroy(node);
    EXPECT_EQ(var_to_str(live), "null"); // a freed object too
}

TEST_F(VariantTextTest, TheParserToleratesWhitespace) {
    Dictionary d;
    d["a"] = 1;
    d["b"] = Array();
    // The reader takes more than the writer produces: missing or extra spaces, line breaks between
    // items, a gap before the parenthesis, and a raw line break inside a string.
    struct Case {
        const char *text;
        Variant expected;
    } cases[] = {
        {"  [1,2 ,\n\t3 ]\r\n", Array::make(1, 2, 3)},
        {"Vector2(1,2)", Vector2(1, 2)},
        {"Vector2 ( 1.5 ,-2 )", Vector2(1.5, -2)},
        {"{\"a\":1,\n  \"b\" : [ ]}", d},
        {"PoolIntArray(  )", PoolIntArray()},
        {"NodePath( \"x/y\" )", NodePath("x/y")},
        {"-inf", -INFINITY},
        {"\"raw\nnewline\"", "raw\nnewline"},
    };
    for (const Case &c : cases) {
        Variant v;
        std::string err;
        ASSERT_TRUE(str_to_var(c.text, v, &err)) << c.text << ": " << err;
        EXPECT_EQ(v.get_type(), c.expected.get_type()) << c.text;
        EXPECT_TRUE(v == c.expected) << c.text;
    }
}

TEST_F(VariantTextTest, UnknownConstructorsGoToTheHook) {
    std::vector<std::string> seen;
    // The hook receives a name the parser does not know, with its arguments already parsed, and
    // either fills in the value and returns true or returns false to decline.
    VariantConstructorHook hook = [&](const std::string &name, const Array &args, Variant &out) {
        // Noted before the name is checked, so names it declines are recorded too.
        seen.push_back(name + ":" + String(Variant(args)).std_str());
        if (name != "ExtResource") return false;
        out = String("res#") + String(args[0]);
        return true;
    };
    Variant v;
    std::string err;
    ASSERT_TRUE(str_to_var("[ ExtResource( 1 ), { \"k\": ExtResource(\"x\", 2) } ]", v, &err, hook)) << err;
    EXPECT_EQ(String(Array(v)[0]), String("res#1"));
    EXPECT_EQ(String(Dictionary(Array(v)[1]).get("k")), String("res#x"));
    // Calls come in the order of the text, from inside a dictionary as well, and with all their
    // arguments, though this hook uses just the first.
    EXPECT_EQ(seen, (std::vector<std::string>{"ExtResource:[1]", "ExtResource:[x, 2]"}));

    EXPECT_FALSE(str_to_var("SubResource( 2 )", v, &err, hook)); // the hook declined
    // Whether the hook declines or there is none, the error names the constructor.
    EXPECT_NE(err.find("SubResource"), std::string::npos);
    EXPECT_FALSE(str_to_var("ExtResource( 1 )", v, &err)); // no hook at all
    EXPECT_NE(err.find("ExtResource"), std::string::npos);
}

TEST_F(VariantTextTest, TheWriterEndsCyclesButNotSharing) {
    Array self = Array::make(1);
    self.append(self);
    // The outer array is written, and where it meets itself again null stands in, so the writing
    // ends and the text stays readable.
    EXPECT_EQ(var_to_str(self), "[ 1, null ]");
    Dictionary me;
    me["me"] = me;
    EXPECT_EQ(var_to_str(me), "{ \"me\": null }");
    EXPECT_TRUE(Log::contains("holds itself"));
    Array shared = Array::make(1);
    // The same array twice side by side is no cycle and is written in full both times, so the
    // writer may only stop at containers it is still inside of.
    EXPECT_EQ(var_to_str(Array::make(shared, shared)), "[ [ 1 ], [ 1 ] ]");
    // Containers are counted by reference, and one that holds itself never gets to zero on its
    // own.
    self.clear(); // break the cycles so the test frees them
    me.clear();
}

TEST_F(VariantTextTest, DepthIsBoundedOnBothSides) {
    // Gives n opening brackets and then n closing ones: 3 makes "[[[]]]".
    auto nest = [](int n) { return std::string(size_t(n), '[') + std::string(size_t(n), ']'); };
    Variant v;
    std::string err;
    // The two calls sit on either side of the limit: one level below it still parses, and reaching
    // it fails.
    EXPECT_TRUE(str_to_var(nest(kVariantTextMaxDepth - 1), v, &err)) << err;
    EXPECT_FALSE(str_to_var(nest(kVariantTextMaxDepth), v, &err));
    EXPECT_NE(err.find("deep"), std::string::npos) << err;
    // Far more levels than a recursive parser could follow on the stack, so the depth check has to
    // stop it early. The brackets are never closed, which must not matter by then.
    EXPECT_FALSE(str_to_var(std::string(200000, '['), v, &err));
    EXPECT_FALSE(str_to_var(std::string(200000, '{'), v, &err));
    std::string ctors; // constructors count as levels too
    for (int i = 0; i < kVariantTextMaxDepth; ++i) ctors += "Vector2( ";
    EXPECT_FALSE(str_to_var(ctors, v, &err));
    EXPECT_NE(err.find("deep"), std::string::npos) << err;

    // A value deeper than the parser takes is cut with null, so that its text still reads back.
    Array deep;
    Array cur = deep;
    // Assigning an array shares it, so each append to cur reaches the chain that hangs from deep.
    // The chain ends up ten levels beyond the limit, with the vector at the very bottom.
    for (int i = 0; i < kVariantTextMaxDepth + 10; ++i) {
        Array next;
        cur.append(next);
        cur = next;
    }
    cur.append(Vector2(1, 2));
    std::string text = var_to_str(deep);
    // Only being readable is checked, not equality: the bottom of the chain was replaced by null.
    EXPECT_TRUE(str_to_var(text, v, &err)) << err;
    EXPECT_TRUE(Log::contains("too deep"));
}

TEST_F(VariantTextTest, BadTextFailsWithAPosition) {
    // Covers containers left open or closed by the wrong bracket, missing and trailing commas,
    // broken strings and numbers, and constructors with the wrong number or kind of arguments.
    // Some are only out of range: 99999999999999999999 is beyond 64 bits, and 3000000000 is beyond
    // the 32-bit elements of a PoolIntArray.
    const char *bad[] = {
        "", "   ", "[", "[1,", "[1 2]", "[1,]", "]", "{", "{\"a\" 1}", "{\"a\": }", "{\"a\": 1,", "{1: 2]",
        "\"abc", "\"\\q\"", "\"abc\\", "tru", "null null", "1 2", "(", "-", "-x", "1e", "1.2.3", "0x10", "12abc",
        "99999999999999999999", "1e999", "Vector2( 1 )", "Vector2( 1, \"x\" )", "Vector2( 1, 2", "Vector2 1, 2 )",
        "Vector2", "NodePath( 1 )", "PoolVector2Array( 1, 2, 3 )", "PoolColorArray( 1, 2 )", "PoolIntArray( 1.5 )",
        "PoolIntArray( 3000000000 )", "PoolStringArray( 1 )", "Unknown( 1 )", "@", "\x01", "[ 1 }", "{ \"a\": 1 ]",
    };
    for (const char *text : bad) {
        Variant v;
        std::string err;
        EXPECT_FALSE(str_to_var(text, v, &err)) << "'" << text << "'";
        // An error without a place would be of little use in a long save, so each message must
        // carry one.
        EXPECT_NE(err.find("(line "), std::string::npos) << "'" << text << "': " << err;
    }
    Variant v;
    std::string err;
    EXPECT_FALSE(str_to_var("[ 1,\n  2 x ]", v, &err));
    // Lines and columns count from 1. The second line starts with two spaces, the 2 is in column
    // 3, and the stray x that ends the parse is in column 5.
    EXPECT_NE(err.find("line 2, column 5"), std::string::npos) << err;
}

// Every cut and many single-byte damages of valid text: a parse either succeeds or says why, and
// never reads past the text (the sanitizer build checks that).
TEST_F(VariantTextTest, DamagedTextNeverCrashesTheParser) {
    Array all;
    // One array of all samples gives a single text in which the damage can hit each kind, with
    // more text following nearly all of them.
    for (const Variant &v : sample_values()) all.append(v);
    const std::string text = var_to_str(all);
    auto check = [](const std::string &t) {
        Variant v;
        std::string err;
        // Success is accepted as well, because damage can leave valid text: a letter inside a
        // string turned into an e still parses. A failure has to come with a message.
        if (!str_to_var(t, v, &err)) {
            EXPECT_FALSE(err.empty());
        }
    };
    // Starts with the empty text and stops one byte short of the whole, so each parse meets its
    // end at a different place.
    for (size_t n = 0; n < text.size(); ++n) check(text.substr(0, n));
    // Bytes that mean something to the syntax, such as quotes, brackets and signs, and a zero
    // byte, which std::string carries as ordinary content and which must not be taken for the end.
    const char damage[] = {'"', '\\', '[', ']', '{', '(', ',', ':', '-', 'e', '\0'};
    for (size_t i = 0; i < text.size(); ++i) {
        for (char c : damage) {
            // A fresh copy each time, so that exactly one byte differs from the valid text.
            std::string t = text;
            t[i] = c;
            check(t);
        }
    }
}

} // namespace
