/*
 * Level objects placed in a game area, each a small script bound to a node and driven from outside
 * by name. Those the player uses answer canActivate with a distance test and then act in
 * onActivate, while the marker, the hazard and the mine order run themselves from
 * _physics_process. They keep only their own flags, timers and counters. Everything shared is
 * reached at the moment of use through the root's "loader" and "data" children, so a level change
 * leaves no stale pointer here. Each register_class ties the names used by scenes and callers to
 * the C++ members.
 */
#include "scripts/objects/ObjectScripts.hpp"

#include "runtime/Node2D.hpp"
#include "scripts/ScriptUtil.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace datapack {

using eng::String;
using eng::Variant;
using eng::Vector2;

namespace {

bool near_owner(const eng::HostScript &s, const Vector2 &p, double range) {
    auto *n = s.owner_as<eng::Node2D>();
    // Positions in the container, which stands at the area's origin.
    return n && double(n->get_position().distance_to(p)) < range;
}

void set_type(eng::Object *owner, const char *type) {
    if (owner) owner->set_meta("type", String(type));
}

} // namespace

// ---- lever ----

void LeverScript::register_class() {
    // The strings are the interface: a C++ member can be renamed freely, but changing a string
    // cuts off the scenes and callers that use it.
    eng::HostScriptBuilder<LeverScript> b(kPath, "Node2D");
    b.method("canActivate", &LeverScript::canActivate)
        .method("onActivate", &LeverScript::onActivate)
        .method("enable", &LeverScript::enable)
        .method("disable", &LeverScript::disable)
        .method("isOn", &LeverScript::isOn)
        .method("getPullCount", &LeverScript::getPullCount);
    add_property(b.cls(), "leverKey", &LeverScript::lever_key_);
    add_property(b.cls(), "activateRange", &LeverScript::range_);
}

void LeverScript::on_created() { set_type(owner(), "lever"); }
// The enabled flag is looked at here only; onActivate toggles whenever it is called.
bool LeverScript::canActivate(const Vector2 &p) const { return enabled_ && near_owner(*this, p, range_); }

// Each pull flips the state, but the key is only ever set to true. After two pulls isOn is false
// and the count is 2, while the stored key remains true. A lever with an empty key just toggles
// and counts.
void LeverScript::onActivate() {
    on_ = !on_;
    ++pulls_;
    if (!lever_key_.empty()) call_if(root_child(owner(), "data"), "setGameData", lever_key_, true);
}

void LeverScript::enable() { enabled_ = true; }
void LeverScript::disable() { enabled_ = false; }
bool LeverScript::isOn() const { return on_; }
int LeverScript::getPullCount() const { return pulls_; }

// ---- save area ----

void SaveAreaScript::register_class() {
    eng::HostScriptBuilder<SaveAreaScript> b(kPath, "Node2D");
    b.method("canActivate", &SaveAreaScript::canActivate)
        .method("onActivate", &SaveAreaScript::onActivate)
        .method("enable", &SaveAreaScript::enable)
        .method("disable", &SaveAreaScript::disable)
        .method("getUseCount", &SaveAreaScript::getUseCount);
    add_property(b.cls(), "activateRange", &SaveAreaScript::range_);
}

void SaveAreaScript::on_created() { set_type(owner(), "savearea"); }
bool SaveAreaScript::canActivate(const Vector2 &p) const { return enabled_ && near_owner(*this, p, range_); }

// The use is counted before the display is looked up, so the count rises even when there is no
// loader.
void SaveAreaScript::onActivate() {
    ++uses_;
    eng::Node *loader = root_child(owner(), "loader");
    call_if(loader ? eng::to_object(loader->call("getHud")) : nullptr, "showSaveMenu");
}

void SaveAreaScript::enable() { enabled_ = true; }
void SaveAreaScript::disable() { enabled_ = false; }
int SaveAreaScript::getUseCount() const { return uses_; }

// ---- vendor ----

void VendorScript::register_class() {
    eng::HostScriptBuilder<VendorScript> b(kPath, "Node2D");
    b.method("canActivate", &VendorScript::canActivate)
        .method("onActivate", &VendorScript::onActivate)
        .method("getUseCount", &VendorScript::getUseCount);
    add_property(b.cls(), "activateRange", &VendorScript::range_);
}

// Unlike the lever and the save area there is no enabled flag, so distance alone decides.
bool VendorScript::canActivate(const Vector2 &p) const { return near_owner(*this, p, range_); }

void VendorScript::onActivate() {
    ++uses_;
    eng::Node *loader = root_child(owner(), "loader");
    call_if(loader ? eng::to_object(loader->call("getPlayer")) : nullptr, "showVendorMenu");
}

int VendorScript::getUseCount() const { return uses_; }

// ---- switchable ----

