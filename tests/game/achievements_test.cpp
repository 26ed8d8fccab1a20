// The achievement tracker: each kind of definition and its conditions, completion and progress
// through the platform's recorder and the data pack's store, hints and loading the stored states.

#include "GameFixture.hpp"
#include "Recorder.hpp"

#include "core/PelkoNative.hpp"
#include "runtime/Object.hpp"

#include <datapack/Services.hpp>
#include <datapack/scripts/PlatformScripts.hpp>
#include <datapack/scripts/ScriptUtil.hpp>

#include <utility>
#include <vector>

using namespace testing_support;

namespace {

// The player as the tracker sees it: its death count and the popups it is handed.
class PlayerDouble : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://test/achievement_player.gd";
    static void registerScript() {
        // SetUp calls this before each test, but the class needs registering once per process, so
        // later calls return here.
        static bool done = false;
        if (done) return;
        done = true;
        eng::HostScriptBuilder<PlayerDouble> b(kPath, "KinematicBody2D");
        b.method("showAchievement", &PlayerDouble::showAchievement);
        datapack::add_property(b.cls(), "deaths", &PlayerDouble::deaths);
    }
    void showAchievement(const String &text) { popups.push_back(text.std_str()); }
    // A double rather than an int, so a test can set a fraction such as 0.5 and see how it is cut.
    double deaths = 0;
    std::vector<std::string> popups;
};

using Event = std::pair<const char *, Array>;

// Entries are written in order, so a key given twice keeps its later value.
Dictionary def(std::initializer_list<std::pair<const char *, Variant>> entries) {
    Dictionary d;
    for (const auto &e : entries) d[e.first] = e.second;
    return d;
}

Array ids(std::initializer_list<const char *> list) {
    Array a;
    for (const char *s : list) a.append(s);
    return a;
}

// Each test hands definitions to init, sends events by method name, and reads the effects back
// from several sides: the state inside the definitions, the call log of the Steam node, the popups
// of the player and the data store.
class AchievementsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Both scripts have to be known before makeNode asks for them by path further down.
        Recorder::registerScript();
        PlayerDouble::registerScript();
        eng::clear_translations();
        services = datapack::add_services(*tree);
        steamNode = makeNode("Node", "Steam", datapack::SteamScript::kPath);
        root()->add_child(steamNode);
        // The Steam node is handed to the loader as well as placed in the tree. The fixture keeps
        // its own pointer so that steamLog can read the calls afterwards.
        loader()->setSteam(steamNode);
        level = makeRecorder("Node2D", "Level");
        // This name has to agree with the "demo" used in the definitions and events below, because
        // the tracker compares the area's own answer with the definition.
        recorderOf(level)->answer("getAreaName", "demo");
        playerNode = makeNode("KinematicBody2D", "Player", PlayerDouble::kPath);
        level->add_child(playerNode);
        root()->add_child(level);
        loader()->setCurrentArea(level);
        eng::Node *pn = makeNode("Node", "PelkoNative", "PelkoNative");
        root()->add_child(pn);
        core = makeNode("Node", "achievements_core", "AchievementsCore");
        root()->add_child(core);
        // Called last, when the services, the level with its player and the tracker are all in the
        // tree.
        pn->call("onReady");
    }
    void TearDown() override {
        // Translations are global, so they are cleared before and after each test. Otherwise the
        // text set for one achievement could change the popups of another test.
        eng::clear_translations();
        GameTest::TearDown();
    }

    datapack::LoaderScript *loader() { return datapack::loader_of(services.loader); }
    datapack::DataScript *data() { return datapack::data_of(services.data); }
    PlayerDouble *player() { return static_cast<PlayerDouble *>(playerNode->get_script_instance()->userdata); }
    // The second argument is a node here. Passing nil instead gives a tracker that counts but
    // reports and saves nothing, which WithoutServicesTheTrackerStillCounts relies on.
    void init(const Array &definitions) { core->call("init", definitions, eng::from_object(core)); }
    Variant send(const Event &e) { return core->callv(e.first, e.second); }
    std::vector<std::string> steamLog() {
        Array log = steamNode->call("getCallLog");
        std::vector<std::string> out;
        for (int i = 0; i < log.size(); ++i) out.push_back(String(log[i]).std_str());
        return out;
    }
    // The state lives under "data" in the definition itself, because init writes into the
    // dictionaries it is given. Fetch it again after init or loadAll, since both can put another
    // dictionary there.
    static Dictionary state(const Array &definitions, int i) { return Dictionary(definitions[i]).get("data"); }

    datapack::Services services{};
    eng::Node *steamNode = nullptr;
    eng::Node *level = nullptr;
    eng::Node *playerNode = nullptr;
    eng::Node *core = nullptr;
};

