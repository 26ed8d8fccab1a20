#include "scripts/extra/BehaviourScripts.hpp"

#include "runtime/Node2D.hpp"
#include "runtime/resources/ResourceLoader.hpp"

#include <cmath>

namespace datapack {

using eng::Object;
using eng::Variant;

namespace {

// The hooks a node may answer; its own "hooks" list still has to name them. onReady and
// fixedProcess are absent because they are registered as ordinary methods and so always exist.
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
    // Arrow traps take their saved state only when asked: the level's objects are ready by now.
    auto *level = eng::to_object_as<eng::Node>(area);
    eng::Node *objects = level ? level->get_node_or_null(eng::NodePath("Objects")) : nullptr;
    for (int64_t i = 0; objects && i < objects->get_child_count(); ++i) {
        eng::Node *o = objects->get_child(i);
        if (eng::String(call_if(o, "getType")) == eng::String("arrowTrap")) call_if(o, "loadData");
    }
}

void AreaExtraScript::fixedProcess(const Variant &, double delta) {
    ++frames_;
    time_ += delta;
}

int AreaExtraScript::getFrameCount() const { return frames_; }
double AreaExtraScript::getTime() const { return time_; }

// ---- the characters ----

template <class S> void UnitBehaviourScript::register_unit_class(eng::HostScriptBuilder<S> &b) {
    // The template's body can live in this source file because the register_class methods that
    // instantiate it are here too.
    b.method("checkAI", &UnitBehaviourScript::checkAI)
        .method("getVerbCounts", &UnitBehaviourScript::getVerbCounts)
        .method("getThinkCount", &UnitBehaviourScript::getThinkCount);
    install(b, kUnitHooks);
}

void UnitBehaviourScript::checkAI(const Variant &unit, double delta) {
    // Counted before the unit is resolved, so a call with no object still counts as a think.
    ++thinks_;
    if (Object *u = eng::to_object(unit)) think(u, delta);
}

eng::Dictionary UnitBehaviourScript::getVerbCounts() const { return verbs_.duplicate(); }
int UnitBehaviourScript::getThinkCount() const { return thinks_; }

Object *UnitBehaviourScript::player() const {
    eng::Node *loader = root_child(owner(), "loader");
    return loader ? eng::to_object(loader->call("getPlayer")) : nullptr;
}

// Finding an enemy is not enough: the result is true only if checkAttackerMelee also says so. With
// an enemy out of its reach, or with either verb missing, the caller goes on with its normal
// movement.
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
    // Time spent fighting does not reach this line, so the jump timer stands still during a fight.
    // With an interval of 2 and frames of 0.5, the fourth patrolling frame jumps; any excess over
    // the interval is dropped.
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
    // Strictly farther: at exactly 24 with the default distance the unit stands. The same branch
    // covers a missing player.
    if (p && double(verb(unit, "distanceToTarget", eng::from_object(p))) > distance_)
        verb(unit, "followTarget", eng::from_object(p));
    else
        verb(unit, "standInPlaceFor", delta);
}

template <class S> void CasterScript::register_caster_class(eng::HostScriptBuilder<S> &b) {
    register_unit_class(b);
    add_property(b.cls(), "castRange", &CasterScript::cast_range_);
    add_property(b.cls(), "roamInterval", &CasterScript::roam_interval_);
    add_property(b.cls(), "roamRandom", &CasterScript::roam_random_);
}

void CasterScript::register_class() {
    eng::HostScriptBuilder<CasterScript> b(kPath, "Node");
    register_caster_class(b);
}

void CasterScript::think(Object *unit, double) {
    Variant target = verb(unit, "getEnemyTarget");
    // The player is only a fallback: an enemy the unit already targets wins, however near the
    // player is.
    if (!eng::to_object(target)) {
        Object *p = player();
        if (p && double(verb(unit, "distanceToTarget", eng::from_object(p))) < cast_range_)
            target = eng::from_object(p);
    }
    // A target alone does not hold the caster in place. While canCastSpell answers false it keeps
    // roaming, and the target is looked up again next frame.
    if (eng::to_object(target) && bool(verb(unit, "canCastSpell"))) {
        verb(unit, "startCasting", target);
        return;
    }
    verb(unit, "doRoam", roam_interval_, roam_random_);
}

// ---- the boss ----

void BossScript::register_class() {
    eng::HostScriptBuilder<BossScript> b(kPath, "Node");
    register_caster_class(b);
    b.method("getMinionsCalled", &BossScript::getMinionsCalled);
    add_property(b.cls(), "battleRange", &BossScript::battle_range_);
    add_property(b.cls(), "minionResource", &BossScript::minion_resource_);
    add_property(b.cls(), "minionInterval", &BossScript::minion_interval_);
    add_property(b.cls(), "maxMinions", &BossScript::max_minions_);
}

