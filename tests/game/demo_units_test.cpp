// The demo level's units with the library linked in: an enemy patrols a ledge; the library's unit
// body under the data pack's walker script walks off another ledge and falls, jumps the lava pit,
// and one standing on the hazard spot is hurt every second until it dies.

#include "DemoFixture.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr double kDelta = 1.0 / 60;

// Where a unit was, frame by frame, from the level's start.
struct Track {
    std::vector<Vector2> at;
    float minX() const {
        float m = at.front().x;
        for (const Vector2 &p : at) m = std::min(m, p.x);
        return m;
    }
    float maxX() const {
        float m = at.front().x;
        for (const Vector2 &p : at) m = std::max(m, p.x);
        return m;
    }
    float maxY() const {
        float m = at.front().y;
        for (const Vector2 &p : at) m = std::max(m, p.y);
        return m;
    }
};

class DemoUnitsTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        level = area();
        ASSERT_NE(level, nullptr);
    }

    eng::Node2D *unit(const char *name) {
        return dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath((std::string("Npcs/") + name).c_str())));
    }
    static eng::Node *script(eng::Node *u) { return u->get_node_or_null(NodePath("ExtraScript")); }
    static std::vector<std::string> actions(eng::Node *u) {
        Array a = script(u)->call("getActions");
        std::vector<std::string> out;
        for (int i = 0; i < a.size(); ++i) out.push_back(String(a[i]).std_str());
        return out;
    }
    static std::string joined(const std::vector<std::string> &v) {
        std::string s;
        for (const std::string &e : v) s += e + "; ";
        return s;
    }

    // Plays `frames` frames, recording where each named unit stands after every one.
    std::vector<Track> play(const std::vector<const char *> &names, int frames) {
        std::vector<Track> tracks(names.size());
        for (int f = 0; f < frames; ++f) {
            tree->iteration(kDelta);
            for (size_t i = 0; i < names.size(); ++i)
                if (eng::Node2D *u = unit(names[i])) tracks[i].at.push_back(u->get_position());
        }
        return tracks;
    }

    eng::Node2D *level = nullptr;
};

} // namespace

// An action of the log ("land(233, 200)") split into its name and place; no place gives (0, 0).
struct Action {
    std::string name;
    float x = 0, y = 0;
};

Action parse(const std::string &entry) {
    Action a;
    size_t open = entry.find('(');
    a.name = entry.substr(0, open);
    if (open != std::string::npos) std::sscanf(entry.c_str() + open, "(%f, %f)", &a.x, &a.y);
    return a;
}

TEST_F(DemoUnitsTest, TheLevelHoldsItsWalkersAsUnitsWithTheirBehaviour) {
    for (const char *name : {"Patroller", "Faller", "Jumper", "Victim"}) {
        SCOPED_TRACE(name);
        eng::Node2D *u = unit(name);
        ASSERT_NE(u, nullptr);
        EXPECT_TRUE(bool(u->call("isUnit")));
        EXPECT_TRUE(bool(u->call("isAlive")));
        ASSERT_NE(script(u), nullptr);
        EXPECT_EQ(eng::to_object(u->call("getExtraScript")), script(u));
        EXPECT_EQ(u->call("get_collision_layer"), Variant(int64_t(8)));
        EXPECT_EQ(u->call("get_collision_mask"), Variant(int64_t(1)));
        // The patroller is a real enemy; the others are plain units under the walker script.
        bool enemy = std::string(name) == "Patroller";
        EXPECT_EQ(u->has_method("isNpc") && bool(u->call("isNpc")), enemy);
        if (enemy) EXPECT_EQ(String(u->get_meta("group")), String("enemy"));
    }
    EXPECT_EQ(double(unit("Victim")->call("getHealth")), 100.0);
    // The follower is an allied character.
    eng::Node2D *f = unit("Follower");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(bool(f->call("isNpc")));
    EXPECT_FALSE(bool(f->call("isEnemy")));
    EXPECT_EQ(String(f->get_meta("group")), String("ally"));
    EXPECT_TRUE(bool(f->call("isAlive")));
}

TEST_F(DemoUnitsTest, ThePatrollerTurnsAtBothEndsOfItsLedgeAndStaysOnIt) {
    Track t = play({"Patroller"}, 600)[0];
    eng::Node2D *u = unit("Patroller");
    // The ledge's tiles run from x 240 to 304, its top at y 120. The enemy's own ledge probes turn
    // it a few units short of each end, where the walker's turned it too.
    EXPECT_LT(t.minX(), 250);
    EXPECT_GT(t.maxX(), 294);
    EXPECT_GE(t.minX(), 240);
    EXPECT_LE(t.maxX(), 304);
    EXPECT_EQ(t.maxY(), 112);
    for (const Vector2 &p : t.at) ASSERT_EQ(p.y, 112) << "never left the ledge";
    EXPECT_TRUE(bool(u->call("isOnGround")));
    // Turns, read from the way it went: at both ends, over and over.
    int turns = 0;
    float way = 0;
    for (size_t i = 1; i < t.at.size(); ++i) {
        float dx = t.at[i].x - t.at[i - 1].x;
        if (dx == 0) continue;
        if (way != 0 && (dx > 0) != (way > 0)) ++turns;
        way = dx;
    }
    EXPECT_GE(turns, 3);
    // Driven by its behaviour script through the verbs.
    Dictionary verbs = script(u)->call("getVerbCounts");
    EXPECT_EQ(int(verbs.get("doPatrol", 0)), int(script(u)->call("getThinkCount")));
    EXPECT_GT(int(verbs.get("doPatrol", 0)), 500);
}

