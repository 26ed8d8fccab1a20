// The heads-up display on the data pack's display scene: start values, hearts, counters, the air
// bar, the message and popup queues, the note frame, input routing and the developer overlays.

#include "HudFixture.hpp"

#include "runtime/Singletons.hpp"
#include "runtime/world/Animation.hpp"
#include "runtime/world/AnimationPlayer.hpp"
#include "runtime/world/Audio.hpp"
#include "runtime/world/Input.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace testing_support;

namespace {

constexpr double kFrame = 1.0 / 32;

// The event is returned as a new reference taken from the raw pointer while `ev` still holds the
// object, so the count does not reach zero on the way out.
eng::Ref<eng::InputEvent> action(const char *name, bool pressed = true) {
    eng::Ref<eng::InputEventAction> ev(new eng::InputEventAction());
    ev->set_action(name);
    ev->set_pressed(pressed);
    return eng::Ref<eng::InputEvent>(ev.ptr());
}

// Shorthands over the fixture: they call the display by method name, as a script would, and read
// nodes by their path under it. Most of them look a node up without a null check, so they need
// `start()` to have run and the scene's children to be in place.
class HudDisplayTest : public HudTest {
protected:
    datapack::LoaderScript *loaderScript() { return datapack::loader_of(services.loader); }
    Variant call(const char *method, const Array &args = Array()) { return hud->callv(method, args); }
    // The event travels as the single element of the argument array, and the display's own answer
    // comes back, so a test can tell whether a menu took the event.
    Variant input(const Variant &event) { return call("event_input", Array::make(event)); }
    Variant input(const eng::Ref<eng::InputEvent> &event) { return input(eng::from_object(event.ptr())); }
    // Returns a bare pointer into the player's animation: it is good only while the player still
    // holds that animation, so fetch it again after `remove_animation`.
    eng::Animation *noteAnimation(const char *name) {
        return at<eng::AnimationPlayer>("MainHud/Note/AnimationPlayer")->get_animation(name).ptr();
    }
    // Finds the track by its path, so the track and the key must both exist. The rows that remove
    // one of them skip this lookup.
    Vector2 positionKey(const char *animationName, int key) {
        eng::Animation *a = noteAnimation(animationName);
        return Vector2(a->track_get_key_value(a->find_track(NodePath(".:position")), key));
    }
    std::vector<Vector2> polygon(const char *path) {
        godot::PoolVector2Array p = at<eng::Polygon2D>(path)->get_polygon();
        std::vector<Vector2> out;
        for (int i = 0; i < p.size(); ++i) out.push_back(p[i]);
        return out;
    }
    // A running total since the start, not a count per step, so the tests compare it with the
    // total they had reached before.
    int beeps() { return at<eng::AudioStreamPlayer>("SamplePlayer")->voice().play_count; }
    Rect2 region(const char *path) { return at<eng::Sprite>(path)->get_region_rect(); }
};

// ---- start ----

struct ReadyRow {
    bool dev, showFps;
};

using ReadyRows = RowTest<HudDisplayTest, ReadyRow>;

TEST_P(ReadyRows, ReadyTakesVersionScaleFpsSettingAndBuildTypeFromTheLoader) {
    ReadyRow row = GetParam();
    // The loader gets its values inside the start callback and no update call follows, so whatever
    // the display shows below was picked up during its own start.
    start(true, [&](eng::Node *) {
        loaderScript()->setVersion("2.5.1");
        loaderScript()->setDev(row.dev);
        // The second argument is false here, yet `show_fps_saved()` is expected to be true below,
        // which separates the display's own write from this one.
        loaderScript()->setShowFps(row.showFps, false);
        loaderScript()->setScale(3);
    });
    EXPECT_EQ(text("Version"), "2.5.1");
    EXPECT_EQ(visible("Fps"), row.showFps);
    EXPECT_TRUE(loaderScript()->show_fps_saved()); // the setting written back, with true
    EXPECT_EQ(visible("BuildType"), row.dev);
    EXPECT_EQ(text("BuildType"), row.dev ? "DEV" : "");
    EXPECT_EQ(dynamic_cast<eng::CanvasLayer *>(hud)->get_scale(), Vector2(3, 3));
    loaderScript()->setScale(2); // the screen's resize reaches the display
    EXPECT_EQ(dynamic_cast<eng::CanvasLayer *>(hud)->get_scale(), Vector2(2, 2));
    EXPECT_FALSE(bool(at("ContMenu")->call("isActive")));
    EXPECT_TRUE(eng::Log::errors_text().empty()) << eng::Log::errors_text();
}

INSTANTIATE_TEST_SUITE_P(HudDisplayTest, ReadyRows, ::testing::Values(ReadyRow{false, false}, ReadyRow{true, true}),
                         [](const ::testing::TestParamInfo<ReadyRow> &info) {
                             return testName(std::string("dev ") + (info.param.dev ? "on" : "off"));
                         });

// The start must not depend on the loader: the display keeps the scene's hidden labels and scale
// of 1, raises no mark, and its counters still work afterwards.
TEST_F(HudDisplayTest, WithoutALoaderTheDisplayStartsAsTheSceneHasIt) {
    MarkCapture marks;
    start(false);
    EXPECT_EQ(text("Version"), "");
    EXPECT_FALSE(visible("BuildType"));
    EXPECT_FALSE(visible("Fps"));
    EXPECT_EQ(dynamic_cast<eng::CanvasLayer *>(hud)->get_scale(), Vector2(1, 1));
    call("updateGold", Array::make(3));
    step(4);
    EXPECT_EQ(text("MainHud/Gold/Amount"), "3");
    EXPECT_EQ(marks.take(), "");
}

TEST_F(HudDisplayTest, ADisplayWithoutItsChildrenSkipsEveryUpdateSilently) {
    // The services are present, so the missing children are the one thing the display has to cope
    // with here.
    services = datapack::add_services(*tree);
    hud = makeNode("CanvasLayer", "Hud", "HUD");
    root()->add_child(hud);
    MarkCapture marks;
    const std::pair<const char *, Array> calls[] = {
        {"updateHealth", Array::make(3, 5)},
        {"updateAir", Array::make(10, 100)},
        {"updateGold", Array::make(4)},
        {"updateBoss", Array::make(5)},
        {"showMessage", Array::make("Hi")},
        {"showAchievement", Array::make("A")},
        {"showNote", Array::make("Note")},
        {"printDebug", Array::make("line")},
        {"showMenu", Array()},
        {"dialogContinue", Array()},
        {"showBoss", Array()},
        {"event_input", Array::make(eng::from_object(action("fps").ptr()))},
    };
    for (const auto &c : calls) call(c.first, c.second);
    // Set after the calls so that the per-frame code also tries to fill an overlay label that does
    // not exist. Forty frames of 1/32 s give it 1.25 s to do so.
    hud->set("showPerf", true);
    step(40);
    EXPECT_FALSE(bool(call("saveMenuVisible")));
    EXPECT_FALSE(bool(call("dialogIsVisible")));
    EXPECT_EQ(marks.take(), "");
    EXPECT_TRUE(eng::Log::errors_text().empty()) << eng::Log::errors_text();
}

// ---- hearts, counters, bars ----

TEST_F(HudDisplayTest, HeartsFollowHealthAndMaximum) {
    start();
    // No real fill width is negative, so -1 can stand for "hidden" and be compared exactly.
    const float hidden = -1; // the fill is hidden
    struct Row {
        float health, max;
        std::vector<float> fills; // one per shown heart, from heart 1; every later heart is hidden
    };
    // In this order: each row also hides what the row before showed.
    const Row rows[] = {
        {10, 10, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {2.5f, 4, {7, 7, 3.5f, hidden}},
        {0.5f, 0.5f, {}},
        {3, 3, {7, 7, 7}},
        {4.25f, 5, {7, 7, 7, 7, 1.75f}},
        {0, 2, {hidden, hidden}},
        {-1, 3, {hidden, hidden, hidden}},
        {7, 6.5f, {7, 7, 7, 7, 7, 7}},
    };
    // A full fill is 7 wide and a partial one takes its share: 4.25 of 5 gives four fills of 7 and
    // one of 0.25 × 7 = 1.75. Only whole hearts of the maximum are shown, so 0.5 shows none and
    // 6.5 shows six. Health above the shown hearts adds nothing, and negative health counts as
    // empty.
    for (const Row &row : rows) {
        SCOPED_TRACE("health " + std::to_string(row.health) + " of " + std::to_string(row.max));
        call("updateHealth", Array::make(row.health, row.max));
        // Walks all ten hearts of the scene, not just the shown ones, because a heart left over
        // from the row before is an error too.
        for (int i = 1; i <= 10; ++i) {
            std::string heart = "MainHud/Hearts/Life" + std::to_string(i);
            std::string fill = "MainHud/Hearts/LifeFill" + std::to_string(i);
            bool shown = i <= int(row.fills.size());
            EXPECT_EQ(visible(heart.c_str()), shown) << heart;
            // The `shown` test also guards the index: `fills` has no entry for a heart past its
            // end.
            float width = shown ? row.fills[size_t(i - 1)] : hidden;
            EXPECT_EQ(visible(fill.c_str()), width != hidden) << fill;
            if (width != hidden) EXPECT_EQ(region(fill.c_str()), Rect2(19, 0, width, 6)) << fill;
        }
    }
}

// One update on a scene that may lack a heart or a fill. Heart 4 is the witness: it lies just
// after the removed heart 3, so its state tells whether the update got past the gap.
struct MissingHeartRow {
    const char *removed; // from MainHud/Hearts
    float health, max;
    const char *mark;
    float fill4Width; // heart 4's fill: 7 as the scene has it when the update stopped before it
    bool heart4Visible;
};

// With health 3.5 the fourth fill would become 0.5 × 7 = 3.5, so a width of 7 there means the
// update stopped earlier. The last row removes nothing and does reach 3.5, which proves the
// witness works. In the row of 12 all ten hearts are filled before the eleventh is missed, so fill
// 4 is rightly 7.
const MissingHeartRow kMissingHeartRows[] = {
    {"LifeFill3", 3.5f, 5, "!heartFill", 7, true}, // stops at heart 3 while showing
    {"LifeFill3", 1, 1, "!heartFill", 7, true},    // stops at heart 3 while hiding
    {"Life3", 3.5f, 5, "!heart", 7, true},         // the heart is tested before its fill
    {nullptr, 12, 12, "!heart", 7, true},          // the scene has ten hearts
    {nullptr, 3.5f, 5, "", 3.5f, true},
};

using MissingHeartRows = RowTest<HudDisplayTest, MissingHeartRow>;

TEST_P(MissingHeartRows, AMissingHeartOrFillStopsTheUpdateWithItsMark) {
    const MissingHeartRow &row = GetParam();
    start(true, [&](eng::Node *h) {
        if (!row.removed) return;
        // The node is detached from its parent before it is destroyed, and both happen before the
        // first `updateHealth` of the test.
        eng::Node *n = h->get_node(NodePath((std::string("MainHud/Hearts/") + row.removed).c_str()));
        n->get_parent()->remove_child(n);
        eng::destroy(n);
    });
    MarkCapture marks;
    call("updateHealth", Array::make(row.health, row.max));
    EXPECT_EQ(marks.take(), row.mark);
    EXPECT_EQ(region("MainHud/Hearts/LifeFill4").size.x, row.fill4Width);
    EXPECT_EQ(visible("MainHud/Hearts/Life4"), row.heart4Visible);
    // Heart 1 comes before every gap, and the lowest health in the table is 1, so its fill is full
    // in each row.
    EXPECT_EQ(region("MainHud/Hearts/LifeFill1"), Rect2(19, 0, 7, 6));
}

INSTANTIATE_TEST_SUITE_P(HudDisplayTest, MissingHeartRows, ::testing::ValuesIn(kMissingHeartRows),
                         [](const ::testing::TestParamInfo<MissingHeartRow> &info) {
                             const MissingHeartRow &row = info.param;
                             // The index is part of the name because two rows remove the same
                             // node, and GoogleTest needs parameter names to be unique.
                             return testName(std::to_string(info.index) + " " + (row.removed ? row.removed : "none"));
                         });

TEST_F(HudDisplayTest, CountersShowTheirCountAsAReal) {
    start();
    struct Row {
        const char *method, *label;
        double count;
        const char *shown;
    };
    const Row rows[] = {
        {"updateShurikens", "MainHud/Shurikens/Amount", 12, "12"},
        {"updateGold", "MainHud/Gold/Amount", 2.5, "2.5"},
        {"updateLifes", "MainHud/Lifes/Amount", 0, "0"},
        {"updateScore", "MainHud/Score/Amount", -3, "-3"},
        {"updateScore", "MainHud/Score/Amount", 16777217, "16777216"}, // a 32-bit real
    };
    // The label is read straight after its own call, since two rows write to the same score label.
    // Whole numbers appear without a decimal point, and 16777217, which is 2^24 + 1, has no 32-bit
    // real of its own and falls to its even neighbour.
    for (const Row &row : rows) {
        call(row.method, Array::make(row.count));
        EXPECT_EQ(text(row.label), row.shown) << row.method;
    }
    // The boss bar is drawn at two units of width per point: 37.5 × 2 = 75.
    call("updateBoss", Array::make(37.5));
    EXPECT_EQ(region("MainHud/Boss/Life"), Rect2(0, 0, 75, 6));
}

TEST_F(HudDisplayTest, BossBarShowsWithItsAnimationAndHides) {
    start();
    call("showBoss");
    EXPECT_TRUE(visible("MainHud/Boss"));
    EXPECT_EQ(animation("MainHud/Boss/AnimationPlayer"), "BattleStart");
    call("hideBoss");
    EXPECT_FALSE(visible("MainHud/Boss"));
    // This hides the `MainHud` branch. `Version` sits beside that branch, not in it, which is why
    // it has its own pair of calls below.
    call("hide");
    EXPECT_FALSE(visible("MainHud"));
    call("show");
    EXPECT_TRUE(visible("MainHud"));
    call("hideVersion");
    EXPECT_FALSE(visible("Version"));
    call("showVersion");
    EXPECT_TRUE(visible("Version"));
}

TEST_F(HudDisplayTest, AirBarWidthRoundsInFloatsAndIsEmptyWithoutAMaximum) {
    start();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float air, max, width;
    };
    const Row rows[] = {
        {25, 100, 3}, // 2.5 rounds away from zero
        {24, 100, 2},  {100, 100, 10}, {0, 100, 0}, {150, 100, 15},
        {0.35f, 1, 4}, // 0.35f / 1 * 10 is 3.5 in floats (3.49999994 in doubles)
        {5, 0, 0},     {5, -10, 0},    {5, nan, 0}, {nan, 100, 0},
    };
    // The width is air / maximum × 10, rounded. It is not capped at the top, so 150 of 100 gives
    // 15. A maximum that is zero, negative or not a number gives 0, and so does air that is not a
    // number.
    for (const Row &row : rows) {
        call("updateAir", Array::make(row.air, row.max));
        Vector2 size = at<eng::Control>("MainHud/Air/Air")->get_size();
        // The comparison is exact, and a NaN equals nothing, so a NaN that slipped through to the
        // size would fail here.
        EXPECT_EQ(size, Vector2(row.width, 4)) << row.air << " of " << row.max;
    }
}

TEST_F(HudDisplayTest, AirBarFrameFadesInBelowFullAndOutAtFull) {
    start();
    auto *frame = at<eng::CanvasItem>("MainHud/Air");
    // Three different colour parts, so that a fade which rewrote more than the alpha would show.
    frame->set_modulate(Color(0.5f, 0.25f, 1, 0));
    call("updateAir", Array::make(50, 100));
    // The alpha moves by 0.0625 a frame: 6 × 0.0625 = 0.375.
    step(6);
    EXPECT_EQ(frame->get_modulate(), Color(0.5f, 0.25f, 1, 0.375f));
    step(7);
    EXPECT_EQ(frame->get_modulate().a, 0.8f); // 13 × 0.0625 would pass it
    step(5);
    EXPECT_EQ(frame->get_modulate().a, 0.8f);
    call("updateAir", Array::make(100, 100));
    step(1);
    EXPECT_EQ(frame->get_modulate().a, 0.8f - 0.0625f);
    // With the frame before, that makes 13 steps. They add up to 0.8125, more than the 0.8 there
    // was, so the last one has to stop at 0 and not go below it.
    step(12);
    EXPECT_EQ(frame->get_modulate(), Color(0.5f, 0.25f, 1, 0));
    // Starts above the 0.8 that fading in reaches: fading out must step down from the present
    // value and not jump to 0.8 first.
    frame->set_modulate(Color(0.5f, 0.25f, 1, 1));
    call("updateAir", Array::make(120, 100)); // above the maximum fades out too
    step(1);
    EXPECT_EQ(frame->get_modulate().a, 1 - 0.0625f);
}

TEST_F(HudDisplayTest, LowAirBlinksAtOnceAndBeepsEverySixTenths) {
    start();
    // 19 of 100 is just inside the low range. The same test uses 20 of 100 further down as the
    // first value outside it.
    call("updateAir", Array::make(19, 100));
    step(1);
    EXPECT_EQ(animation("MainHud/Air/AnimationPlayer"), "Blink");
    step(18);
    EXPECT_EQ(beeps(), 0); // 19/32 s
    step(1);
    EXPECT_EQ(beeps(), 1); // 20/32 s reaches 0.6
    EXPECT_EQ(at<eng::AudioStreamPlayer>("SamplePlayer")->voice().from, 0);
    // The interval starts again from zero at each beep. Were the extra 0.025 s of the first one
    // carried over, the second beep would come at frame 39, as 39/32 is already past 1.2; it is
    // due at frame 40.
    step(19);
    EXPECT_EQ(beeps(), 1);
    step(1);
    EXPECT_EQ(beeps(), 2);
    step(4); // mid-blink the bar may be hidden: at 20 the blinking stops and the bar shows
    at<eng::CanvasItem>("MainHud/Air/Air")->hide();
    call("updateAir", Array::make(20, 100));
    step(1);
    EXPECT_EQ(animation("MainHud/Air/AnimationPlayer"), "");
    EXPECT_TRUE(visible("MainHud/Air/Air"));
    call("updateAir", Array::make(10, 100)); // the beep interval starts over
    // The frames counted before the blinking stopped must be forgotten. Had the four frames after
    // the second beep been kept, the next one would sound after 16 more frames instead of 20.
    step(19);
    EXPECT_EQ(beeps(), 2);
    step(1);
    EXPECT_EQ(beeps(), 3);
}

// ---- messages and popups ----

TEST_F(HudDisplayTest, MessagesShareOneDurationAndDuplicatesAreDropped) {
    start();
    // The duration belongs to the queue and not to the text: the last accepted call sets it, so A
    // is shown for the 1 s given with B and not for its own 5 s.
    call("showMessageWithDuration", Array::make("A", 5));
    call("showMessageWithDuration", Array::make("B", 1));
    call("showMessageWithDuration", Array::make("A", 2)); // waiting already: dropped with its duration
    // One checkpoint on the timeline. In the falling half the alpha is 2 × (1 - t): frame 24 is t
    // = 0.75, which gives 0.5. The label keeps the old text while hidden, and the next text
    // arrives one frame later.
    struct Frame {
        int frame;
        bool shown;
        const char *text;
        float alpha;
    };
    // t = frame / 32: rises over 0.5 s, then falls over the last 0.5 s of the 1 s that B set.
    const Frame frames[] = {
        {1, true, "A", 0.0625f},  {8, true, "A", 0.5f},     {16, true, "A", 1.0f},
        {24, true, "A", 0.5f},    {31, true, "A", 0.0625f}, {32, false, "A", 0.0f},
        {33, true, "B", 0.0625f}, {64, false, "B", 0.0f},   {96, false, "B", 0.0f},
    };
    int at_frame = 0;
    for (const Frame &f : frames) {
        step(f.frame - at_frame);
        at_frame = f.frame;
        // If this were queued, a third run would fill frames 65 to 96 and be hidden again at 96.
        // The label would then read A, so at the last checkpoint it is the text that tells the two
        // cases apart.
        if (f.frame == 1) call("showMessage", Array::make("A")); // on screen: ignored
        SCOPED_TRACE("frame " + std::to_string(f.frame));
        EXPECT_EQ(visible("Message"), f.shown);
        EXPECT_EQ(text("Message/Label"), f.text);
        EXPECT_EQ(alpha("Message"), f.alpha);
    }
}

TEST_F(HudDisplayTest, ADurationOfZeroHoldsUntilAnEmptyTextFadesItOut) {
    start();
    call("showMessageWithDuration", Array::make("Held", 0));
    // The first 16 frames are the half second of fading in; the 320 after them are the hold.
    step(16 + 320); // ten seconds at full opacity
    EXPECT_TRUE(visible("Message"));
    EXPECT_EQ(alpha("Message"), 1.0f);
    call("showMessage", Array::make("Waiting"));
    // An empty text is a command to clear, not a message. It starts the closing half second at
    // once and also drops what is waiting.
    call("showMessageWithDuration", Array::make("", 30)); // the queue goes; the duration plays no part
    step(1);
    EXPECT_EQ(alpha("Message"), 0.9375f); // 2 × (1 - 0.53125)
    // Fifteen frames into the fade t is 0.96875 and the alpha still 0.0625. The sixteenth frame
    // brings t to 1 and hides the message.
    step(14);
    EXPECT_TRUE(visible("Message"));
    step(1);
    EXPECT_FALSE(visible("Message"));
    // Two more seconds, time enough for "Waiting" to show up if it had survived the clear.
    step(64);
    EXPECT_FALSE(visible("Message"));
    EXPECT_EQ(text("Message/Label"), "Held");
}

TEST_F(HudDisplayTest, AClearedMessageFadesOutWhateverTextArrivesMeanwhile) {
    start();
    call("showMessage", Array::make("Cleared"));
    // Long enough to be at full opacity, so the fade below starts from 1: four frames later the
    // alpha is 2 × (1 - 0.625) = 0.75.
    step(40);
    call("showMessage", Array::make(""));
    step(4);
    EXPECT_EQ(alpha("Message"), 0.75f);
    call("showMessageWithDuration", Array::make("Next", 5));
    step(1);
    EXPECT_EQ(alpha("Message"), 0.6875f); // still fading: not back at full for five seconds
    EXPECT_EQ(text("Message/Label"), "Cleared");
    // Completes the 16 frames of the fade, 4 + 1 + 11. The new text neither shortened nor
    // restarted it.
    step(11);
    EXPECT_FALSE(visible("Message"));
    step(1);
    EXPECT_EQ(text("Message/Label"), "Next");
    // With the frame that brought the text, this is frame 159 of 160: five seconds at 32 frames a
    // second.
    step(158);
    EXPECT_TRUE(visible("Message")); // five seconds for the text after the clear
    step(1);
    EXPECT_FALSE(visible("Message"));
}

TEST_F(HudDisplayTest, AchievementPopupsShowOnePerRunOfShow) {
    start();
    // "First" is given twice on purpose: unlike messages, popups are not checked for duplicates,
    // so all three must appear in order.
    for (const char *a : {"First", "Second", "First"}) call("showAchievement", Array::make(a));
    std::vector<std::pair<int, std::string>> shown;
    auto *label = at<eng::Label>("MainHud/Achievement/Label");
    auto *anim = at<eng::AnimationPlayer>("MainHud/Achievement/AnimationPlayer");
    // Three runs take 192 frames. The other 64 leave room for a fourth, unwanted run to be
    // noticed.
    for (int frame = 1; frame <= 256; ++frame) {
        // An idle player is recorded as -1, a position no run can have.
        double before = anim->is_playing() ? anim->get_current_animation_position() : -1;
        step(1);
        // A run starts at this frame: the player was idle or at the end of the last run.
        bool started = anim->is_playing() && anim->get_current_animation_position() <= before + 1e-9;
        // The position test finds a run that follows another, as the position falls back. It
        // cannot see a start from idle, because every position lies above -1, so that case is
        // tested on its own.
        if (started || (before < 0 && anim->is_playing())) shown.emplace_back(frame, label->get_text().std_str());
    }
    // "Show" lasts 2 s: 64 frames each, the next one the frame after.
    const std::vector<std::pair<int, std::string>> expected = {{1, "First"}, {65, "Second"}, {129, "First"}};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(anim->is_playing());
}

// ---- note ----

TEST_F(HudDisplayTest, TheNoteFrameFitsItsTextAndMovesTheSlideKeys) {
    start();
    call("showNote", Array::make("Hello"));
    EXPECT_EQ(animation("MainHud/Note/AnimationPlayer"), "Appear");
    step(2); // the label's size follows its text at the frame's end; the frame follows it
    // 5 letters of 8 by one line of 14: a frame of 43 by 18.
    EXPECT_EQ(polygon("MainHud/Note/Polygon2D"), (std::vector<Vector2>{{0, 0}, {43, 0}, {43, 18}, {0, 18}}));
    // The inner polygon is the outer one drawn in by 1 on each side, which leaves a border one
    // unit wide.
    EXPECT_EQ(polygon("MainHud/Note/Polygon2D1"), (std::vector<Vector2>{{1, 1}, {42, 1}, {42, 17}, {1, 17}}));
    // The hidden end of the slide is the frame's own width to the left of 0, so these keys have to
    // be rewritten whenever the text changes the width.
    EXPECT_EQ(positionKey("Appear", 0), Vector2(-43, 9));
    EXPECT_EQ(positionKey("Appear", 1), Vector2(0, 9));
    EXPECT_EQ(positionKey("Hide", 0), Vector2(0, 9));
    EXPECT_EQ(positionKey("Hide", 1), Vector2(-43, 9)); // the key at or before 0.2
    step(8);
    EXPECT_EQ(alpha("MainHud/Note/Label"), 1.0f);
    call("showNote", Array::make(""));
    EXPECT_EQ(animation("MainHud/Note/AnimationPlayer"), "Hide");
    EXPECT_EQ(text("MainHud/Note/Label"), "");
    step(16);
    EXPECT_EQ(alpha("MainHud/Note/Label"), 0.0f);
    // Emptied by hand so that any later write to the frame would be visible.
    at<eng::Polygon2D>("MainHud/Note/Polygon2D")->set_polygon(godot::PoolVector2Array());
    step(1); // hidden: the frame is left as it is
    EXPECT_TRUE(polygon("MainHud/Note/Polygon2D").empty());
    EXPECT_TRUE(eng::Log::errors_text().empty()) << eng::Log::errors_text();
}

// The "Hide" animation is started from a fully shown note. An empty text that arrives during the
// fade-in clears the label and lets "Appear" run on.
TEST_F(HudDisplayTest, AnEmptyNoteWhileHalfFadedOnlyEmptiesTheLabel) {
    start();
    call("showNote", Array::make("Half"));
    step(3);
    float a = alpha("MainHud/Note/Label");
    // Both bounds must hold, or the test would not be about a half-faded note at all; `ASSERT`
    // ends it there instead of letting it go on.
    ASSERT_GT(a, 0.0f);
    ASSERT_LT(a, 1.0f);
    call("showNote", Array::make(""));
    EXPECT_EQ(text("MainHud/Note/Label"), "");
    EXPECT_EQ(animation("MainHud/Note/AnimationPlayer"), "Appear");
}

// `edit` breaks one of the two slide animations after the start; the two flags say which of them
// must still get its new keys.
struct NoteAnimationRow {
    const char *what;
    std::function<void(eng::AnimationPlayer *)> edit;
    bool appearRewritten, hideRewritten;
};

const NoteAnimationRow kNoteAnimationRows[] = {
    {"no Hide", [](eng::AnimationPlayer *p) { p->remove_animation("Hide"); }, true, false},
    {"no Appear position track",
     [](eng::AnimationPlayer *p) { p->get_animation("Appear")->track_set_path(0, NodePath("Polygon2D:position")); },
     false, true},
    {"no Appear key at 0", [](eng::AnimationPlayer *p) { p->get_animation("Appear")->track_remove_key(0, 0); },
     false, true},
    {"no Hide key by 0.2",
     [](eng::AnimationPlayer *p) {
         eng::Animation *h = p->get_animation("Hide").ptr();
         // The later key goes first: removing key 0 would move key 1 down to index 0.
         h->track_remove_key(0, 1);
         h->track_remove_key(0, 0);
         // The new key lies after 0.2, so the search for a key at or before that time finds none.
         h->track_insert_key(0, 0.25, Vector2(-40, 9));
     },
     true, false},
};

using NoteAnimationRows = RowTest<HudDisplayTest, NoteAnimationRow>;

TEST_P(NoteAnimationRows, ANoteAnimationWithoutItsTrackOrKeyIsLeftAlone) {
    const NoteAnimationRow &row = GetParam();
    start();
    row.edit(at<eng::AnimationPlayer>("MainHud/Note/AnimationPlayer"));
    // Cleared after the edit, so that only errors from showing the note count.
    eng::Log::clear();
    call("showNote", Array::make("Hello"));
    step(4);
    EXPECT_EQ(polygon("MainHud/Note/Polygon2D").size(), 4u);
    EXPECT_TRUE(eng::Log::errors_text().empty()) << eng::Log::errors_text();
    // With a false flag the lookup is left out, since the edit has removed or shifted what it
    // would read. Those cases rest on the empty error log and on the frame still getting its four
    // corners.
    if (row.appearRewritten) EXPECT_EQ(positionKey("Appear", 0), Vector2(-43, 9));
    if (row.hideRewritten) EXPECT_EQ(positionKey("Hide", 1), Vector2(-43, 9));
}

INSTANTIATE_TEST_SUITE_P(HudDisplayTest, NoteAnimationRows, ::testing::ValuesIn(kNoteAnimationRows), ByWhat());

// ---- input ----

TEST_F(HudDisplayTest, InputGoesToTheFirstVisibleMenuByPriority) {
    start();
    // Listed in order of priority. Each row below drops menus from the front of this order to let
    // the next one receive the event.
    const char *menus[] = {"SaveMenu", "RestMenu", "ContMenu", "GameOverMenu", "VendorMenu", "MainMenu"};
    struct Row {
        std::set<std::string> active;
        const char *receiver; // null: nobody takes it
    };
    const Row rows[] = {
        {{"SaveMenu", "RestMenu", "ContMenu", "GameOverMenu", "VendorMenu", "MainMenu"}, "SaveMenu"},
        {{"RestMenu", "ContMenu", "GameOverMenu", "VendorMenu", "MainMenu"}, "RestMenu"},
        {{"ContMenu", "GameOverMenu", "VendorMenu"}, "ContMenu"},
        {{"GameOverMenu", "VendorMenu", "MainMenu"}, "GameOverMenu"},
        {{"VendorMenu", "MainMenu"}, "VendorMenu"},
        {{"MainMenu"}, "MainMenu"},
        {{}, nullptr}, // the main menu has it and, inactive, declines
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.receiver ? row.receiver : "none");
        std::map<std::string, int> before;
        for (const char *m : menus) {
            // Every menu is set in every row, the inactive ones too, so nothing stays active from
            // the row before.
            at(m)->call("setActive", row.active.count(m) > 0, false);
            before[m] = int(at(m)->call("getEventCount"));
        }
        EXPECT_EQ(bool(input(action("jump"))), row.receiver != nullptr);
        // All six menus are checked, so an event that reached a second menu as well would fail.
        for (const char *m : menus)
            EXPECT_EQ(int(at(m)->call("getEventCount")) - before[m], row.receiver && row.receiver == std::string(m))
                << m;
    }
    // No menu visible: the main menu has it even while hidden, and its answer is the result.
    at("MainMenu")->call("setActive", true, false);
    at<eng::CanvasItem>("MainMenu")->hide();
    EXPECT_TRUE(bool(input(action("jump"))));
    // One event from the row where only the main menu was active and one from the call above. The
    // event it declined while inactive did not count.
    EXPECT_EQ(int(at("MainMenu")->call("getEventCount")), 2);
}

