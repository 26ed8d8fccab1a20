// The display's frame step: the note frame, the overlays, the popup and message queues and the
// air bar's fade and warning.

#include "ui/HUD.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

#include <Animation.hpp>
#include <Performance.hpp>
#include <PoolArrays.hpp>

#include <algorithm>
#include <cstdio>

namespace pelko {

namespace {

// Runs the display's time-dependent parts once per physics step, from values that other calls
// leave in the fields. Queued achievements and messages wait until the previous one has ended,
// judged by the animation player or by the box's visibility. The message box then fades on its own
// timer, while the air values drive the frame's fade and the low-air alarm. Nodes are reached
// through handles that may give null, and a missing node skips just its own part of the step.
constexpr float kMessageFade = 0.5f; // seconds the message takes to appear and to fade out
constexpr float kAirFadeRate = 2.0f; // alpha per second of the air-bar frame
constexpr float kAirFrameAlpha = 0.8f;
constexpr float kLowAir = 20.0f;
constexpr float kBeepInterval = 0.6f;

// The corners run in order around the outline; swapping two neighbours would make the polygon
// cross itself.
godot::PoolVector2Array rectangle(float x0, float y0, float x1, float y1) {
    godot::PoolVector2Array p;
    p.append(godot::Vector2(x0, y0));
    p.append(godot::Vector2(x1, y0));
    p.append(godot::Vector2(x1, y1));
    p.append(godot::Vector2(x0, y1));
    return p;
}

// Sets the position key at or before `time` of the animation's ".:position" track; an animation,
// track or key the scene lacks leaves it as it is.
void setStartKey(godot::AnimationPlayer *player, const char *animation, float time, const godot::Vector2 &value) {
    if (!player || !player->has_animation(animation)) return;
    godot::Ref<godot::Animation> anim = player->get_animation(animation);
    if (!anim.is_valid()) return;
    int64_t track = anim->find_track(godot::NodePath(".:position"));
    if (track < 0) return;
    int64_t key = anim->track_find_key(track, time, false);
    if (key < 0) return;
    // The Ref points at the player's own animation resource, so the new value stays in place for
    // later plays.
    anim->track_set_key_value(track, key, value);
}

float monitor(godot::Performance *perf, godot::Performance::Monitor m) { return float(perf->get_monitor(m)); }

} // namespace

void HUD::_physics_process(float delta) {
    godot::Label *note = noteLabel.get();
    // A fully transparent note needs no frame. This test also guarantees fitNoteFrame a non-null
    // label, which it uses unchecked.
    if (note && note->get_modulate().a > 0) fitNoteFrame();
    if (showFps) showFrameRate();
    if (showPerf) showPerformance(delta);
    nextAchievement();
    // Comes before fadeMessage so that a box shown here gets its first, nearly transparent alpha
    // in the same step.
    nextMessage();
    fadeMessage(delta);
    fadeAirFrame(delta);
    warnLowAir(delta);
}

void HUD::fitNoteFrame() {
    godot::Vector2 size = noteLabel->get_size();
    // Label size plus a margin, cut to whole pixels: a label of 100.5 by 20 gives 103 by 24, and
    // the inner polygon then runs from (1, 1) to (102, 23).
    float fw = float(int(size.x + 3));
    float fh = float(int(size.y + 4));
    if (godot::Polygon2D *outer = noteFrame.get()) outer->set_polygon(rectangle(0, 0, fw, fh));
    if (godot::Polygon2D *inner = noteFrameInner.get()) inner->set_polygon(rectangle(1, 1, fw - 1, fh - 1));
    // The note slides in from, and out to, one frame width left of the screen edge.
    godot::AnimationPlayer *anim = noteAnim.get();
    setStartKey(anim, "Appear", 0.0f, godot::Vector2(-fw, 9));
    setStartKey(anim, "Hide", 0.2f, godot::Vector2(-fw, 9));
}

void HUD::showFrameRate() {
    godot::Performance *perf = godot::Performance::get_singleton();
    float rate = perf ? monitor(perf, godot::Performance::TIME_FPS) : 0.0f;
    PelkoNative *root = PelkoNative::instance();
    // Without a root the mini-map counts as hidden, and the overlay sits at y 10 instead of 35.
    bool miniVisible = root && bool(callByName(root->getMap(), "isMiniVisible"));
    if (godot::Node2D *overlay = fps.get()) overlay->set_position(godot::Vector2(200, miniVisible ? 35 : 10));
    if (godot::Label *label = fpsLabel.get()) label->set_text(godot::String::num(rate));
}

void HUD::showPerformance(float) {
    godot::Performance *perf = godot::Performance::get_singleton();
    if (!perf) return;
    const float mib = 1.0f / 1048576.0f;
    float staticMem = monitor(perf, godot::Performance::MEMORY_STATIC) * mib;
    float dynamicMem = monitor(perf, godot::Performance::MEMORY_DYNAMIC) * mib;
    float objects = monitor(perf, godot::Performance::OBJECT_COUNT);
    float active = monitor(perf, godot::Performance::PHYSICS_2D_ACTIVE_OBJECTS);
    float process = monitor(perf, godot::Performance::TIME_PROCESS);
    float physics = monitor(perf, godot::Performance::TIME_PHYSICS_PROCESS);
    perfTimeTotal += physics;
    // Counted before the division below, so the divisor is at least 1 even on the first step.
    perfFrameCount += 1.0f;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "Mem: %.2gMB + %.2gMB\nObjs: %g\nActive Objs: %g\nProcess: %g\nPhysics Time: %g\nAverage Time: %g\n",
                  double(staticMem), double(dynamicMem), double(objects), double(active), double(process),
                  double(physics), double(perfTimeTotal / perfFrameCount));
    if (godot::Label *label = perfLabel.get()) label->set_text(text);
}

