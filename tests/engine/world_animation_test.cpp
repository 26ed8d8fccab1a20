// Animation players: the play/continue/restart/end rules, track application, method tracks through
// the deferred queue, and handlers of animation_finished that play on or free the player.

#include "runtime/Log.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/Script.hpp"
#include "runtime/world/AnimationPlayer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Log of what the listener received, in call order; SetUp empties it, so each test compares it
// against its own events only. Signals add "finished:<name>" and method keys add "method:<what>",
// which lets one vector show how the two interleave.
std::vector<std::string> g_events;
std::function<void(const std::string &)> g_on_finished;

// Receives animation_finished and the method-track calls.
class AnimListener : public HostScript {
public:
    void onFinished(const String &name) {
        // The event is recorded before the hook runs, so a hook that starts another animation or
        // frees the player cannot disturb the order or lose the entry.
        g_events.push_back("finished:" + name.std_str());
        if (g_on_finished) g_on_finished(name.std_str());
    }
    void mark(const String &what) { g_events.push_back("method:" + what.std_str()); }
};

// SetUp runs for every test, but the script path is registered once per process; the static flag
// turns later calls into no-ops. The path must match the one SetUp passes to attach_script, and
// the method names must match the connect call and the method-track keys.
void register_listener() {
    static bool done = false;
    if (done) return;
    done = true;
    HostScriptBuilder<AnimListener>("res://test/world/anim_listener.gd", "Node2D")
        .method("onFinished", &AnimListener::onFinished)
        .method("mark", &AnimListener::mark);
}

Ref<Animation> make_animation(double length, bool loop) {
    Ref<Animation> a(new Animation());
    a->set_length(length);
    a->set_loop(loop);
    return a;
}

// A value track on the target's position from (0, 0) at 0 to (100, 0) at the end.
Ref<Animation> slide(double length, bool loop = false) {
    Ref<Animation> a = make_animation(length, loop);
    int t = a->add_track(Animation::TYPE_VALUE);
    a->track_set_path(t, NodePath(".:position"));
    a->track_insert_key(t, 0, Vector2(0, 0));
    a->track_insert_key(t, length, Vector2(100, 0));
    return a;
}

// Each test gets a fresh tree with the player as a child of target. Track paths such as
// ".:position" end up on the player's parent, which is why the tests read their results from
// target and not from the player.
class AnimationTest : public ::testing::Test {
protected:
    SceneTree tree;
    Node2D *target = nullptr;
    AnimationPlayer *player = nullptr;

    void SetUp() override {
        register_listener();
        g_events.clear();
        g_on_finished = nullptr;
        Log::clear();
        target = new Node2D();
        target->set_name("Target");
        attach_script(target, "res://test/world/anim_listener.gd");
        player = new AnimationPlayer();
        player->set_name("Player");
        player->add_animation("A", slide(1.0));
        player->add_animation("B", slide(0.5));
        player->add_animation("L", slide(0.5, true));
        target->add_child(player);
        tree.get_root()->add_child(target);
        // Only this player is connected to the listener. Players that a test creates itself finish
        // without adding to g_events or calling g_on_finished.
        player->connect("animation_finished", target, "onFinished");
    }
    // Hooks capture locals of the test body by reference, and those are gone by now. Dropping the
    // hook here keeps a signal raised while the tree is torn down from reaching them.
    void TearDown() override { g_on_finished = nullptr; }

    // Every frame lasts 0.25, which binary floating point holds exactly, so positions can be
    // compared without tolerance. "A" (length 1.0) ends on the 4th frame after play, "B" (0.5) on
    // the 2nd.
    void step(int frames) { tree.step(frames, 0.25); }
};

struct RuleCase {
    const char *name;
    // Operations run left to right. Put no space after ';', since the verb is the text before the
    // first space and a leading space would leave it empty, so the operation would be skipped.
    const char *ops; // "play X", "step N", "stop", "stop_keep", "speed K", separated by ';'
    // Empty once playback has ended or was stopped with a reset, while the assigned name below
    // still holds the last animation played.
    const char *current;
    const char *assigned;
    double position;
    bool playing;
    // Compared with the size of g_events, which works because A, B and L have no method tracks and
    // so add only "finished:" entries.
    int finished;
    // True when anything was logged as an error, including by the getters called after the
    // operations. "stop with reset" expects one although its operations are valid: asking for the
    // position with no animation left logs it, whereas after a normal end the position is still
    // readable.
    bool error;
};