TEST_F(HudDisplayTest, AnythingButAnInputEventSkipsTheOverlaysAndStillReachesTheMenu) {
    start();
    at("RestMenu")->call("setActive", true, false);
    eng::Node *node = makeNode("Node", "NotAnEvent");
    root()->add_child(node);
    // Nothing, a number, a string that spells an action's name, and an object of the wrong class:
    // none may toggle an overlay, yet each must be handed on to the active menu.
    const Variant events[] = {Variant(), Variant(7), Variant("fps"), eng::from_object(node)};
    for (const Variant &e : events) EXPECT_TRUE(bool(input(e)));
    EXPECT_EQ(int(at("RestMenu")->call("getEventCount")), 4);
    EXPECT_FALSE(visible("Fps"));
    EXPECT_FALSE(visible("PerfLabel"));
    EXPECT_FALSE(visible("Console"));
    EXPECT_TRUE(eng::Log::errors_text().empty()) << eng::Log::errors_text();
}

TEST_F(HudDisplayTest, DeveloperActionsToggleTheOverlays) {
    start();
    auto *perf = eng::PerformanceSingleton::get();
    // A fixed figure makes the label's text predictable. The override sits on a singleton and so
    // has to be cleared at the end of the test.
    perf->set_monitor_override(eng::PerformanceSingleton::TIME_FPS, 60);
    input(action("fps"));
    EXPECT_TRUE(visible("Fps"));
    EXPECT_TRUE(loaderScript()->getShowFps());
    step(1);
    EXPECT_EQ(text("Fps/FPS"), "60");
    EXPECT_EQ(at<eng::Node2D>("Fps")->get_position(), Vector2(200, 10));
    // With the mini map reported as visible, the counter moves down by 25, from 10 to 35. The
    // position is worked out in a frame, hence the step before each check.
    recorderOf(map)->answer("isMiniVisible", true);
    step(1);
    EXPECT_EQ(at<eng::Node2D>("Fps")->get_position(), Vector2(200, 35));
    input(action("fps", false)); // a release is no press
    EXPECT_TRUE(visible("Fps"));
    input(action("fps"));
    EXPECT_FALSE(visible("Fps"));
    EXPECT_FALSE(loaderScript()->getShowFps());

    input(action("devconsole"));
    EXPECT_TRUE(visible("Console"));
    input(action("devconsole"));
    EXPECT_FALSE(visible("Console"));
    perf->clear_monitor_overrides();
}

