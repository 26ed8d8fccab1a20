// What the runner reads off the level: the nodes it looks at, and the trace's fields, each by its
// own small function, so that a field is added as one row of a table.

#include "Runner.hpp"

#include "runtime/Node2D.hpp"
#include "runtime/world/Canvas.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace runner {

using eng::Node;
using eng::Object;
using eng::Variant;

namespace {

Variant ask(Object *o, const char *method) { return o && o->has_method(method) ? o->call(method) : Variant(); }

void walk(Node *n, const std::function<void(Node *)> &f) {
    f(n);
    for (Node *c : n->children()) walk(c, f);
}

// The engine's reals are 32-bit: the shortest decimal that reads back as the same 32-bit value,
// so a trace shows 0.1 and not 0.10000000149011612. Non-finite values are null (JSON has no NaN).
Json real(double v) {
    if (!std::isfinite(v)) return nullptr;
    float f = float(v);
    if (float(v) != v) return v; // a true double: the library asked for one
    char buf[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    double shortest = std::strtod(buf, nullptr);
    return shortest == 0 ? 0.0 : shortest; // no -0
}

Json value(const Variant &v) {
    switch (v.get_type()) {
    case Variant::BOOL: return bool(v);
    case Variant::INT: return int64_t(v);
    case Variant::REAL: return real(double(v));
    case Variant::STRING: return eng::String(v).std_str();
    default: return nullptr;
    }
}

Json position(const Level &level, Node *n) {
    double x = 0, y = 0;
    if (!place_in_area(level, n, &x, &y)) return nullptr;
    return Json::array({real(x), real(y)});
}

// ---- one unit ----

using UnitField = Json (*)(const Level &, Node *);
struct UnitFieldRow {
    const char *name;
    UnitField read;
};
const UnitFieldRow kUnitFields[] = {
    {"name", [](const Level &, Node *u) -> Json { return u->get_name().std_str(); }},
    {"position", position},
    {"health", [](const Level &, Node *u) { return value(ask(u, "getHealth")); }},
    {"alive", [](const Level &, Node *u) { return value(ask(u, "isAlive")); }},
    // A character's side and what it is doing, as its animation shows it; null for plain units.
    {"group", [](const Level &, Node *u) -> Json {
         return u->has_meta("group") ? value(u->get_meta("group")) : Json(nullptr);
     }},
    {"shows", [](const Level &, Node *u) { return value(ask(u, "getCurrentAnimation")); }},
};

// ---- the player ----

// A counter the display shows, as a number: the player answers no getter for its score and lives,
// and the display shows exactly what the player last handed it. Null without a display or a number.
Json shown(const Level &l, const char *label) {
    auto *text = l.hud ? eng::object_cast<eng::Label>(l.hud->get_node_or_null(eng::NodePath(label))) : nullptr;
    if (!text) return nullptr;
    std::string s = text->get_text().std_str();
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    return s.empty() || *end ? Json(nullptr) : real(v);
}

using PlayerField = Json (*)(const Level &, Object *);
struct PlayerFieldRow {
    const char *name;
    PlayerField read;
};
const PlayerFieldRow kPlayerFields[] = {
    {"position", [](const Level &l, Object *p) { return position(l, eng::object_cast<Node>(p)); }},
    {"velocity",
     [](const Level &, Object *p) -> Json {
         if (!p->has_method("getVelocityX") || !p->has_method("getVelocityY")) return nullptr;
         return Json::array({value(p->call("getVelocityX")), value(p->call("getVelocityY"))});
     }},
    {"health", [](const Level &, Object *p) { return value(ask(p, "getHealth")); }},
    {"gold", [](const Level &, Object *p) { return value(ask(p, "getGold")); }},
    {"score", [](const Level &l, Object *) { return shown(l, "MainHud/Score/Amount"); }},
    {"lives", [](const Level &l, Object *) { return shown(l, "MainHud/Lifes/Amount"); }},
    {"deaths", [](const Level &, Object *p) { return value(p->get("deaths")); }},
};

// ---- the display, as it shows itself ----

const std::pair<const char *, const char *> kDisplayCounters[] = {
    {"gold", "MainHud/Gold/Amount"},
    {"lives", "MainHud/Lifes/Amount"},
    {"score", "MainHud/Score/Amount"},
    {"shurikens", "MainHud/Shurikens/Amount"},
};

template <class T> T *display_node(const Level &l, const std::string &path) {
    return eng::object_cast<T>(l.hud->get_node_or_null(eng::NodePath(path.c_str())));
}

// [filled, shown]: the hearts on screen, and how many of them their fills cover (a full fill is 7 wide).
Json hearts(const Level &l) {
    double filled = 0;
    int shown = 0;
    for (int i = 1;; ++i) {
        auto *heart = display_node<eng::CanvasItem>(l, "MainHud/Hearts/Life" + std::to_string(i));
        if (!heart) break;
        if (!heart->is_visible()) continue;
        ++shown;
        auto *fill = display_node<eng::Sprite>(l, "MainHud/Hearts/LifeFill" + std::to_string(i));
        if (fill && fill->is_visible()) filled += fill->get_region_rect().size.x / 7.0;
    }
    return Json::array({real(filled), shown});
}

// The air bar's width while its frame shows at all; null once it has faded out.
Json air(const Level &l) {
    auto *frame = display_node<eng::CanvasItem>(l, "MainHud/Air");
    auto *bar = display_node<eng::Control>(l, "MainHud/Air/Air");
    if (!frame || !bar || frame->get_modulate().a <= 0) return nullptr;
    return real(bar->get_size().x);
}

// The text of the message box while it is on screen; null otherwise.
Json message(const Level &l) {
    auto *box = display_node<eng::CanvasItem>(l, "Message");
    auto *label = display_node<eng::Label>(l, "Message/Label");
    if (!box || !label || !box->is_visible()) return nullptr;
    return label->get_text().std_str();
}

// ---- the line ----

struct TraceFieldRow {
    const char *name;
    const char *meaning; // for --help
    std::function<Json(const Level &, int64_t frame)> read;
};

const std::vector<TraceFieldRow> &trace_table() {
    static const std::vector<TraceFieldRow> rows = {
        {"frame", "physics frames run so far; 0 is the level as built",
         [](const Level &, int64_t frame) -> Json { return frame; }},
        {"area", "the current area's name, null while there is none",
         [](const Level &l, int64_t) -> Json {
             Variant name = ask(l.area, "getAreaName");
             return name.get_type() == Variant::STRING ? Json(eng::String(name).std_str()) : Json(nullptr);
         }},
        {"menu", "the display's menu that is up (\"ContMenu\", \"SaveMenu\", \"GameOverMenu\"...), null when none",
         [](const Level &l, int64_t) -> Json {
             std::string up = menu_up(l);
             return up.empty() ? Json(nullptr) : Json(up);
         }},
        {"player",
         "null without a player; else position [x, y] in the area, velocity [x, y], health, gold, score and "
         "lives (as the display shows them), deaths (null where the player does not answer)",
         [](const Level &l, int64_t) -> Json {
             if (!l.player) return nullptr;
             Json p = Json::object();
             for (const PlayerFieldRow &f : kPlayerFields) p[f.name] = f.read(l, l.player);
             return p;
         }},
        {"units", "every unit under the area in tree order: name, position [x, y] in the area, health, alive, group "
         "(\"enemy\" or \"ally\"; null for a plain unit) and the animation it shows",
         [](const Level &l, int64_t) {
             Json all = Json::array();
             for (Node *u : units_of(l)) {
                 Json one = Json::object();
                 for (const UnitFieldRow &f : kUnitFields) one[f.name] = f.read(l, u);
                 all.push_back(std::move(one));
             }
             return all;
         }},
        {"objects", "world objects under the area (nodes with \"type\" metadata)",
         [](const Level &l, int64_t) -> Json {
             int count = 0;
             if (l.area)
                 walk(l.area, [&](Node *n) {
                     if (n->has_meta("type")) ++count;
                 });
             return count;
         }},
        {"display",
         "null without a display; else what it shows: its counters gold, lives, score, shurikens (text), hearts "
         "[filled, shown], air (the bar's width, null while faded out), message (the text on screen or null)",
         [](const Level &l, int64_t) -> Json {
             if (!l.hud) return nullptr;
             Json d = Json::object();
             for (const auto &c : kDisplayCounters) {
                 auto *label = display_node<eng::Label>(l, c.second);
                 d[c.first] = label ? Json(label->get_text().std_str()) : Json(nullptr);
             }
             d["hearts"] = hearts(l);
             d["air"] = air(l);
             d["message"] = message(l);
             return d;
         }},
    };
    return rows;
}

} // namespace

Level look(eng::SceneTree &tree) {
    Level l;
    l.tree = &tree;
    l.loader = tree.get_root()->get_node_or_null(eng::NodePath("loader"));
    if (!l.loader) return l;
    l.area = eng::to_object_as<Node>(ask(l.loader, "getAreaScript"));
    l.player = eng::to_object(ask(l.loader, "getPlayer"));
    l.hud = eng::to_object_as<Node>(ask(l.loader, "getHud"));
    if (auto *area2d = eng::object_cast<eng::Node2D>(l.area)) l.to_area = area2d->get_global_transform().affine_inverse();
    return l;
}

std::string menu_up(const Level &level) {
    if (!level.hud) return "";
    for (Node *c : level.hud->children())
        if (bool(ask(c, "isActive"))) return c->get_name().std_str();
    return "";
}

bool place_in_area(const Level &level, Node *node, double *x, double *y) {
    auto *n2 = eng::object_cast<eng::Node2D>(node);
    if (!n2) return false;
    eng::Vector2 at = level.to_area.xform(n2->get_global_position());
    *x = at.x;
    *y = at.y;
    return true;
}

std::vector<Node *> units_of(const Level &level) {
    std::vector<Node *> out;
    if (level.area)
        walk(level.area, [&](Node *n) {
            if (n->has_method("isUnit")) out.push_back(n);
        });
    return out;
}

Json trace_record(const Level &level, int64_t frame) {
    Json line = Json::object();
    for (const TraceFieldRow &f : trace_table()) line[f.name] = f.read(level, frame);
    return line;
}

std::vector<std::pair<std::string, std::string>> trace_fields() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const TraceFieldRow &f : trace_table()) out.emplace_back(f.name, f.meaning);
    return out;
}

} // namespace runner
