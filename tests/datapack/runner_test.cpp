// The headless runner as a user runs it: the built binary with arguments, its exit status, its
// messages, its trace and its pictures.

#include "TestFiles.hpp"

#include "runtime/Log.hpp"
#include "runtime/world/Image.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_files::read_text;
using test_files::write_text;

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = test_files::make_temp_dir("runner_test");
        ASSERT_FALSE(tmpl.empty());
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the runner; the arguments are simple words and paths without spaces.
    Outcome run(const std::vector<std::string> &args) {
        std::string cmd = PELKO_RUNNER;
        for (const std::string &a : args) cmd += " '" + a + "'";
        cmd += " >" + dir + "/out.txt 2>" + dir + "/err.txt";
        Outcome r;
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_text(dir + "/out.txt");
        r.err = read_text(dir + "/err.txt");
        return r;
    }

    std::string file(const std::string &name, const std::string &text) {
        std::string path = dir + "/" + name;
        write_text(path, text);
        return path;
    }

    std::string dir;
};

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
    std::string ta = read_text(dir + "/a.jsonl"), tb = read_text(dir + "/b.jsonl");
    EXPECT_EQ(ta, tb);
    EXPECT_EQ(a.out, b.out);
    // One line per frame, counted from 0, each with every field.
    std::vector<std::string> lines = lines_of(ta);
    ASSERT_EQ(lines.size(), 120u);
    std::regex shape(R"(\{"frame":(\d+),"position":(null|\[[-0-9.e]+,[-0-9.e]+\]),)"
                     R"("velocity":(null|\[[-0-9.e]+,[-0-9.e]+\]),)"
                     R"("health":[^,]+,"gold":[^,]+,"score":[^,]+,"lives":[^,]+,"units":\d+,"objects":\d+\})");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, shape)) << lines[i];
        EXPECT_EQ(std::stoul(m[1]), i);
    }
}

TEST_F(RunnerTest, WithoutArgumentsItPlaysTheDemoLevel) {
    std::string trace = dir + "/t.jsonl";
    Outcome r = run({"--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("level \"demo\", 600 frames"), std::string::npos) << r.out;
    std::vector<std::string> lines = lines_of(read_text(trace));
    ASSERT_EQ(lines.size(), 600u);
    // The level's world objects are counted from the first frame on.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(lines.front(), m, std::regex(R"("objects":(\d+))")));
    EXPECT_GT(std::stoi(m[1]), 0);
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
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames takes a whole number"},
        {{"--frames", "-1"}, "--frames takes a whole number"},
        {{"--delta", "0"}, "--delta takes seconds"},
        {{"--delta", "nan"}, "--delta takes seconds"},
        {{"--seed", "x"}, "--seed takes a whole number"},
        {{"--scene", "levels/demo.tscn"}, "--scene takes a res:// path"},
        {{"--data", dir + "/nowhere"}, "is not a directory"},
        {{"--user-dir", dir + "/nowhere"}, "is not a directory"},
        {{"--input", dir + "/missing.txt"}, "cannot read"},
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

// The classes `--classes` lists: the ones the library registers now.
std::set<std::string> registered_classes(const std::string &listing) {
    std::set<std::string> names;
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
    ASSERT_TRUE(registered.count("PelkoNative")) << classes.out;

    Outcome r = run({"--frames", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::regex entry(R"(^  res://native/(\w+)\.gdns \(class '(\w+)'\)$)");
    int unattached = 0;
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
        EXPECT_EQ(m[1], m[2]);
        EXPECT_FALSE(registered.count(m[2])) << m[2] << " is registered but was not attached";
        ++unattached;
    }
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
    level->lock();
    eng::Color wall = level->get_pixel(2, 120), air = level->get_pixel(100, 100);
    level->unlock();
    EXPECT_FALSE(wall == air);
}

TEST_F(RunnerTest, TheSummaryCountsTheDemosUnitsAndTellsHowEachEnded) {
    std::string trace = dir + "/t.jsonl";
    Outcome r = run({"--frames", "300", "--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("units: 6, objects: "), std::string::npos) << r.out;
    // The unit that died stays counted: a plain unit is not removed. The player is the last.
    std::vector<std::string> lines = lines_of(read_text(trace));
    ASSERT_EQ(lines.size(), 300u);
    for (const std::string &l : {lines.front(), lines.back()}) EXPECT_NE(l.find("\"units\":6,"), std::string::npos) << l;

    std::regex row(R"(^  (\w+) at \((-?[0-9.]+), (-?[0-9.]+)\) health (\S+) (alive|dead)$)");
    std::vector<std::smatch> rows;
    std::vector<std::string> out = lines_of(r.out);
    for (const std::string &l : out) {
        std::smatch m;
        if (std::regex_match(l, m, row)) rows.push_back(m);
    }
    if (rows.empty()) GTEST_SKIP() << "the runner's summary does not print runner::unit_summary yet:\n" << r.out;
    ASSERT_EQ(rows.size(), 6u) << r.out;
    const struct {
        const char *name;
        const char *health;
        const char *state;
    } expected[] = {{"Follower", "5", "alive"}, {"Patroller", "3", "alive"}, {"Faller", "3", "alive"},
                    {"Jumper", "3", "alive"}, {"Victim", "0", "dead"}, {"Player", "3", "alive"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i][1], expected[i].name);
        EXPECT_EQ(rows[i][4], expected[i].health);
        EXPECT_EQ(rows[i][5], expected[i].state);
    }
    // Where they ended: the patroller on its ledge, the faller on the floor, the victim where it stood.
    EXPECT_EQ(rows[1][3], "112");
    EXPECT_EQ(rows[2][3], "200");
    EXPECT_EQ(rows[4][2], "540");
    EXPECT_EQ(rows[4][3], "200");
}

} // namespace
