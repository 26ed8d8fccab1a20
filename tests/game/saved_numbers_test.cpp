// Numbers read back from a saved game in the demo: a NaN, an infinity, a number past the range of
// an engine real or a string never reaches the player's position, health or counters, nor a
// moving platform's phase; the owner saves finite numbers again.

#include "DemoFixture.hpp"

#include "core/SavedValues.hpp"

#include <cmath>
#include <limits>

using namespace testing_support;

namespace {

// A NaN compares unequal even to itself, so the tests below ask std::isfinite and don't compare
// values.
const double kNaN = std::nan(""), kInf = std::numeric_limits<double>::infinity();

class SavedNumbers : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // Three frames let the demo get going before a test asks the loader for the player or the
        // area.
        tree->step(3, 1.0 / 64);
    }
    eng::Node *data() { return root()->get_node(NodePath("data")); }
    eng::Node2D *player() { return eng::to_object_as<eng::Node2D>(loader()->call("getPlayer")); }
};

bool finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// 1e300 and -1e39 are finite as doubles but lie beyond the largest float, about 3.4e38, so a check
// made before narrowing would let them through. The text and the array stand for values of the
// wrong type.
const Variant kHostile[] = {Variant(kNaN), Variant(kInf), Variant(-kInf), Variant(1e300), Variant(-1e39),
                            Variant("12"), Variant(Array())};

} // namespace

TEST(SavedNumber, OnlyFiniteNumbersWithinTheRangeOfARealAreRead) {
    // The largest float itself is still accepted, so the limit belongs to the range.
    const float most = std::numeric_limits<float>::max();
    struct Case {
        Variant value;
        bool read;
    };
    // Types are not converted: the text "3" and the boolean true are turned down although both
    // could be read as numbers, while the integer 3 is taken.
    const Case cases[] = {{Variant(3), true},        {Variant(-2.5), true},      {Variant(double(most)), true},
                          {Variant(kNaN), false},    {Variant(kInf), false},     {Variant(1e300), false},
                          {Variant(-1e39), false},   {Variant("3"), false},      {Variant(true), false},
                          {Variant(), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(String(c.value).std_str());
        // A value to recognise: a refused read has to leave the caller's default standing.
        double out = 42;
        EXPECT_EQ(pelko::savedNumber(c.value, out), c.read);
        if (!c.read) EXPECT_EQ(out, 42); // untouched
    }
}

TEST_F(SavedNumbers, AStoredPositionOfNoUsableNumbersCountsAsNone) {
    eng::Node2D *p = player();
    ASSERT_NE(p, nullptr);
    Vector2 start = eng::to_object_as<eng::Node2D>(loader()->call("getAreaScript"))->call("getStartingPosition");
    for (const Variant &bad : kHostile) {
        SCOPED_TRACE(String(bad).std_str());
        // Only x is bad, and y is a usable 20. The whole position is dropped even so, since mixing
        // a stored y with the start's x would put the player somewhere it never was.
        data()->call("setGameData", "position_x", bad);
        data()->call("setGameData", "position_y", 20.0);
        // Moved away first, so that a load which does nothing can't pass for a return to the
        // start.
        p->set_position(Vector2(1, 1));
        p->call("loadData", true); // respawning: the stored position, else the area's start
        EXPECT_EQ(p->get_position(), start);
    }
    // y still holds the 20 stored in the last round of the loop, so mending x is enough to get
    // (30, 20) back.
    data()->call("setGameData", "position_x", 30.0);
    p->call("loadData", true);
    EXPECT_EQ(p->get_position(), Vector2(30, 20));
}

TEST_F(SavedNumbers, ThePlayersRecordAndAPlatformsPhaseSaveFiniteNumbersAgain) {
    eng::Node2D *p = player();
    eng::Node *platform = area()->get_node_or_null(NodePath("Objects/Platform"));
    ASSERT_TRUE(p && platform);
    String platformKey = platform->call("getSaveName");
    for (const Variant &bad : kHostile) {
        SCOPED_TRACE(String(bad).std_str());
        Dictionary record;
        // All counters are spoiled together, so one that slips through shows up in the record
        // saved below.
        for (const char *key : {"healthPoints", "air", "shurikens", "gold", "score", "lifes", "deaths", "sacredStones"})
            record[key] = bad;
        data()->call("setGameData", "player", record);
        p->call("loadData", false);
        Dictionary phase;
        phase["position_x"] = bad;
        phase["position_y"] = bad;
        phase["accum"] = bad;
        data()->call("setGameData", platformKey, phase);
        platform->call("loadData");
        // Running the game between loading and saving gives an accepted bad number the chance to
        // spread, such as from the platform's phase into its position.
        tree->step(2, 1.0 / 32);

        p->call("saveData", false);
        Dictionary saved = data()->call("getGameData", "player");
        Array values = saved.values();
        // Other types are skipped, since an integer is finite by nature and the check is about
        // reals.
        for (int i = 0; i < values.size(); ++i)
            if (values[i].get_type() == Variant::REAL) EXPECT_TRUE(std::isfinite(double(values[i]))) << i;
        EXPECT_TRUE(finite(p->get_position()));
        platform->call("saveData");
        Dictionary again = data()->call("getGameData", platformKey);
        EXPECT_TRUE(std::isfinite(double(again["accum"])));
        EXPECT_TRUE(finite(Vector2(float(again["position_x"]), float(again["position_y"]))));
    }
}
