// Arrow traps and sea mines: burst timing and the arrows they configure, the mine's warning, fuse,
// countdown, drift and burst into spikes, their saved state, and casters that must make nothing.

#include "WorldFixture.hpp"

#include "runtime/world/Audio.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <tuple>

using namespace testing_support;

namespace {

// What arrowTrap builds. A default kit gives a complete trap, and switching off one of the two
// flags leaves out the child of that kind, which the tests of stopped readiness use.
struct TrapKit {
    const char *name = "Trap1";
    Vector2 position{40, 20};
    Vector2 scale{1, 1};
    // Set before the trap joins its parent, so values such as startEnabled and startCycle are in
    // place by the time the trap enters the tree.
    std::vector<std::pair<const char *, Variant>> properties;
    bool castPosition = true;
    bool soundPlayer = true;
};

struct MineKit {
    const char *name = "Mine1";
    Vector2 position{40, 20};
    bool spawnAnimation = false; // a long "Spawn" playing from the start
};

// Builds casters and reads their work back from the recorders. Recorder::log() is shared by the
// nodes of a test, so a test that counts from a certain moment clears it first.
class TrapProjectiles : public WorldTest {
protected:
    // Services and a level whose Objects the test fills before the level enters the tree.
    eng::Node2D *level(const std::function<void(eng::Node *objects)> &fill) {
        addServices();
        eng::Node2D *l = makeLevel(LevelSpec{});
        fill(l->get_node(NodePath("Objects")));
        return enterLevel(l);
    }
    static eng::Node2D *arrowTrap(eng::Node *objects, const TrapKit &kit = {}) {
        auto *t = dynamic_cast<eng::Node2D *>(makeNode("Node2D", kit.name, "ArrowTrap"));
        t->set_position(kit.position);
        t->set_scale(kit.scale);
        // One caller passes root(), where the add_child at the end brings the trap into the tree
        // at once. Properties and children therefore have to be complete before that call.
        for (auto &p : kit.properties) t->set(p.first, p.second);
        if (kit.castPosition) {
            auto *at = dynamic_cast<eng::Node2D *>(makeNode("Position2D", "SpellCastPosition"));
            // The offset is unequal on the two axes so that a mirrored or scaled trap shows in the
            // arrow's start: with scale (-2, 1) it becomes (-16, -2).
            at->set_position(Vector2(8, -2));
            t->add_child(at);
        }
        if (kit.soundPlayer) t->add_child(makeNode("AudioStreamPlayer2D", "SamplePlayer2D"));
        objects->add_child(t);
        return t;
    }
    static eng::Node2D *seaMine(eng::Node *objects, const MineKit &kit = {}) {
        auto *m = dynamic_cast<eng::Node2D *>(makeNode("Node2D", kit.name, "SeaMine"));
        m->set_position(kit.position);
        eng::Node *anim = makeNode("AnimationPlayer", "AnimationPlayer");
        // Both animations last 100 s, far longer than the 3 s countdown run against Spawn, so that
        // one is still playing when the countdown ends and Explode is still current when a test
        // asks.
        for (const char *a : {"Spawn", "Explode"}) {
            eng::Object *res = eng::ClassDB::instantiate("Animation");
            res->call("set_length", 100.0);
            anim->call("add_animation", a, eng::from_object(res));
        }
        m->add_child(anim);
        // A recorder takes the place of the sound player, so that plays() can read the name of the
        // sound from the first argument of each play call.
        m->add_child(makeRecorder("Node2D", "SamplePlayer2D"));
        m->add_child(makeNode("Sprite", "Sprite"));
        m->add_child(makeNode("Area2D", "Area2D"));
        m->add_child(makeNode("Area2D", "CloseArea2D"));
        objects->add_child(m);
        // Under level() this runs before the level enters the tree, so the mine finds Spawn
        // already playing when it gets there.
        if (kit.spawnAnimation) anim->call("play", "Spawn");
        return m;
    }
    // The name matters: the burst test sends in bodies called "Walker" and "player" and the mine
    // ignores both, while this one sets it off.
    eng::Node *playerBody() {
        eng::Node *p = makeRecorder("KinematicBody2D", "Player");
        root()->add_child(p);
        return p;
    }
    // The projectiles the casters made: every recording arrow or spike logs its setSpeed once.
    static int made(const char *projectile) {
        int n = 0;
        // The whole entry has to match, so "Arrow.setPosition" adds nothing. Because the log is
        // read and not the tree, a projectile that has since been freed still counts, until the
        // log is cleared.
        for (const std::string &e : Recorder::log()) n += e == std::string(projectile) + ".setSpeed" ? 1 : 0;
        return n;
    }
    // The projectiles now in the tree, in the order they were added.
    std::vector<eng::Node *> inTree(const char *prefix) {
        std::vector<eng::Node *> out;
        // The walk visits a node before its children and takes children in their order, so
        // projectiles in one container come out oldest first. The lambda calls itself through the
        // std::function, hence the capture by reference.
        std::function<void(eng::Node *)> walk = [&](eng::Node *n) {
            // The text may stand anywhere in the name, since the engine alters the names of
            // siblings that would otherwise be equal. Asking for a recorder keeps out ordinary
            // nodes whose names happen to contain it.
            if (n->get_name().std_str().find(prefix) != std::string::npos && recorderOf(n)) out.push_back(n);
            for (eng::Node *c : n->children()) walk(c);
        };
        walk(root());
        return out;
    }
    static Recorder *mineSound(eng::Node *mine) { return recorderOf(mine->get_node(NodePath("SamplePlayer2D"))); }
    static int plays(eng::Node *mine, const char *sound) {
        int n = 0;
        for (const auto &args : mineSound(mine)->argsOf("play")) n += String(args[0]) == String(sound) ? 1 : 0;
        return n;
    }
    // This is the sprite's own alpha, which the warning blink changes. A mine saved as used is
    // hidden through the modulate of the mine itself, and that does not show here.
    static float spriteAlpha(eng::Node *mine) {
        return dynamic_cast<eng::CanvasItem *>(mine->get_node(NodePath("Sprite")))->get_modulate().a;
    }
    static String animation(eng::Node *obj) {
        return String(obj->get_node(NodePath("AnimationPlayer"))->call("get_current_animation"));
    }
    // Frames of `dt` until a 32-bit sum of them first reaches `seconds`, as the game's timers count.
    static int framesToReach(float seconds, float dt) {
        float t = 0;
        int n = 0;
        // Summing in float repeats the rounding of a float timer, which a division would not. With
        // 1/64 s the sums are exact and 2.0 s takes 128 frames; with 1/60 s rounding may move the
        // result by a frame.
        while (t < seconds) {
            t += dt;
            ++n;
        }
        return n;
    }
    // Frames of `dt` until a 32-bit countdown from `seconds` first reaches 0.
    static int framesToRunDown(float seconds, float dt) {
        int n = 0;
        // Kept apart from framesToReach because subtracting rounds differently from adding. For
        // 0.1 s at 1/64 s, six frames leave 0.00625 and the seventh goes below 0, so the answer is
        // 7.
        for (float left = seconds; left > 0; left -= dt) ++n;
        return n;
    }
};

// ---- arrow traps ----

TEST_F(TrapProjectiles, ArrowsLeaveInBurstsOfThreeOneBurstEveryCycle) {
    eng::Node2D *trap = nullptr;
    level([&](eng::Node *objects) { trap = arrowTrap(objects); });
    std::vector<int> frames; // the frames that shot an arrow
    // 230 frames reach past the last arrow of the second burst at 222 and stop well before the
    // third burst, whose first arrow would leave at 290.
    for (int frame = 1; frame <= 230; ++frame) {
        int before = made("Arrow");
        // 1/64 has an exact binary form, so exact frame numbers can be expected. 96 frames make
        // 1.5 s, frame 97 starts the burst and frame 98 shoots; 13 more frames gather 0.203 s, and
        // the next arrow leaves at 112.
        step(1, 1.0 / 64);
        if (made("Arrow") > before) frames.push_back(frame);
    }
    // 1.5 s of frames, then the burst starts; its first arrow leaves one frame later, the others
    // once 0.2 s have gathered since the last; the next burst starts 1.5 s after this one did.
    EXPECT_EQ(frames, (std::vector<int>{98, 112, 126, 194, 208, 222}));
    auto *sound = dynamic_cast<eng::AudioStreamPlayer2D *>(trap->get_node(NodePath("SamplePlayer2D")));
    // The frame list notes a frame once however many arrows left in it. Six plays confirm that
    // there was one shot for each of the six frames.
    EXPECT_EQ(sound->voice().play_count, 6);
    EXPECT_EQ(sound->get_attenuation(), 2.0);
    EXPECT_EQ(sound->get_max_distance(), 480.0); // the loader's scale 1 × its base width
}

TEST_F(TrapProjectiles, AtSixtyFramesASecondArrowsKeepTheirSpacing) {
    level([&](eng::Node *objects) { arrowTrap(objects); });
    const double dt = 1.0 / 60;
    std::vector<double> times;
    // 320 frames are about 5.33 s. Bursts begin to shoot near 1.53, 3.03 and 4.53 s and a fourth
    // would near 6.03 s, which makes nine arrows.
    for (int frame = 1; frame <= 320; ++frame) {
        int before = made("Arrow");
        step(1, dt);
        if (made("Arrow") > before) times.push_back(frame * dt);
    }
    ASSERT_EQ(times.size(), 9u);
    EXPECT_NEAR(times[0], 1.5 + 2 * dt, dt + 1e-9); // the frame after the one that found 1.5 s
    for (size_t burst = 0; burst < 3; ++burst) {
        for (size_t i = 1; i < 3; ++i) {
            double gap = times[burst * 3 + i] - times[burst * 3 + i - 1];
            EXPECT_GE(gap, 0.2 - 1e-9);
            // The upper bound leaves room for two frames: the one that completes the 0.2 s and the
            // one after it that shoots. Exact frame numbers are not used because 1/60 is rounded.
            EXPECT_LE(gap, 0.2 + 2 * dt);
        }
        // Measured from first arrow to first arrow, so the delay between the start of a burst and
        // its first shot cancels out and the plain 1.5 s cycle remains.
        if (burst > 0) EXPECT_NEAR(times[burst * 3] - times[burst * 3 - 3], 1.5, dt + 1e-9);
    }
}

TEST_F(TrapProjectiles, EachArrowIsConfiguredFromTheTrapAndGivenToTheArea) {
    eng::Node2D *trap = nullptr;
    TrapKit kit;
    kit.scale = Vector2(-2, 1); // a mirrored trap shoots from its mirrored spot
    kit.properties = {{"arrowSpeed", Vector2(90, -5)}, {"maxDist", 64.0}};
    level([&](eng::Node *objects) { trap = arrowTrap(objects, kit); });
    Recorder::log().clear();
    // Casting directly skips the cycle and the burst, so exactly one arrow exists and no frame has
    // to pass.
    trap->call("castSpell");
    std::vector<eng::Node *> arrows = inTree("Arrow");
    ASSERT_EQ(arrows.size(), 1u);
    eng::Node *arrow = arrows[0];
    // The whole list is compared, so an additional call, a missing one or a change of order fails
    // here.
    EXPECT_EQ(Recorder::callsTo("Arrow"),
              (std::vector<std::string>{"setSpeed", "setPosition", "set_scale", "setMaxDist"}));
    Recorder *r = recorderOf(arrow);
    EXPECT_EQ(r->argsOf("setSpeed")[0], (std::vector<Variant>{Variant(90.0), Variant(-5.0)}));
    // The cast position (8, -2) times the scale (-2, 1) is (-16, -2), added to the trap's (40,
    // 20): the arrow starts at (24, 18).
    EXPECT_EQ(Vector2(r->argsOf("setPosition")[0][0]), Vector2(40 - 16, 20 - 2));
    EXPECT_EQ(Vector2(r->argsOf("set_scale")[0][0]), Vector2(-2, 1));
    EXPECT_EQ(double(r->argsOf("setMaxDist")[0][0]), 64.0);
    EXPECT_EQ(String(arrow->get_meta("group")), String("spellEnemy"));
    EXPECT_NE(arrow->get_parent(), trap->get_parent()) << "it flies in the area's own container";
}

TEST_F(TrapProjectiles, ADisabledTrapShootsOnlyOnceEnabledAndEnableRestartsTheCycle) {
    eng::Node2D *trap = nullptr;
    TrapKit kit;
    kit.properties = {{"startEnabled", false}, {"startCycle", 1.0}};
    level([&](eng::Node *objects) { trap = arrowTrap(objects, kit); });
    EXPECT_FALSE(trap->is_physics_processing());
    // 200 frames are over 3 s, enough for two bursts if the cycle were running.
    step(200, 1.0 / 64);
    // The order for a burst is accepted while the trap is disabled, but it waits: shooting happens
    // in the physics step, which is switched off. The pending burst is released by enable() below.
    trap->call("doCast");
    step(64, 1.0 / 64);
    EXPECT_EQ(made("Arrow"), 0);

    trap->call("enable");
    EXPECT_TRUE(trap->is_physics_processing());
    step(1, 1.0 / 64);
    EXPECT_EQ(made("Arrow"), 1) << "the burst doCast started";
    // From startCycle 1.0, the next burst starts after 0.5 s and shoots a frame later.
    step(32, 1.0 / 64);
    // Counted from enable(), the doCast burst shot at frames 1, 15 and 29. Frame 33 found the
    // cycle at 1.5 s and started the next burst, so the fourth arrow belongs to frame 34.
    EXPECT_EQ(made("Arrow"), 3);
    step(1, 1.0 / 64);
    EXPECT_EQ(made("Arrow"), 4);

    trap->call("disable");
    EXPECT_FALSE(trap->is_physics_processing());
}

TEST_F(TrapProjectiles, TheBurstStateIsSavedAndReadBackOnlyWhenAsked) {
    eng::Node2D *trap = nullptr;
    eng::Node2D *l = level([&](eng::Node *objects) { trap = arrowTrap(objects); });
    // The first arrow left at frame 98 and the second is due at 112, so frame 110 falls in the
    // middle of the wait between them.
    step(110, 1.0 / 64); // one arrow of the first burst is out
    trap->call("saveData");
    Dictionary saved = services.data->call("getGameData", String(trap->call("getSaveName")));
    EXPECT_EQ(saved.keys().size(), 3);
    // The cycle began again at frame 97 and counted that frame as well: 97 to 110 are 14 frames.
    EXPECT_EQ(double(saved["cycle"]), 14.0 / 64);
    // The timer went back to 0 with the arrow at frame 98, so it holds frames 99 to 110, which are
    // 12.
    EXPECT_EQ(double(saved["castTimer"]), 12.0 / 64);
    EXPECT_EQ(saved["castCount"].get_type(), Variant::INT);
    EXPECT_EQ(int(saved["castCount"]), 2);
    // The old level has to be gone before its successor is built. The record outlives it, because
    // it is kept by the data service.
    l->queue_free();
    step();

    Recorder::log().clear();
    eng::Node2D *again = nullptr;
    // The lambda is called on the spot, so the new trap already hangs below Objects when
    // enterLevel receives the level. Its default kit gives it the name under which the first trap
    // was saved.
    enterLevel([&] {
        eng::Node2D *fresh = makeLevel(LevelSpec{});
        again = arrowTrap(fresh->get_node(NodePath("Objects")));
        return fresh;
    }());
    again->call("loadData");
    // The first frame lifts the timer from 12/64 to 13/64, past 0.2 s, and the second one shoots.
    // These are the same two frames that lead from 110 to 112 in an unbroken run.
    step(2, 1.0 / 64);
    EXPECT_EQ(made("Arrow"), 1) << "the second arrow, on time";

    // Read back as saved games keep numbers (reals), and never from a record of the wrong shape.
    struct Case {
        const char *what;
        Variant stored;
        int arrowsInTwoFrames;
    };
    // Takes Variants so that a row can store a field with the wrong type while the three keys stay
    // right.
    auto rec = [](Variant c, Variant t, Variant n) {
        Dictionary d;
        d["cycle"] = c;
        d["castTimer"] = t;
        d["castCount"] = n;
        return Variant(d);
    };
    const Case cases[] = {
        {"whole count as a real", rec(0.25, 0.5, 3.0), 1},
        {"not a dictionary", Variant("cycle"), 0},
        {"strings", rec("0.25", "0.5", "3"), 0},
        // The count is left as it was (two to go), so the timer read beside it shoots one arrow.
        {"a count that is not whole", rec(0.25, 0.5, -2.5), 1},
        {"a count out of range", rec(0.25, 0.5, -1e12), 1},
        {"not numbers", rec(NAN, INFINITY, NAN), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        services.data->call("setGameData", String(again->call("getSaveName")), c.stored);
        again->call("disable");
        again->call("enable"); // cycle back at 0, the burst state left as loadData finds it
        again->call("doCast");
        // This leaves the timer near 0 with two arrows to go, so two further frames cannot reach
        // 0.2 s by themselves. An arrow after loadData therefore proves that the stored 0.5 was
        // taken, and the next needs a new 0.2 s, hence 1 and not 2.
        step(3, 1.0 / 64); // the doCast burst's first arrow
        Recorder::log().clear();
        again->call("loadData");
        step(2, 1.0 / 64);
        EXPECT_EQ(made("Arrow"), c.arrowsInTwoFrames);
    }
}

// One way for a trap to be incomplete. The four flags say what is present, and marks is a piece of
// the text that the trap must leave behind while it enters the tree.
struct TrapWhoseRow {
    const char *what;
    bool castPosition, soundPlayer, arrowScene, area;
    const char *marks;
};

const TrapWhoseRow kTrapWhoseRows[] = {
    {"no cast position", false, true, true, true, "!spellCastPosition"},
    {"no sound player", true, false, true, true, "!samplePlayer"},
    {"no arrow scene", true, true, false, true, "!spell.is_valid()"},
    {"no area", true, true, true, false, "!spawn"},
};

using TrapWhoseRows = RowTest<TrapProjectiles, TrapWhoseRow>;

TEST_P(TrapWhoseRows, ATrapWhoseReadyStoppedOrThatStandsInNoAreaMakesNoArrow) {
    const TrapWhoseRow &r = GetParam();
    // Under this root the arrow scene cannot be loaded. It has to be switched before the trap
    // enters the tree, because the failed load is expected among the marks captured there.
    if (!r.arrowScene) eng::set_resource_root(std::string(PELKO_TEST_FIXTURES) + "/units");
    addServices();
    TrapKit kit;
    kit.castPosition = r.castPosition;
    kit.soundPlayer = r.soundPlayer;
    eng::Node2D *trap = nullptr;
    MarkCapture marks;
    if (r.area) {
        eng::Node2D *l = makeLevel(LevelSpec{});
        trap = arrowTrap(l->get_node(NodePath("Objects")), kit);
        enterLevel(l);
    } else {
        // Directly below root there is no level and so no area. The trap is in the tree as soon as
        // this call returns, with the capture already running.
        trap = arrowTrap(root(), kit);
    }
    std::string m = marks.take();
    EXPECT_NE(m.find(r.marks), std::string::npos) << m;
    step(200, 1.0 / 64);
    trap->call("doCast");
    // Three ways to shoot are tried: the trap's own cycle over 200 frames, a burst ordered by
    // doCast, and a direct cast. The 20 frames that follow give the ordered burst time to shoot.
    trap->call("castSpell");
    step(20, 1.0 / 64);
    EXPECT_EQ(made("Arrow"), 0);
}

INSTANTIATE_TEST_SUITE_P(TrapProjectiles, TrapWhoseRows, ::testing::ValuesIn(kTrapWhoseRows), ByWhat());

TEST_F(TrapProjectiles, AnArrowTheAreaDoesNotTakeIsFreedNotLeftBehind) {
    addServices();
    Recorder *areaRec = nullptr;
    // This area records addSpell but does not adopt the arrow, so the arrow is left without a
    // parent and its caster has to dispose of it.
    eng::Node *area = makeRecorder("Node2D", "Area", &areaRec);
    root()->add_child(area);
    services.loader->call("setCurrentArea", eng::from_object(area));
    eng::Node2D *trap = arrowTrap(root());
    trap->call("castSpell");
    ASSERT_EQ(areaRec->count("addSpell"), 1);
    // Kept as a Variant and not as a pointer: to_object gives null once the object is freed,
    // whereas a raw pointer would dangle after the step.
    Variant arrow = areaRec->argsOf("addSpell")[0][0];
    ASSERT_NE(eng::to_object(arrow), nullptr);
    step();
    EXPECT_EQ(eng::to_object(arrow), nullptr);
}

// ---- sea mines ----

// The frame deltas the mine's clocks are run at.
const float kMineDeltas[] = {1.0f / 60, 0.05f, 1.0f / 64};
// Rounding is needed because 1 / dt in float can land just below the whole number, which the int
// conversion would cut to 59. The result has letters and digits alone, as test names require.
std::string fpsName(float dt) { return std::to_string(int(std::lround(1 / dt))) + "fps"; }

class SeaMineTimes : public TrapProjectiles, public ::testing::WithParamInterface<float> {
protected:
    float dt() const { return GetParam(); }
};

// A delta and one more choice, each pair on a fresh fixture.
template <class T>
class SeaMineTimesAnd : public TrapProjectiles, public ::testing::WithParamInterface<std::tuple<float, T>> {
protected:
    // The base class depends on T, so GetParam is found only through this->.
    float dt() const { return std::get<0>(this->GetParam()); }
    T choice() const { return std::get<1>(this->GetParam()); }
};
using SeaMineSpawning = SeaMineTimesAnd<bool>; // with the spawn animation playing or not
using SeaMineDrift = SeaMineTimesAnd<float>;   // drifting right (1) or left (-1)

TEST_P(SeaMineTimes, ThePlayerNearHearsABeepEveryHalfSecondUntilTheFuseExplodesTheMine) {
    eng::Node2D *mine = nullptr;
    Recorder *controller = nullptr;
    level([&](eng::Node *objects) { mine = seaMine(objects); });
    eng::Node *c = makeRecorder("Node", "Controller", &controller);
    root()->add_child(c);
    mine->call("setController", eng::from_object(c));
    // The signal handler is called directly, so the fuse starts at a known moment and the first
    // step is frame 1 of the 2 s.
    mine->call("_onBodyEnter", eng::from_object(playerBody()));

    const int explodeAt = framesToReach(2.0f, dt());
    int beeps = 0;
    // The inner steps advance frame too, so the loop leaves off exactly one frame before the
    // explosion. The last beep comes at 1.5 s and its blink is over long before 2.0 s.
    for (int frame = 1; frame < explodeAt; ++frame) {
        step(1, dt());
        int now = plays(mine, "SeaMineWarn");
        if (now > beeps) {
            beeps = now;
            // The blink hides the sprite from the next frame and shows it again once its 0.1 s
            // have run out, also when they run out at exactly 0.
            step(1, dt());
            ++frame;
            EXPECT_EQ(spriteAlpha(mine), 0) << "frame " << frame;
            int hidden = 1;
            // The limit of 20 frames ends the test with a failure if the sprite stays hidden,
            // where it would otherwise run on without end.
            while (spriteAlpha(mine) == 0 && hidden < 20) {
                step(1, dt());
                ++frame, ++hidden;
            }
            EXPECT_EQ(spriteAlpha(mine), 1) << "frame " << frame;
            // The count includes the frame that shows the sprite again. At 1/64 s the sprite is
            // dark for six frames and back on the seventh, and seven is what the countdown gives.
            EXPECT_EQ(hidden, framesToRunDown(0.1f, dt()));
        }
    }
    EXPECT_EQ(beeps, 3); // at 0.5, 1.0 and 1.5 s
    EXPECT_EQ(made("MineSpike"), 0);
    EXPECT_FALSE(bool(mine->call("isUsed")));
    step(1, dt()); // the first frame at which the fuse reaches 2.0
    EXPECT_TRUE(bool(mine->call("isUsed")));
    EXPECT_EQ(made("MineSpike"), 8);
    EXPECT_EQ(plays(mine, "SeaMineExplosion"), 1);
    EXPECT_EQ(animation(mine), String("Explode"));
    EXPECT_EQ(controller->count("onTaken"), 1);
    EXPECT_FALSE(mine->is_physics_processing());
}

TEST_P(SeaMineTimes, LeavingStopsTheFuseAndComingBackStartsItAgain) {
    eng::Node2D *mine = nullptr;
    level([&](eng::Node *objects) { mine = seaMine(objects); });
    eng::Node *player = playerBody();
    mine->call("_onBodyEnter", eng::from_object(player));
    step(framesToReach(1.2f, dt()), dt());
    mine->call("_onBodyExit", eng::from_object(player));
    // Three seconds are more than the whole fuse, so a fuse that kept running after the exit would
    // have gone off here.
    step(framesToReach(3.0f, dt()), dt());
    EXPECT_FALSE(bool(mine->call("isUsed")));
    mine->call("_onBodyEnter", eng::from_object(player));
    step(framesToReach(2.0f, dt()) - 1, dt());
    EXPECT_FALSE(bool(mine->call("isUsed"))) << "2 s again from the return, not 0.8";
    step(1, dt());
    EXPECT_TRUE(bool(mine->call("isUsed")));
}

TEST_P(SeaMineSpawning, TheCountdownExplodesTheMineButNotWhileItsSpawnAnimationPlays) {
    const bool spawning = choice();
    eng::Node2D *mine = nullptr;
    MineKit kit;
    kit.spawnAnimation = spawning;
    level([&](eng::Node *objects) { mine = seaMine(objects, kit); });
    mine->call("setExplodeTime", 3.0);
    step(framesToRunDown(3.0f, dt()) - 1, dt());
    EXPECT_FALSE(bool(mine->call("isUsed")));
    step(1, dt());
    // With Spawn playing, the mine is still whole on the very frame that ends its countdown;
    // without it, this frame sets it off.
    EXPECT_EQ(bool(mine->call("isUsed")), !spawning);
}

TEST_P(SeaMineDrift, ADriftSpeedsUpTowardItsTargetAndStopsThere) {
    const float dir = choice();
    eng::Node2D *mine = nullptr;
    level([&](eng::Node *objects) { mine = seaMine(objects); });
    // Distances are taken along the way the mine goes, so both ways read alike.
    auto along = [&] { return dir * mine->get_position().x; };
    // Turned by dir, both ways count upward: to the right the mine goes from 40 to 140, to the
    // left from -40 to 60.
    const float target = dir * (40 + dir * 100); // 100 away on the same height
    mine->call("startMotion", Vector2(40 + dir * 100, 20));
    float last = 0, x = along();
    for (int frame = 0; frame < 2000; ++frame) {
        step(1, dt());
        float move = along() - x;
        EXPECT_GT(move, last) << "frame " << frame;
        if (move > target - x) break; // the move that was longer than what remained
        last = move;
        x = along();
    }
    EXPECT_EQ(mine->get_position().y, 20);
    float end = along();
    // The last move may carry the mine past the target, and it stays there: it is not set back
    // onto the point.
    EXPECT_GE(end, target);
    step(framesToReach(1.0f, dt()), dt());
    EXPECT_EQ(along(), end) << "stopped";

    // A second drift the same way toward a point nearer than one move of the kept velocity
    // stops after that one move instead of swinging past the target and back.
    mine->call("startMotion", Vector2(dir * (end + 1), 20));
    step(1, dt());
    float once = along();
    EXPECT_GT(once, end + 1);
    step(framesToReach(1.0f, dt()), dt());
    EXPECT_EQ(along(), once);
    if (dir < 0) return;

    // The way down works on y; the velocity kept from the last drift still moves x as well.
    mine->call("startMotion", Vector2(0, 60));
    for (int i = 0; i < 2000 && mine->get_position().y < 60; ++i) step(1, dt());
    EXPECT_GE(mine->get_position().y, 60);
    EXPECT_GT(along(), once);
    float y = mine->get_position().y;
    step(framesToReach(1.0f, dt()), dt());
    EXPECT_EQ(mine->get_position().y, y);
}

INSTANTIATE_TEST_SUITE_P(Deltas, SeaMineTimes, ::testing::ValuesIn(kMineDeltas),
                         [](const auto &info) { return fpsName(info.param); });
INSTANTIATE_TEST_SUITE_P(Deltas, SeaMineSpawning,
                         ::testing::Combine(::testing::ValuesIn(kMineDeltas), ::testing::Bool()), [](const auto &info) {
                             // The suffix keeps the two choices at one frame rate apart, since the
                             // names within a suite must differ.
                             return fpsName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_spawning" : "");
                         });
INSTANTIATE_TEST_SUITE_P(Deltas, SeaMineDrift,
                         ::testing::Combine(::testing::ValuesIn(kMineDeltas), ::testing::Values(1.0f, -1.0f)),
                         [](const auto &info) {
                             return fpsName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) > 0 ? "_right" : "_left");
                         });