TEST_F(DemoUnitsTest, TheFallerWalksOffItsLedgeAndLandsOnTheFloorBelow) {
    Track t = play({"Faller"}, 240)[0];
    eng::Node2D *u = unit("Faller");
    std::vector<Action> log;
    for (const std::string &a : actions(u)) log.push_back(parse(a));
    auto fall = std::find_if(log.begin(), log.end(), [](const Action &a) { return a.name == "fall"; });
    ASSERT_NE(fall, log.end()) << joined(actions(u));
    ASSERT_NE(fall + 1, log.end());
    const Action &landing = *(fall + 1);
    EXPECT_EQ(landing.name, "land");
    // Off the ledge's end at x 216, from its top (y 152 standing) onto the floor (y 200 standing).
    EXPECT_GT(fall->x, 216);
    EXPECT_EQ(fall->y, 152);
    EXPECT_EQ(landing.y, 200);
    EXPECT_GT(landing.x, fall->x);
    EXPECT_EQ(t.at.front().y, 152);
    EXPECT_EQ(t.maxY(), 200);
    EXPECT_EQ(u->get_position().y, 200);
    // Falling, the height only grows.
    for (size_t i = 1; i < t.at.size(); ++i) EXPECT_GE(t.at[i].y, t.at[i - 1].y) << "frame " << i;
}

TEST_F(DemoUnitsTest, TheJumperCrossesTheLavaPitBothWaysWithoutSinking) {
    Track t = play({"Jumper"}, 600)[0];
    eng::Node2D *u = unit("Jumper");
    std::vector<Action> log;
    for (const std::string &a : actions(u)) log.push_back(parse(a));
    // The pit runs from x 400 to 440; a body 6 wide stands wholly beside it past 443 or before 397.
    int over = 0, back = 0;
    for (size_t i = 0; i + 1 < log.size(); ++i) {
        if (log[i].name != "jump") continue;
        EXPECT_EQ(log[i + 1].name, "land") << joined(actions(u));
        EXPECT_EQ(log[i + 1].y, 200);
        if (log[i].x < 400 && log[i + 1].x > 443) ++over;
        if (log[i].x > 440 && log[i + 1].x < 397) ++back;
    }
    EXPECT_GE(over, 2) << joined(actions(u));
    EXPECT_GE(back, 2) << joined(actions(u));
    EXPECT_EQ(int(script(u)->call("getJumpCount")), over + back);
    EXPECT_GT(t.maxX(), 443);
    // Never lower than the floor it jumps from: it did not sink into the lava.
    EXPECT_EQ(t.maxY(), 200);
}

TEST_F(DemoUnitsTest, TheHazardHurtsTheVictimEverySecondUntilItDies) {
    eng::Node2D *u = unit("Victim");
    eng::Node *hazard = level->get_node_or_null(NodePath("Objects/Hazard"));
    ASSERT_NE(hazard, nullptr);
    // Half a second into each second: the strike of that second has come, the next has not.
    std::vector<double> health;
    play({}, 30);
    for (int s = 0; s < 5; ++s) {
        play({}, 60);
        health.push_back(double(u->call("getHealth")));
    }
    EXPECT_EQ(health, (std::vector<double>{70, 40, 10, 0, 0}));
    EXPECT_TRUE(bool(u->call("isDead")));
    EXPECT_FALSE(bool(u->call("isAlive")));
    EXPECT_EQ(int(hazard->call("getHitCount")), 4);
    // A dead unit is struck no more; a plain unit is not removed when it dies, and stays put.
    play({}, 180);
    EXPECT_EQ(int(hazard->call("getHitCount")), 4);
    ASSERT_EQ(unit("Victim"), u);
    EXPECT_EQ(u->get_position(), Vector2(540, 200));
    std::vector<std::string> log = actions(u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "died(540, 200)");
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("died(540, 200)")), 1);
    // Nobody else stands within its reach.
    for (const char *name : {"Patroller", "Faller", "Jumper"}) EXPECT_TRUE(bool(unit(name)->call("isAlive"))) << name;
}

TEST_F(DemoUnitsTest, TheSameStartGivesTheSameWalk) {
    std::vector<const char *> names = {"Patroller", "Faller", "Jumper"};
    std::vector<Track> first = play(names, 300);
    std::vector<std::vector<std::string>> logs;
    for (const char *n : names) logs.push_back(actions(unit(n)));
    TearDown();
    SetUp();
    std::vector<Track> second = play(names, 300);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(actions(unit(names[i])), logs[i]);
        ASSERT_EQ(first[i].at.size(), second[i].at.size());
        for (size_t f = 0; f < first[i].at.size(); ++f) ASSERT_EQ(first[i].at[f], second[i].at[f]) << "frame " << f;
    }
}
