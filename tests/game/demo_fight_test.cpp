// The demo level's characters in a fight, with the library linked in: an enemy the controller
// spawned meets the player in melee, the allied follower takes it on, and it dies with its drop;
// the caster casts at the player when it comes near.

#include "DemoFixture.hpp"

#include <set>
#include <string>

using namespace testing_support;

namespace {

constexpr double kDelta = 1.0 / 60;

class DemoFightTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        level = area();
        ASSERT_NE(level, nullptr);
        tree->iteration(kDelta); // the controllers place their enemies on the first frame
        for (int f = 0; f < 40; ++f) tree->iteration(kDelta); // past their "Spawn"
    }
    eng::Node2D *node(const char *path) {
        return dynamic_cast<eng::Node2D *>(level->get_node_or_null(NodePath(path)));
    }
    eng::Node2D *level = nullptr;
};

} // namespace

TEST_F(DemoFightTest, TheAllyKillsTheEnemyThatHitsThePlayerAndItDropsItsCoin) {
    eng::Node2D *enemy = node("Enemies/Patroller");
    eng::Node2D *ally = node("Npcs/Follower");
    eng::Node2D *player = node("Player");
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(ally, nullptr);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(String(enemy->get_meta("group")), String("enemy"));
    uint64_t enemyId = enemy->get_instance_id();
    // The player and its ally walk up to the enemy on the floor.
    Vector2 at = enemy->get_position();
    player->set_position(Vector2(at.x - 14, at.y));
    ally->set_position(Vector2(at.x - 20, at.y));
    std::set<uint64_t> before;
    for (eng::Node *c : node("Pickups")->children()) before.insert(c->get_instance_id());
    // A coin that was not there before, 2 units above where the enemy fell.
    auto dropped = [&](Vector2 where) {
        for (eng::Node *c : node("Pickups")->children()) {
            auto *n = dynamic_cast<eng::Node2D *>(c);
            if (!before.count(c->get_instance_id()) && c->has_meta("type") &&
                String(c->get_meta("type")) == String("coin") && n && n->get_position() == where + Vector2(0, -2))
                return true;
        }
        return false;
    };
    float playerHealth = float(player->call("getHealth"));

    bool enemyAttacked = false, allyAttacked = false, died = false, drop = false;
    Vector2 fell;
    int frames = 0;
    for (; frames < 1800 && eng::ObjectDB::get(enemyId); ++frames) {
        tree->iteration(kDelta);
        if (!eng::ObjectDB::get(enemyId)) break;
        enemyAttacked = enemyAttacked || String(enemy->call("getCurrentAnimation")) == String("Attack");
        allyAttacked = allyAttacked || String(ally->call("getCurrentAnimation")) == String("Attack");
        if (!died && bool(enemy->call("isDead"))) {
            died = true;
            fell = enemy->get_position();
            drop = dropped(fell);
        }
    }
    EXPECT_TRUE(enemyAttacked) << "the enemy swung at the player";
    EXPECT_LT(float(player->call("getHealth")), playerHealth) << "and hit it";
    EXPECT_TRUE(allyAttacked) << "the ally fought beside it";
    EXPECT_TRUE(died);
    EXPECT_EQ(eng::ObjectDB::get(enemyId), nullptr) << "removed after its death, within " << frames << " frames";
    EXPECT_TRUE(drop) << "its coin dropped where it fell";
    EXPECT_TRUE(bool(ally->call("isAlive")));
}

TEST_F(DemoFightTest, TheCasterCastsAtThePlayerComingNear) {
    eng::Node2D *caster = node("Enemies/Caster");
    eng::Node2D *player = node("Player");
    ASSERT_NE(caster, nullptr);
    ASSERT_NE(player, nullptr);
    Vector2 at = caster->get_position();
    player->set_position(Vector2(at.x - 60, at.y));
    bool cast = false, spellFlew = false;
    for (int f = 0; f < 300 && !(cast && spellFlew); ++f) {
        tree->iteration(kDelta);
        cast = cast || bool(caster->call("isCasting"));
        for (eng::Node *c : level->children())
            for (eng::Node *s : c->children())
                if (s->has_meta("group") && String(s->get_meta("group")) == String("spellEnemy")) spellFlew = true;
    }
    EXPECT_TRUE(cast);
    EXPECT_TRUE(spellFlew) << "its fireball is in the area";
}
