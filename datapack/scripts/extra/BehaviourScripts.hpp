#pragma once
// The behaviour scripts a demo gives its area and its characters. The area's script counts its
// frames; the characters' scripts drive their unit every frame through the unit's registered verbs,
// each called only when the unit has it (so they run, doing nothing, before units exist).

#include "scripts/extra/HookScript.hpp"

namespace datapack {

class AreaExtraScript : public HookScript {
public:
    static constexpr const char *kPath = "res://scripts/extra/area.gd";
    static void register_class();

    void onReady(const eng::Variant &area);                   // logged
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
    void think(eng::Object *unit, double delta) override;

private:
    double cast_range_ = 96.0;
    double roam_interval_ = 1.0;
    double roam_random_ = 1.0;
};

} // namespace datapack
