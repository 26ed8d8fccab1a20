// The headless runner as a user runs it: the built binary with arguments, its exit status, its
// messages, its trace and its pictures.

#include "TestFiles.hpp"

#include "runtime/Log.hpp"
#include "runtime/world/Image.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using test_files::read_text;
using test_files::write_text;

// A newline at the end of the text adds no empty last line, so the size equals the number of lines
// written. Empty text gives an empty list.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::vector<json> trace_of(const std::string &path) {
    std::vector<json> out;
    for (const std::string &l : lines_of(read_text(path))) out.push_back(json::parse(l));
    return out;
}

// The status keeps -1 unless a real exit code was read, so it cannot be mistaken for any of the
// codes the tests expect.
struct Outcome {
    int status = -1;
    std::string out, err;
};

class RunnerTest : public ::testing::Test {
protected:
    // Each test gets a temporary folder of its own for inputs, traces and captured output, and
    // TearDown() removes it with all its contents.
    void SetUp() override {
        std::string tmpl = test_files::make_temp_dir("runner_test");
        ASSERT_FALSE(tmpl.empty());
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the runner; the arguments are simple words and paths without spaces.
    Outcome run(const std::vector<std::string> &args) {
        std::string cmd = PELKO_RUNNER;
        // The single quotes keep the shell from expanding an argument, but an argument that holds
        // a single quote itself would end the quoting early.
        for (const std::string &a : args) cmd += " '" + a + "'";
        // Each run overwrites the same two files, so they are read back into the Outcome before
        // run() returns. That lets a test hold the results of two runs side by side.
        cmd += " >" + dir + "/out.txt 2>" + dir + "/err.txt";
        Outcome r;
        int raw = std::system(cmd.c_str());
        // std::system() gives a wait status, not the exit code, so the code has to be unpacked
        // first. A command that did not exit normally is reported as -1.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_text(dir + "/out.txt");
        r.err = read_text(dir + "/err.txt");
        return r;
    }

    // Returns the full path, ready to be passed as an argument. The name matters too, because the
    // runner's messages quote it with a line number.
    std::string file(const std::string &name, const std::string &text) {
        std::string path = dir + "/" + name;
        write_text(path, text);
        return path;
    }

    // A data pack of the reference pack's scenes whose main scene starts res://levels/<level>.tscn,
    // written here from `text`.
    std::string data_pack_with_level(const std::string &level, const std::string &text) {
        std::string data = dir + "/data";
        std::filesystem::create_directories(data + "/levels");
        for (const char *shared : {"images", "native", "scenes"})
            std::filesystem::create_directory_symlink(std::string(PELKO_DATA_DIR) + "/" + shared, data + "/" + shared);
        std::string main = read_text(std::string(PELKO_DATA_DIR) + "/main.tscn");
        main = std::regex_replace(main, std::regex("firstLevel = \"demo\""), "firstLevel = \"" + level + "\"");
        write_text(data + "/main.tscn", main);
        write_text(data + "/levels/" + level + ".tscn", text);
        return data;
    }

    std::string dir;
};

// The line of the output that starts with `prefix`, or "".
std::string line_starting(const std::string &out, const std::string &prefix) {
    for (const std::string &l : lines_of(out))
        if (l.rfind(prefix, 0) == 0) return l;
    return "";
}

TEST_F(RunnerTest, TheSameArgumentsGiveTheSameTraceByteForByte) {
    std::string input = file("input.txt", "# a short walk\n0-59 move_right\n30 jump\n60-89 move_left attack\n");
    std::vector<std::string> args = {"--frames", "120", "--input", input, "--seed", "7", "--delta", "0.03125"};
    std::vector<std::string> first = args, second = args;
    first.insert(first.end(), {"--trace", dir + "/a.jsonl"});
    second.insert(second.end(), {"--trace", dir + "/b.jsonl"});
    Outcome a = run(first);
    Outcome b = run(second);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(read_text(dir + "/a.jsonl"), read_text(dir + "/b.jsonl"));
    EXPECT_EQ(a.out, b.out);
    // The level as built, then one line after every frame.
    std::vector<json> lines = trace_of(dir + "/a.jsonl");
    ASSERT_EQ(lines.size(), 121u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const json &l = lines[i];
        ASSERT_EQ(l.at("frame"), i);
        ASSERT_TRUE(l.at("player").is_object()) << l;
        const json &p = l["player"];
        ASSERT_TRUE(p.at("position").is_array()) << p;
        for (const char *key : {"velocity", "health", "gold"}) ASSERT_TRUE(p.contains(key)) << key;
        ASSERT_TRUE(l.at("units").is_array());
        ASSERT_TRUE(l.at("objects").is_number_integer());
        ASSERT_TRUE(l.at("display").is_object()) << l;
        for (const char *key : {"gold", "lives", "score", "shurikens", "hearts", "air", "message"})
            ASSERT_TRUE(l["display"].contains(key)) << key;
    }
    // The player starts with three full hearts, the air bar faded out and no message.
    EXPECT_EQ(lines.front()["display"]["hearts"], json::array({3.0, 3}));
    EXPECT_TRUE(lines.front()["display"]["air"].is_null());
    EXPECT_TRUE(lines.front()["display"]["message"].is_null());
}

// Every line of the summary that starts with `prefix`, in order.
std::vector<std::string> lines_starting(const std::string &out, const std::string &prefix) {
    std::vector<std::string> found;
    for (const std::string &l : lines_of(out))
        if (l.rfind(prefix, 0) == 0) found.push_back(l);
    return found;
}

// Without arguments the whole built-in game plays to its end: the player saves, dies until the
// continue menu comes up and takes it, dies in the lava, goes down to the depths, saves there,
// beats the boss and comes out behind the demo level's doors, which the patroller's kill opened.
TEST_F(RunnerTest, WithoutArgumentsItPlaysTheGameThroughBothAreasWithTheBuiltInScript) {
    std::string trace = dir + "/t.jsonl";
    Outcome r = run({"--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    std::string header = line_starting(r.out, "pelko-run: ");
    ASSERT_TRUE(std::regex_search(header, m, std::regex(R"(level "demo", (\d+) frames)"))) << r.out;
    size_t frames = std::stoul(m[1]);
    EXPECT_GT(frames, 3000u); // the script's length, not the default 600
    EXPECT_EQ(line_starting(r.out, "input: "), "input: built-in script");
    EXPECT_EQ(line_starting(r.out, "story: areas"), "story: areas entered in turn: demo -> depths -> demo");
    // The patroller is killed while it shows no animation, so it goes at once, with no "Death".
    EXPECT_EQ(line_starting(r.out, "story: enemies"),
              "story: enemies killed: 2 (caster, boss); gone at once: 1 (patroller)");
    EXPECT_EQ(line_starting(r.out, "story: 6"), "story: 6 deaths, 2 games saved");
    std::vector<std::string> events;
    for (const std::string &l : lines_starting(r.out, "  frame ")) events.push_back(l.substr(l.find(": ") + 2));
    // The order of what happened, leaving out the repeated deaths on the trap.
    std::vector<std::string> kinds = {"entered \"demo\"", "saved the game", "menu ContMenu up", "menu ContMenu closed",
                                      "the patroller was gone at once", "entered \"depths\"", "saved the game",
                                      "the boss died",
                                      "entered \"demo\""};
    size_t at = 0;
    for (const std::string &e : events)
        if (at < kinds.size() && e == kinds[at]) ++at;
    EXPECT_EQ(at, kinds.size()) << r.out;
    EXPECT_EQ(line_starting(r.out, "doors: "),
              "doors: Door closed (lever demo_lever), GuardDoor open (kill of demo_PatrolSpawn)");
    EXPECT_EQ(line_starting(r.out, "achievements "),
              "achievements completed: DEMO_VISITED, FIRST_GOLD, FIRST_FALL, LAVA_BATH, DEPTHS_VISITED, DEEP_COINS, "
              "BOSS_SLAYER");
    std::vector<json> lines = trace_of(trace);
    ASSERT_EQ(lines.size(), frames + 1);
    // The level's world objects are counted from the level as built on.
    EXPECT_GT(lines.front().at("objects").get<int>(), 0);
    // The trace names the area and the menu that is up.
    std::set<std::string> areas, menus;
    for (const json &l : lines) {
        if (l.at("area").is_string()) areas.insert(l["area"].get<std::string>());
        if (l.at("menu").is_string()) menus.insert(l["menu"].get<std::string>());
    }
    EXPECT_EQ(areas, (std::set<std::string>{"demo", "depths"}));
    EXPECT_EQ(menus, (std::set<std::string>{"SaveMenu", "VendorMenu", "ContMenu"}));
    EXPECT_EQ(lines.back()["area"], "demo");
    EXPECT_EQ(lines.back()["player"]["lives"], 3);
}

// The second built-in script plays in game mode 2: three lives, and the last one lost brings up
// the game-over menu instead of the continue menu; taking it starts the game anew.
TEST_F(RunnerTest, TheGameOverScriptRunsOutOfLivesAndStartsAnew) {
    std::string trace = dir + "/t.jsonl";
    Outcome r = run({"--script", "gameover", "--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(line_starting(r.out, "input: "), "input: built-in gameover script, game mode 2");
    EXPECT_EQ(line_starting(r.out, "story: 4"), "story: 4 deaths, 1 game saved");
    std::vector<json> lines = trace_of(trace);
    int64_t over = -1;
    for (const json &l : lines) {
        EXPECT_NE(l.at("menu"), "ContMenu") << l;
        if (over < 0 && l.at("menu") == "GameOverMenu") over = l["frame"].get<int64_t>();
    }
    ASSERT_GT(over, 0) << r.out;
    EXPECT_EQ(lines[size_t(over)]["player"]["lives"], 0);
    EXPECT_EQ(lines[1]["player"]["lives"], 3); // mode 2's lives, not mode 0's four
    // Anew: the store emptied, the player back at the start with nothing.
    const json &end = lines.back()["player"];
    EXPECT_EQ(end["deaths"], 0);
    EXPECT_EQ(end["gold"], 0);
    EXPECT_EQ(lines.back()["menu"], nullptr);
}

// Played over again, the script runs as long as --frames says; without --loop it runs once.
TEST_F(RunnerTest, LoopPlaysTheInputScriptOverAgain) {
    std::string input = file("input.txt", "0-29 move_right\n");
    Outcome once = run({"--input", input, "--frames", "200", "--trace", dir + "/once.jsonl"});
    Outcome again = run({"--input", input, "--frames", "200", "--loop", "--trace", dir + "/again.jsonl"});
    ASSERT_EQ(once.status, 0) << once.err;
    ASSERT_EQ(again.status, 0) << again.err;
    double x_once = trace_of(dir + "/once.jsonl").back()["player"]["position"][0].get<double>();
    double x_again = trace_of(dir + "/again.jsonl").back()["player"]["position"][0].get<double>();
    EXPECT_GT(x_again, x_once + 40); // pressed on frames 0-29 of every 30, not only the first 30
}

// Each door with its state and the saved key that would open it; the demo starts with neither key.
TEST_F(RunnerTest, TheSummaryTellsEachDoorsStateAndKey) {
    Outcome r = run({"--frames", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(line_starting(r.out, "doors: "),
              "doors: Door closed (lever demo_lever), GuardDoor closed (kill of demo_PatrolSpawn)");
}

// The demo's story: the player jumps and double-jumps for a coin, saves, takes a second coin,
// throws shurikens and swings each sword grade on a trap that hurts it until it dies, comes back
// where it saved and teleports to the start; the trace follows it with real values on every frame,
// and the summary tells it in words.
TEST_F(RunnerTest, TheDemoPlayerSavesFightsDiesOnTheTrapRespawnsWhereItSavedAndTeleports) {
    std::string trace = dir + "/t.jsonl";
    Outcome r = run({"--trace", trace, "--frames", "600"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> lines = trace_of(trace);
    ASSERT_EQ(lines.size(), 601u);
    double highest = 1e9, savedX = 0;
    int deadFrames = 0;
    for (const json &l : lines) {
        const json &p = l.at("player");
        ASSERT_TRUE(p.is_object()) << l;
        for (const char *key : {"health", "gold", "score", "lives", "deaths"}) ASSERT_TRUE(p.at(key).is_number()) << key << l;
        ASSERT_TRUE(p.at("velocity").is_array()) << l;
        highest = std::min(highest, p["position"][1].get<double>());
        if (p["health"].get<double>() <= 0) ++deadFrames;
        if (l["frame"] == 125) savedX = p["position"][0].get<double>();
    }
    // A double jump rises higher than one jump's 22.5 units above the floor at 200.
    EXPECT_LT(highest, 200 - 30);
    EXPECT_GT(deadFrames, 50); // the death plays for a second
    // Two coins taken, both spent at the vendor; one life lost.
    const json &end = lines.back()["player"];
    EXPECT_EQ(end["gold"], 0);
    EXPECT_EQ(end["score"], 10);
    EXPECT_EQ(end["lives"], 3);
    EXPECT_EQ(end["deaths"], 1);
    EXPECT_EQ(end["health"], 3);
    // It comes back where it saved, by the save area at x 120, and later stands at the start's.
    EXPECT_NEAR(savedX, 120, 8);
    double respawnedAt = 0;
    bool atStart = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const json &p = lines[i]["player"];
        if (lines[i - 1]["player"]["health"] == 0 && p["health"] > 0) respawnedAt = p["position"][0].get<double>();
        if (respawnedAt > 0 && p["position"][0] == 24) atStart = true;
    }
    EXPECT_NEAR(respawnedAt, savedX, 1);
    EXPECT_TRUE(atStart);

    EXPECT_TRUE(std::regex_match(line_starting(r.out, "player: ended"),
                                 std::regex(R"(player: ended at \(\d+(\.\d)?, 200\), alive, health 3 of 3)")))
        << r.out;
    EXPECT_EQ(line_starting(r.out, "player: gold"), "player: gold 0, score 10, lives 3, deaths 1");
    EXPECT_EQ(line_starting(r.out, "player: hurt"), "player: hurt 3 times, died once, respawned once");
    std::smatch m;
    std::string weapons = line_starting(r.out, "player: threw");
    ASSERT_TRUE(std::regex_match(weapons, m,
                                 std::regex(R"(player: threw 2 shurikens \(2 gone again, the farthest after ([0-9.]+) units\), )"
                                            R"(swung 3 times \(1 with the sword, 1 with the long sword, 1 with the scimitar\), )"
                                            R"(teleported once)")))
        << weapons;
    EXPECT_GT(std::stod(m[1]), 100); // out past the level's left wall, through it
}

// What the demo's traps and platform did, in words, on a walk that takes the player to them: it
// passes the spike trap and the mine, waits, and jumps onto the platform at its lowest.
TEST_F(RunnerTest, TheSummaryTellsWhatThePlatformAndTheTrapsDid) {
    std::string input = file("traps.txt", "0-249 move_right\n45-60 jump\n404-418 move_right\n404-412 jump\n");
    Outcome r = run({"--input", input});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    std::string platform = line_starting(r.out, "  Platform: ");
    ASSERT_TRUE(std::regex_match(platform, m,
                                 std::regex(R"(  Platform: carried the player for (\d+) frames, between y ([\d.]+) and ([\d.]+))")))
        << r.out;
    EXPECT_GT(std::stoi(m[1]), 100);
    EXPECT_GT(std::stod(m[2]), 198);
    EXPECT_NEAR(std::stod(m[3]), 136, 1) << "up to the top of its path";
    EXPECT_EQ(line_starting(r.out, "  SpikeTrap: "), "  SpikeTrap: hurt the player 1 time");
    std::string arrows = line_starting(r.out, "  ArrowTrap: ");
    ASSERT_TRUE(std::regex_match(arrows, m,
                                 std::regex(R"(  ArrowTrap: shot (\d+) arrows, which faded at most ([\d.]+) units from it)")))
        << r.out;
    EXPECT_GE(std::stoi(m[1]), 3);
    EXPECT_LE(std::stod(m[2]), 140); // by the pillar's face, 132 units to the trap's left
    std::string mine = line_starting(r.out, "  SeaMine: ");
    ASSERT_TRUE(std::regex_match(
        mine, m,
        std::regex(R"(  SeaMine: (\d+) warning beeps?, drifted from \(250, 168\) to \(250, ([\d.]+)\), burst into 8 spikes)")))
        << r.out;
    EXPECT_GE(std::stoi(m[1]), 1);
    EXPECT_NEAR(std::stod(m[2]), 144, 1.5);
}

// The frame the summary names is the first one after which the loader's hand-shake had completed:
// one frame fewer and it is not done yet; none at all is the level as built.
TEST_F(RunnerTest, TheSummaryTellsAtWhichFrameTheAreaFinishedLoading) {
    Outcome full = run({"--frames", "30"});
    ASSERT_EQ(full.status, 0) << full.err;
    std::smatch m;
    std::string line = line_starting(full.out, "area ");
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(area "demo": loading hand-shake done at frame (\d+))"))) << line;
    int done = std::stoi(m[1]);
    EXPECT_GE(done, 6); // a tenth of a second of frames of 1/60 s, counted from the first frame loading
    EXPECT_LE(done, 8);

    Outcome before = run({"--frames", std::to_string(done - 1)});
    EXPECT_EQ(line_starting(before.out, "area "),
              "area \"demo\": loading hand-shake not done after " + std::to_string(done - 1) + " frames");
    Outcome exact = run({"--frames", std::to_string(done)});
    EXPECT_EQ(line_starting(exact.out, "area "), line);

    Outcome built = run({"--frames", "0", "--trace", dir + "/t.jsonl"});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(line_starting(built.out, "player at frame 0: ").empty(), false) << built.out;
    std::vector<json> lines = trace_of(dir + "/t.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("frame"), 0);
}

// Every option the runner takes, with a good value: it is accepted, and the help describes it.
TEST_F(RunnerTest, TheHelpDescribesEveryOptionAndEveryOptionWorks) {
    Outcome help = run({"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(run({"-h"}).out, help.out);
    std::filesystem::create_directories(dir + "/user");
    std::string input = file("input.txt", "0-9 move_right\n");
    const std::vector<std::vector<std::string>> options = {
        {"--data", PELKO_DATA_DIR},
        {"--scene", "res://main.tscn"},
        {"--frames", "3"},
        {"--delta", "0.03125"},
        {"--input", input},
        {"--script", "gameover"},
        {"--loop"},
        {"--hash-every", "2"},
        {"--counts-every", "2"},
        {"--state", dir + "/state.txt"},
        {"--save-every", "2", "--save-dir", dir},
        {"--save-dir", dir},
        {"--restore", dir + "/save_2.txt", "--from-frame", "2"},
        {"--from-frame", "1"},
        {"--user-dir", dir + "/user"},
        {"--trace", dir + "/t.jsonl"},
        {"--png", dir + "/pictures"},
        {"--png-every", "2", "--png", dir + "/every"},
        {"--log", dir + "/log.txt"},
        {"--seed", "4294967295"},
        {"--library", (std::filesystem::path(PELKO_RUNNER).parent_path().parent_path() / "lib/libpelkonative.so").string()},
        {"--classes"},
    };
    for (const auto &args : options) {
        SCOPED_TRACE(args[0]);
        EXPECT_NE(help.out.find("  " + args[0] + (args.size() > 1 ? " " : "")), std::string::npos) << help.out;
        std::vector<std::string> with = args;
        if (args[0] != "--frames") with.insert(with.end(), {"--frames", "3"});
        Outcome r = run(with);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_TRUE(std::filesystem::exists(dir + "/every/level_000002.png"));
    // Every option the help lists is one of the above.
    std::set<std::string> known;
    for (const auto &args : options) known.insert(args[0]);
    known.insert("--help");
    for (const std::string &l : lines_of(help.out)) {
        std::smatch m;
        if (std::regex_search(l, m, std::regex(R"(^  (-h, )?(--[a-z-]+))"))) EXPECT_TRUE(known.count(m[2])) << l;
    }
    // The input script's format comes with an example that is itself a good script.
    std::string example;
    bool in_example = false;
    for (const std::string &l : lines_of(help.out)) {
        if (l.find("Example:") != std::string::npos) {
            in_example = true;
            continue;
        }
        if (in_example && l.rfind("  ", 0) != 0) break;
        if (in_example) example += l + "\n";
    }
    ASSERT_FALSE(example.empty()) << help.out;
    Outcome r = run({"--input", file("example.txt", example), "--frames", "3"});
    EXPECT_EQ(r.status, 0) << example << r.err;
}

TEST_F(RunnerTest, BadArgumentsStopWithAMessage) {
    std::string bad_range = file("range.txt", "10-5 jump\n");
    std::string bad_word = file("word.txt", "0-9 jump!\n");
    std::string no_action = file("empty.txt", "12\n");
    std::string unknown = file("unknown.txt", "0 jump\n3 fly_to_the_moon\n");
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--bogus"}, "unknown argument '--bogus'"},
        {{"-x"}, "unknown argument '-x'"},
        {{"--frames", "ten"}, "--frames takes a whole number"},
        {{"--frames", "-1"}, "--frames takes a whole number"},
        {{"--frames", "100000001"}, "--frames takes a whole number"},
        {{"--delta", "0"}, "--delta takes seconds"},
        {{"--delta", "1.5"}, "--delta takes seconds"},
        {{"--delta", "nan"}, "--delta takes seconds"},
        {{"--seed", "x"}, "--seed takes a whole number"},
        {{"--seed", "4294967296"}, "--seed takes a whole number"},
        {{"--png-every", "0", "--png", dir + "/p"}, "--png-every takes a whole number from 1"},
        {{"--png-every", "5"}, "--png-every needs --png DIR"},
        {{"--scene", "levels/demo.tscn"}, "--scene takes a res:// path"},
        {{"--script", "boss"}, "--script takes demo or gameover, not 'boss'"},
        {{"--save-every", "10"}, "--save-every needs --save-dir DIR"},
        {{"--restore", dir + "/missing.txt"}, "--restore: cannot read"},
        {{"--data", dir + "/nowhere"}, "is not a directory"},
        {{"--user-dir", dir + "/nowhere"}, "is not a directory"},
        {{"--input", dir + "/missing.txt"}, "--input: cannot read"},
        {{"--trace", dir + "/nowhere/t.jsonl"}, "--trace: cannot write"},
        {{"--log", dir + "/nowhere/log.txt"}, "--log: cannot write"},
        {{"--png", bad_range + "/pictures"}, "--png: cannot make the folder"},
        {{"--input", bad_range}, "range.txt:1: the range 10-5 ends before it starts"},
        {{"--input", bad_word}, "word.txt:1: 'jump!' is not an action name"},
        {{"--input", no_action}, "empty.txt:1: frames 12 name no action"},
        {{"--input", unknown}, "unknown.txt:2: unknown action 'fly_to_the_moon'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Every option that takes a value says so when it has none, last on the line or given "".
    for (const char *option : {"--data", "--scene", "--frames", "--delta", "--input", "--user-dir", "--trace", "--png",
                               "--png-every", "--log", "--seed", "--library", "--script", "--hash-every",
                               "--counts-every", "--state", "--save-every", "--save-dir", "--restore", "--from-frame"}) {
        SCOPED_TRACE(option);
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{option}, std::vector<std::string>{option, ""}}) {
            Outcome r = run(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find(std::string(option) + " needs a value"), std::string::npos) << r.err;
        }
    }
}

TEST_F(RunnerTest, AMainSceneThatDoesNotLoadStopsTheRun) {
    Outcome missing = run({"--scene", "res://nowhere.tscn", "--frames", "5"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("res://nowhere.tscn does not load"), std::string::npos) << missing.err;

    // A broken file: the message says where.
    std::filesystem::create_directories(dir + "/data");
    write_text(dir + "/data/main.tscn", "[gd_scene format=2]\n\n[node name=\"root\" type=\"Node\"]\nvisible = \n");
    Outcome broken = run({"--data", dir + "/data", "--frames", "5"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("res://main.tscn:4"), std::string::npos) << broken.err;
}

// A scene without the demo's input map runs without input rather than failing on the built-in
// script; what the library writes to standard error meanwhile comes once, after the summary, as
// it was written.
TEST_F(RunnerTest, TheLibrarysMarksAreGatheredAndShownAfterTheSummary) {
    Outcome r = run({"--scene", "res://levels/demo.tscn", "--frames", "30"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(line_starting(r.out, "input: "),
              "input: none (the built-in script's action 'move_right' is not in this game's input map)");
    std::vector<std::string> out = lines_of(r.out);
    ASSERT_FALSE(out.empty());
    const std::string label = "library's standard error: ";
    ASSERT_EQ(out.back().rfind(label, 0), 0u) << r.out;
    std::string marks = out.back().substr(label.size());
    // Marks as the library writes them: no line ends, nothing between them, the loader's among them.
    EXPECT_TRUE(std::regex_match(marks, std::regex(R"((![a-zA-Z_]+)+)"))) << marks;
    EXPECT_NE(marks.find("!loader"), std::string::npos);
    int labelled = 0;
    for (const std::string &l : out) labelled += l.find('!') != std::string::npos;
    EXPECT_EQ(labelled, 1) << r.out;
}

// A run that dies hands what it had gathered to its standard error first, so that nothing of what
// the library wrote before the end is lost.
TEST_F(RunnerTest, ARunThatDiesStillShowsWhatTheLibraryWrote) {
    std::string trace = dir + "/t.jsonl";
    // Killed once the trace shows that frames run: by then the library has written its marks.
    std::string cmd = std::string(PELKO_RUNNER) + " --scene res://levels/demo.tscn --frames 100000000 --trace " +
                      trace + " >" + dir + "/out.txt 2>" + dir + "/err.txt & pid=$!; " +
                      "for i in $(seq 1 1200); do [ -s " + trace + " ] && break; sleep 0.05; done; " +
                      "kill -ABRT $pid; for i in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done; " +
                      "kill -KILL $pid 2>/dev/null; wait $pid; echo $? >" + dir + "/status.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(read_text(dir + "/status.txt"), "134\n"); // the abort's own end, not a tidy exit
    std::string err = read_text(dir + "/err.txt");
    EXPECT_EQ(err.rfind("!", 0), 0u) << err;
    EXPECT_NE(err.find("!loader"), std::string::npos) << err;
}

// A long run rewrites a progress line on standard error when that is a terminal (as `script` gives
// it one), and writes none into a file.
TEST_F(RunnerTest, ALongRunShowsItsProgressOnlyOnATerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) to lend a terminal";
    std::string runner = std::string(PELKO_RUNNER) + " --frames 100000000";
    std::string typescript = dir + "/tty.txt", pid = dir + "/runner.pid";
    // The run is stopped by its id once its progress shows, or after half a minute.
    std::string cmd = "script -qfc \"" + runner + " >/dev/null & echo \\$! >" + pid + "; wait\" " + typescript +
                      " >/dev/null 2>&1 & for i in $(seq 1 600); do grep -q 'of 100000000' " + typescript +
                      " 2>/dev/null && break; sleep 0.05; done; kill $(cat " + pid + "); wait";
    std::system(cmd.c_str());
    EXPECT_TRUE(std::regex_search(read_text(typescript), std::regex(R"(\rpelko-run: frame \d+ of 100000000 \(\d+%\))")))
        << read_text(typescript);

    // Not a terminal: past the same second, nothing.
    std::string err = dir + "/err.txt";
    std::system((runner + " >/dev/null 2>" + err + " & pid=$!; sleep 2.5; kill $pid; wait").c_str());
    EXPECT_EQ(read_text(err).find("frame"), std::string::npos) << read_text(err);
}

// The summary names each distinct error with its count; --log writes every line of the log.
TEST_F(RunnerTest, TheEngineLogIsCountedInTheSummaryAndWrittenWholeByLog) {
    // The demo level with nodes of a class the engine does not know: each is an engine error.
    std::string level = read_text(std::string(PELKO_DATA_DIR) + "/levels/demo.tscn");
    for (const char *ghost : {"Ghost", "Wraith"})
        level += std::string("\n[node name=\"") + ghost + "\" type=\"NoSuchClass\" parent=\".\"]\n";
    std::string data = data_pack_with_level("haunted", level);
    std::string log_path = dir + "/engine.log";
    Outcome r = run({"--data", data, "--frames", "30", "--log", log_path});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    std::string head = line_starting(r.out, "engine log: ");
    ASSERT_TRUE(std::regex_match(head, m, std::regex(R"(engine log: (\d+) errors, (\d+) warnings \(the whole log is in (.*)\))")))
        << head;
    int errors = std::stoi(m[1]);
    EXPECT_GT(errors, 0);
    EXPECT_EQ(m[3], log_path);

    std::vector<std::string> log = lines_of(read_text(log_path));
    int logged_errors = 0;
    for (const std::string &l : log) logged_errors += l.rfind("error: ", 0) == 0;
    EXPECT_EQ(logged_errors, errors);

    // Each distinct line the summary shows is in the log as often as it says.
    int shown = 0;
    std::regex distinct(R"(^  (\d+)x ((?:error|warning): .*)$)");
    for (const std::string &l : lines_of(r.out)) {
        if (!std::regex_match(l, m, distinct)) continue;
        ++shown;
        EXPECT_EQ(std::count(log.begin(), log.end(), m[2].str()), std::stoi(m[1])) << l;
    }
    EXPECT_GT(shown, 0) << r.out;
    // The error the log holds most often is among them, with its count.
    std::map<std::string, int> counts;
    for (const std::string &l : log)
        if (l.rfind("error: ", 0) == 0) ++counts[l];
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto &x, const auto &y) { return x.second < y.second; });
    ASSERT_NE(most, counts.end());
    EXPECT_NE(r.out.find("  " + std::to_string(most->second) + "x " + most->first + "\n"), std::string::npos)
        << most->first << "\n" << r.out;

    // Without --log the summary says how to get the rest, if there is more.
    Outcome plain = run({"--data", data, "--frames", "30"});
    std::set<std::string> all_distinct;
    for (const std::string &l : log)
        if (l.rfind("error: ", 0) == 0 || l.rfind("warning: ", 0) == 0) all_distinct.insert(l);
    EXPECT_EQ(plain.out.find("--log FILE writes them all") != std::string::npos, all_distinct.size() > size_t(shown))
        << plain.out;
}

// The classes `--classes` lists: the ones the library registers now.
std::set<std::string> registered_classes(const std::string &listing) {
    std::set<std::string> names;
    // A row starts with a number, then the class name and a space: "12 Coin ..." would give Coin.
    // Lines of any other form are passed over.
    std::regex row(R"(^\d+ (\w+) )");
    for (const std::string &l : lines_of(listing)) {
        std::smatch m;
        if (std::regex_search(l, m, row)) names.insert(m[1]);
    }
    return names;
}

TEST_F(RunnerTest, TheDemoLevelAttachesEveryScriptThatExistsSoFar) {
    Outcome classes = run({"--classes"});
    ASSERT_EQ(classes.status, 0) << classes.err;
    std::set<std::string> registered = registered_classes(classes.out);
    // Makes sure that the listing was understood. With an empty set the check further down for
    // registered but unattached classes could never fail.
    ASSERT_TRUE(registered.count("PelkoNative")) << classes.out;

    Outcome r = run({"--frames", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::regex entry(R"(^  res://native/(\w+)\.gdns \(class '(\w+)'\)$)");
    int unattached = 0;
    // True while the loop is inside the list of unattached scripts. The heading switches it on,
    // lines indented by two spaces belong to the list, and the first other line switches it off,
    // so indented lines elsewhere in the output are ignored.
    bool listing = false;
    for (const std::string &l : lines_of(r.out)) {
        if (l.rfind("scripts not attached", 0) == 0) {
            listing = true;
            continue;
        }
        if (!listing || l.rfind("  ", 0) != 0) {
            listing = false;
            continue;
        }
        std::smatch m;
        // Only native classes can be missing: every script of the pack is compiled in.
        ASSERT_TRUE(std::regex_match(l, m, entry)) << l;
        // The script file and its class must share one name, as in Coin.gdns with class 'Coin'.
        EXPECT_EQ(m[1], m[2]);
        EXPECT_FALSE(registered.count(m[2])) << m[2] << " is registered but was not attached";
        ++unattached;
    }
    // An upper bound instead of an exact number, so the test keeps passing as more classes are
    // registered and the list gets shorter.
    EXPECT_LE(unattached, 24);
}

TEST_F(RunnerTest, ThePictureOfTheLevelCoversItsTiles) {
    Outcome r = run({"--frames", "30", "--png", dir + "/pictures"});
    ASSERT_EQ(r.status, 0) << r.err;
    eng::Ref<eng::Image> level = eng::load_png(dir + "/pictures/level.png");
    ASSERT_TRUE(level.is_valid()) << eng::Log::errors_text();
    // The demo level's tiles span 80 x 30 cells of 8 units, one pixel per unit.
    EXPECT_EQ(level->get_width(), 640);
    EXPECT_EQ(level->get_height(), 240);
}

// The map's pictures: one pixel per cell, and the composite shows the cells where the fog is cleared
// and the fog where it is not.
TEST_F(RunnerTest, TheMapPicturesAreItsLayersAndTheirComposite) {
    Outcome r = run({"--frames", "30", "--png", dir + "/pictures"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, eng::Ref<eng::Image>> layer;
    for (const char *name : {"map", "map_back", "map_static", "map_anim", "map_fog"}) {
        layer[name] = eng::load_png(dir + "/pictures/" + name + ".png");
        ASSERT_TRUE(layer[name].is_valid()) << name << eng::Log::errors_text();
        EXPECT_EQ(layer[name]->get_width(), 80) << name;
        EXPECT_EQ(layer[name]->get_height(), 30) << name;
    }
    int cleared = 0, fogged = 0;
    auto px = [](const eng::Ref<eng::Image> &i, size_t at) { return &i->pixels()[at]; };
    for (size_t at = 0; at < layer["map"]->pixels().size(); at += 4) {
        const uint8_t *fog = px(layer["map_fog"], at), *shown = px(layer["map"], at);
        bool objects = px(layer["map_static"], at)[3] || px(layer["map_anim"], at)[3];
        if (fog[3] == 255) {
            ++fogged;
            EXPECT_TRUE(std::equal(shown, shown + 4, fog)) << at / 4;
        } else if (fog[3] == 0 && !objects) {
            ++cleared;
            const uint8_t *back = px(layer["map_back"], at);
            EXPECT_TRUE(std::equal(shown, shown + 4, back)) << at / 4;
        }
    }
    // Around the player's start the map is uncovered, farther off it is not.
    EXPECT_GT(cleared, 0);
    EXPECT_GT(fogged, 0);
}

// Every unit, in the summary and in each trace line: name, place, health, whether it lives.
TEST_F(RunnerTest, TheSummaryAndTheTraceFollowEveryUnit) {
    std::string trace = dir + "/t.jsonl";
    Outcome r = run({"--frames", "300", "--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    // The follower and the player are units too, and so are the two enemies the controllers spawn.
    EXPECT_NE(r.out.find("units: 8, objects: "), std::string::npos) << r.out;

    std::regex row(R"(^  (\w+) at \((-?[0-9.]+), (-?[0-9.]+)\) health (\S+) (alive|dead)$)");
    std::vector<std::smatch> rows;
    std::vector<std::string> out = lines_of(r.out);
    for (const std::string &l : out) {
        std::smatch m;
        if (std::regex_match(l, m, row)) rows.push_back(m);
    }
    ASSERT_EQ(rows.size(), 8u) << r.out;
    const struct {
        const char *name;
        double health;
        bool alive;
    } expected[] = {{"Patroller", 3, true}, {"Caster", 2, true}, {"Follower", 5, true},
                    {"Patroller", 3, true}, {"Faller", 3, true}, {"Jumper", 3, true},
                    {"Victim", 0, false},   {"Player", 1, true}}; // two hits of the trap by then
    std::vector<json> lines = trace_of(trace);
    ASSERT_EQ(lines.size(), 301u);
    // The unit that dies stays listed: a plain unit is not removed. The enemies come on the first frame.
    ASSERT_EQ(lines.front().at("units").size(), 6u) << lines.front();
    ASSERT_EQ(lines.back().at("units").size(), 8u) << lines.back();
    const json &last = lines.back()["units"];
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i][1], expected[i].name);
        EXPECT_EQ(std::stod(rows[i][4]), expected[i].health);
        EXPECT_EQ(rows[i][5], expected[i].alive ? "alive" : "dead");
        // The trace's last line is the level the summary tells of.
        EXPECT_EQ(last[i].at("name"), expected[i].name);
        EXPECT_EQ(last[i].at("health").get<double>(), expected[i].health);
        EXPECT_EQ(last[i].at("alive"), expected[i].alive);
        EXPECT_NEAR(last[i].at("position")[0].get<double>(), std::stod(rows[i][2]), 0.05);
        EXPECT_NEAR(last[i].at("position")[1].get<double>(), std::stod(rows[i][3]), 0.05);
    }
    // The victim starts whole and alive where it stands.
    EXPECT_EQ(lines.front()["units"][4].at("alive"), true);
    EXPECT_GT(lines.front()["units"][4].at("health").get<double>(), 0);
    // Where they ended: the patroller on its ledge, the faller on the floor, the victim where it stood.
    EXPECT_EQ(rows[3][3], "112");
    EXPECT_EQ(rows[4][3], "200");
    EXPECT_EQ(rows[6][2], "540");
    EXPECT_EQ(rows[6][3], "200");
    // The characters tell their side and what they show, in both; plain units have no side.
    EXPECT_EQ(last[1].at("group"), "enemy");
    EXPECT_EQ(last[2].at("group"), "ally");
    EXPECT_EQ(last[3].at("group"), "enemy");
    EXPECT_EQ(last[3].at("shows"), "Walk") << "the ledge's patroller walks its ledge";
    EXPECT_TRUE(last[4].at("group").is_null());
    EXPECT_NE(r.out.find("\n    enemy, showing \"Walk\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n    ally, showing \""), std::string::npos) << r.out;
}

// ---- the picture, pixel by pixel ----

// 128 x 32: a floor and a wall, a spike tile, a lava tile, a walker going right, the player's start.
const char *const kTinyLevel = R"([gd_scene load_steps=4 format=2]

[ext_resource path="res://native/GameArea.gdns" type="Script" id=1]
[ext_resource path="res://scenes/units/walker.tscn" type="PackedScene" id=2]

[sub_resource type="TileSet" id=1]

[sub_resource type="TileSet" id=2]
non_solid_tiles = [ 1 ]

[node name="tiny" type="Node2D"]
script = ExtResource( 1 )
areaName = "tiny"

[node name="TileMap" type="TileMap" parent="."]
tile_set = SubResource( 1 )
cell_size = Vector2( 8, 8 )
format = 1
tile_data = PoolIntArray( 0, 0, 0, 65536, 0, 0, 131072, 0, 0, 131087, 5, 0, 196608, 0, 0, 196609, 0, 0, 196610, 0, 0, 196611, 0, 0, 196612, 0, 0, 196613, 0, 0, 196614, 0, 0, 196615, 0, 0, 196616, 0, 0, 196617, 0, 0, 196618, 0, 0, 196619, 0, 0, 196620, 0, 0, 196621, 0, 0, 196622, 0, 0, 196623, 0, 0 )

[node name="AnimMap" type="TileMap" parent="."]
tile_set = SubResource( 2 )
cell_size = Vector2( 8, 8 )
format = 1
tile_data = PoolIntArray( 65551, 1, 0 )

[node name="Npcs" type="Node2D" parent="."]

[node name="Walker" parent="Npcs" instance=ExtResource( 2 )]
position = Vector2( 12, 16 )

[node name="ExtraScript" parent="Npcs/Walker"]
speed = 32

[node name="StartingPosition" type="Position2D" parent="."]
position = Vector2( 72, 16 )
)";

// The help's legend: "#rrggbb" by what it marks.
std::map<std::string, std::string> legend_of(const std::string &help) {
    std::map<std::string, std::string> out;
    std::regex row(R"(^  (#[0-9a-f]{6})  (.+)$)");
    for (const std::string &l : lines_of(help)) {
        std::smatch m;
        if (std::regex_match(l, m, row)) out[m[2]] = m[1];
    }
    return out;
}

std::string hex_at(const eng::Ref<eng::Image> &image, double x, double y) {
    image->lock();
    eng::Color c = image->get_pixel(int(std::floor(x)), int(std::floor(y)));
    image->unlock();
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                  int(std::lround(c.b * 255)));
    return buf;
}

TEST_F(RunnerTest, ThePictureShowsWhatItsLegendSaysAndThePathsWalked) {
    std::map<std::string, std::string> legend = legend_of(run({"--help"}).out);
    ASSERT_GE(legend.size(), 10u);
    std::set<std::string> colours;
    for (const auto &e : legend) colours.insert(e.second);
    EXPECT_EQ(colours.size(), legend.size()) << "two marks share a colour";
    auto colour = [&](const std::string &what) {
        auto it = legend.find(what);
        return it == legend.end() ? "(no legend entry '" + what + "')" : it->second;
    };

    std::string data = data_pack_with_level("tiny", kTinyLevel);
    std::string trace = dir + "/t.jsonl";
    std::string input = file("walk.txt", "0-19 move_right\n");
    Outcome r = run({"--data", data, "--frames", "60", "--input", input, "--png", dir + "/p", "--png-every", "30",
                     "--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> lines = trace_of(trace);
    ASSERT_EQ(lines.size(), 61u);
    using Place = std::pair<double, double>;
    auto walker = [&](size_t frame) {
        for (const json &u : lines[frame]["units"])
            if (u.at("name") == "Walker") return Place(u["position"][0], u["position"][1]);
        ADD_FAILURE() << "no walker in " << lines[frame];
        return Place(-100, -100);
    };
    auto player = [&](size_t frame) {
        const json &at = lines[frame]["player"].at("position");
        return Place(at[0], at[1]);
    };
    auto [x0, y0] = walker(0);
    auto [x30, y30] = walker(30);
    auto [x60, y60] = walker(60);
    auto [p0x, p0y] = player(0);
    auto [px, py] = player(60);
    ASSERT_GT(x60 - x0, 16) << "the walker should walk right";

    eng::Ref<eng::Image> end = eng::load_png(dir + "/p/level.png");
    ASSERT_TRUE(end.is_valid());
    ASSERT_EQ(end->get_width(), 128);
    ASSERT_EQ(end->get_height(), 32);
    const struct {
        double x, y;
        const char *what;
    } pixels[] = {
        {4, 4, "solid tile"},                      // the wall's top cell
        {60, 28, "solid tile"},                    // the floor
        {124, 20, "spike tile (ids 5, 6, 13, 14)"}, // cell (15, 2)
        {124, 12, "\"AnimMap\" tile (lava)"},       // cell (15, 1)
        {60, 4, "background (no tile)"},
        {x0, y0, "unit's path"},                   // where the walker started
        {(x0 + x60) / 2, y0, "unit's path"},       // and on its way
        {x60, y60, "unit, where it ends (7x7 square)"},
        {p0x, p0y, "player's path"},               // where the player started
        {p0x + 2, p0y + 2, "starting position"},   // under the path
        {px + 3, py, "player, where it ends (7x7 outline)"},
    };
    ASSERT_GT(px - p0x, 8) << "the player should walk right";
    EXPECT_EQ(hex_at(end, (p0x + px) / 2, p0y), colour("player's path"));
    for (const auto &p : pixels) {
        SCOPED_TRACE(std::string(p.what) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(hex_at(end, p.x, p.y), colour(p.what));
    }

    // The pictures along the way show the path so far: at frame 30 the walker has not reached its end.
    for (const char *name : {"level_000000.png", "level_000030.png", "level_000060.png"})
        EXPECT_TRUE(std::filesystem::exists(dir + "/p/" + name)) << name;
    eng::Ref<eng::Image> half = eng::load_png(dir + "/p/level_000030.png");
    ASSERT_TRUE(half.is_valid());
    EXPECT_EQ(hex_at(half, x0, y0), colour("unit's path"));
    EXPECT_EQ(hex_at(half, x30, y30), colour("unit, where it ends (7x7 square)"));
    EXPECT_EQ(hex_at(half, x60 + 3, y60), colour("background (no tile)"));
    EXPECT_EQ(read_text(dir + "/p/level_000060.png"), read_text(dir + "/p/level.png"));
}

} // namespace

// ---- the golden run and the save round trip ----

namespace {

// "PREFIX FRAME: ... HASH" lines of a run's output, by frame.
std::map<int64_t, std::string> hashes(const std::string &out, const std::string &prefix) {
    std::map<int64_t, std::string> found;
    std::regex line("^" + prefix + R"( at frame (\d+): (?:store hash )?([0-9a-f]{16})$)");
    for (const std::string &l : lines_of(out)) {
        std::smatch m;
        if (std::regex_match(l, m, line)) found[std::stoll(m[1])] = m[2];
    }
    return found;
}

} // namespace

// The scripted play gives one state, to the bit, in every build: every unit's place, health and
// flags, every object's state, the clock and the saved-game store. The values along the way tell
// where a run that differs first went its own way.
TEST_F(RunnerTest, TheScriptedPlayEndsInTheGoldenState) {
    Outcome r = run({"--hash-every", "1000"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::map<int64_t, std::string> golden = {
        {0, "50a69144806bc3eb"},    {1000, "8672a8b953b69d98"}, {2000, "157967408aef47b6"},
        {3000, "00be85757cde115a"}, {3171, "b8fd1f9a63976907"},
    };
    EXPECT_EQ(hashes(r.out, "state hash"), golden) << r.out;
    EXPECT_EQ(line_starting(r.out, "state hash at frame 3171"), "state hash at frame 3171: " + golden.at(3171));
}

// Saved every 600 frames, the game is rebuilt from each save as a saved game loads from disk, in a
// fresh game, and saved again at once: the store is the one it was built from. The rebuilt game
// plays on from there, and its own next save rebuilds into itself as well.
TEST_F(RunnerTest, EverySaveOfTheScriptedPlayRebuildsIntoTheStoreItCameFrom) {
    std::string saves = dir + "/saves";
    std::filesystem::create_directories(saves);
    Outcome live = run({"--save-every", "600", "--save-dir", saves});
    ASSERT_EQ(live.status, 0) << live.err;
    std::map<int64_t, std::string> saved = hashes(live.out, "saved");
    ASSERT_EQ(saved.size(), 5u) << live.out; // frames 600 to 3000
    for (const auto &s : saved) {
        SCOPED_TRACE("saved at frame " + std::to_string(s.first));
        std::string again = dir + "/again_" + std::to_string(s.first);
        std::filesystem::create_directories(again);
        std::string from = std::to_string(s.first), to = std::to_string(s.first + 600);
        Outcome rebuilt = run({"--restore", saves + "/save_" + from + ".txt", "--from-frame", from, "--frames", to,
                               "--save-every", "600", "--save-dir", again});
        ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
        EXPECT_EQ(hashes(rebuilt.out, "restored"), (std::map<int64_t, std::string>{{s.first, s.second}})) << rebuilt.out;
        if (s.first + 600 > 3171) continue;
        std::map<int64_t, std::string> next = hashes(rebuilt.out, "saved");
        ASSERT_EQ(next.size(), 1u) << rebuilt.out;
        Outcome twice = run({"--restore", again + "/save_" + to + ".txt", "--from-frame", to, "--frames", to});
        ASSERT_EQ(twice.status, 0) << twice.err;
        EXPECT_EQ(hashes(twice.out, "restored"), next) << twice.out;
    }
}
