// The summary the runner prints after the run: one function per section, gathered in one table,
// so that a new line is one more row.

#include "Runner.hpp"

#include "runtime/Log.hpp"
#include "runtime/world/Canvas.hpp"
#include "runtime/resources/ScriptResources.hpp"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <functional>

namespace runner {

using eng::Node;
using eng::Variant;

namespace {

using Lines = std::vector<std::string>;

// A null object or a missing method gives NIL, so a section can ask about things the level may not
// have and test the type of the answer.
Variant ask(eng::Object *o, const char *method) { return o && o->has_method(method) ? o->call(method) : Variant(); }

// NIL is caught before the conversion, so callers can test for a missing value with empty().
std::string text(const Variant &v) {
    if (v.get_type() == Variant::NIL) return "";
    return eng::String(v).std_str();
}

// A place for people to read: one decimal is enough to tell where a unit stands.
std::string place(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string s = buf;
    // "12.0" is cut to "12", while "12.5" stays. A small negative such as -0.04 is printed as
    // "-0.0", cut to "-0", and then given as "0" by the line below.
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.erase(s.size() - 2);
    return s == "-0" ? "0" : s;
}

// dump() would put quotes around a string, so strings are taken out as they are.
std::string plain(const Json &v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

void header(const Level &l, const RunFacts &f, Lines &out) {
    char delta[32];
    std::snprintf(delta, sizeof delta, "%g", f.delta);
    out.push_back("pelko-run: " + f.scene + ", level \"" + text(ask(l.loader, "getCurLevel")) + "\", " +
                  std::to_string(f.frames) + " frames of " + delta + " s");
}

void input(const Level &, const RunFacts &f, Lines &out) { out.push_back("input: " + f.input); }

void loading(const Level &l, const RunFacts &f, Lines &out) {
    if (!l.area) {
        out.push_back("area: none");
        return;
    }
    std::string line = "area \"" + text(ask(l.area, "getAreaName")) + "\": ";
    // A negative frame means the hand-shake was never seen done; the other text then gives the
    // length of the run instead.
    if (f.loading_done_frame >= 0) line += "loading hand-shake done at frame " + std::to_string(f.loading_done_frame);
    else line += "loading hand-shake not done after " + std::to_string(f.frames) + " frames";
    out.push_back(line);
}

std::string counted(int n, const std::string &one, const std::string &many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A list for people: a long one shows its first and last entries and how many there are.
std::string listed(const std::vector<std::string> &items, const char *between) {
    // A list is shortened only from 12 entries on: with 11, the note would stand in for a single
    // entry and save nothing.
    const size_t kFirst = 8, kLast = 2;
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items.size() > kFirst + kLast + 1 && i == kFirst) {
            out += std::string(between) + "... (" + std::to_string(items.size()) + " in all)";
            // Set one short of the first entry to show, as the loop's ++i still runs. With 12
            // items, entries 0 to 7 are out, i becomes 9, and the loop goes on with 10 and 11.
            i = items.size() - kLast - 1;
            continue;
        }
        out += (out.empty() ? "" : between) + items[i];
    }
    return out;
}

// The run in words: where the player went, what it took, what died, when it saved and which menus
// came up, frame by frame.
void story(const Level &, const RunFacts &f, Lines &out) {
    const Story &s = f.story;
    // Story adds a name each time the area changes, so an area entered twice is listed twice.
    std::string areas = listed(s.areas, " -> ");
    out.push_back("story: areas entered in turn: " + (areas.empty() ? std::string("none") : areas));
    std::string took;
    for (const auto &p : s.pickups) took += (took.empty() ? "" : ", ") + std::to_string(p.second) + " " + p.first + (p.second == 1 ? "" : "s");
    out.push_back("story: pickups taken: " + (took.empty() ? std::string("none") : took));
    std::string killed = listed(s.kills, ", ");
    std::string gone = listed(s.vanished, ", ");
    out.push_back("story: enemies killed: " + std::to_string(s.kills.size()) + (killed.empty() ? "" : " (" + killed + ")") +
                  (gone.empty() ? "" : "; gone at once: " + std::to_string(s.vanished.size()) + " (" + gone + ")"));
    // The deaths come from PlayerStory, which watches the player's health, and the saves from
    // Story, which reads the data service's count.
    out.push_back("story: " + counted(f.player.deaths, "death", "deaths") + ", " +
                  counted(s.saves, "game saved", "games saved"));
    const size_t kShown = 60;
    for (size_t i = 0; i < s.events.size() && i < kShown; ++i)
        out.push_back("  frame " + std::to_string(s.events[i].frame) + ": " + s.events[i].what);
    // With 75 events the first 60 are printed, and this line tells of 15 more and spells out the
    // last, so the end of a long run is still seen.
    if (s.events.size() > kShown)
        out.push_back("  ... and " + std::to_string(s.events.size() - kShown) + " more, the last at frame " +
                      std::to_string(s.events.back().frame) + ": " + s.events.back().what);
}

// Gives "hurt once", "hurt twice", "hurt 3 times". Callers deal with zero themselves, to print
// "never hurt" instead of "hurt 0 times".
std::string times(int n, const char *what) {
    return std::string(what) + " " + (n == 1 ? std::string("once") : n == 2 ? "twice" : std::to_string(n) + " times");
}

// The player's record, then in words: where it ended and in what state, what it carries, and how it
// fared over the run.
void player(const Level &l, const RunFacts &f, Lines &out) {
    Json record = trace_record(l, f.frames);
    out.push_back("player at frame " + std::to_string(f.frames) + ": " +
                  (record["player"].is_null() ? std::string("none") : record["player"].dump()));
    const Json &p = record["player"];
    // Everything below reads fields of p, so a record without a player ends the section here. p is
    // const, and the JSON library's const operator[] does not add a missing key: the record has to
    // carry the keys asked for below, with null where there is no value.
    if (p.is_null()) return;
    std::string line = "player: ended";
    if (p["position"].is_array())
        line += " at (" + place(p["position"][0].get<double>()) + ", " + place(p["position"][1].get<double>()) + ")";
    Variant alive = ask(l.player, "isAlive");
    // The type test leaves the words out when the player has no isAlive, so a missing answer is
    // not printed as dead.
    if (alive.get_type() == Variant::BOOL) line += bool(alive) ? ", alive" : ", dead";
    if (p["health"].is_number()) {
        line += ", health " + place(p["health"].get<double>());
        Variant most = l.player->get("baseHP");
        if (most.get_type() == Variant::REAL) line += " of " + place(double(most));
    }
    out.push_back(line);
    std::string carries = "player:";
    for (const char *key : {"gold", "score", "lives", "deaths"})
        if (p[key].is_number()) carries += std::string(" ") + key + " " + place(p[key].get<double>()) + ",";
    // Each value adds its own comma, and the last one is removed here. If no value was a number,
    // the text still ends in the colon and no line is printed.
    if (carries.back() == ',') {
        carries.pop_back();
        out.push_back(carries);
    }
    const PlayerStory &s = f.player;
    out.push_back("player: " + (s.hurts ? times(s.hurts, "hurt") : std::string("never hurt")) + ", " +
                  (s.deaths ? times(s.deaths, "died") : std::string("never died")) + ", " +
                  (s.respawns ? times(s.respawns, "respawned") : std::string("never respawned")));
    std::string weapons = "player: threw " + std::to_string(s.thrown) + " shuriken" + (s.thrown == 1 ? "" : "s");
    // Projectiles still in the air at the end count as thrown but not as gone, and the farthest
    // distance is taken from those gone only.
    if (s.thrown)
        weapons += " (" + std::to_string(s.faded) + " gone again, the farthest after " + place(s.farthest) + " units)";
    int swung = 0;
    std::string grades;
    // The total is summed from the grades, so the two agree: 2 with the sword and 1 with the long
    // sword give "swung 3 times".
    for (const auto &[grade, n] : s.swings) {
        swung += n;
        grades += (grades.empty() ? "" : ", ") + std::to_string(n) + " with the " + grade;
    }
    weapons += ", swung " + std::to_string(swung) + (swung == 1 ? " time" : " times");
    if (swung) weapons += " (" + grades + ")";
    weapons += ", " + (s.teleports ? times(s.teleports, "teleported") : std::string("never teleported"));
    out.push_back(weapons);
}

// Every unit under the area, one line each: where it stands, its health and whether it lives.
// Names, not ids: the same run always prints the same lines.
void units(const Level &l, const RunFacts &f, Lines &out) {
    Json record = trace_record(l, f.frames);
    // The counts come from the trace record, while the lines under them ask the live units that
    // units_of finds.
    out.push_back("units: " + std::to_string(record["units"].size()) + ", objects: " + record["objects"].dump());
    for (Node *u : units_of(l)) {
        std::string line = "  " + u->get_name().std_str();
        double x = 0, y = 0;
        if (place_in_area(l, u, &x, &y)) line += " at (" + place(x) + ", " + place(y) + ")";
        Variant health = ask(u, "getHealth");
        // A unit that gives no health prints "null", which keeps it apart from one whose health is
        // 0.
        line += " health " + (health.get_type() == Variant::NIL ? std::string("null") : place(double(health)));
        Variant alive = ask(u, "isAlive");
        if (alive.get_type() == Variant::BOOL) line += bool(alive) ? " alive" : " dead";
        out.push_back(line);
        // A character says which side it is on and what it is doing.
        if (u->has_meta("group"))
            out.push_back("    " + text(u->get_meta("group")) + ", showing \"" + text(ask(u, "getCurrentAnimation")) + "\"");
    }
}

// Each door of the level, open or closed, with the saved key it opens from: a lever's value or the
// first kill recorded under an enemy controller's name.
void doors(const Level &l, const RunFacts &, Lines &out) {
    // Without an area or an "Objects" node the loop does not run, line stays empty and the section
    // prints nothing.
    Node *objects = l.area ? l.area->get_node_or_null(eng::NodePath("Objects")) : nullptr;
    std::string line;
    for (int64_t i = 0; objects && i < objects->get_child_count(); ++i) {
        Node *d = objects->get_child(i);
        if (text(ask(d, "getType")) != "door") continue;
        // A door may have both strings: the two parts are then joined, as in "closed (lever a,
        // kill of b)". With neither, the brackets are left out.
        std::string lever = text(d->get("leverString")), enemy = text(d->get("enemyString")), key;
        if (!lever.empty()) key += "lever " + lever;
        if (!enemy.empty()) key += std::string(key.empty() ? "" : ", ") + "kill of " + enemy;
        line += std::string(line.empty() ? "" : ", ") + d->get_name().std_str() +
                (bool(ask(d, "isOpen")) ? " open" : " closed") + (key.empty() ? "" : " (" + key + ")");
    }
    if (!line.empty()) out.push_back("doors: " + line);
}

void traps(const Level &, const RunFacts &f, Lines &out) {
    Lines lines = f.traps.lines();
    if (lines.empty()) return;
    out.push_back("traps and platforms:");
    out.insert(out.end(), lines.begin(), lines.end());
}

void display(const Level &l, const RunFacts &f, Lines &out) {
    Json d = trace_record(l, f.frames)["display"];
    if (d.is_null()) return;
    std::string line = "display:";
    for (auto it = d.begin(); it != d.end(); ++it) line += " " + it.key() + " " + plain(it.value()) + ",";
    // Takes off the comma that the last entry added.
    line.pop_back();
    out.push_back(line);
}

// The achievements the platform was told of, in the order they were completed.
void achievements(const Level &l, const RunFacts &, Lines &out) {
    eng::Object *steam = eng::to_object(ask(l.loader, "getSteam"));
    // Without this object the section is silent; "none" is kept for a log that is there but holds
    // no achievement.
    if (!steam) return;
    const std::string kUnlock = "setAchievement:";
    std::string names;
    eng::Array log = ask(steam, "getCallLog");
    for (int i = 0; i < log.size(); ++i) {
        std::string entry = text(log[i]);
        // The log holds other calls too. An entry counts only if it starts with the prefix, and
        // what follows the prefix is the achievement's name.
        if (entry.compare(0, kUnlock.size(), kUnlock) != 0) continue;
        names += (names.empty() ? "" : ", ") + entry.substr(kUnlock.size());
    }
    out.push_back("achievements completed: " + (names.empty() ? std::string("none") : names));
}

void unattached(const Level &, const RunFacts &, Lines &out) {
    const auto &names = eng::unattached_scripts();
    if (names.empty()) return;
    out.push_back("scripts not attached (classes the library does not register yet):");
    for (const std::string &u : names) out.push_back("  " + u);
}

// The distinct errors and warnings with their counts.
void engine_log(const Level &, const RunFacts &f, Lines &out) {
    const size_t kShown = 8;
    struct Distinct {
        eng::LogLine::Kind kind;
        std::string text;
        int count;
    };
    std::vector<Distinct> distinct;
    int errors = 0, warnings = 0;
    // Only the lines the log still keeps are counted. When older ones were dropped, the heading
    // below says so, so that the totals are not read as those of the whole run.
    for (const eng::LogLine &line : eng::Log::lines()) {
        if (line.kind == eng::LogLine::PRINT) continue;
        (line.kind == eng::LogLine::ERROR ? errors : warnings)++;
        // Kind and text both have to match: the same words as an error and as a warning make two
        // entries.
        auto same = std::find_if(distinct.begin(), distinct.end(),
                                 [&](const Distinct &d) { return d.kind == line.kind && d.text == line.text; });
        if (same != distinct.end()) ++same->count;
        else distinct.push_back(Distinct{line.kind, line.text, 1});
    }
    // The most frequent first; among as frequent, the first to come.
    std::stable_sort(distinct.begin(), distinct.end(),
                     [](const Distinct &x, const Distinct &y) { return x.count > y.count; });
    out.push_back("engine log: " + std::to_string(errors) + " errors, " + std::to_string(warnings) + " warnings" +
                  (eng::Log::dropped() ? " in its newest " + std::to_string(eng::Log::lines().size()) + " lines (" +
                                             std::to_string(eng::Log::dropped()) + " older ones not kept)"
                                       : std::string()) +
                  (f.log_file.empty() ? "" : " (the whole log is in " + f.log_file + ")"));
    for (size_t i = 0; i < distinct.size() && i < kShown; ++i)
        out.push_back("  " + std::to_string(distinct[i].count) + "x " +
                      (distinct[i].kind == eng::LogLine::ERROR ? "error: " : "warning: ") + distinct[i].text);
    // The hint about --log is given only when no log file was asked for; otherwise the heading has
    // already named it.
    if (distinct.size() > kShown)
        out.push_back("  and " + std::to_string(distinct.size() - kShown) + " more distinct lines" +
                      (f.log_file.empty() ? "; --log FILE writes them all" : ""));
}

void hash(const Level &, const RunFacts &f, Lines &out) {
    out.push_back("state hash at frame " + std::to_string(f.frames) + ": " + f.state_hash);
}

void pictures(const Level &, const RunFacts &f, Lines &out) {
    if (!f.picture_dir.empty()) out.push_back("pictures: " + std::to_string(f.pictures) + " in " + f.picture_dir);
}

using Section = void (*)(const Level &, const RunFacts &, Lines &);
// The order here is the order of printing. A section adds its own lines to the shared list, and
// adds none when it has nothing to tell.
const Section kSections[] = {
    header, input, loading, story, player, units, doors, traps, display, achievements, unattached, engine_log, hash, pictures,
};

const char *kind_name(eng::LogLine::Kind k) {
    switch (k) {
    case eng::LogLine::ERROR: return "error";
    case eng::LogLine::WARNING: return "warning";
    default: return "print";
    }
}

} // namespace

namespace {
// Calls f on the node itself first, then goes down through its children in order.
void walk_all(Node *n, const std::function<void(Node *)> &f) {
    f(n);
    for (Node *c : n->children()) walk_all(c, f);
}

// The sword grade the player's sprite sheet shows.
std::string grade_of(Node *sprite) {
    auto *s = eng::object_cast<eng::Sprite>(sprite);
    // No sprite or no texture leaves the path empty, which ends in the plain "sword" below.
    std::string sheet = s && s->get_texture().is_valid() ? s->get_texture()->get_path().std_str() : "";
    // The dot is part of the match: a sheet ending in "_03.png" is the scimitar, while "_030.png"
    // would not be.
    if (sheet.find("_03.") != std::string::npos) return "scimitar";
    if (sheet.find("_02.") != std::string::npos) return "long sword";
    return "sword";
}
} // namespace

// Works by comparing this call with the one before, so it has to be called frame by frame: what
// comes and goes between two calls is not counted. Health, projectiles, swords and animation each
// keep their last state in the members.
void PlayerStory::add(const Level &level) {
    Variant h = ask(level.player, "getHealth");
    // Without a player that reports a number nothing is updated, and the last known state stays. A
    // player that comes back after a gap is thus compared with its health from before: 0 then and
    // 100 now is a respawn.
    if (h.get_type() != Variant::REAL && h.get_type() != Variant::INT) return;
    double health = double(h);
    if (seen_) {
        // Health going 3, 1, 0, 3 over four calls gives two hurts, one death and one respawn,
        // since the blow that kills counts as a hurt as well. The first reading has nothing to be
        // compared with, so it only sets the start.
        if (health < last_health_) ++hurts;
        if (last_health_ > 0 && health <= 0) ++deaths;
        if (last_health_ <= 0 && health > 0) ++respawns;
    }
    seen_ = true;
    last_health_ = health;

    // The player's projectiles: each one seen, how far it got, and whether it is gone again.
    std::map<uint64_t, Point> now;
    if (level.area)
        walk_all(level.area, [&](Node *n) {
            double x = 0, y = 0;
            if (n->has_meta("group") && eng::String(n->get_meta("group")) == eng::String("spell") &&
                place_in_area(level, n, &x, &y))
                now[n->get_instance_id()] = Point{x, y};
        });
    // emplace does nothing for an id already known, so a projectile is counted once and flying_
    // keeps the place where it was first seen.
    for (const auto &[id, at] : now)
        if (flying_.emplace(id, at).second) ++thrown;
    // A projectile still present has its latest place noted; one missing from this frame is gone,
    // so its distance is settled and it is forgotten. A change of area has the same effect, as its
    // projectiles are no longer found.
    for (auto it = flying_.begin(); it != flying_.end();) {
        auto here = now.find(it->first);
        if (here != now.end()) {
            last_at_[it->first] = here->second;
            ++it;
            continue;
        }
        const Point &from = it->second, &to = last_at_.count(it->first) ? last_at_[it->first] : from;
        // The distance is the straight line from the first place seen to the last: (100, 40) to
        // (220, 40) gives 120. from and to refer into the two maps, so this has to come before the
        // erases.
        farthest = std::max(farthest, std::hypot(to.x - from.x, to.y - from.y));
        ++faded;
        last_at_.erase(it->first);
        // erase gives the next entry, as the iterator to the erased one can't be advanced.
        it = flying_.erase(it);
    }

    // Swords placed under the sprite, new ones by the grade shown, and teleports begun.
    auto *player = eng::object_cast<Node>(level.player);
    Node *sprite = player ? player->get_node_or_null(eng::NodePath("Sprite")) : nullptr;
    std::vector<uint64_t> swords;
    if (sprite)
        for (Node *c : sprite->children())
            if (c->is_class("Area2D")) swords.push_back(c->get_instance_id());
    // An Area2D under the sprite that was not there on the last call is a new swing. One that
    // stays for several frames keeps its id and is counted once, under the grade shown when it
    // first appeared.
    for (uint64_t id : swords) {
        if (std::find(swords_.begin(), swords_.end(), id) != swords_.end()) continue;
        std::string grade = grade_of(sprite);
        // The grades stay in the order they were first used, which is how the summary prints them.
        auto same = std::find_if(swings.begin(), swings.end(), [&](const auto &g) { return g.first == grade; });
        if (same != swings.end()) ++same->second;
        else swings.emplace_back(grade, 1);
    }
    // Replaced even when empty, so swords that are gone do not pile up in the list.
    swords_ = swords;
    Node *anim = player ? player->get_node_or_null(eng::NodePath("AnimationPlayer")) : nullptr;
    std::string shows = anim ? text(ask(anim, "get_current_animation")) : "";
    // Counts the change into "Teleport", not the frames it plays. Two in a row count as two only
    // if another animation, or none, was seen between them.
    if (shows == "Teleport" && last_animation_ != "Teleport") ++teleports;
    last_animation_ = shows;
}

std::vector<std::string> summary_lines(const Level &level, const RunFacts &facts) {
    Lines out;
    for (Section s : kSections) s(level, facts, out);
    return out;
}

// Unlike the summary's section, this keeps prints, repeats and the order of the log, one entry
// after its kind: "warning: ...". Lines the log has already dropped are not in it.
std::string engine_log_text() {
    std::string out;
    for (const eng::LogLine &line : eng::Log::lines()) out += std::string(kind_name(line.kind)) + ": " + line.text + "\n";
    return out;
}

} // namespace runner