TEST_F(TrapProjectiles, TheBurstSendsEightSpikesOutFromTheMineOnce) {
    eng::Node2D *mine = nullptr;
    level([&](eng::Node *objects) { mine = seaMine(objects); });
    mine->set_scale(Vector2(2, 2));
    for (const char *other : {"Walker", "player"}) {
        eng::Node *body = makeRecorder("Node", other);
        root()->add_child(body);
        mine->call("_onCloseAreaEnter", eng::from_object(body));
    }
    EXPECT_FALSE(bool(mine->call("isUsed")));
    // The close area sets the mine off at once, with no fuse and no frame in between.
    mine->call("_onCloseAreaEnter", eng::from_object(playerBody()));
    EXPECT_TRUE(bool(mine->call("isUsed")));
    // A second explosion of a used mine must add nothing, so the count below stays at 8.
    mine->call("explode");
    std::vector<eng::Node *> spikes = inTree("MineSpike");
    ASSERT_EQ(spikes.size(), 8u);
    // The spikes are compared in the order they were added, so the order of the table is part of
    // the check. Diagonal spikes get the full 120 on both axes and so fly faster than the straight
    // ones.
    const Vector2 speeds[8] = {{0, -120},   {0, 120},    {120, 0},     {-120, 0},
                               {120, -120}, {-120, 120}, {-120, -120}, {120, 120}};
    for (int i = 0; i < 8; ++i) {
        Recorder *r = recorderOf(spikes[size_t(i)]);
        auto speed = r->argsOf("setSpeed")[0];
        EXPECT_EQ(Vector2(float(speed[0]), float(speed[1])), speeds[i]) << i;
        EXPECT_EQ(Vector2(r->argsOf("setPosition")[0][0]), Vector2(40, 20));
        EXPECT_EQ(Vector2(r->argsOf("set_scale")[0][0]), Vector2(2, 2));
        EXPECT_EQ(r->count("setMaxDist"), 0);
        EXPECT_EQ(String(spikes[size_t(i)]->get_meta("group")), String("spellEnemy"));
    }
}