// ---- kinds and conditions ----

struct KindCountsRow {
    const char *what;
    Dictionary definition;
    std::vector<Event> events;
    bool completed;
    Variant count; // nil: no count in the state
};

// For pickups and kills with ids, the length of the list replaces the given amount. In the first
// row 10 becomes 3, the repeated Coin1 and the unlisted Coin9 add nothing, and the count ends at 2
// of 3. Coin1 listed twice still makes the amount 3, but only two different ids can be taken, so
// that row stays at 2. In the gold row 2.7 is cut to 2 before 3 is added, giving 5.
const KindCountsRow kKindCountsRows[] = {
    {"pickup: each listed id once, amount from the ids",
     def({{"type", "pickup"}, {"ids", ids({"Coin1", "Coin2", "Coin3"})}, {"amount", 10}}),
     {{"onPickup", Array::make("Coin1")},
      {"onPickup", Array::make("Coin1")},
      {"onPickup", Array::make("Coin9")},
      {"onPickup", Array::make("Coin2")}},
     false,
     2},
    {"pickup: the third id completes it",
     def({{"type", "pickup"}, {"ids", ids({"Coin1", "Coin2", "Coin3"})}}),
     {{"onPickup", Array::make("Coin3")}, {"onPickup", Array::make("Coin1")}, {"onPickup", Array::make("Coin2")}},
     true,
     3},
    {"pickup: an id listed twice is counted once and never completes",
     def({{"type", "pickup"}, {"ids", ids({"Coin1", "Coin1", "Coin2"})}}),
     {{"onPickup", Array::make("Coin1")}, {"onPickup", Array::make("Coin2")}, {"onPickup", Array::make("Coin1")}},
     false,
     2},
    {"pickup without ids",
     def({{"type", "pickup"}, {"amount", 1}}),
     {{"onPickup", Array::make("Coin1")}},
     false,
     0},
    {"kill: every kill",
     def({{"type", "kill"}, {"amount", 2}}),
     {{"onKill", Array::make("Bat", "")}, {"onKill", Array::make("Rat", "")}},
     true,
     2},
    {"kill: of one unit",
     def({{"type", "kill"}, {"unit", "Bat"}, {"amount", 3}}),
     {{"onKill", Array::make("Bat", "")}, {"onKill", Array::make("Rat", "")}, {"onKill", Array::make("Bat", "")}},
     false,
     2},
    {"kill: of listed spawners, once each",
     def({{"type", "kill"}, {"ids", ids({"SpawnA", "SpawnB"})}}),
     {{"onKill", Array::make("Bat", "SpawnA")},
      {"onKill", Array::make("Bat", "SpawnA")},
      {"onKill", Array::make("Bat", "")}},
     false,
     1},
    {"kill: unit and ids",
     def({{"type", "kill"}, {"unit", "Bat"}, {"ids", ids({"SpawnA", "SpawnB"})}}),
     {{"onKill", Array::make("Rat", "SpawnA")},
      {"onKill", Array::make("Bat", "SpawnA")},
      {"onKill", Array::make("Bat", "SpawnB")}},
     true,
     2},
    {"gold: by the amount, a real cut to a whole number",
     def({{"type", "gold"}, {"amount", 10}}),
     {{"onGold", Array::make(2.7)}, {"onGold", Array::make(3)}},
     false,
     5},
    {"gold_spent",
     def({{"type", "gold_spent"}, {"amount", 10}}),
     {{"onGoldSpent", Array::make(4)}, {"onGold", Array::make(40)}, {"onGoldSpent", Array::make(6)}},
     true,
     10},
    {"buy: of its item",
     def({{"type", "buy"}, {"item", "potion"}, {"amount", 3}}),
     {{"onBuy", Array::make("potion", 2)}, {"onBuy", Array::make("sword", 5)}},
     false,
     2},
    {"buy without an item", def({{"type", "buy"}, {"amount", 1}}), {{"onBuy", Array::make("potion", 2)}}, false, 0},
    {"death", def({{"type", "death"}, {"amount", 2}}), {{"onDeath", Array()}, {"onLavaDeath", Array()}}, false, 1},
    {"lava_death without an amount: the first completes it",
     def({{"type", "lava_death"}}),
     {{"onDeath", Array()}, {"onLavaDeath", Array()}},
     true,
     Variant()},
    {"event: its own name completes it at once",
     def({{"name", "SECRET"}, {"type", "event"}, {"amount", 5}}),
     {{"onEvent", Array::make("OTHER")}, {"onEvent", Array::make("SECRET")}},
     true,
     0},
    {"timed: strictly below the timer",
     def({{"type", "timed"}, {"area", "demo"}, {"mode", "lt"}, {"timer", 60}}),
     {{"onAreaChange", Array::make("demo")}, {"onTimed", Array::make(60)}, {"onTimed", Array::make(61)}},
     false,
     Variant()},
    {"timed: 59 of 60",
     def({{"type", "timed"}, {"area", "demo"}, {"mode", "lt"}, {"timer", 60}}),
     {{"onAreaChange", Array::make("demo")}, {"onTimed", Array::make(59)}},
     true,
     Variant()},
    {"timed without an area",
     def({{"type", "timed"}, {"mode", "lt"}, {"timer", 60}}),
     {{"onAreaChange", Array::make("demo")}, {"onTimed", Array::make(1)}},
     false,
     Variant()},
    {"timed with another mode",
     def({{"type", "timed"}, {"area", "demo"}, {"mode", "gt"}, {"timer", 60}}),
     {{"onAreaChange", Array::make("demo")}, {"onTimed", Array::make(1)}},
     false,
     Variant()},
    {"timed without a timer: nothing is below 0",
     def({{"type", "timed"}, {"area", "demo"}, {"mode", "lt"}}),
     {{"onAreaChange", Array::make("demo")}, {"onTimed", Array::make(0)}},
     false,
     Variant()},
    {"area_change: entering its area",
     def({{"type", "area_change"}, {"area", "demo"}}),
     {{"onAreaChange", Array::make("demo")}},
     true,
     Variant()},
    {"area: counts only once the area is entered",
     def({{"type", "gold"}, {"area", "demo"}, {"amount", 10}}),
     {{"onGold", Array::make(3)}, {"onAreaChange", Array::make("demo")}, {"onGold", Array::make(4)}},
     false,
     4},
    {"without a type", def({{"amount", 1}}), {{"onGold", Array::make(3)}, {"onDeath", Array()}}, false, 0},
};

