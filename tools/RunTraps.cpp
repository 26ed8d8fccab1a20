// What the level's moving platforms, spike traps, arrow traps and sea mines did over the run,
// watched once a frame for the summary, which tells it in words.

#include "Runner.hpp"

#include "runtime/Node2D.hpp"
#include "runtime/physics/Area.hpp"
#include "runtime/world/Audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace runner {

using eng::Node;
using eng::Variant;

namespace {

// An object without "type" metadata gives an empty string, which matches none of the kinds add()
// looks for, so it is skipped there.
std::string kind_of(Node *n) {
    return n->has_meta("type") ? eng::String(n->get_meta("type")).std_str() : std::string();
}

// Zero when the object has no such sound player, so a missing node reads as a trap that has not
// fired.
int plays(Node *obj, const char *player) {
    auto *p = eng::object_cast<eng::AudioStreamPlayer2D>(obj->get_node_or_null(eng::NodePath(player)));
    return p ? p->voice().play_count : 0;
}

// Projectiles under the area whose node name holds `name`, by instance id.
void projectiles(Node *n, const char *name, std::vector<Node *> &out) {
    // Both tests must hold: the name may contain the text anywhere, and the class check leaves out
    // nodes that share the name but are not rigid bodies. The search goes on below a match as
    // well.
    if (n->get_name().std_str().find(name) != std::string::npos && n->is_class("RigidBody2D")) out.push_back(n);
    for (Node *c : n->children()) projectiles(c, name, out);
}

// One decimal at most, with a trailing ".0" dropped: 3.5 stays "3.5", 12.04 becomes "12", and
// -0.04 passes through "-0.0" and "-0" to end as "0".
std::string place(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.erase(s.size() - 2);
    return s == "-0" ? "0" : s;
}

} // namespace

void TrapWatch::add(const Level &level) {
    Node *objects = level.area ? level.area->get_node_or_null(eng::NodePath("Objects")) : nullptr;
    if (!objects) return;
    Variant health =
        level.player && level.player->has_method("getHealth") ? level.player->call("getHealth") : Variant();
    // Compared before last_health is overwritten below. The first look has nothing to compare
    // with, so it is never a hit; nor is the first number after a look without health. Going from
    // 5 to 4 is a hit, from 4 to 5 is not.
    bool hurt = has_health && health.get_type() != Variant::NIL && double(health) < last_health;
    has_health = health.get_type() != Variant::NIL;
    if (has_health) last_health = double(health);
    std::vector<Node *> arrows, spikes;
    projectiles(level.area, "Arrow", arrows);
    projectiles(level.area, "MineSpike", spikes);

    for (int64_t i = 0; i < objects->get_child_count(); ++i) {
        Node *obj = objects->get_child(i);
        std::string kind = kind_of(obj);
        if (kind != "platform" && kind != "spikeTrap" && kind != "arrowTrap" && kind != "seaMine") continue;
        std::string name = obj->get_name().std_str();
        // Has to come before traps[name], which creates the entry: this way each name enters the
        // order once, and lines() finds an entry for every name in it.
        if (!traps.count(name)) order.push_back(name);
        Trap &t = traps[name];
        t.kind = kind;
        double x = 0, y = 0;
        place_in_area(level, obj, &x, &y);
        // The starting place is taken once, while the end place is overwritten at every look, so
        // after the last one the pair spans the whole run.
        if (!t.seen) t.from = Point{x, y};
        t.seen = true;
        t.to = Point{x, y};
        if (kind == "platform" && level.player) {
            Node *part = obj->get_node_or_null(eng::NodePath("Platform"));
            if (part && bool(level.player->call("isOnPlatform")) &&
                eng::to_object(level.player->call("getPlatform")) == part) {
                double px = 0, py = 0;
                place_in_area(level, eng::object_cast<Node>(level.player), &px, &py);
                // Here y grows downwards, so the lowest place is the largest y. The first carried
                // frame seeds both ends, which is why the count goes up only afterwards: y 120 and
                // then 95 leaves low 120 and high 95.
                t.low = t.count ? std::max(t.low, py) : py;
                t.high = t.count ? std::min(t.high, py) : py;
                ++t.count;
            }
        } else if (kind == "spikeTrap" && hurt) {
            auto *area = eng::object_cast<eng::Area2D>(obj->get_node_or_null(eng::NodePath("SpikeTrap/DamageArea")));
            eng::Array bodies = area ? area->get_overlapping_bodies() : eng::Array();
            // Overlap alone does not count: this runs only on a frame where health dropped, so
            // standing in the trap unhurt adds nothing.
            for (int b = 0; b < bodies.size(); ++b)
                if (eng::to_object(bodies[b]) == level.player) ++t.count;
        } else if (kind == "arrowTrap") {
            // Assigned, not added: the sound player's own count is read afresh each frame, and
            // adding it up would count the same shot again and again.
            t.count = plays(obj, "SamplePlayer2D");
            for (Node *a : arrows) {
                double ax = 0, ay = 0;
                // The farthest straight-line distance over all looks: an arrow 30 across and 40
                // down from the trap gives 50.
                if (place_in_area(level, a, &ax, &ay)) t.reach = std::max(t.reach, std::hypot(ax - x, ay - y));
            }
        } else if (kind == "seaMine") {
            t.count = plays(obj, "SamplePlayer2D/SeaMineWarn");
            // A spike stays in flight for many frames, so it is recorded by instance id and only
            // once. Ids also stay usable for comparison after the node is gone, as a kept pointer
            // would not.
            for (Node *s : spikes)
                if (std::find(t.spikes.begin(), t.spikes.end(), s->get_instance_id()) == t.spikes.end())
                    t.spikes.push_back(s->get_instance_id());
            t.burst = bool(obj->call("isUsed"));
        }
    }
}

std::vector<std::string> TrapWatch::lines() const {
    std::vector<std::string> out;
    for (const std::string &name : order) {
        const Trap &t = traps.at(name);
        std::string line = "  " + name + ": ";
        // The last branch can take sea mines without a test, since add() stores no kinds but these
        // four.
        if (t.kind == "platform")
            line += t.count ? "carried the player for " + std::to_string(t.count) + " frames, between y " +
                                  place(t.low) + " and " + place(t.high)
                            : "carried nobody";
        else if (t.kind == "spikeTrap")
            line += t.count ? "hurt the player " + std::to_string(t.count) + (t.count == 1 ? " time" : " times")
                            : "hurt nobody";
        else if (t.kind == "arrowTrap")
            line += "shot " + std::to_string(t.count) + " arrows" +
                    (t.count ? ", which faded at most " + place(t.reach) + " units from it" : "");
        else
            line += std::to_string(t.count) + " warning beeps, " +
                    (t.from.x == t.to.x && t.from.y == t.to.y
                         ? std::string("did not drift")
                         : "drifted from (" + place(t.from.x) + ", " + place(t.from.y) + ") to (" + place(t.to.x) +
                               ", " + place(t.to.y) + ")") +
                    (t.burst ? ", burst into " + std::to_string(t.spikes.size()) + " spikes" : ", did not burst");
        out.push_back(line);
    }
    return out;
}

} // namespace runner