int BossScript::getMinionsCalled() const { return minions_called_; }

int BossScript::living_minions() {
    int alive = 0;
    std::vector<uint64_t> kept;
    for (uint64_t id : minions_) {
        Object *m = eng::ObjectDB::get(id);
        if (!m) continue;
        kept.push_back(id);
        if (bool(call_if(m, "isAlive"))) ++alive;
    }
    minions_.swap(kept);
    return alive;
}

void BossScript::call_minion(Object *unit) {
    auto *body = dynamic_cast<eng::Node2D *>(unit);
    eng::Object *area = eng::to_object(verb(unit, "getAreaScript"));
    eng::Ref<eng::Resource> scene = eng::load_resource(minion_resource_.std_str(), "PackedScene");
    if (!body || !area || !scene.is_valid()) return;
    // Beside the boss, on the side it faces.
    double side = bool(verb(unit, "isFacingRight")) ? 16.0 : -16.0;
    eng::Vector2 at = body->get_position() + eng::Vector2(eng::real_t(side), 0);
    Object *minion = eng::to_object(call_if(area, "spawnEnemy", at, eng::from_object(scene.ptr())));
    if (!minion) return;
    call_if(minion, "setSpawnedBy", verb(unit, "getName"));
    minions_.push_back(minion->get_instance_id());
    ++minions_called_;
}

void BossScript::think(Object *unit, double delta) {
    Variant alive = verb(unit, "isAlive");
    if (alive.get_type() == Variant::NIL) return;
    if (!bool(alive)) {
        if (!minions_gone_) {
            minions_gone_ = true;
            verb(unit, "despawnMinions");
        }
        return;
    }
    minions_gone_ = false;
    Object *p = player();
    bool near = p && bool(call_if(p, "isAlive")) &&
                double(verb(unit, "distanceToTarget", eng::from_object(p))) < battle_range_;
    if (!bool(verb(unit, "isOnBattle"))) {
        if (!near) {
            verb(unit, "standInPlaceFor", delta);
            return;
        }
        verb(unit, "onBattleStart");
        eng::Node *loader = root_child(owner(), "loader");
        call_if(loader ? eng::to_object(loader->call("getHud")) : nullptr, "showBoss");
        minion_timer_ = 0;
    }
    minion_timer_ += delta;
    if (!minion_resource_.empty() && minion_timer_ >= minion_interval_) {
        minion_timer_ = 0;
        if (living_minions() < max_minions_) call_minion(unit);
    }
    if (fight(unit) || !p) return;
    Variant target = eng::from_object(p);
    if (near && double(verb(unit, "distanceToTarget", target)) < cast_range_ && bool(verb(unit, "canCastSpell")))
        verb(unit, "startCasting", target);
    else
        verb(unit, "followTarget", target);
}

// ---- the walker ----

void WalkerScript::register_class() {
    eng::HostScriptBuilder<WalkerScript> b(kPath, "Node");
    register_unit_class(b);
    b.method("getActions", &WalkerScript::getActions)
        .method("getWalkDirection", &WalkerScript::getWalkDirection)
        .method("getTurnCount", &WalkerScript::getTurnCount)
        .method("getJumpCount", &WalkerScript::getJumpCount);
    add_property(b.cls(), "direction", &WalkerScript::direction_);
    add_property(b.cls(), "speed", &WalkerScript::speed_);
    add_property(b.cls(), "atLedge", &WalkerScript::at_ledge_);
    add_property(b.cls(), "jumpDistance", &WalkerScript::jump_distance_);
    add_property(b.cls(), "jumpVelocity", &WalkerScript::jump_velocity_);
    add_property(b.cls(), "stallFrames", &WalkerScript::stall_frames_);
}

eng::Array WalkerScript::getActions() const { return actions_.duplicate(); }
double WalkerScript::getWalkDirection() const { return direction_; }
int WalkerScript::getTurnCount() const { return turns_; }
int WalkerScript::getJumpCount() const { return jumps_; }

// Appends one action to the capped log, with the unit's rounded local position when asked for and
// when the unit has one: "jump" at (397.6, 200.2) becomes "jump(398, 200)".
void WalkerScript::act(Object *unit, const std::string &what, bool with_place) {
    std::string entry = what;
    auto *n = dynamic_cast<eng::Node2D *>(unit);
    if (with_place && n) {
        // Whole units: the log is read by tests and traces, and a place is where, not how exactly.
        eng::Vector2 p = n->get_position();
        entry += "(" + std::to_string(long(std::lround(p.x))) + ", " + std::to_string(long(std::lround(p.y))) + ")";
    }
    append_capped(actions_, eng::String(entry.c_str()));
}

