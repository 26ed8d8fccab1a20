#pragma once
// The heads-up display: hearts, counters, the air bar, the boss bar, achievement popups, timed
// messages, the note box, the menus and the dialogue box, and the developer overlays. It keeps no
// game state: every value it shows is handed to it by name.

#include "core/Handle.hpp"

#include <AnimationPlayer.hpp>
#include <AudioStreamPlayer.hpp>
#include <CanvasItem.hpp>
#include <CanvasLayer.hpp>
#include <Control.hpp>
#include <Godot.hpp>
#include <Label.hpp>
#include <Node2D.hpp>
#include <Polygon2D.hpp>
#include <Sprite.hpp>

namespace pelko {

class HUD : public godot::CanvasLayer {
    GODOT_CLASS(HUD, godot::CanvasLayer)
public:
    static void _register_methods();

    void _ready();
    void _physics_process(float delta);
    void showAchievement(godot::String text);
    void showMessage(godot::String text);
    void showMessageWithDuration(godot::String text, float seconds);
    void showNote(godot::String text);
    void updateShowFps();
    bool saveMenuVisible();
    void showSaveMenu();
    void showRestMenu();
    void showVendorMenu();
    void showContinue();
    void showGameOver();
    void showMenu();
    void dialogStop();
    void dialogContinue();
    bool dialogIsVisible();
    void dialogSpeak(godot::String text, godot::String speaker, float time);
    void updateShurikens(float count);
    void updateGold(float count);
    void updateLifes(float count);
    void updateScore(float count);
    void updateBoss(float health);
    void showBoss();
    void hideBoss();
    void updateAir(float air, float maxAir);
    void updateHealth(float health, float maxHealth);
    void hide();
    void show();
    void hideVersion();
    void showVersion();
    void printDebug(godot::String text);
    void resize();
    bool event_input(godot::Object *event);

private:
    void findChildren();
    void fitNoteFrame();
    void showFrameRate();
    void showPerformance(float delta);
    void nextAchievement();
    void nextMessage();
    void fadeMessage(float delta);
    void fadeAirFrame(float delta);
    void warnLowAir(float delta);

    Handle<> loader;
    Handle<godot::CanvasItem> mainHud;
    Handle<godot::Node> hearts;
    Handle<godot::CanvasItem> boss;
    Handle<godot::Sprite> bossLife;
    Handle<godot::AnimationPlayer> bossAnim;
    Handle<godot::Label> shurikensLabel;
    Handle<godot::Label> goldLabel;
    Handle<godot::Label> lifesLabel;
    Handle<godot::Label> scoreLabel;
    Handle<godot::Control> airBar;
    Handle<godot::AnimationPlayer> airAnim;
    Handle<godot::CanvasItem> airFrame;
    Handle<godot::CanvasItem> dialog;
    Handle<godot::CanvasItem> mainMenu;
    Handle<godot::CanvasItem> contMenu;
    Handle<godot::CanvasItem> saveMenu;
    Handle<godot::CanvasItem> restMenu;
    Handle<godot::CanvasItem> vendorMenu;
    Handle<godot::CanvasItem> gameOverMenu;
    Handle<godot::Label> fpsLabel;
    Handle<godot::Node2D> fps;
    Handle<godot::Label> achievementLabel;
    Handle<godot::AnimationPlayer> achievementAnim;
    Handle<godot::CanvasItem> message;
    Handle<godot::Label> messageLabel;
    Handle<godot::Label> noteLabel;
    Handle<godot::AnimationPlayer> noteAnim;
    Handle<godot::Polygon2D> noteFrame;
    Handle<godot::Polygon2D> noteFrameInner;
    Handle<godot::Label> versionLabel;
    Handle<godot::Label> buildTypeLabel;
    Handle<godot::AudioStreamPlayer> samplePlayer;
    Handle<godot::Label> perfLabel;
    Handle<godot::CanvasItem> console;
    Handle<godot::Label> consoleLabel;

    godot::Array achievementQueue;
    godot::Array messageQueue;
    bool showFps = false;
    bool showPerf = false;
    float air = 100.0f;
    float maxAir = 100.0f;
    float airBlinkTimer = 0.0f;
    float perfTimeTotal = 0.0f;
    float perfFrameCount = 0.0f;
    float messageDuration = 0.0f;
    float messageTimer = 0.0f;
    godot::Array consoleLines;
    // The message on screen is being cleared: it fades out on the clear's own timing, whatever
    // duration a text queued meanwhile brings for the messages after it.
    bool messageClearing = false;
};

} // namespace pelko