using KindCountsRows = RowTest<AchievementsTest, KindCountsRow>;

TEST_P(KindCountsRows, EachKindCountsWhatItsDefinitionAsksFor) {
    const KindCountsRow &row = GetParam();
    // init adds keys to the definition and overwrites its amount, so it works on a deep copy.
    // Sharing the table's own dictionaries would let one run change the row for the next.
    Dictionary d = row.definition.duplicate(true);
    // isAchieved below looks the achievement up by name. Only the event row brings its own, since
    // there the name is what the event has to match.
    if (!d.has("name")) d["name"] = "ACH";
    Array definitions = Array::make(d);
    init(definitions);
    for (const Event &e : row.events) send(e);
    Dictionary s = state(definitions, 0);
    EXPECT_EQ(bool(s.get("completed")), row.completed);
    // For a row that expects nil, this checks that the state holds no count, which is not the same
    // as a count of 0.
    EXPECT_EQ(s.get("count"), row.count);
    // The platform has to agree with the state in both directions, so a row that should not
    // complete also fails if it was reported as achieved.
    EXPECT_EQ(bool(steamNode->call("isAchieved", d.get("name"))), row.completed);
}

INSTANTIATE_TEST_SUITE_P(AchievementsTest, KindCountsRows, ::testing::ValuesIn(kKindCountsRows), ByWhat());

