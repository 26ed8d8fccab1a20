// Every registered method of a fully readied unit (services, area, player, behaviour script,
// damage area, platform), called by name with hostile arguments, with frames stepped between:
// the paths a unit without its children never reaches must hold as well.

#include "HostileValues.hpp"
#include "UnitFixture.hpp"

#include "runtime/Script.hpp"

#include <random>

using namespace testing_support;

namespace {

class UnitHostile : public UnitTest {
protected:
    std::vector<Variant> values(eng::Node *self) {
        return hostileValues(area, {self, area, tree->get_root(), player});
    }
    eng::Node2D *player = nullptr;
};

using ReadyUnitCases = RowTest<UnitHostile, const char *>;

TEST_P(ReadyUnitCases, AReadyUnitSurvivesEveryMethodWithHostileArguments) {
    eng::ScriptClass *cls = eng::ScriptRegistry::find("Unit");
    ASSERT_NE(cls, nullptr);
    const char *kind = GetParam();
    addWorld(2.0);
    addTiles(row(0, 40, 4));
    player = addPlayer(Vector2(60, 20));
    recorderOf(player)->answer("isPlayer", true);
    areaRec->answer("findPath", Variant(godot::PoolVector2Array()));
    auto *platform = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Platform"));
    area->add_child(platform);
    UnitKit kit;
    kit.animations = {kind, "Jump", "Idle"};
    kit.damageArea = true;
    kit.extraScript = true;
    kit.properties = {{"canSleep", true}};
    eng::Node2D *n = addUnit("U", Vector2(40, 26), kit);
    addUnit("Other", Vector2(80, 26));
    n->call("setPlatform", eng::from_object(platform));
    n->call("setOnPlatform", true);

    std::mt19937 rng(20261221);
    MarkCapture marks;
    for (const eng::ScriptMethod &m : cls->methods.items()) {
        SCOPED_TRACE(m.name);
        int arity = std::max(m.num_args, 0);
        callWithEveryValue([n] { return n; }, m.name, arity, values(n), rng);
        // Alive and out of its spawn, so that the frame step moves on whatever state is left.
        n->call("setHealth", 50.0);
        n->call("setSpawning", false);
        step(1);
    }
    step(8, 1.0 / 32);
    marks.take();
    EXPECT_EQ(n->get_parent(), area);
}

INSTANTIATE_TEST_SUITE_P(UnitHostile, ReadyUnitCases, ::testing::Values("Walk", "Fly"),
                         [](const auto &info) { return testName(info.param); });

} // namespace