TEST_F(HudDisplayTest, ThePerformanceOverlayRestartsItsAverageWhenSwitchedOn) {
    start();
    auto *perf = eng::PerformanceSingleton::get();
    using Performance = eng::PerformanceSingleton;
    // The memory figures are chosen to come out short in megabytes: 3 × 1048576 bytes is 3MB and
    // 524288 bytes is 0.5MB.
    perf->set_monitor_override(Performance::MEMORY_STATIC, 3 * 1048576.0);
    perf->set_monitor_override(Performance::MEMORY_DYNAMIC, 524288.0);
    perf->set_monitor_override(Performance::OBJECT_COUNT, 42);
    perf->set_monitor_override(Performance::PHYSICS_2D_ACTIVE_OBJECTS, 5);
    perf->set_monitor_override(Performance::TIME_PROCESS, 0.125);
    auto physics = [&](double t) { perf->set_monitor_override(Performance::TIME_PHYSICS_PROCESS, t); };
    auto figures = [](const char *physicsTime, const char *average) {
        return std::string("Mem: 3MB + 0.5MB\nObjs: 42\nActive Objs: 5\nProcess: 0.125\nPhysics Time: ") + physicsTime +
               "\nAverage Time: " + average + "\n";
    };
    input(action("perf"));
    EXPECT_TRUE(visible("PerfLabel"));
    physics(0.25);
    step(1);
    physics(0.75);
    step(1);
    // The last physics time is 0.75, and the average of the two frames is (0.25 + 0.75) / 2 = 0.5.
    EXPECT_EQ(text("PerfLabel"), figures("0.75", "0.5"));
    input(action("perf"));
    EXPECT_FALSE(visible("PerfLabel"));
    physics(1);
    step(2);
    EXPECT_EQ(text("PerfLabel"), figures("0.75", "0.5")); // off: no longer written
    input(action("perf"));
    step(1);
    // Had the first two frames been kept, the average would be (0.25 + 0.75 + 1) / 3, about 0.67,
    // and not 1.
    EXPECT_EQ(text("PerfLabel"), figures("1", "1")); // the earlier frames no longer count
    perf->clear_monitor_overrides();
}