const RuleCase kRules[] = {
    {"plays from zero", "play A;step 2", "A", "A", 0.5, true, 0, false},
    {"same name while playing continues", "play A;step 2;play A", "A", "A", 0.5, true, 0, false},
    {"another name starts at zero", "play A;step 2;play B", "B", "B", 0.0, true, 0, false},
    {"non-looping end stops and keeps the position", "play A;step 4", "", "A", 1.0, false, 1, false},
    {"no second signal after the end", "play A;step 8", "", "A", 1.0, false, 1, false},
    {"same name after the end restarts", "play A;step 4;play A", "A", "A", 0.0, true, 1, false},
    {"unknown name changes nothing", "play A;step 2;play Nope", "A", "A", 0.5, true, 0, true},
    {"looping never finishes", "play L;step 9", "L", "L", 0.25, true, 0, false},
    {"stop with reset forgets the animation", "play A;step 2;stop", "", "A", 0.0, false, 0, true},
    {"stop without reset resumes", "play A;step 2;stop_keep;step 2;play A", "A", "A", 0.5, true, 0, false},
    {"speed scale", "speed 2;play A;step 1", "A", "A", 0.5, true, 0, false},
    {"speed scale reaches the end sooner", "speed 2;play A;step 2", "", "A", 1.0, false, 1, false},
};

// WithParamInterface is used instead of TestWithParam because AnimationTest already derives from
// ::testing::Test, and a second copy of that base would be ambiguous.
class AnimationRules : public AnimationTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(AnimationRules, StateAfterOps) {
    const RuleCase &c = GetParam();
    std::stringstream ss(c.ops);
    std::string op;
    while (std::getline(ss, op, ';')) {
        // An operation without an argument, such as "stop", has no space: find returns npos, the
        // verb is the whole text and the argument is empty.
        std::string verb = op.substr(0, op.find(' ')), arg = op.find(' ') == std::string::npos ? "" : op.substr(op.find(' ') + 1);
        if (verb == "play") player->play(String(arg.c_str()));
        else if (verb == "step") step(std::stoi(arg));
        else if (verb == "stop") player->stop(true);
        else if (verb == "stop_keep") player->stop(false);
        else if (verb == "speed") player->set_speed_scale(std::stod(arg));
    }
    EXPECT_EQ(player->get_current_animation().std_str(), c.current);
    EXPECT_EQ(player->get_assigned_animation().std_str(), c.assigned);
    EXPECT_EQ(player->is_playing(), c.playing);
    EXPECT_DOUBLE_EQ(player->get_current_animation_position(), c.position);
    EXPECT_EQ(int(g_events.size()), c.finished);
    // Must stay after the position check, because the position getter may log the very error that
    // a row expects.
    EXPECT_EQ(!Log::errors_text().empty(), c.error) << Log::errors_text();
}

