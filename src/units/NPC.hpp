#pragma once
// A character that is not the player: enemies, allies, bosses and minions. It has no brain of its
// own: its behaviour script drives it every frame through the verbs below, and the class keeps
// what it decides itself (the animation shown, death with its drop, removal, its saved record).
// Split by concern: NPC.cpp (table, start-up, animation, death, removal), NPCSave.cpp (the record),
// NPCBehaviour.cpp (movement, jumps, targeting, script hooks), NPCCombat.cpp (contact and sword
// hits, melee, spells).

#include "units/Unit.hpp"

#include <PackedScene.hpp>

#include <vector>

namespace pelko {

class NPC : public Unit {
    GODOT_CLASS(NPC, Unit)
public:
    static void _register_methods();
    NPC();
    ~NPC() override;

    // ---- virtual operations of the unit family ----
    bool isNpc() override;
    godot::String getName() override;
    void onUpdateHealth() override;
    void onDied() override;
    void preFrameUpdate(float delta) override;
    void frameUpdate(float delta) override;
    void doJump(float force) override;
    float onHit(float damage, godot::Node *attacker) override;
    void _ready() override;

    // ---- registered: state, animation, death, saving (NPC.cpp, NPCSave.cpp) ----
    bool isEnemy();
    bool isBoss();
    bool isMinion();
    bool isCasting();
    bool isFirstKill();
    godot::String getSpawnedBy();
    void setSpawnedBy(godot::String name);
    void setFirstKill(bool value);
    void setController(godot::Object *node);
    bool killGivesScore();
    void setGivesScore(bool value);
    void playAnimation(godot::String name);
    void checkDrops();
    void setIdleAnimation(godot::String name);
    void setWalkAnimation(godot::String name);
    void setFlyAnimation(godot::String name);
    void deSpawn();
    void despawnMinions();
    void reSpawn();
    godot::Dictionary saveData();
    void loadData(godot::Dictionary record);
    void animFinished(godot::String name);

    // ---- registered: contact, melee and spells (NPCCombat.cpp) ----
    void _onWeaponArea(godot::Object *area);
    void _onDamageArea_bodyEnter(godot::Object *body);
    void setSpellSpeedY(float value);
    void castSpell();
    void startCasting(godot::Node2D *target);
    void stopCasting();
    bool canCastSpell();
    void enableSword();
    void disableSword();
    void startAttacking();
    void attack(godot::Node2D *target);
    bool checkAttackerMelee(godot::Node2D *target);

    // ---- registered: targeting, movement, jumps, hooks (NPCBehaviour.cpp) ----
    godot::Object *getEnemyInHorizontalRange(float range);
    godot::Object *getEnemyTarget();
    void changeDirection();
    void doJumpVec(godot::Vector2 factors);
    godot::Object *findNearEnemy();
    float distanceToTarget(godot::Node2D *target);
    void moveDirectionCheck(bool shortProbe);
    void followTarget(godot::Node2D *target);
    void doMoveSimple(bool shortProbe);
    void doPatrol(float range);
    void tryJump();
    void doRoam(float interval, float randomSwitch);
    void standInPlaceFor(float seconds);
    void playerAction(godot::Object *actor);

    // ---- fields, in declaration order ----
    bool flagBoss = false;
    bool ally = false;
    bool givesScore = true;
    godot::String ability;
    godot::String npcName;
    godot::String dropItem;
    float sightReach = 128;
    godot::Ref<godot::PackedScene> weapon;
    godot::Ref<godot::PackedScene> spell;
    bool attacking = false;
    float lastDelta = 0;
    float spellSpeedY = 0;
    float roamTimer = 0;
    float roamVertical = 0;
    godot::String idleAnimation = "Idle";
    godot::String walkAnimation = "Walk";
    godot::String flyAnimation = "Fly";
    godot::String castAnimation = "Cast";
    godot::String spellTarget;
    bool casting = false;
    bool animationOverride = false;
    float spellCooldown = 0;
    bool despawning = false;
    bool firstKill = true;
    Handle<godot::Node> controller;
    godot::String spawnedBy;
    // Every sword instance placed, so that disableSword takes them all away.
    std::vector<Handle<godot::Node>> swords;

private:
    godot::String group();
    godot::String chooseAnimation();
    // The draw of the attack and cast cooldowns: 0.8 to 1.2 times the speed modifier.
    float drawCooldown();
};

} // namespace pelko
