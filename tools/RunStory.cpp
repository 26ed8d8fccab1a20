// The run's story as the runner sees it from one frame to the next: which area is up, which pickups
// went where the player stood, which enemies died, when the game was saved and which menus came up.

#include "Runner.hpp"

#include "runtime/Node2D.hpp"

#include <cmath>

namespace runner {

using eng::Node;
using eng::Variant;

namespace {

Variant ask(eng::Object *o, const char *method) { return o && o->has_method(method) ? o->call(method) : Variant(); }

std::string text(const Variant &v) { return v.get_type() == Variant::NIL ? "" : eng::String(v).std_str(); }

// A pickup that goes while the player is this close has been taken (a bigger reach than any
// pickup's area, smaller than the gap between two of them).
constexpr double kTakenReach = 16;

} // namespace

void Story::add(const Level &level, int64_t frame) {
    uint64_t area_id = level.area ? level.area->get_instance_id() : 0;
    if (area_id != area_id_) {
        area_id_ = area_id;
        pickups_seen_.clear();
        enemies_.clear();
        if (level.area) {
            std::string name = text(ask(level.area, "getAreaName"));
            areas.push_back(name);
            events.push_back({frame, "entered \"" + name + "\""});
        }
    }
    // The pickups, read against the player's place on the frame before: a coin goes the frame after
    // the player touched it.
    // A pickup is taken when it says it is used, or when it goes while the player is by it.
    std::map<uint64_t, Seen> now;
    Node *container = level.area ? level.area->get_node_or_null(eng::NodePath("Pickups")) : nullptr;
    for (int64_t i = 0; container && i < container->get_child_count(); ++i) {
        Node *p = container->get_child(i);
        double x = 0, y = 0;
        if (!place_in_area(level, p, &x, &y)) continue;
        Seen seen{text(ask(p, "getType")), x, y, bool(ask(p, "isUsed")) || p->is_queued_for_deletion()};
        auto was = pickups_seen_.find(p->get_instance_id());
        if (seen.gone && was != pickups_seen_.end() && !was->second.gone) ++pickups[seen.type.empty() ? "pickup" : seen.type];
        now[p->get_instance_id()] = seen;
    }
    if (player_seen_)
        for (const auto &was : pickups_seen_)
            if (!now.count(was.first) && !was.second.gone &&
                std::hypot(was.second.x - player_x_, was.second.y - player_y_) < kTakenReach)
                ++pickups[was.second.type.empty() ? "pickup" : was.second.type];
    pickups_seen_.swap(now);

    // An enemy that dies shows it for a frame at least; one that goes while alive left the level
    // at once (removed with no animation playing, which is also how a kill ends then).
    std::map<uint64_t, Enemy> enemies;
    for (Node *u : units_of(level)) {
        if (text(u->has_meta("group") ? u->get_meta("group") : Variant()) != "enemy") continue;
        Enemy e{text(ask(u, "getName")), bool(ask(u, "isAlive"))};
        auto it = enemies_.find(u->get_instance_id());
        if (it != enemies_.end() && it->second.alive && !e.alive) {
            kills.push_back(e.name);
            events.push_back({frame, "the " + e.name + " died"});
        }
        enemies[u->get_instance_id()] = e;
    }
    for (const auto &was : enemies_)
        if (!enemies.count(was.first) && was.second.alive) {
            vanished.push_back(was.second.name);
            events.push_back({frame, "the " + was.second.name + " was gone at once"});
        }
    enemies_.swap(enemies);

    Node *data = level.tree ? level.tree->get_root()->get_node_or_null(eng::NodePath("data")) : nullptr;
    int disk_saves = int(int64_t(ask(data, "getDiskSaveCount")));
    for (; saves < disk_saves; ++saves) events.push_back({frame, "saved the game"});

    std::string menu = menu_up(level);
    if (menu != menu_ && !menu_.empty()) events.push_back({frame, "menu " + menu_ + " closed"});
    if (menu != menu_ && !menu.empty()) events.push_back({frame, "menu " + menu + " up"});
    menu_ = menu;

    auto *body = eng::object_cast<eng::Node2D>(level.player);
    Variant health = ask(level.player, "getHealth");
    if (body && (health.get_type() == Variant::REAL || health.get_type() == Variant::INT)) {
        double h = double(health);
        place_in_area(level, body, &player_x_, &player_y_);
        if (player_seen_ && player_health_ > 0 && h <= 0)
            events.push_back({frame, "the player died at (" + std::to_string(long(std::lround(player_x_))) + ", " +
                                         std::to_string(long(std::lround(player_y_))) + ")"});
        player_health_ = h;
        player_seen_ = true;
    } else {
        player_seen_ = false;
    }
}

} // namespace runner
