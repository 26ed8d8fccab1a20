// Canvas kinds, cameras, input state and Performance monitors.

#include "runtime/Log.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/world/Audio.hpp"
#include "runtime/world/Camera2D.hpp"
#include "runtime/world/Canvas.hpp"
#include "runtime/world/Input.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Drives labels, controls, cameras, input, performance monitors and audio players through a live
// scene tree. Tests put nodes under the tree's root, change them, then run flush_deferred or
// iteration where an effect is due later, and read the state back. The log, input map, input state
// and monitors are reached through static calls and shared between tests, so the fixtures and
// tests reset what they use there.
class WorldTest : public ::testing::Test {
protected:
    // GoogleTest constructs a new fixture object for each test, so each one starts with its own
    // tree.
    SceneTree tree;
    void SetUp() override { Log::clear(); }
    // A null parent means the tree's root. The name is set before add_child, so the node already
    // carries it when it enters the tree.
    template <class T> T *add(const char *name, Node *parent = nullptr) {
        T *n = new T();
        n->set_name(name);
        (parent ? parent : tree.get_root())->add_child(n);
        return n;
    }
};

// ---- Label and Control sizes ----

TEST_F(WorldTest, LabelGrowsToItsTextAtTheDeferredFlushAndNeverShrinks) {
    auto *label = add<Label>("Note");
    EXPECT_EQ(label->get_size(), Vector2(0, Label::kLineHeight)); // an empty text is one line
    label->set_text("hello");
    EXPECT_EQ(label->get_size(), Vector2(0, Label::kLineHeight)); // not before the flush
    tree.flush_deferred();
    EXPECT_EQ(label->get_size(), Vector2(5 * Label::kCharWidth, Label::kLineHeight));

    // The width comes from the longest line, not the whole text: "cdefgh" gives 6 characters, and
    // the one newline gives 2 lines.
    label->set_text("ab\ncdefgh");
    tree.iteration(1.0 / 64);
    EXPECT_EQ(label->get_size(), Vector2(6 * Label::kCharWidth, 2 * Label::kLineHeight));

    // "x" needs only 1 by 1, yet the label stays at 6 by 2: a smaller minimum does not pull the
    // size down by itself.
    label->set_text("x");
    tree.iteration(1.0 / 64);
    EXPECT_EQ(label->get_size(), Vector2(6 * Label::kCharWidth, 2 * Label::kLineHeight));
    label->set_size(Vector2(0, 0)); // an explicit size is clamped to the minimum at once
    EXPECT_EQ(label->get_size(), Vector2(Label::kCharWidth, Label::kLineHeight));
    EXPECT_EQ(label->get("rect_size"), Variant(Vector2(Label::kCharWidth, Label::kLineHeight)));
}

TEST_F(WorldTest, LabelOutsideTheTreeTakesItsSizeWhenItEnters) {
    auto *label = new Label();
    // Outside the tree not even the one-line height is applied, and the size stays zero.
    label->set_text("abc");
    EXPECT_EQ(label->get_size(), Vector2(0, 0));
    // Entering the tree sizes the label at once, with no flush in between.
    tree.get_root()->add_child(label);
    EXPECT_EQ(label->get_size(), Vector2(3 * Label::kCharWidth, Label::kLineHeight));
}

TEST_F(WorldTest, ControlSizeIsClampedToTheCustomMinimum) {
    auto *bar = add<Control>("Air");
    bar->set_size(Vector2(30, 4));
    EXPECT_EQ(bar->get_size(), Vector2(30, 4)); // minimum 0 lets it go down to nothing
    bar->set_size(Vector2(0, 4));
    EXPECT_EQ(bar->get_size(), Vector2(0, 4));
    // The minimum is set by property name and clamps each axis on its own in the next set_size: 2
    // becomes 10 and 2 becomes 6.
    bar->set("rect_min_size", Vector2(10, 6));
    bar->set_size(Vector2(2, 2));
    EXPECT_EQ(bar->get_size(), Vector2(10, 6));
}

// ---- Camera2D ----

TEST_F(WorldTest, OneCurrentCameraPerTree) {
    auto *a = add<Camera2D>("A");
    auto *b = add<Camera2D>("B");
    a->make_current();
    EXPECT_TRUE(a->is_current());
    // Making one camera current takes the role from the other, with no call on the old one.
    b->make_current();
    EXPECT_FALSE(a->is_current());
    EXPECT_TRUE(b->is_current());

    auto *c = new Camera2D(); // made current before it enters: takes over when it does
    c->make_current();
    EXPECT_TRUE(b->is_current());
    tree.get_root()->add_child(c);
    EXPECT_TRUE(c->is_current());
    EXPECT_FALSE(b->is_current());
}