TEST_F(TrapProjectiles, AMineSavedAsUsedStaysInvisibleAndStillWhenBuiltAgain) {
    eng::Node2D *mine = nullptr;
    eng::Node2D *l = level([&](eng::Node *objects) { mine = seaMine(objects); });
    // Read once and used for the later mines too: they are built from the same default kit and
    // look for their record under the same name.
    String key = mine->call("getSaveName");
    mine->call("saveData");
    EXPECT_FALSE(bool(Dictionary(services.data->call("getGameData", key))["used"]));
    mine->call("explode");
    mine->call("saveData");
    Dictionary saved = services.data->call("getGameData", key);
    EXPECT_EQ(saved.keys().size(), 1);
    EXPECT_TRUE(bool(saved["used"]));
    l->queue_free();
    step();

    struct Case {
        const char *what;
        Variant stored;
        bool used;
    };
    // The string and the number would both pass for true if converted. The rows show that a real
    // bool is required and that other types leave the mine unused.
    Dictionary usedRecord, asString, asNumber;
    usedRecord["used"] = true;
    asString["used"] = "true";
    asNumber["used"] = 1;
    const Case cases[] = {
        {"saved as used", Variant(usedRecord), true},
        {"a string", Variant(asString), false},
        {"a number", Variant(asNumber), false},
        {"not a dictionary", Variant(true), false},
    };
    // Added to root and not to a level, so the body survives when the level of each case is freed.
    eng::Node *player = playerBody();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        services.data->call("setGameData", key, c.stored);
        eng::Node2D *again = nullptr;
        eng::Node2D *fresh = makeLevel(LevelSpec{});
        again = seaMine(fresh->get_node(NodePath("Objects")));
        // The mine reads its record while the level enters the tree, with no loadData call, so the
        // record has to be stored before this line.
        enterLevel(fresh);
        EXPECT_EQ(bool(again->call("isUsed")), c.used);
        EXPECT_EQ(again->get_modulate().a, c.used ? 0 : 1);
        EXPECT_EQ(again->is_physics_processing(), !c.used);
        Recorder::log().clear();
        again->call("_onCloseAreaEnter", eng::from_object(player));
        // For a rejected record the full eight spikes show that the mine is really live, not
        // merely reported as unused.
        EXPECT_EQ(made("MineSpike"), c.used ? 0 : 8);
        fresh->queue_free();
        step();
    }
}