INSTANTIATE_TEST_SUITE_P(Table, AnimationRules, ::testing::ValuesIn(kRules),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "plays from zero" becomes "plays_from_zero". Rows must
                             // still differ after this replacement, as duplicate test names are
                             // rejected.
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(AnimationTest, EndAppliesFinalValuesBeforeTheSignal) {
    Vector2 seen;
    // Samples the position inside the signal. Reading it after step would not show whether the
    // last key was applied before or after the handler ran.
    g_on_finished = [&](const std::string &) { seen = target->get_position(); };
    player->play("A");
    step(4);
    EXPECT_EQ(seen, Vector2(100, 0));
    EXPECT_EQ(g_events, std::vector<std::string>{"finished:A"});
}

TEST_F(AnimationTest, ValueTracksBlendRealsVectorsColoursAndHoldTheRest) {
    Ref<Animation> a = make_animation(1.0, false);
    int pos = a->add_track(Animation::TYPE_VALUE);
    a->track_set_path(pos, NodePath(".:position"));
    a->track_insert_key(pos, 0, Vector2(0, 0));
    a->track_insert_key(pos, 1, Vector2(40, -80));
    int mod = a->add_track(Animation::TYPE_VALUE);
    a->track_set_path(mod, NodePath(".:modulate"));
    a->track_insert_key(mod, 0, Color(1, 1, 1, 1));
    a->track_insert_key(mod, 1, Color(1, 1, 1, 0));
    int vis = a->add_track(Animation::TYPE_VALUE);
    a->track_set_path(vis, NodePath(".:visible"));
    a->track_insert_key(vis, 0, true);
    a->track_insert_key(vis, 0.5, false);
    int rot = a->add_track(Animation::TYPE_VALUE);
    a->track_set_path(rot, NodePath(".:rotation"));
    a->track_insert_key(rot, 0, 0.0);
    a->track_insert_key(rot, 1, 2.0);
    player->add_animation("Mix", a);
    player->play("Mix");

    // One row per frame, at 0.25, 0.5 and 0.75. Numbers, vectors and colours are interpolated: at
    // 0.25 the position is a quarter of (40, -80), or (10, -20). The bool cannot blend, so it
    // stays true until its key at 0.5 is reached.
    struct {
        Vector2 position;
        float alpha;
        bool visible;
        float rotation;
    } const after[] = {{{10, -20}, 0.75f, true, 0.5f}, {{20, -40}, 0.5f, false, 1.0f}, {{30, -60}, 0.25f, false, 1.5f}};
    for (const auto &want : after) {
        step(1);
        EXPECT_EQ(target->get_position(), want.position);
        EXPECT_FLOAT_EQ(target->get_modulate().a, want.alpha);
        EXPECT_EQ(target->is_visible(), want.visible);
        EXPECT_FLOAT_EQ(target->get_rotation(), want.rotation);
    }
}

TEST_F(AnimationTest, DiscreteTrackSetsOnlyWhenAKeyIsPassed) {
    Ref<Animation> a = slide(1.0);
    a->value_track_set_update_mode(0, Animation::UPDATE_DISCRETE);
    a->track_insert_key(0, 0.5, Vector2(50, 0));
    player->add_animation("D", a);
    player->play("D");
    step(1);
    EXPECT_EQ(target->get_position(), Vector2(0, 0));
    target->set_position(Vector2(-1, -1)); // a continuous track would overwrite this at once
    step(1);
    EXPECT_EQ(target->get_position(), Vector2(-1, -1));
    step(1);
    EXPECT_EQ(target->get_position(), Vector2(50, 0));
    step(1);
    EXPECT_EQ(target->get_position(), Vector2(100, 0)); // the key at the end, as the animation ends
}

// Both players hold a reference to the same Animation, so an edit made after add_animation shows
// in both. With the last key changed to (0, 400), half way gives (0, 200) on each parent.
// track_find_key returns the last key at or before the time, or -1 ahead of the first.
TEST_F(AnimationTest, EditsToASharedResourceReachEveryPlayer) {
    auto *other = new AnimationPlayer();
    Node2D *second = new Node2D();
    second->add_child(other);
    tree.get_root()->add_child(second);
    Ref<Animation> shared = slide(1.0);
    player->add_animation("S", shared);
    other->add_animation("S", shared);
    int track = shared->find_track(NodePath(".:position"));
    ASSERT_EQ(track, 0);
    EXPECT_EQ(shared->track_find_key(track, 0.99), 0);
    EXPECT_EQ(shared->track_find_key(track, 1.0), 1);
    EXPECT_EQ(shared->track_find_key(track, -0.1), -1);
    shared->track_set_key_value(track, 1, Vector2(0, 400));
    player->play("S");
    other->play("S");
    step(2);
    EXPECT_EQ(target->get_position(), Vector2(0, 200));
    EXPECT_EQ(second->get_position(), Vector2(0, 200));
}

TEST_F(AnimationTest, MethodKeysRunThroughTheDeferredQueueAfterTheIdleStep) {
    Ref<Animation> a = make_animation(0.5, false);
    int t = a->add_track(Animation::TYPE_METHOD);
    a->track_set_path(t, NodePath("."));
    // A method key's value is a Dictionary with the method name and an Array of arguments; "mark"
    // must be one of the names registered for the listener.
    auto key = [](const char *what) {
        Dictionary d;
        d["method"] = "mark";
        d["args"] = Array::make(String(what));
        return d;
    };
    a->track_insert_key(t, 0, key("start"));
    a->track_insert_key(t, 0.25, key("middle"));
    a->track_insert_key(t, 0.5, key("end"));
    player->add_animation("M", a);
    player->play("M");
    step(1);
    EXPECT_EQ(g_events, std::vector<std::string>{"method:start"});
    step(1);
    // Both keys were passed in the idle step that ended the animation; they wait for the deferred
    // flush, so the synchronous signal comes first.
    EXPECT_EQ(g_events, (std::vector<std::string>{"method:start", "finished:M", "method:middle", "method:end"}));
    // Further frames after the end must not call the keys again, so the count stays at four.
    step(4);
    EXPECT_EQ(g_events.size(), 4u);
}

TEST_F(AnimationTest, FinishedHandlerMayPlayAnother) {
    g_on_finished = [&](const std::string &name) {
        // Without the name check the end of "B" would start "B" again, and the player would still
        // be playing at the last expectation.
        if (name == "A") player->play("B");
    };
    player->play("A");
    step(4);
    EXPECT_TRUE(player->is_playing());
    EXPECT_EQ(player->get_current_animation().std_str(), "B");
    // "B" was started inside the frame that ended "A" and gets no time from that frame, so two
    // more full frames are needed to finish it.
    EXPECT_DOUBLE_EQ(player->get_current_animation_position(), 0.0);
    step(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"finished:A", "finished:B"}));
    EXPECT_FALSE(player->is_playing());
}