TEST_F(WorldTest, CameraLimitsDragAndZoomAsState) {
    auto *cam = add<Camera2D>("Cam");
    EXPECT_EQ(cam->get_limit(Camera2D::MARGIN_LEFT), -10000000);
    EXPECT_EQ(cam->get_limit(Camera2D::MARGIN_BOTTOM), 10000000);
    EXPECT_TRUE(cam->is_h_drag_enabled());
    EXPECT_FLOAT_EQ(cam->get_drag_margin(Camera2D::MARGIN_TOP), 0.2f);

    // The index is the margin number, so 1920 at index 2 is the right limit read back by name at
    // the end.
    const int limits[] = {-8, 0, 1920, 1080};
    for (int m = 0; m < 4; ++m) cam->call("set_limit", m, limits[m]);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(cam->get_limit(m), limits[m]);
    cam->set_drag_margin(Camera2D::MARGIN_RIGHT, 0.5f);
    cam->set_h_drag_enabled(false);
    cam->set_zoom(Vector2(0.5f, 0.5f));
    cam->set_offset(Vector2(3, -4));
    cam->align();
    cam->align();
    EXPECT_FLOAT_EQ(cam->get_drag_margin(Camera2D::MARGIN_RIGHT), 0.5f);
    EXPECT_FALSE(cam->is_h_drag_enabled());
    EXPECT_EQ(cam->get_zoom(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(cam->get_offset(), Vector2(3, -4));
    EXPECT_EQ(cam->get_align_count(), 2);

    EXPECT_TRUE(Log::errors_text().empty());
    // Valid margins are 0 to 3. The calls with 4, -1 and 7 each log one message, hence the count
    // of 3; the bad read returns 0 and the limits already set stay as they were.
    cam->set_limit(4, 1);
    EXPECT_EQ(cam->get_limit(-1), 0);
    cam->set_drag_margin(7, 1.0f);
    EXPECT_EQ(Log::count("margin"), 3);
    EXPECT_EQ(cam->get_limit(Camera2D::MARGIN_RIGHT), 1920);
}

// ---- Input ----

class InputTest : public WorldTest {
protected:
    InputSingleton *input = InputSingleton::get();
    // One entry per event handed to the listener: what the event says, a slash, then what the
    // input state says at that moment.
    std::vector<std::string> heard;

    void SetUp() override {
        WorldTest::SetUp();
        // Cleared before the test as well as after it, since the map and the input state are
        // shared by the whole process.
        InputMap::get()->clear();
        input->reset();
        InputMap::get()->add_action("accept");
        Ref<InputEventKey> enter(new InputEventKey());
        enter->set_scancode(13);
        InputMap::get()->action_add_event("accept", enter);
        // What a script handed the event sees of the Input state.
        input->set_event_listener([this](InputEvent *e) {
            // A release reads as "other" too, because the event is then not a press of the action.
            heard.push_back(std::string(e->is_action_pressed("accept") ? "press" : "other") +
                            (input->is_action_pressed("accept") ? "/held" : "/up"));
        });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be dropped before the fixture is
        // destroyed, or a later event would call into a dead object.
        input->set_event_listener(nullptr);
        input->reset();
        InputMap::get()->clear();
    }
    Ref<InputEvent> key(int code, bool pressed, bool echo = false) {
        Ref<InputEventKey> k(new InputEventKey());
        k->set_scancode(code);
        k->set_pressed(pressed);
        k->set_echo(echo);
        return k;
    }
};

TEST_F(InputTest, StateIsUpdatedBeforeTheEventIsHandedOnAndEchoesDoNotPress) {
    // The steps share one input state and their order matters: the first echo finds the action
    // held because of step one, the second finds it up because of the release.
    struct {
        Ref<InputEvent> event;
        const char *heard;
        bool held_after;
    } const steps[] = {
        {key(13, true), "press/held", true},
        {key(13, true, true), "other/held", true}, // an echo is no new press
        {key(13, false), "other/up", false},
        {key(13, true, true), "other/up", false}, // an echo after the release presses nothing
        {key(65, true), "other/up", false},       // a key of no action
    };
    for (auto &s : steps) {
        heard.clear();
        input->parse_input_event(s.event.ptr());
        // Exactly one entry shows that echoes and unbound keys are handed on too. ASSERT stops
        // here, as heard[0] would be out of range on an empty list.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], s.heard);
        EXPECT_EQ(input->is_action_pressed("accept"), s.held_after);
    }
    EXPECT_TRUE(Log::errors_text().empty()) << Log::errors_text();
}

TEST_F(InputTest, ActionEventsAndJustPressedLastTheirFrame) {
    Ref<InputEventAction> act(new InputEventAction());
    act->set_action("accept");
    act->set_pressed(true);
    input->parse_input_event(act.ptr());
    EXPECT_EQ(heard, std::vector<std::string>{"press/held"});
    EXPECT_TRUE(input->is_action_just_pressed("accept"));
    // One frame ends "just pressed" while the action stays held.
    tree.iteration(1.0 / 64);
    EXPECT_TRUE(input->is_action_pressed("accept"));
    EXPECT_FALSE(input->is_action_just_pressed("accept"));

    input->action_release("accept");
    EXPECT_TRUE(input->is_action_just_released("accept"));
    tree.iteration(1.0 / 64);
    EXPECT_FALSE(input->is_action_just_released("accept"));

    input->action_press("jump"); // not in the map: held all the same, as tests set it
    EXPECT_TRUE(input->is_action_pressed("jump"));
    // Asking an event about an unmapped action gives false and logs an error, although the input
    // state reports the same action as held.
    EXPECT_FALSE(key(13, true)->is_action_pressed("jump"));
    EXPECT_TRUE(Log::contains("nonexistent action 'jump'"));
}

// ---- Performance and audio ----

TEST_F(WorldTest, PerformanceMonitorsMeasuredOrOverridden) {
    PerformanceSingleton *perf = PerformanceSingleton::get();
    // Other objects may already be alive, so the later checks compare against this baseline.
    double objectsBefore = perf->get_monitor(PerformanceSingleton::OBJECT_COUNT);
    tree.get_root()->add_child(dynamic_cast<Node *>(ClassDB::instantiate("KinematicBody2D")));
    Node *gone = add<Node>("Gone");
    // This object is in no tree, so the frame leaves it alone and the test must destroy it itself.
    Object *loose = ClassDB::instantiate("Animation");
    // Only queued here: the node is freed during the iteration below.
    gone->queue_free();
    auto started = std::chrono::steady_clock::now();
    tree.iteration(1.0 / 64);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_DOUBLE_EQ(perf->get_monitor(PerformanceSingleton::PHYSICS_2D_ACTIVE_OBJECTS), 1.0);
    // The rate follows from the step passed in, 1 / (1/64) = 64, not from the wall clock.
    EXPECT_DOUBLE_EQ(perf->get_monitor(PerformanceSingleton::TIME_FPS), 64.0);
    // A measured time, so only bounded: within the frame that the test timed around it.
    double physics = perf->get_monitor(PerformanceSingleton::TIME_PHYSICS_PROCESS);
    EXPECT_GE(physics, 0.0);
    EXPECT_LE(physics, elapsed);
    // Three objects made, one freed by the frame.
    EXPECT_DOUBLE_EQ(perf->get_monitor(PerformanceSingleton::OBJECT_COUNT), objectsBefore + 3 - 1);
    destroy(loose);
    EXPECT_DOUBLE_EQ(perf->get_monitor(PerformanceSingleton::OBJECT_COUNT), objectsBefore + 3 - 2);
    // An override replaces the measured value until cleared, so 12 is returned whatever the real
    // count is.
    perf->set_monitor_override(PerformanceSingleton::OBJECT_COUNT, 12);
    perf->set_monitor_override(PerformanceSingleton::PHYSICS_2D_ACTIVE_OBJECTS, 3);
    EXPECT_DOUBLE_EQ(perf->get_monitor(PerformanceSingleton::OBJECT_COUNT), 12.0);
    EXPECT_DOUBLE_EQ(perf->get_monitor(PerformanceSingleton::PHYSICS_2D_ACTIVE_OBJECTS), 3.0);
    perf->clear_monitor_overrides();
    // An unknown monitor number yields 0 and a log message.
    EXPECT_DOUBLE_EQ(perf->get_monitor(77), 0.0);
    EXPECT_TRUE(Log::contains("unknown monitor"));
    EXPECT_EQ(get_singleton("Performance"), perf);
    EXPECT_EQ(get_singleton("Input"), InputSingleton::get());
}

TEST_F(WorldTest, AudioPlayersRecordPlaysWithOneVoice) {
    auto *sfx = add<AudioStreamPlayer2D>("Coin");
    sfx->play();
    // Playing again while already playing reuses the one voice: the count goes to 2 and the start
    // position becomes that of the latest call.
    sfx->call("play", 0.5);
    EXPECT_TRUE(sfx->is_playing());
    EXPECT_EQ(sfx->voice().play_count, 2);
    EXPECT_DOUBLE_EQ(sfx->voice().from, 0.5);
    sfx->stop();
    EXPECT_FALSE(sfx->is_playing());
    // A negative distance does not take effect; the getter still gives 2000.
    sfx->set_max_distance(-1);
    EXPECT_DOUBLE_EQ(sfx->get_max_distance(), 2000.0);
    EXPECT_FALSE(sfx->is_class("AudioStreamPlayer"));
}

} // namespace
