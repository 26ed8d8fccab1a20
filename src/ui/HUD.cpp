/*
 * Drives the on-screen display through handles to child nodes, which `_ready` looks up by fixed
 * paths. A child that is missing, freed or of another class reads as null, and the small helpers
 * below skip it. Counters and bars write straight to their nodes, while achievements and messages
 * are appended to queues. Menus and the dialogue box are driven by method name. event_input
 * handles the developer toggles first and then passes the same event on to one menu.
 */
#include "ui/HUD.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

#include <InputEvent.hpp>
#include <SceneTree.hpp>
#include <Viewport.hpp>

#include <algorithm>
#include <cmath>

namespace pelko {

using godot::register_method;

// These names are what scripts, the engine and signals call by. "resize" must stay the same as the
// name `_ready` connects to on_resized.
void HUD::_register_methods() {
    godot::register_property<HUD, bool>("showPerf", &HUD::showPerf, false);

    register_method("_ready", &HUD::_ready);
    register_method("_physics_process", &HUD::_physics_process);
    register_method("showAchievement", &HUD::showAchievement);
    register_method("showMessage", &HUD::showMessage);
    register_method("showMessageWithDuration", &HUD::showMessageWithDuration);
    register_method("showNote", &HUD::showNote);
    register_method("updateShowFps", &HUD::updateShowFps);
    register_method("saveMenuVisible", &HUD::saveMenuVisible);
    register_method("showSaveMenu", &HUD::showSaveMenu);
    register_method("showRestMenu", &HUD::showRestMenu);
    register_method("showVendorMenu", &HUD::showVendorMenu);
    register_method("showContinue", &HUD::showContinue);
    register_method("showGameOver", &HUD::showGameOver);
    register_method("showMenu", &HUD::showMenu);
    register_method("dialogStop", &HUD::dialogStop);
    register_method("dialogContinue", &HUD::dialogContinue);
    register_method("dialogIsVisible", &HUD::dialogIsVisible);
    register_method("dialogSpeak", &HUD::dialogSpeak);
    register_method("updateShurikens", &HUD::updateShurikens);
    register_method("updateGold", &HUD::updateGold);
    register_method("updateLifes", &HUD::updateLifes);
    register_method("updateScore", &HUD::updateScore);
    register_method("updateBoss", &HUD::updateBoss);
    register_method("showBoss", &HUD::showBoss);
    register_method("hideBoss", &HUD::hideBoss);
    register_method("updateAir", &HUD::updateAir);
    register_method("updateHealth", &HUD::updateHealth);
    register_method("hide", &HUD::hide);
    register_method("show", &HUD::show);
    register_method("hideVersion", &HUD::hideVersion);
    register_method("showVersion", &HUD::showVersion);
    register_method("printDebug", &HUD::printDebug);
    register_method("resize", &HUD::resize);
    register_method("event_input", &HUD::event_input);
}

namespace {

// Reads the item's own visibility flag; a hidden parent does not change the answer.
bool visible(const godot::CanvasItem *item) { return item && item->is_visible(); }

void setVisible(godot::CanvasItem *item, bool shown) {
    if (item) item->set_visible(shown);
}

void setText(godot::Label *label, const godot::String &text) {
    if (label) label->set_text(text);
}

// The arguments after the name ask for the default blend time, normal speed and a start from the
// beginning.
void play(godot::AnimationPlayer *anim, const char *name) {
    if (anim) anim->play(name, -1, 1.0, false);
}

} // namespace

// ---- lifecycle ----

void HUD::_ready() {
    godot::SceneTree *tree = is_inside_tree() ? get_tree() : nullptr;
    godot::Viewport *root = tree ? tree->get_root() : nullptr;
    loader.set(root && root->has_node("loader") ? root->get_node("loader") : nullptr);
    if (godot::Object *l = loader.get()) {
        // Scripts may run _ready again by name; a second connection would be an engine error.
        if (!l->is_connected("on_resized", this, "resize")) l->connect("on_resized", this, "resize");
        // The signal only tells of later changes, so the current scale is fetched once here.
        resize();
    }
    // Has to precede the calls below, which use the handles it fills. Running `_ready` again also
    // picks up children that were replaced.
    findChildren();
    callByName(contMenu.get(), "setActive", false);
    setText(versionLabel.get(), asText(callByName(loader.get(), "getVersion")));
    // Read before updateShowFps, which writes the field back to the loader; the other way round,
    // the loader's setting would be overwritten by the field's old value.
    showFps = bool(callByName(loader.get(), "getShowFps"));
    updateShowFps();
    if (bool(callByName(loader.get(), "isDev"))) {
        if (godot::Label *build = buildTypeLabel.get()) {
            build->set_text("DEV");
            build->show();
        }
    }
}

// The paths are relative to this node and the classes are checked by getChildAs, so renaming a
// child or changing its type in the scene silently empties its handle: no failure mark is written
// here.
void HUD::findChildren() {
    mainHud.set(getChildAs<godot::CanvasItem>(this, "MainHud"));
    hearts.set(getChildAs<godot::Node>(this, "MainHud/Hearts"));
    boss.set(getChildAs<godot::CanvasItem>(this, "MainHud/Boss"));
    bossLife.set(getChildAs<godot::Sprite>(this, "MainHud/Boss/Life"));
    bossAnim.set(getChildAs<godot::AnimationPlayer>(this, "MainHud/Boss/AnimationPlayer"));
    shurikensLabel.set(getChildAs<godot::Label>(this, "MainHud/Shurikens/Amount"));
    goldLabel.set(getChildAs<godot::Label>(this, "MainHud/Gold/Amount"));
    lifesLabel.set(getChildAs<godot::Label>(this, "MainHud/Lifes/Amount"));
    scoreLabel.set(getChildAs<godot::Label>(this, "MainHud/Score/Amount"));
    airBar.set(getChildAs<godot::Control>(this, "MainHud/Air/Air"));
    airAnim.set(getChildAs<godot::AnimationPlayer>(this, "MainHud/Air/AnimationPlayer"));
    airFrame.set(getChildAs<godot::CanvasItem>(this, "MainHud/Air"));
    dialog.set(getChildAs<godot::CanvasItem>(this, "Dialog"));
    mainMenu.set(getChildAs<godot::CanvasItem>(this, "MainMenu"));
    contMenu.set(getChildAs<godot::CanvasItem>(this, "ContMenu"));
    saveMenu.set(getChildAs<godot::CanvasItem>(this, "SaveMenu"));
    restMenu.set(getChildAs<godot::CanvasItem>(this, "RestMenu"));
    vendorMenu.set(getChildAs<godot::CanvasItem>(this, "VendorMenu"));
    gameOverMenu.set(getChildAs<godot::CanvasItem>(this, "GameOverMenu"));
    fpsLabel.set(getChildAs<godot::Label>(this, "Fps/FPS"));
    fps.set(getChildAs<godot::Node2D>(this, "Fps"));
    achievementLabel.set(getChildAs<godot::Label>(this, "MainHud/Achievement/Label"));
    achievementAnim.set(getChildAs<godot::AnimationPlayer>(this, "MainHud/Achievement/AnimationPlayer"));
    message.set(getChildAs<godot::CanvasItem>(this, "Message"));
    messageLabel.set(getChildAs<godot::Label>(this, "Message/Label"));
    noteLabel.set(getChildAs<godot::Label>(this, "MainHud/Note/Label"));
    noteAnim.set(getChildAs<godot::AnimationPlayer>(this, "MainHud/Note/AnimationPlayer"));
    noteFrame.set(getChildAs<godot::Polygon2D>(this, "MainHud/Note/Polygon2D"));
    noteFrameInner.set(getChildAs<godot::Polygon2D>(this, "MainHud/Note/Polygon2D1"));
    versionLabel.set(getChildAs<godot::Label>(this, "Version"));
    buildTypeLabel.set(getChildAs<godot::Label>(this, "BuildType"));
    samplePlayer.set(getChildAs<godot::AudioStreamPlayer>(this, "SamplePlayer"));
    perfLabel.set(getChildAs<godot::Label>(this, "PerfLabel"));
    console.set(getChildAs<godot::CanvasItem>(this, "Console"));
    consoleLabel.set(getChildAs<godot::Label>(this, "Console/Label"));
}

void HUD::resize() {
    godot::Object *l = loader.get();
    if (!l) return;
    // Skipped without a loader, because a nil answer would read as a zero vector and scale the
    // whole display away.
    set_scale(godot::Vector2(callByName(l, "getVectorScale")));
}

// Passes the field on to both the loader and the overlay, so callers change showFps first and then
// call this.
void HUD::updateShowFps() {
    callByName(loader.get(), "setShowFps", showFps, true);
    setVisible(fps.get(), showFps);
}

// ---- queues ----

void HUD::showAchievement(godot::String text) { achievementQueue.append(text); }

void HUD::showMessage(godot::String text) { showMessageWithDuration(text, 3.0f); }

void HUD::showMessageWithDuration(godot::String text, float seconds) {
    godot::Label *label = messageLabel.get();
    // A text already on screen is dropped, and neither its time nor the queue is touched.
    if (visible(message.get()) && label && label->get_text() == text) return;
    if (text.empty()) {
        // The message on screen fades out over the next half second and is hidden.
        messageQueue.clear();
        messageTimer = 0.5f;
        messageDuration = 1.0f;
        // With no message on screen there is nothing to fade, so the call then only empties the
        // queue and resets the timing.
        messageClearing = visible(message.get());
        return;
    }
    // A text still waiting is not queued twice, and the duration passed with the repeat is
    // ignored.
    if (messageQueue.has(text)) return;
    messageQueue.append(text);
    messageDuration = seconds;
}

void HUD::showNote(godot::String text) {
    godot::Label *label = noteLabel.get();
    setText(label, text);
    // A new note restarts the appearing animation even while an earlier one is showing.
    if (!text.empty()) return play(noteAnim.get(), "Appear");
    // Only a fully opaque label is hidden. One that is already part-way faded is left alone, so
    // repeated empty notes do not restart the animation.
    if (label && label->get_modulate().a == 1.0f) play(noteAnim.get(), "Hide");
}

// ---- menus and dialogue ----

bool HUD::saveMenuVisible() { return visible(saveMenu.get()); }
void HUD::showSaveMenu() { callByName(saveMenu.get(), "setActive", true, true); }
void HUD::showRestMenu() { callByName(restMenu.get(), "setActive", true); }
void HUD::showVendorMenu() { callByName(vendorMenu.get(), "setActive", true); }
void HUD::showContinue() { callByName(contMenu.get(), "setActive", true); }
void HUD::showGameOver() { callByName(gameOverMenu.get(), "setActive", true); }

void HUD::showMenu() {
    PelkoNative *root = PelkoNative::instance();
    // The map is closed before the menu opens. Without a root object or a map that step is
    // skipped, and the menu still opens.
    if (root) callByName(root->getMap(), "hideAll");
    callByName(mainMenu.get(), "setActive", true);
}

void HUD::dialogStop() { callByName(dialog.get(), "stop"); }

void HUD::dialogContinue() {
    godot::Object *box = dialog.get();
    if (!box) return;
    // While the box reports that it is not finished, it is told to finish; once it reports
    // finished, the next call stops it. Pressing on therefore takes two calls for a line still
    // being spoken and one for a completed line.
    callByName(box, bool(callByName(box, "isFinished")) ? "stop" : "finish");
}

bool HUD::dialogIsVisible() { return visible(dialog.get()); }

void HUD::dialogSpeak(godot::String text, godot::String speaker, float time) {
    callByName(dialog.get(), "speak", text, speaker, time);
}

// ---- counters and bars ----

void HUD::updateShurikens(float count) { setText(shurikensLabel.get(), godot::String::num(count)); }
void HUD::updateGold(float count) { setText(goldLabel.get(), godot::String::num(count)); }
void HUD::updateLifes(float count) { setText(lifesLabel.get(), godot::String::num(count)); }
void HUD::updateScore(float count) { setText(scoreLabel.get(), godot::String::num(count)); }

void HUD::updateBoss(float health) {
    // Two pixels of the bar's texture for each point of health: 30 points show a strip 60 wide and
    // 6 high.
    if (godot::Sprite *life = bossLife.get()) life->set_region_rect(godot::Rect2(0, 0, 2 * health, 6));
}

void HUD::showBoss() {
    setVisible(boss.get(), true);
    play(bossAnim.get(), "BattleStart");
}

void HUD::hideBoss() { setVisible(boss.get(), false); }

// The bar is at most 10 wide when air does not exceed its maximum, in whole steps with halves
// rounded up: 5 of 20 gives 2.5 and so a width of 3.
void HUD::updateAir(float air_, float maxAir_) {
    air = air_;
    maxAir = maxAir_;
    // Without a positive maximum there is nothing to measure against: the bar is empty.
    float width = maxAir > 0.0f ? std::round(air / maxAir * 10.0f) : 0.0f;
    // A positive maximum still lets a NaN through, from a NaN air value or from infinity divided
    // by infinity; it is drawn as an empty bar.
    if (std::isnan(width)) width = 0.0f;
    if (godot::Control *bar = airBar.get()) bar->set_size(godot::Vector2(width, 4));
}

void HUD::updateHealth(float health, float maxHealth) {
    godot::Node *parent = hearts.get();
    if (!parent) return;
    int i = 1;
    for (; float(i) <= maxHealth; ++i) {
        godot::String n = godot::String::num(i);
        auto *heart = getChildAs<godot::CanvasItem>(parent, ("Life" + n).utf8().get_data());
        // Stops at the first missing piece, so hearts before it are already updated and those
        // after it keep their old look.
        if (!heart) return failMark("!heart");
        auto *fill = getChildAs<godot::Sprite>(parent, ("LifeFill" + n).utf8().get_data());
        if (!fill) return failMark("!heartFill");
        heart->show();
        float f = health - float(i - 1);
        if (f > 0) {
            fill->set_region_rect(godot::Rect2(19, 0, 7 * std::min(f, 1.0f), 6));
            fill->show();
        } else {
            fill->hide();
        }
    }
    // Carries on from the first heart above the maximum and hides the rest, which matters when the
    // maximum has dropped.
    for (;; ++i) {
        godot::String n = godot::String::num(i);
        godot::String heartName = "Life" + n;
        // Here a missing name is the normal end and writes no mark. The numbering must have no
        // gap, or hearts beyond it would stay as they were.
        if (!parent->has_node(heartName)) return;
        auto *heart = getChildAs<godot::CanvasItem>(parent, heartName.utf8().get_data());
        if (!heart) return failMark("!heart");
        auto *fill = getChildAs<godot::Sprite>(parent, ("LifeFill" + n).utf8().get_data());
        if (!fill) return failMark("!heartFill");
        heart->hide();
        fill->hide();
    }
}

void HUD::hide() { setVisible(mainHud.get(), false); }
void HUD::show() { setVisible(mainHud.get(), true); }
void HUD::hideVersion() { setVisible(versionLabel.get(), false); }
void HUD::showVersion() { setVisible(versionLabel.get(), true); }

void HUD::printDebug(godot::String text) {
    // Trimmed before the append, so the console holds at most six lines: with six present, the
    // oldest goes and the new one takes its place.
    if (consoleLines.size() > 5) consoleLines.pop_front();
    consoleLines.append(text + "\n");
    godot::String all;
    for (int i = 0; i < consoleLines.size(); ++i) all += godot::String(consoleLines[i]);
    setText(consoleLabel.get(), all);
}

// ---- input ----

bool HUD::event_input(godot::Object *event) {
    // Only an input event can be one of the developer actions; anything else goes to the menus.
    if (auto *ev = godot::Object::cast_to<godot::InputEvent>(event)) {
        if (ev->is_action_pressed("fps")) {
            showFps = !showFps;
            updateShowFps();
        }
        if (ev->is_action_pressed("perf")) {
            showPerf = !showPerf;
            setVisible(perfLabel.get(), showPerf);
            // The average restarts whenever the overlay comes on.
            if (showPerf) {
                perfTimeTotal = 0.0f;
                perfFrameCount = 0.0f;
            }
        }
        // The console has no field of its own; its visibility flag is the state being flipped.
        if (ev->is_action_pressed("devconsole")) setVisible(console.get(), !visible(console.get()));
    }
    godot::CanvasItem *target = nullptr;
    // The order settles which menu gets the event when several are visible: a save menu over a
    // vendor menu wins. Exactly one menu is asked.
    for (godot::CanvasItem *menu :
         {saveMenu.get(), restMenu.get(), contMenu.get(), gameOverMenu.get(), vendorMenu.get()}) {
        if (visible(menu)) {
            target = menu;
            break;
        }
    }
    // The main menu is the default whether or not it is visible, so with no other menu open it
    // still receives the input.
    if (!target) target = mainMenu.get();
    // A developer action is passed on as well, and the answer is the menu's alone: a toggle by
    // itself does not make it true, and a missing menu answers false.
    return bool(callByName(target, "event_input", event));
}

} // namespace pelko