struct MineWhoseRow {
    const char *what;
    bool area;
    // Puts a plain Node under the name AnimationPlayer, so the lookup succeeds but the type is
    // wrong.
    bool brokenAnimPlayer;
};

const MineWhoseRow kMineWhoseRows[] = {{"no area", false, false}, {"not an animation player", true, true}};

using MineWhoseRows = RowTest<TrapProjectiles, MineWhoseRow>;

TEST_P(MineWhoseRows, AMineWhoseReadyStoppedOrThatStandsInNoAreaMakesNoSpike) {
    const MineWhoseRow &r = GetParam();
    addServices();
    eng::Node2D *mine = nullptr;
    MarkCapture marks;
    auto build = [&](eng::Node *parent) {
        // The mine is left without sprite, sound player or areas, so explode() has to cope with
        // parts that are not there.
        mine = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Mine1", "SeaMine"));
        if (r.brokenAnimPlayer) mine->add_child(makeNode("Node", "AnimationPlayer"));
        parent->add_child(mine);
    };
    if (r.area) {
        eng::Node2D *l = makeLevel(LevelSpec{});
        build(l->get_node(NodePath("Objects")));
        enterLevel(l);
    } else {
        build(root());
    }
    // Marks are expected from a mine as bare as this one. They are taken and dropped, since what
    // counts here is what explode() does afterwards.
    marks.take();
    mine->call("explode");
    EXPECT_TRUE(bool(mine->call("isUsed")));
    EXPECT_EQ(made("MineSpike"), 0);
}

INSTANTIATE_TEST_SUITE_P(TrapProjectiles, MineWhoseRows, ::testing::ValuesIn(kMineWhoseRows), ByWhat());

} // namespace