struct NoDeathsRow {
    Variant noDeaths;
    bool withPlayer;
    double deaths;
    bool counts;
};

// The key counts by being there, not by its value: false with 1 death blocks the kill just as true
// would. A death count of 0.5 is cut to 0, so the condition still holds.
const NoDeathsRow kNoDeathsRows[] = {
    {true, true, 0, true},       {false, true, 0, true},
    {false, true, 1, false},     {true, true, 0.5, true}, // taken as a whole number
    {Variant(), false, 3, true},                          // without a player the condition holds
};

using NoDeathsRows = RowTest<AchievementsTest, NoDeathsRow>;

TEST_P(NoDeathsRows, NoDeathsAsksThePlayerWhateverTheKeysValue) {
    const NoDeathsRow &row = GetParam();
    // Set while the player exists, because player() reaches the script through playerNode, which
    // the next block may destroy.
    player()->deaths = row.deaths;
    if (!row.withPlayer) {
        // Taken out of the level before it is destroyed, so the level keeps no child that is gone.
        // Nothing further down in this test reads playerNode.
        level->remove_child(playerNode);
        eng::destroy(playerNode);
    }
    // There is no amount, so a single kill that passes the condition completes it, and "completed"
    // shows directly whether the kill counted.
    Array definitions = Array::make(def({{"name", "BRAVE"}, {"type", "kill"}, {"no_deaths", row.noDeaths}}));
    init(definitions);
    send({"onKill", Array::make("Bat", "")});
    EXPECT_EQ(bool(state(definitions, 0).get("completed")), row.counts);
}

INSTANTIATE_TEST_SUITE_P(AchievementsTest, NoDeathsRows, ::testing::ValuesIn(kNoDeathsRows),
                         [](const ::testing::TestParamInfo<NoDeathsRow> &info) {
                             // Test names have to be unique within the suite. The value alone
                             // repeats, so the deaths are added to tell true with 0 from true with
                             // 0.5.
                             const NoDeathsRow &row = info.param;
                             return testName(std::string(String(row.noDeaths).std_str()) + " deaths " +
                                             std::to_string(row.deaths));
                         });

TEST_F(AchievementsTest, AnAreaChangeWithoutAnAreaCountsNothing) {
    Array definitions = Array::make(def({{"name", "VISIT"}, {"type", "area_change"}, {"area", "demo"}}));
    init(definitions);
    // Cleared only after init, so the missing area is met by the event and not while the
    // definitions are set up.
    loader()->setCurrentArea(nullptr);
    // The capture has to start before the event, so that the mark left by the missing area is
    // caught.
    MarkCapture marks;
    send({"onAreaChange", Array::make("demo")});
    EXPECT_EQ(marks.take(), "!area");
    EXPECT_FALSE(bool(state(definitions, 0).get("completed")));
    // The area's own name decides, not the one the call brings.
    loader()->setCurrentArea(level);
    // The event still says "demo" while the area now answers "cave", so a tracker that trusted the
    // argument would complete here.
    recorderOf(level)->answer("getAreaName", "cave");
    send({"onAreaChange", Array::make("demo")});
    EXPECT_FALSE(bool(state(definitions, 0).get("completed")));
}

// ---- completion and progress ----