void SwitchableScript::register_class() {
    eng::HostScriptBuilder<SwitchableScript> b(kPath, "Node2D");
    b.method("_ready", &SwitchableScript::ready)
        .method("enable", &SwitchableScript::enable)
        .method("disable", &SwitchableScript::disable)
        .method("isEnabled", &SwitchableScript::isEnabled)
        .method("getSwitchCount", &SwitchableScript::getSwitchCount);
    add_property(b.cls(), "enabled", &SwitchableScript::enabled_);
}

// Brings visibility and shapes in line with the starting flag without counting as a switch.
void SwitchableScript::ready() { apply(); }

// Counts every call, also one that changes nothing: enabling twice adds 2. The flag must be set
// before apply, which reads it.
void SwitchableScript::enable() {
    enabled_ = true;
    ++switches_;
    apply();
}

void SwitchableScript::disable() {
    enabled_ = false;
    ++switches_;
    apply();
}

bool SwitchableScript::isEnabled() const { return enabled_; }
int SwitchableScript::getSwitchCount() const { return switches_; }

void SwitchableScript::apply() {
    auto *n = owner_as<eng::Node2D>();
    if (!n) return;
    // Hiding a node does not stop its collisions, so the shapes are switched separately below.
    n->set_visible(enabled_);
    // The shapes of the bodies and areas below it: a disabled gate lets everything through.
    std::vector<eng::Node *> stack(n->children().begin(), n->children().end());
    // Walks the whole subtree, since shapes sit below bodies and areas at any depth. The order
    // does not matter because each shape gets the same value.
    while (!stack.empty()) {
        eng::Node *c = stack.back();
        stack.pop_back();
        if (c->is_class("CollisionShape2D")) c->set("disabled", !enabled_);
        stack.insert(stack.end(), c->children().begin(), c->children().end());
    }
}

// ---- destructible ----

void DestructibleScript::register_class() {
    eng::HostScriptBuilder<DestructibleScript>(kPath, "Node2D").method("deSpawn", &DestructibleScript::deSpawn);
}

void DestructibleScript::on_created() { set_type(owner(), "destructible"); }

void DestructibleScript::deSpawn() {
    // Queued, not deleted at once: the node owning this script is still in use while the call
    // runs.
    if (auto *n = owner_as<eng::Node>()) n->queue_free();
}

// ---- area-change marker ----

void AreaChangeScript::register_class() {
    eng::HostScriptBuilder<AreaChangeScript> b(kPath, "Node2D");
    b.method("isAreaChange", &AreaChangeScript::isAreaChange)
        .method("getToLevel", &AreaChangeScript::getToLevel)
        .method("getToLevelExtra", &AreaChangeScript::getToLevelExtra)
        .method("_physics_process", &AreaChangeScript::physicsProcess)
        .method("isUsed", &AreaChangeScript::isUsed);
    add_property(b.cls(), "toLevel", &AreaChangeScript::to_level_);
    add_property(b.cls(), "toLevelExtra", &AreaChangeScript::to_level_extra_);
    add_property(b.cls(), "radius", &AreaChangeScript::radius_);
}

bool AreaChangeScript::isAreaChange() const { return true; }
String AreaChangeScript::getToLevel() const { return to_level_; }
String AreaChangeScript::getToLevelExtra() const { return to_level_extra_; }
bool AreaChangeScript::isUsed() const { return used_; }

void AreaChangeScript::physicsProcess(double) {
    // A marker without a target level never sends the player away and serves only as a place to
    // arrive.
    if (used_ || to_level_.empty()) return;
    auto *self = owner_as<eng::Node2D>();
    eng::Node *loader = root_child(owner(), "loader");
    eng::Node *data = root_child(owner(), "data");
    // While a level is loading the marker waits and tries again on the next step.
    if (!self || !loader || !data || bool(loader->call("isLoading"))) return;
    auto *player = eng::to_object_as<eng::Node2D>(loader->call("getPlayer"));
    if (!player || !bool(call_if(player, "isAlive"))) return;
    // Global places, both scaled alike: the radius is in the area's own units.
    double scale = double(loader->call("getScale"));
    // With a radius of 8 and a scale of 2 the player must be closer than 16 global units. The
    // negated form also treats a NaN distance as outside.
    if (!(double(player->get_global_position().distance_to(self->get_global_position())) < radius_ * scale)) return;
    // Set before the calls below, so that later steps running before the deferred load cannot save
    // or request the level again.
    used_ = true;
    // Must be read while the level being left is still the current one.
    data->call("setGameData", "oldLevel", loader->call("getCurLevel"));
    data->call("setGameData", "toLevelExtra", to_level_extra_);
    call_if(eng::to_object(loader->call("getAreaScript")), "saveData", false);
    // Not now: this marker's own level is in the middle of its frame.
    loader->call_deferred("loadLevel", eng::Array::make(to_level_));
}