// The property and the label's visibility are separate: the property alone makes the display write
// the figures, but it does not show the label.
TEST_F(HudDisplayTest, AScenesShowPerfWritesFiguresAndKeepsTheLabelsVisibility) {
    start(true, [](eng::Node *h) { h->set("showPerf", true); });
    step(1);
    EXPECT_NE(text("PerfLabel").find("Objs: "), std::string::npos);
    EXPECT_FALSE(visible("PerfLabel"));
}

// ---- menus, dialogue, console ----

TEST_F(HudDisplayTest, MenuAndDialogueCallsReachTheirNodes) {
    start();
    call("showSaveMenu");
    EXPECT_TRUE(bool(call("saveMenuVisible")));
    // Of the menus opened in this test, the save menu is the one that must report the save area;
    // the loop below checks that the others do not.
    EXPECT_TRUE(bool(at("SaveMenu")->call("getFromSaveArea")));
    for (auto [method, menu] : {std::pair{"showRestMenu", "RestMenu"}, std::pair{"showVendorMenu", "VendorMenu"},
                                std::pair{"showContinue", "ContMenu"}, std::pair{"showGameOver", "GameOverMenu"}}) {
        call(method);
        EXPECT_TRUE(bool(at(menu)->call("isActive"))) << method;
        EXPECT_FALSE(bool(at(menu)->call("getFromSaveArea"))) << method;
    }
    // Cleared so that the list compared below holds only what `showMenu` asked of the map.
    Recorder::log().clear();
    call("showMenu");
    EXPECT_EQ(Recorder::callsTo("Map"), std::vector<std::string>{"hideAll"});
    EXPECT_TRUE(visible("MainMenu"));

    EXPECT_FALSE(bool(call("dialogIsVisible")));
    call("dialogSpeak", Array::make("Hello there", "Elder", 2.0));
    EXPECT_TRUE(bool(call("dialogIsVisible")));
    EXPECT_EQ(String(at("Dialog")->call("getSpeaker")), String("Elder"));
    EXPECT_EQ(String(at("Dialog")->call("getText")), String("Hello there"));
    call("dialogContinue"); // typing: the whole text at once
    EXPECT_TRUE(bool(at("Dialog")->call("isFinished")));
    EXPECT_TRUE(bool(call("dialogIsVisible")));
    call("dialogContinue"); // finished: closes
    EXPECT_FALSE(bool(call("dialogIsVisible")));
    call("dialogSpeak", Array::make("Again", "Elder", 0.0));
    // Closes the dialogue in a single call, where `dialogContinue` needed two.
    call("dialogStop");
    EXPECT_FALSE(bool(call("dialogIsVisible")));
}

TEST_F(HudDisplayTest, WithoutAMapObjectTheMainMenuStillOpens) {
    start(true, [&](eng::Node *) {
        map->get_parent()->remove_child(map);
        eng::destroy(map);
        // The fixture's pointer is reset along with the node, so nothing later can reach the
        // destroyed map through it.
        map = nullptr;
    });
    call("showMenu");
    EXPECT_TRUE(visible("MainMenu"));
    input(action("fps"));
    step(1);
    // Without a map to ask, the counter takes the same place as with a hidden mini map.
    EXPECT_EQ(at<eng::Node2D>("Fps")->get_position(), Vector2(200, 10));
}

TEST_F(HudDisplayTest, TheConsoleKeepsTheLastSixLines) {
    start();
    for (int i = 1; i <= 7; ++i) call("printDebug", Array::make(String::num(i)));
    // Every line keeps its own line break, the last one included, and the seventh line pushes out
    // the first.
    EXPECT_EQ(text("Console/Label"), "2\n3\n4\n5\n6\n7\n");
    // An empty line counts as a line: it pushes out "2" and leaves a blank at the end.
    call("printDebug", Array::make(""));
    EXPECT_EQ(text("Console/Label"), "3\n4\n5\n6\n7\n\n");
}

} // namespace