void WalkerScript::turn(Object *unit, const char *why) {
    direction_ = -direction_;
    ++turns_;
    // Starts the stall count afresh, so the unit gets the full stallFrames to move off before it
    // can count as stuck again.
    stalled_ = 0;
    // Stopped dead first: easing round from full speed would carry the unit past the ledge it saw.
    verb(unit, "setVelocity", eng::Vector2(0, eng::real_t(double(verb(unit, "getVelocityY")))));
    verb(unit, "setDirection", direction_);
    act(unit, std::string("turn(") + why + ")", false);
}

void WalkerScript::think(Object *unit, double) {
    // Something that is no unit yet has no life to lose and nothing to walk with.
    Variant alive = verb(unit, "isAlive");
    // Nil means the verb is missing, which must not be read as dead: that would latch died_ and
    // log a death that never happened.
    if (alive.get_type() == Variant::NIL) return;
    if (!bool(alive)) {
        // died_ is set once and not cleared, so the stop and the log entry happen on the first
        // dead frame only.
        if (!died_) {
            died_ = true;
            verb(unit, "stopMoving");
            act(unit, "died", true);
        }
        return;
    }
    auto *body = dynamic_cast<eng::Node2D *>(unit);
    double x = body ? double(body->get_position().x) : 0.0;
    // Kept apart from started_, which is set below, because the stall test further down must still
    // know that this is the first frame.
    bool first = !started_;
    if (first) {
        started_ = true;
        verb(unit, "setMoveModeWalk");
        if (speed_ > 0) verb(unit, "setMoveForce", speed_);
        // Only a whole direction turns the sprite; anything else the scene gives walks as its sign.
        direction_ = direction_ > 0 ? 1.0 : (direction_ < 0 ? -1.0 : 0.0);
        act(unit, "start(" + std::to_string(int(direction_)) + ")", false);
        last_x_ = x;
        // Placed, not fallen: it comes down onto the floor below where the scene put it.
        airborne_ = !bool(verb(unit, "isOnGround"));
    }
    // Tested after the start block, which has reduced the scene's value to -1, 0 or 1; from here
    // on direction_ can serve as a plain sign.
    if (direction_ == 0) {
        verb(unit, "stopMoving");
        return;
    }
    bool right = direction_ > 0;
    if (!bool(verb(unit, "isOnGround"))) {
        if (!airborne_) {
            airborne_ = true;
            act(unit, "fall", true);
        }
        // Time in the air never counts as a stall, and last_x_ keeps following, so the landing
        // frame is compared with the frame just before it.
        stalled_ = 0;
        last_x_ = x;
        return;
    }
    if (airborne_) {
        airborne_ = false;
        act(unit, "land", true);
    }
    // Counts grounded frames in a row that moved less than 0.01. With stallFrames at 8 the eighth
    // such frame turns the unit. The first frame is left out because last_x_ was only just set to
    // x and would look like no movement.
    stalled_ = !first && std::fabs(x - last_x_) < 0.01 ? stalled_ + 1 : 0;
    last_x_ = x;
    // The order decides the logged reason: a wall goes before a stall, and the floor ahead is
    // asked about only when neither applies.
    if (!bool(verb(unit, right ? "canMoveRight" : "canMoveLeft"))) {
        turn(unit, "wall");
    } else if (stall_frames_ > 0 && stalled_ >= stall_frames_) {
        turn(unit, "stuck");
    } else if (!bool(verb(unit, right ? "hasFloorRight" : "hasFloorLeft", false))) {
        std::string mode = at_ledge_.std_str();
        if (mode == "jump" && bool(verb(unit, right ? "canJumpRight" : "canJumpLeft", jump_distance_))) {
            ++jumps_;
            act(unit, "jump", true);
            // Only x is mirrored: direction -1 with the default jump velocity gives (-100, -160).
            verb(unit, "setVelocity",
                 eng::Vector2(eng::real_t(direction_ * jump_velocity_.x), jump_velocity_.y));
            // Taken off already: the next frame's ground test must not log a fall for it.
            airborne_ = true;
            return;
        }
        // Whatever is not "go" ends in a turn here, including "jump" without a landing place and
        // an unknown mode. "go" keeps its direction and walks off the edge.
        if (mode != "go") turn(unit, "ledge");
    }
    // Reads direction_ again, so after a turn the new direction is sent; `right` still holds the
    // old one.
    verb(unit, "setDirection", direction_);
}

} // namespace datapack