// ---- hazard ----

void HazardScript::register_class() {
    eng::HostScriptBuilder<HazardScript> b(kPath, "Node2D");
    b.method("_physics_process", &HazardScript::physicsProcess)
        .method("getHitLog", &HazardScript::getHitLog)
        .method("getHitCount", &HazardScript::getHitCount);
    add_property(b.cls(), "damage", &HazardScript::damage_);
    add_property(b.cls(), "interval", &HazardScript::interval_);
    add_property(b.cls(), "radius", &HazardScript::radius_);
    add_property(b.cls(), "forced", &HazardScript::forced_);
    add_property(b.cls(), "only", &HazardScript::only_);
}

// A copy, so a caller that changes the array does not alter the log.
eng::Array HazardScript::getHitLog() const { return log_.duplicate(); }
int HazardScript::getHitCount() const { return hits_; }

// Adds up frame time and strikes at most once per step. With an interval of 1, a timer at 0.9 and
// a step of 0.3 reach 1.2: one strike, and the remaining 0.2 counts towards the next, which keeps
// the average rate. A step of 2.5 from zero leaves 1.5, which is dropped to 0.
void HazardScript::physicsProcess(double delta) {
    // A spot that never waits would strike without end within one frame.
    if (!(interval_ > 0) || !std::isfinite(delta) || delta <= 0) return;
    timer_ += delta;
    if (timer_ < interval_) return;
    timer_ -= interval_;
    if (timer_ >= interval_) timer_ = 0; // a frame far longer than the interval strikes once
    strike();
}

// Works in two passes: collect the ids of matching units, then hit them one by one.
void HazardScript::strike() {
    auto *self = owner_as<eng::Node2D>();
    eng::Node *loader = root_child(owner(), "loader");
    auto *area = loader ? eng::to_object_as<eng::Node>(loader->call("getAreaScript")) : nullptr;
    if (!self || !area) return;
    eng::Vector2 at = self->get_global_position();
    // Gathered first: a hit may free a unit or change the tree under the walk.
    std::vector<uint64_t> targets;
    std::vector<eng::Node *> stack{area};
    while (!stack.empty()) {
        eng::Node *n = stack.back();
        stack.pop_back();
        auto *n2 = dynamic_cast<eng::Node2D *>(n);
        // A unit is told by having an isUnit method, whose answer is not asked for. An empty
        // "only" lets every name through, and the edge of the radius counts as inside. Children
        // are walked even when their parent does not match.
        if (n2 && n->has_method("isUnit") && (only_.empty() || n->get_name() == only_) && bool(call_if(n, "isAlive")) &&
            double(n2->get_global_position().distance_to(at)) <= radius_)
            targets.push_back(n->get_instance_id());
        // Reversed onto the stack, so that the units are struck in tree order.
        stack.insert(stack.end(), n->children().rbegin(), n->children().rend());
    }
    for (uint64_t id : targets) {
        // Looked up again by id, because an earlier hit in this loop may have freed the unit; a
        // raw pointer would then dangle.
        auto *unit = dynamic_cast<eng::Node *>(eng::ObjectDB::get(id));
        if (!unit) continue;
        ++hits_;
        double took = double(call_if(unit, forced_ ? "forceHit" : "hit", damage_, eng::from_object(self)));
        std::string entry = unit->get_name().std_str() + " " + String(Variant(damage_)).std_str() + " -> " +
                            String(Variant(took)).std_str();
        append_capped(log_, String(entry.c_str()));
    }
}

// ---- sea mine drift order ----

void MineDriftScript::register_class() {
    eng::HostScriptBuilder<MineDriftScript> b(kPath, "Node");
    b.method("_physics_process", &MineDriftScript::physicsProcess).method("isSent", &MineDriftScript::isSent);
    add_property(b.cls(), "mine", &MineDriftScript::mine_);
    add_property(b.cls(), "target", &MineDriftScript::target_);
    add_property(b.cls(), "delay", &MineDriftScript::delay_);
    add_property(b.cls(), "explodeAfter", &MineDriftScript::explode_after_);
}

void MineDriftScript::physicsProcess(double delta) {
    // A NaN or infinite step would make the delay test below fail to hold the order back and send
    // it at once.
    if (sent_ || !std::isfinite(delta)) return;
    timer_ += delta;
    if (timer_ < delay_) return;
    // Set before the mine is looked up, so the order is tried a single time whether or not the
    // mine is found.
    sent_ = true;
    eng::Node *mine = child_of(owner(), mine_.std_str().c_str());
    call_if(mine, "startMotion", target_);
    // Zero or less leaves the mine's explode time untouched.
    if (explode_after_ > 0) call_if(mine, "setExplodeTime", explode_after_);
}

bool MineDriftScript::isSent() const { return sent_; }

} // namespace datapack
