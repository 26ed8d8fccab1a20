#include "scripts/extra/BehaviourScripts.hpp"

#include "runtime/Node.hpp"

namespace datapack {

using eng::Object;
using eng::Variant;

namespace {

const std::vector<std::string> kAreaHooks = {"customEvent", "onPlayerHit", "onActivateObject", "skipCutscene",
                                             "musicTrack"};
const std::vector<std::string> kUnitHooks = {
    "onNpcReady",    "onJump",        "canActivate", "onActivate", "onShurikenUsed", "onBattleStart", "onBattleEnd",
    "onCustomEvent", "setExtraOption", "onHit",      "onPlayerAction", "onAnimFinished", "onDeath"};

} // namespace

// ---- the area ----

void AreaExtraScript::register_class() {
    eng::HostScriptBuilder<AreaExtraScript> b(kPath, "Node");
    b.method("onReady", &AreaExtraScript::onReady)
        .method("fixedProcess", &AreaExtraScript::fixedProcess)
        .method("getFrameCount", &AreaExtraScript::getFrameCount)
        .method("getTime", &AreaExtraScript::getTime);
    install(b, kAreaHooks);
}

void AreaExtraScript::onReady(const Variant &area) {
    const Variant *args[] = {&area};
    log_call("onReady", args, 1);
}

void AreaExtraScript::fixedProcess(const Variant &, double delta) {
    ++frames_;
    time_ += delta;
}

int AreaExtraScript::getFrameCount() const { return frames_; }
double AreaExtraScript::getTime() const { return time_; }

// ---- the characters ----

template <class S> void UnitBehaviourScript::register_unit_class(eng::HostScriptBuilder<S> &b) {
    b.method("checkAI", &UnitBehaviourScript::checkAI)
        .method("getVerbCounts", &UnitBehaviourScript::getVerbCounts)
        .method("getThinkCount", &UnitBehaviourScript::getThinkCount);
    install(b, kUnitHooks);
}

void UnitBehaviourScript::checkAI(const Variant &unit, double delta) {
    ++thinks_;
    if (Object *u = eng::to_object(unit)) think(u, delta);
}

eng::Dictionary UnitBehaviourScript::getVerbCounts() const { return verbs_.duplicate(); }
int UnitBehaviourScript::getThinkCount() const { return thinks_; }

Object *UnitBehaviourScript::player() const {
    eng::Node *loader = root_child(owner(), "loader");
    return loader ? eng::to_object(loader->call("getPlayer")) : nullptr;
}

bool UnitBehaviourScript::fight(Object *unit) {
    Variant target = verb(unit, "getEnemyTarget");
    return eng::to_object(target) && bool(verb(unit, "checkAttackerMelee", target));
}

void PatrolScript::register_class() {
    eng::HostScriptBuilder<PatrolScript> b(kPath, "Node");
    register_unit_class(b);
    add_property(b.cls(), "patrolRange", &PatrolScript::range_);
    add_property(b.cls(), "jumpInterval", &PatrolScript::jump_interval_);
}

void PatrolScript::think(Object *unit, double delta) {
    if (fight(unit)) return;
    verb(unit, "doPatrol", range_);
    if (jump_interval_ <= 0) return;
    jump_timer_ += delta;
    if (jump_timer_ < jump_interval_) return;
    jump_timer_ = 0;
    verb(unit, "tryJump");
}

void FollowerScript::register_class() {
    eng::HostScriptBuilder<FollowerScript> b(kPath, "Node");
    register_unit_class(b);
    add_property(b.cls(), "followDistance", &FollowerScript::distance_);
}

void FollowerScript::think(Object *unit, double delta) {
    if (fight(unit)) return;
    Object *p = player();
    if (p && double(verb(unit, "distanceToTarget", eng::from_object(p))) > distance_)
        verb(unit, "followTarget", eng::from_object(p));
    else
        verb(unit, "standInPlaceFor", delta);
}

void CasterScript::register_class() {
    eng::HostScriptBuilder<CasterScript> b(kPath, "Node");
    register_unit_class(b);
    add_property(b.cls(), "castRange", &CasterScript::cast_range_);
    add_property(b.cls(), "roamInterval", &CasterScript::roam_interval_);
    add_property(b.cls(), "roamRandom", &CasterScript::roam_random_);
}

void CasterScript::think(Object *unit, double) {
    Variant target = verb(unit, "getEnemyTarget");
    if (!eng::to_object(target)) {
        Object *p = player();
        if (p && double(verb(unit, "distanceToTarget", eng::from_object(p))) < cast_range_)
            target = eng::from_object(p);
    }
    if (eng::to_object(target) && bool(verb(unit, "canCastSpell"))) {
        verb(unit, "startCasting", target);
        return;
    }
    verb(unit, "doRoam", roam_interval_, roam_random_);
}

} // namespace datapack