TEST_F(AchievementsTest, ProgressIsReportedAndSavedAtOnceACompletionOnceAndSavedLater) {
    // Only GOLD_RUSH gets a translation. RICH has none, so its popup shows the bare name.
    eng::set_translation("GOLD_RUSH", "Gold rush");
    Array definitions = Array::make(def({{"name", "GOLD_RUSH"}, {"type", "gold"}, {"amount", 100}}),
                                    def({{"name", "RICH"}, {"type", "gold"}, {"amount", 40}}));
    init(definitions);
    // GOLD_RUSH goes 30, 60, 110 and completes on the third gain. RICH goes 30, 60 and completes
    // on the second, after GOLD_RUSH has reported 60, because the definitions are handled in
    // order. The last gain of 20 reaches neither.
    for (int gain : {30, 30, 50, 20}) send({"onGold", Array::make(gain)});
    EXPECT_EQ(steamLog(), (std::vector<std::string>{
                              "indicateAchievementProgress:GOLD_RUSH:30/100",
                              "indicateAchievementProgress:RICH:30/40",
                              "indicateAchievementProgress:GOLD_RUSH:60/100",
                              "setAchievement:RICH",
                              "setAchievement:GOLD_RUSH",
                          }));
    // Popups follow the order of completion, not the order of the definitions.
    EXPECT_EQ(player()->popups, (std::vector<std::string>{"RICH!", "Gold rush!"}));
    // The count is not cut back to the amount: 30 + 30 + 50 stays 110 for an amount of 100.
    EXPECT_EQ(int(state(definitions, 0).get("count")), 110);
    EXPECT_EQ(int(state(definitions, 1).get("count")), 60); // completed: the last gain is not counted
    // Three progress reports, three saves; the completions wait in the store for onSave.
    EXPECT_EQ(data()->getSaveCount(), 3);
    EXPECT_TRUE(bool(Dictionary(data()->getAchievementsData("RICH")).get("completed")));
    // The last save came with the GOLD_RUSH report at 60, just before RICH completed within the
    // same event, so the disk copy still has RICH open.
    EXPECT_FALSE(bool(Dictionary(data()->achievement_disk().get("RICH")).get("completed")));
    // Three calls add one save, from 3 to 4. The first writes the waiting completions, and the
    // other two find nothing new to write.
    core->call("onSave");
    core->call("onQuit");
    core->call("onSave");
    EXPECT_EQ(data()->getSaveCount(), 4);
    EXPECT_TRUE(bool(Dictionary(data()->achievement_disk().get("RICH")).get("completed")));
}