TEST_F(AnimationTest, PlayerFreedInItsOwnFinishedSignalLeavesTheStageRunning) {
    auto *later = new AnimationPlayer(); // after the freed one in tree order
    Node2D *holder = new Node2D();
    holder->add_child(later);
    tree.get_root()->add_child(holder);
    later->add_animation("B", slide(0.5));
    // The id is taken while the player exists, because the pointer dangles once the handler has
    // destroyed it; the lookup by id is how the test sees that it is gone.
    uint64_t id = player->get_instance_id();
    g_on_finished = [&](const std::string &) { destroy(player); };
    player->play("B");
    later->play("B");
    step(2);
    EXPECT_EQ(ObjectDB::get(id), nullptr);
    EXPECT_EQ(holder->get_position(), Vector2(100, 0));
    EXPECT_FALSE(later->is_playing());
    // Two more frames with the player gone: nothing is compared, but the tree must still step
    // without touching the freed object.
    step(2);
}

TEST_F(AnimationTest, AutoplayStartsOnThePlayersReadyWithTheFirstValues) {
    Node2D *n = new Node2D();
    n->set_position(Vector2(7, 7));
    auto *p = new AnimationPlayer();
    p->add_animation("A", slide(1.0));
    p->set_autoplay("A");
    n->add_child(p);
    tree.get_root()->add_child(n);
    // No frame has run yet. Entering the tree alone starts the animation and applies its values at
    // 0, replacing (7, 7); the following frame then moves the node a quarter of the way, to 25.
    EXPECT_TRUE(p->is_playing());
    EXPECT_EQ(n->get_position(), Vector2(0, 0));
    step(1);
    EXPECT_EQ(n->get_position(), Vector2(25, 0));
}

TEST_F(AnimationTest, PositionWithNothingPlayedIsAnError) {
    // Nothing was played in this test, so the getter has no animation to measure: it returns 0 and
    // logs the error checked next.
    EXPECT_DOUBLE_EQ(player->get_current_animation_length(), 0.0);
    EXPECT_TRUE(Log::contains("no current animation"));
}

} // namespace
