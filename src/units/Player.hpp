#pragma once
// The hero: a unit that moves by its own control step (input, gravity, water, jumps, looking),
// chooses its animation, drives the camera, holds the inventory, air and tutorial flags, relays
// to the display, saves its record and goes through death, respawn, continue and game over.
// Split by concern: Player.cpp (table, set-up, camera), PlayerControl.cpp (the frame step),
// PlayerInventory.cpp, PlayerSave.cpp, PlayerDeath.cpp and PlayerWeapons.cpp.

#include "units/Unit.hpp"

#include <Camera2D.hpp>

#include <vector>

namespace pelko {

class Player : public Unit {
    GODOT_CLASS(Player, Unit)
public:
    static void _register_methods();
    Player();

    // ---- virtual operations of the unit ----
    ~Player() override;
    bool isPlayer() override;
    bool isNpc() override;
    godot::String getName() override;
    void onUpdateHealth() override;
    void onDied() override;
    void frameUpdate(float delta) override;
    void doJump(float force) override;
    float onHit(float damage, godot::Node *attacker) override;
    void onResize() override;
    void _ready() override;

    // ---- registered: state, animation, camera (Player.cpp) ----
    bool isInCutScene();
    void setInCutScene(bool on);
    float getIdleTimer();
    void slowDown();
    void playAnim(godot::String name);
    void _onAnimFinished(godot::String name);
    void cameraRemoveControl();
    void cameraTakeControl();
    void cameraShake();
    void cameraShakeEx(float time, float amplitude, bool on);
    void cameraSetExtraOfs(godot::Vector2 v);
    godot::Vector2 cameraGetExtraOfs();
    void cameraUpdatePosition();
    float cameraGetLimitsX0();
    float cameraGetLimitsX1();
    float cameraGetLimitsY0();
    float cameraGetLimitsY1();
    void cameraSetLimits(float x0, float y0, float x1, float y1);
    void cameraUpdateLimits();

    // ---- registered: inventory, air, flags, display relays (PlayerInventory.cpp) ----
    float getGold();
    bool hasScimitar();
    bool hasLongSword();
    void onGoldSpent(float n);
    void addShuriken(float n);
    void addScimitar();
    void addLongSword();
    void addGold(float n);
    void addScore(float n);
    void setLifes(float n);
    void incLifes();
    void decLifes();
    void addBaseHP(float n);
    void addSacredStone(float n);
    float getMaxAir();
    void modAir(float n);
    void setHasUsedMap(bool value);
    void dialogStop();
    void dialogSpeak(godot::String text, godot::String speaker, float time);
    bool dialogIsVisible();
    void dialogSetText(godot::String text);
    void showAchievement(godot::String text);
    void showMessage(godot::String text);
    void showNote(godot::String text);
    void showRestMenu();
    void showVendorMenu();
    void setOnSaveArea(bool value);
    bool isOnSaveArea();

    // ---- registered: saving, death and respawn (PlayerSave.cpp, PlayerDeath.cpp) ----
    void saveData(bool full);
    void loadData(bool respawning);
    void onChangeScene();
    void onGameContinue();
    void respawnOnLevel();
    void respawn();

    // ---- registered: weapons, teleport, input events (PlayerWeapons.cpp) ----
    void updateSword();
    void castSpell();
    void enableSword();
    void disableSword();
    void event_input(godot::Object *event);
    bool canTeleport();
    void teleportNext();
    void teleportPrev();
    void teleport();
    void _onDamageArea_bodyEnter(godot::Object *body);
    void _onSwordArea(godot::Object *area);

    // ---- not registered ----
    // The seven polled actions of one frame.
    struct Controls {
        bool left = false, right = false, lookUp = false, lookDown = false, attack = false, jump = false,
             shuriken = false;
    };
    static Controls readControls();
    void controlStep(float delta, Controls in);
    void chooseAnimation();
    void shakeStep(float delta);
    void offsetStep(float delta);
    void updateAir();
    void savePosition();
    void deathFinished();
    void setHasMoved(bool value);
    void setHasJumped(bool value);
    void setHasDoubleJumped(bool value);
    void setHasAttacked(bool value);
    void setHasLookedUp(bool value);
    void setHasLookedDown(bool value);
    void setHasUsedSpecial(bool value);

    // ---- fields, in declaration order ----
    godot::Vector2 upDirection{0, -1};
    float lookAirTimeLimit = 0.2f;
    float lookSpeed = 80;
    godot::Ref<godot::PackedScene> sword;
    godot::Ref<godot::PackedScene> sword2;
    godot::Ref<godot::PackedScene> sword3;
    godot::Ref<godot::PackedScene> spell;
    Handle<> input;
    Handle<> hud;
    bool useHintShown = false;
    bool cameraControl = true;
    Handle<> cameraCtrl;
    Handle<godot::Camera2D> camera;
    godot::String airAnimation = "Jump";
    godot::String forcedAnimation;
    bool doubleJumped = false;
    bool jumpHeld = false;
    bool attackHeld = false;
    bool shurikenHeld = false;
    bool attacking = false;
    bool casting = false;
    bool teleporting = false;
    float teleportDirection = 0;
    float lookDirection = 0;
    bool godMode = false;
    bool instaKill = false;
    float shurikens = 0;
    float gold = 0;
    float lifes = 3;
    float score = 0;
    float deaths = 0;
    float sacredStones = 0;
    float air = 100;
    float drownTimer = 0;
    float lookOffset = 0;
    godot::Vector2 extraOffset;
    godot::Vector2 extraOffsetTarget;
    godot::Vector2 shakeOffset;
    float limitX0 = 0;
    float limitY0 = 0;
    float limitX1 = 0;
    float limitY1 = 0;
    float shakeTime = 0;
    float shakeAmplitude = 2;
    bool shaking = false;
    bool inCutScene = false;
    float idleTimer = 0;
    bool onSaveArea = false;
    float lastScale = 0;
    bool scimitar = false;
    bool longSword = false;
    bool hasMoved = false;
    bool hasJumped = false;
    bool hasDoubleJumped = false;
    bool hasAttacked = false;
    bool hasLookedUp = false;
    bool hasLookedDown = false;
    bool hasUsedMap = false;
    bool hasUsedSpecial = false;
    int32_t mode = 0;
    // The sword instances enableSword placed, so that disableSword removes every one of them.
    std::vector<Handle<godot::Node>> swords;

private:
    void setFlag(bool &flag, const char *name, bool value);
    godot::Object *boss();
};

} // namespace pelko
