// The state hash: the game's state written out in one canonical text, exact to the bit, and
// hashed. Two runs that reach the same state give the same hash, whatever the build.

#include "Runner.hpp"

#include "runtime/Node2D.hpp"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace runner {

using eng::Node;
using eng::Variant;

namespace {

Variant ask(eng::Object *o, const char *method) { return o && o->has_method(method) ? o->call(method) : Variant(); }

// Reals by their bits: a hash must see the last bit that differs.
std::string bits(double v) {
    char buf[32];
    float f = float(v);
    if (double(f) == v || std::isnan(v)) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        std::snprintf(buf, sizeof buf, "f%08" PRIx32, u);
    } else {
        uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        std::snprintf(buf, sizeof buf, "d%016" PRIx64, u);
    }
    return buf;
}

// Dictionaries by their keys in sorted order: a store rebuilt from a save may hold its keys in
// another order.
void canonical(const Variant &v, std::string &out) {
    switch (v.get_type()) {
    case Variant::NIL: out += "nil"; break;
    case Variant::BOOL: out += bool(v) ? "true" : "false"; break;
    case Variant::INT: out += std::to_string(int64_t(v)); break;
    case Variant::REAL: out += bits(double(v)); break;
    case Variant::STRING: out += "\"" + eng::String(v).std_str() + "\""; break;
    case Variant::VECTOR2: {
        eng::Vector2 p = v;
        out += "(" + bits(p.x) + "," + bits(p.y) + ")";
        break;
    }
    case Variant::DICTIONARY: {
        eng::Dictionary d = v;
        eng::Array keys = d.keys();
        std::vector<std::pair<std::string, Variant>> entries;
        for (int i = 0; i < keys.size(); ++i) {
            std::string k;
            canonical(keys[i], k);
            entries.emplace_back(k, d.get(keys[i], Variant()));
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        out += "{";
        for (const auto &e : entries) {
            out += e.first + ":";
            canonical(e.second, out);
            out += ",";
        }
        out += "}";
        break;
    }
    case Variant::ARRAY: {
        eng::Array a = v;
        out += "[";
        for (int i = 0; i < a.size(); ++i) {
            canonical(a[i], out);
            out += ",";
        }
        out += "]";
        break;
    }
    default: out += eng::String(v).std_str(); break;
    }
}

void field(std::string &out, const char *name, const Variant &v) {
    out += name;
    out += "=";
    canonical(v, out);
    out += " ";
}

// What a unit answers about itself without changing: its place, motion, health and flags.
const char *const kUnitReads[] = {"getHealth", "isAlive", "isFacingRight", "isOnGround", "isJumping",
                                  "isOnBattle", "isEnabled", "isSpawning", "getVelocityX", "getVelocityY"};
// What a world object answers about itself without changing.
const char *const kObjectReads[] = {"getType", "isUsed", "isOpen", "getSpawnedBy"};

void node_place(const Level &level, Node *n, std::string &out) {
    double x = 0, y = 0;
    if (place_in_area(level, n, &x, &y)) out += "at=(" + bits(x) + "," + bits(y) + ") ";
}

// The node's names from the area down: the same in every run, unlike ids.
std::string path_in(Node *area, Node *n) {
    std::string path;
    for (; n && n != area; n = n->get_parent()) path = "/" + n->get_name().std_str() + path;
    return path;
}

void walk(Node *n, const std::function<void(Node *)> &f) {
    f(n);
    for (Node *c : n->children()) walk(c, f);
}

} // namespace

std::string state_text(const Level &level, int64_t frame) {
    std::string out = "frame " + std::to_string(frame) + "\n";
    Node *data = level.tree ? level.tree->get_root()->get_node_or_null(eng::NodePath("data")) : nullptr;
    out += "clock ";
    canonical(ask(data, "getGameTime"), out);
    out += "\narea ";
    canonical(ask(level.area, "getAreaName"), out);
    out += "\n";
    if (level.area)
        walk(level.area, [&](Node *n) {
            bool unit = n->has_method("isUnit");
            if (!unit && !n->has_meta("type")) return;
            out += (unit ? "unit " : "object ") + path_in(level.area, n) + " ";
            node_place(level, n, out);
            if (unit)
                for (const char *m : kUnitReads) field(out, m, ask(n, m));
            else
                for (const char *m : kObjectReads) field(out, m, ask(n, m));
            out += "\n";
        });
    out += "store ";
    canonical(data && data->has_meta("gameData") ? data->get_meta("gameData") : Variant(), out);
    out += "\n";
    return out;
}

uint64_t text_hash(const std::string &text) {
    // FNV-1a, 64 bits.
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string canonical_text(const Variant &value) {
    std::string out;
    canonical(value, out);
    return out;
}

uint64_t state_hash(const Level &level, int64_t frame) { return text_hash(state_text(level, frame)); }

std::string hash_text(uint64_t hash) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, hash);
    return buf;
}

} // namespace runner
