#pragma once
// The behaviour scripts a demo gives its area and its characters. The area's script counts its
// frames and has the arrow traps load their saved state; the characters' scripts drive their unit every frame through the unit's registered verbs,
// each called only when the unit has it (so they run, doing nothing, before units exist).

#include "scripts/extra/HookScript.hpp"

#include <cstdint>
#include <vector>

namespace datapack {

class AreaExtraScript : public HookScript {
public:
    static constexpr const char *kPath = "res://scripts/extra/area.gd";
    static void register_class();

    void onReady(const eng::Variant &area);                   // logged; the arrow traps load their records
    void fixedProcess(const eng::Variant &area, double delta); // counted, not logged: it comes every frame
    int getFrameCount() const;                                 // fixedProcess calls
    double getTime() const;                                    // their deltas summed
private:
    int frames_ = 0;
    double time_ = 0.0;
};

// What the three characters share: checkAI counts the verbs it used.
class UnitBehaviourScript : public HookScript {
public:
    void checkAI(const eng::Variant &unit, double delta); // one decision for this frame
    eng::Dictionary getVerbCounts() const;                // verb name → calls made so far
    int getThinkCount() const;                            // checkAI calls

protected:
    template <class S> static void register_unit_class(eng::HostScriptBuilder<S> &b);
    virtual void think(eng::Object *unit, double delta) = 0;
    // Calls the unit's verb when it has it; nil otherwise.
    template <class... A> eng::Variant verb(eng::Object *unit, const char *name, const A &...args) {
        if (!unit || !unit->has_method(name)) return eng::Variant();
        verbs_[name] = int(verbs_.get(name, 0)) + 1;
        return unit->call(name, args...);
    }
    // The enemy in reach, attacked when the unit can: true when the unit is busy with it.
    bool fight(eng::Object *unit);
    eng::Object *player() const;

private:
    eng::Dictionary verbs_;
    int thinks_ = 0;
};

// A hostile character walking back and forth around where it appeared, turning on enemies in reach.
class PatrolScript : public UnitBehaviourScript {
public:
    static constexpr const char *kPath = "res://scripts/extra/patrol.gd";
    static void register_class();

protected:
    void think(eng::Object *unit, double delta) override;

private:
    double range_ = 48.0;
    double jump_interval_ = 0.0; // seconds between jump tries; 0 never
    double jump_timer_ = 0.0;
};

// An ally keeping close to the player, fighting what comes into reach.
class FollowerScript : public UnitBehaviourScript {
public:
    static constexpr const char *kPath = "res://scripts/extra/follower.gd";
    static void register_class();

protected:
    void think(eng::Object *unit, double delta) override;

private:
    double distance_ = 24.0; // follows while farther than this from the player
};

// A character casting at the enemy in reach, or at the player within its cast range; roaming else.
class CasterScript : public UnitBehaviourScript {
public:
    static constexpr const char *kPath = "res://scripts/extra/caster.gd";
    static void register_class();

protected:
    template <class S> static void register_caster_class(eng::HostScriptBuilder<S> &b);
    void think(eng::Object *unit, double delta) override;

    double cast_range_ = 96.0;

private:
    double roam_interval_ = 1.0;
    double roam_random_ = 1.0;
};

// A boss: it waits until the player comes within `battleRange`, then starts its battle (the
// display shows its health bar), calls a minion (`minionResource`, placed by the area among the
// enemies as spawned by it) every `minionInterval` seconds while fewer than `maxMinions` of them
// live, and in its battle strikes the player in reach, casts at it when it can and else goes for
// it. Its minions go when it dies.
class BossScript : public CasterScript {
public:
    static constexpr const char *kPath = "res://scripts/extra/boss.gd";
    static void register_class();

    int getMinionsCalled() const; // minions placed so far

protected:
    void think(eng::Object *unit, double delta) override;

private:
    double battle_range_ = 64.0;
    eng::String minion_resource_;
    double minion_interval_ = 4.0;
    int max_minions_ = 2;
    double minion_timer_ = 0.0;
    int minions_called_ = 0;
    bool minions_gone_ = false;
    std::vector<uint64_t> minions_; // by id: a minion is freed when it dies

    int living_minions();
    void call_minion(eng::Object *unit);
};

// A character walking in one direction and turning at walls and where it gets stuck. At a ledge
// it turns, jumps to ground it can land on (turning when there is none), or walks on and falls,
// as its "atLedge" says ("turn", "jump", "go"); a direction of 0 stands still. What it did goes to
// its action log with the places where it happened.
class WalkerScript : public UnitBehaviourScript {
public:
    static constexpr const char *kPath = "res://scripts/extra/walker.gd";
    static void register_class();

    eng::Array getActions() const; // "start(1)", "turn(wall)", "jump(398, 200)", "land(452, 200)"...
    double getWalkDirection() const;
    int getTurnCount() const;
    int getJumpCount() const;

protected:
    void think(eng::Object *unit, double delta) override;

private:
    double direction_ = 1.0;
    double speed_ = 0.0;           // the unit's move force; 0 keeps the unit's own
    eng::String at_ledge_ = "turn";
    double jump_distance_ = 1.5;   // the landing probe's distance, in the unit's 40-unit steps
    eng::Vector2 jump_velocity_{100, -160};
    int stall_frames_ = 8;         // on the ground without moving this long counts as a wall

    bool started_ = false, died_ = false, airborne_ = false;
    int stalled_ = 0, turns_ = 0, jumps_ = 0;
    double last_x_ = 0.0;
    eng::Array actions_;

    void act(eng::Object *unit, const std::string &what, bool with_place);
    void turn(eng::Object *unit, const char *why);
};

} // namespace datapack
