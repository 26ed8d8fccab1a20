// The demo level built and freed a hundred times, and the player dying and coming back a hundred
// times: the engine's object table settles (nothing made for one cycle outlives it), and under
// LeakSanitizer nothing made is lost.

#include "DemoFixture.hpp"

#include <algorithm>

using namespace testing_support;

namespace {

constexpr int kCycles = 100;

// The live objects after each cycle may differ by what is in flight (arrows, spawns), but the
// second half of the cycles may not reach past the first half's most, nor the table's slots grow.
class TableWatch {
public:
    void after(int cycle) {
        size_t live = eng::ObjectDB::count();
        if (cycle <= kCycles / 2) {
            firstMost_ = std::max(firstMost_, live);
            capacity_ = eng::ObjectDB::capacity();
        } else {
            secondMost_ = std::max(secondMost_, live);
        }
    }
    void expectSettled() const {
        EXPECT_LE(secondMost_, firstMost_);
        EXPECT_EQ(eng::ObjectDB::capacity(), capacity_);
    }

private:
    size_t firstMost_ = 0, secondMost_ = 0, capacity_ = 0;
};

class DemoCycles : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        tree->step(3, 1.0 / 64);
    }
    eng::Node2D *player() { return eng::to_object_as<eng::Node2D>(loader()->call("getPlayer")); }
};

} // namespace

TEST_F(DemoCycles, AHundredAreaBuildsAndFreesLeaveTheObjectTableAsItWas) {
    TableWatch table;
    for (int i = 1; i <= kCycles; ++i) {
        eng::Node *before = area();
        loader()->call("loadLevel", "demo");
        tree->step(3, 1.0 / 64);
        ASSERT_NE(area(), nullptr);
        ASSERT_NE(area(), before);
        table.after(i);
    }
    table.expectSettled();
}

TEST_F(DemoCycles, AHundredDeathsAndRespawnsLeaveTheObjectTableAsItWas) {
    TableWatch table;
    root()->get_node(NodePath("data"))->call("setGameData", "level", "demo"); // saved here: back on this level
    for (int i = 1; i <= kCycles; ++i) {
        SCOPED_TRACE(i);
        eng::Node2D *p = player();
        ASSERT_NE(p, nullptr);
        p->call("setLifes", 3.0);
        float deaths = float(p->get("deaths"));
        p->call("hit", 1000.0, Variant());
        int frames = 0;
        while (float(p->get("deaths")) == deaths && frames++ < 600) tree->step(1, 1.0 / 32);
        ASSERT_GT(float(p->get("deaths")), deaths) << "the player did not die";
        while (!bool(p->call("isAlive")) && frames++ < 1200) tree->step(1, 1.0 / 32);
        ASSERT_TRUE(bool(p->call("isAlive"))) << "the player did not come back";
        tree->step(2, 1.0 / 32);
        table.after(i);
    }
    table.expectSettled();
}