TEST_F(AchievementsTest, AmountsOfNothingOrLessCountNothing) {
    Array definitions = Array::make(def({{"name", "G"}, {"type", "gold"}, {"amount", 10}}),
                                    def({{"name", "S"}, {"type", "gold_spent"}, {"amount", 10}}),
                                    def({{"name", "B"}, {"type", "buy"}, {"item", "potion"}, {"amount", 10}}));
    init(definitions);
    // Covers zero, negative amounts and 0.9, which is cut to 0. The -20 would take the count below
    // zero if it were added.
    const Event events[] = {
        {"onGold", Array::make(0)},
        {"onGold", Array::make(-5)},
        {"onGold", Array::make(0.9)},
        {"onGoldSpent", Array::make(0)},
        {"onGoldSpent", Array::make(-1)},
        {"onBuy", Array::make("potion", 0)},
        {"onBuy", Array::make("potion", -20)},
    };
    for (const Event &e : events) send(e);
    // An event that counts nothing must also report and save nothing, so unchanged counts alone
    // would not be enough.
    EXPECT_TRUE(steamLog().empty());
    EXPECT_EQ(data()->getSaveCount(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(int(state(definitions, i).get("count")), 0) << i;
}

TEST_F(AchievementsTest, WithoutServicesTheTrackerStillCounts) {
    Array definitions = Array::make(def({{"name", "G"}, {"type", "gold"}, {"amount", 5}}));
    // Nil takes the place of the node that init() passes. The Steam node, the player and the store
    // are still in the tree, so the empty results below come from this argument alone.
    core->call("init", definitions, Variant());
    send({"onGold", Array::make(3)});
    send({"onGold", Array::make(3)});
    core->call("onSave");
    // 3 + 3 = 6 reaches the amount of 5, so counting and completion work without the services.
    EXPECT_TRUE(bool(state(definitions, 0).get("completed")));
    EXPECT_TRUE(steamLog().empty());
    EXPECT_TRUE(player()->popups.empty());
    EXPECT_EQ(data()->getSaveCount(), 0);
}

// ---- hints and stored states ----

TEST_F(AchievementsTest, AHintShowsForTheFirstAndForTheOneAfterACompletedOne) {
    Array definitions =
        Array::make(def({{"name", "ONE"}, {"type", "event"}}), def({{"name", "TWO"}, {"type", "event"}}),
                    def({{"name", "THREE"}, {"type", "event"}}));
    init(definitions);
    struct Row {
        const char *name;
        bool hint;
    };
    // The first entry has no predecessor to wait for and shows its hint at once. A name that is in
    // no definition gives false.
    const Row before[] = {{"ONE", true}, {"TWO", false}, {"THREE", false}, {"NONE", false}};
    for (const Row &r : before) EXPECT_EQ(bool(core->call("showHintFor", r.name)), r.hint) << r.name;
    send({"onEvent", Array::make("ONE")});
    // ONE keeps its hint after completion, and TWO gains one because ONE is done. THREE waits for
    // TWO, so one completion opens only the next entry.
    const Row after[] = {{"ONE", true}, {"TWO", true}, {"THREE", false}};
    for (const Row &r : after) EXPECT_EQ(bool(core->call("showHintFor", r.name)), r.hint) << r.name;
}

TEST_F(AchievementsTest, LoadAllSharesTheStoredStateWithItsDefinition) {
    Dictionary stored = def({{"completed", false}, {"count", 40}});
    data()->setAchievementsData("GOLD", stored);
    // This stored state has no count, so loading has to cope with a state that holds only the
    // flag.
    data()->setAchievementsData("DONE", def({{"completed", true}}));
    data()->saveAchievementsData();
    Array definitions = Array::make(def({{"name", "GOLD"}, {"type", "gold"}, {"amount", 100}}),
                                    def({{"name", "DONE"}, {"type", "gold"}}),
                                    def({{"name", "FRESH"}, {"type", "gold"}, {"amount", 100}}));
    init(definitions);
    core->call("loadAll");
    // Identity matters here, not equal content: the tracker then counts straight into the stored
    // dictionary, with no copy to keep in step.
    EXPECT_TRUE(state(definitions, 0).is_same(data()->getAchievementsData("GOLD")));
    send({"onGold", Array::make(30)});
    // Counting goes on from the stored 40, so a gain of 30 gives 70.
    EXPECT_EQ(int(Dictionary(data()->getAchievementsData("GOLD")).get("count")), 70);
    // FRESH has nothing in the store, so it keeps the state from init and starts at 0.
    EXPECT_EQ(int(state(definitions, 2).get("count")), 30);
    EXPECT_EQ(steamLog(), (std::vector<std::string>{"indicateAchievementProgress:GOLD:70/100",
                                                    "indicateAchievementProgress:FRESH:30/100"}));
    EXPECT_TRUE(player()->popups.empty()); // the stored completion is not announced again
    // A later init starts afresh in memory; the store keeps what it had.
    init(definitions);
    // init has to put a new dictionary in the definition. Setting the shared one back to 0 would
    // wipe the stored 70 as well.
    EXPECT_EQ(int(state(definitions, 0).get("count")), 0);
    EXPECT_EQ(int(Dictionary(data()->getAchievementsData("GOLD")).get("count")), 70);
}

TEST_F(AchievementsTest, InitFillsInTheDefinitionsItShares) {
    Array definitions = Array::make(def({{"name", "A"}, {"type", "pickup"}, {"ids", ids({"x", "y"})}, {"amount", 9}}),
                                    Variant("not a definition"), def({{"name", "B"}, {"type", "death"}}));
    init(definitions);
    Dictionary a = definitions[0];
    // The two ids set the amount, so the given 9 is overwritten in the caller's own dictionary.
    EXPECT_EQ(int(a.get("amount")), 2);
    EXPECT_EQ(Dictionary(a.get("data")), def({{"completed", false}, {"count", 0}}));
    // The string in the middle is passed over but keeps its place, so B is still at index 2.
    // Without an amount its state gets no count.
    EXPECT_EQ(Dictionary(Dictionary(definitions[2]).get("data")), def({{"completed", false}}));
    send({"onPickup", Array::make("x")});
    // takenIds is missing from the fresh state compared above and appears with the first pickup.
    EXPECT_EQ(Array(state(definitions, 0).get("takenIds")), ids({"x"}));
    send({"onDeath", Array()});
    // The entry that is no definition must not stop the loop, or the death would never reach B
    // behind it.
    EXPECT_TRUE(bool(state(definitions, 2).get("completed")));
    EXPECT_FALSE(bool(core->call("showHintFor", "B"))); // the entry before it is no definition
}

} // namespace