void HUD::nextAchievement() {
    godot::AnimationPlayer *anim = achievementAnim.get();
    // Returning before the pop keeps the text queued while a popup still plays or the player is
    // missing.
    if (achievementQueue.empty() || !anim || anim->is_playing()) return;
    godot::String text = achievementQueue.pop_front();
    if (godot::Label *label = achievementLabel.get()) label->set_text(text);
    anim->play("Show", -1, 1.0, false);
}

void HUD::nextMessage() {
    godot::CanvasItem *box = message.get();
    if (messageQueue.empty() || !box || box->is_visible()) return;
    godot::String text = messageQueue.pop_front();
    if (godot::Label *label = messageLabel.get()) label->set_text(text);
    box->show();
    // The timer restarts for each text, but the duration is not stored with it: fadeMessage reads
    // the current messageDuration on every step.
    messageTimer = 0.0f;
    messageClearing = false;
}

void HUD::fadeMessage(float delta) {
    godot::CanvasItem *box = message.get();
    if (!box || !box->is_visible()) return;
    messageTimer += delta;
    float t = messageTimer;
    float d = messageClearing ? 1.0f : messageDuration;
    float alpha;
    // With a duration of 3, alpha is 0.5 at 0.25 s, 1 from 0.5 s until 2.5 s, and 0.5 again at
    // 2.75 s. The factor 2 is 1 / kMessageFade, so the two must change together.
    if (t < kMessageFade) alpha = 2 * t;
    else if (d <= 0 || d - t > kMessageFade) alpha = 1.0f;
    else alpha = 2 * (d - t);
    box->set_modulate(godot::Color(1, 1, 1, alpha));
    // Hiding the box is what lets nextMessage show the next text, one step later. A duration of
    // zero or less has no timed end unless the message is being cleared.
    if (d > 0 && t >= d) {
        box->hide();
        messageClearing = false;
    }
}

void HUD::fadeAirFrame(float delta) {
    godot::CanvasItem *frame = airFrame.get();
    if (!frame) return;
    godot::Color c = frame->get_modulate();
    if (air >= maxAir) {
        // The clamp below lands on exactly 0, so this equality holds once the fade is over and the
        // node is left alone. From 0.8 that takes 0.4 s.
        if (c.a == 0.0f) return;
        c.a = std::max(0.0f, c.a - kAirFadeRate * delta);
        frame->set_modulate(c);
    } else if (c.a < kAirFrameAlpha) {
        c.a = std::min(kAirFrameAlpha, c.a + kAirFadeRate * delta);
        frame->set_modulate(c);
    }
}

void HUD::warnLowAir(float delta) {
    godot::AnimationPlayer *anim = airAnim.get();
    // The limit is an absolute amount of air, not a share of maxAir.
    if (air < kLowAir) {
        airBlinkTimer += delta;
        // The timer starts from zero when air runs low, so the first beep comes 0.6 s later, not
        // at once.
        if (airBlinkTimer >= kBeepInterval) {
            airBlinkTimer = 0.0f;
            if (godot::AudioStreamPlayer *beep = samplePlayer.get()) beep->play(0.0);
        }
        // Played only when Blink is not already current; otherwise each step would start it again.
        if (anim && anim->get_current_animation() != godot::String("Blink")) anim->play("Blink", -1, 1.0, false);
        return;
    }
    airBlinkTimer = 0.0f;
    if (anim && anim->get_current_animation() == godot::String("Blink")) anim->stop(true);
    // Runs on every step with enough air, so a bar hidden elsewhere reappears on the next step.
    if (godot::Control *bar = airBar.get()) bar->show();
}

} // namespace pelko
