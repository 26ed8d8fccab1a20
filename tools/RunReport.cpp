/*
 * Reports on a running scene tree as a JSON line for each sampled frame, a text list of units, and
 * PNG pictures of the level and the map. Player and area are both obtained from the loader node
 * under the root. Scripted objects are probed by method name or meta entry, so no script class has
 * to be known here. Where something is absent, the output has null, zero, empty text or no
 * picture, and the run goes on. Player and unit positions are given in the area's own coordinates.
 */
#include "Runner.hpp"

#include "runtime/Node2D.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/world/Canvas.hpp"
#include "runtime/world/Image.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace runner {

using eng::Node;
using eng::Object;
using eng::Variant;

namespace {

Node *loader_of(eng::SceneTree &tree) { return tree.get_root()->get_node_or_null(eng::NodePath("loader")); }

// Null stands both for a missing loader and for a loader that has no area to give.
Node *area_of(eng::SceneTree &tree) {
    Node *loader = loader_of(tree);
    return loader ? eng::to_object_as<Node>(loader->call("getAreaScript")) : nullptr;
}

// A method the script lacks yields a nil Variant, which value later writes as null.
Variant ask(Object *o, const char *method) { return o->has_method(method) ? o->call(method) : Variant(); }

// Parents come before their children, and siblings in tree order. The callback should not add or
// remove nodes, as the loop is running over the child list.
void walk(Node *n, const std::function<void(Node *)> &f) {
    f(n);
    for (Node *c : n->children()) walk(c, f);
}

// Numbers in the trace: whole values without a fraction, others with enough digits for a 32-bit
// real, non-finite ones as null (JSON has no NaN).
std::string number(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    // Below 1e15 a double holds whole numbers exactly, so 3.0 is written as 3. Larger values take
    // the short form with nine digits.
    if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.9g", v);
    std::string s = buf;
    // Negative zero prints as -0; folding it into 0 keeps equal values equal as text.
    return s == "-0" ? "0" : s;
}

// A place for people to read: one decimal is enough to tell where a unit stands.
std::string place(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string s = buf;
    // 12.0 is shortened to 12. A value of -0.04 prints as -0.0, is cut to -0 and then becomes 0.
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.erase(s.size() - 2);
    return s == "-0" ? "0" : s;
}

// Types other than booleans and numbers turn into null, so whatever a getter answers, the line
// stays valid JSON.
std::string value(const Variant &v) {
    switch (v.get_type()) {
    case Variant::BOOL: return bool(v) ? "true" : "false";
    case Variant::INT:
    case Variant::REAL: return number(double(v));
    default: return "null";
    }
}

} // namespace

// Parts that cannot be read keep their defaults, and the present and has_ flags tell a real zero
// from a missing value.
FrameSample sample(eng::SceneTree &tree, int64_t frame) {
    FrameSample s;
    s.frame = frame;
    Node *loader = loader_of(tree);
    Object *player = loader ? eng::to_object(loader->call("getPlayer")) : nullptr;
    if (player) {
        PlayerSample &p = s.player;
        p.present = true;
        if (auto *n = dynamic_cast<eng::Node2D *>(player)) {
            // In the area's own coordinates: the player is the area's child.
            p.has_position = true;
            p.x = n->get_position().x;
            p.y = n->get_position().y;
        }
        // Velocity is taken as a pair: if one getter is missing, neither component is reported.
        if (player->has_method("getVelocityX") && player->has_method("getVelocityY")) {
            p.has_velocity = true;
            p.vx = double(player->call("getVelocityX"));
            p.vy = double(player->call("getVelocityY"));
        }
        p.health = ask(player, "getHealth");
        p.gold = ask(player, "getGold");
        p.score = ask(player, "getScore");
        p.lives = ask(player, "getLifes");
    }
    if (Node *area = area_of(tree)) {
        // The walk includes the area node itself. The two tests are independent, so a unit that
        // also carries a type counts in both totals.
        walk(area, [&](Node *n) {
            if (n->has_method("isUnit")) ++s.units;
            if (n->has_meta("type")) ++s.objects;
        });
    }
    return s;
}

// The keys have a fixed order and are written even when their value is null, so the lines of two
// runs can be compared as text.
std::string trace_line(const FrameSample &s) {
    const PlayerSample &p = s.player;
    std::string out = "{\"frame\":" + std::to_string(s.frame);
    out += ",\"position\":" + (p.has_position ? "[" + number(p.x) + "," + number(p.y) + "]" : std::string("null"));
    out += ",\"velocity\":" + (p.has_velocity ? "[" + number(p.vx) + "," + number(p.vy) + "]" : std::string("null"));
    out += ",\"health\":" + value(p.health);
    out += ",\"gold\":" + value(p.gold);
    out += ",\"score\":" + value(p.score);
    out += ",\"lives\":" + value(p.lives);
    out += ",\"units\":" + std::to_string(s.units);
    out += ",\"objects\":" + std::to_string(s.objects) + "}";
    return out;
}

// Every unit under the area, in tree order, one line each: where it stands in the area, its
// health and whether it lives. Names, not ids: the same run always prints the same lines.
std::string unit_summary(eng::SceneTree &tree) {
    std::string out;
    Node *area = area_of(tree);
    if (!area) return out;
    auto *area2d = dynamic_cast<eng::Node2D *>(area);
    // Undoes the area's own offset, rotation and scale. If the area is not a Node2D, the identity
    // is used and global positions stand as they are.
    eng::Transform2D to_area = area2d ? area2d->get_global_transform().affine_inverse() : eng::Transform2D();
    walk(area, [&](Node *n) {
        if (!n->has_method("isUnit")) return;
        out += "  " + n->get_name().std_str();
        if (auto *n2 = dynamic_cast<eng::Node2D *>(n)) {
            eng::Vector2 at = to_area.xform(n2->get_global_position());
            out += " at (" + place(at.x) + ", " + place(at.y) + ")";
        }
        out += " health " + value(ask(n, "getHealth"));
        Variant alive = ask(n, "isAlive");
        // Without a boolean answer the word is left out, so a unit that cannot tell is not listed
        // as dead.
        if (alive.get_type() == Variant::BOOL) out += bool(alive) ? " alive" : " dead";
        out += "\n";
    });
    return out;
}

// ---- pictures ----

namespace {

// Drawing takes level coordinates and subtracts the origin, so callers need not care where the
// picture starts. The image must be locked while put is in use.
struct Canvas {
    eng::Ref<eng::Image> image;
    int w = 0, h = 0;
    double ox = 0, oy = 0; // the level point at pixel (0, 0)

    void put(double x, double y, const eng::Color &c) {
        // Floor, not a plain cast: an offset of -0.5 becomes pixel -1 and is dropped, while
        // truncation would give 0 and draw it on the edge.
        int px = int(std::floor(x - ox)), py = int(std::floor(y - oy));
        if (px >= 0 && py >= 0 && px < w && py < h) image->set_pixel(px, py, c);
    }
    void box(double x, double y, double half, const eng::Color &c) {
        // Both ends are included, so a half of 3 gives offsets -3 to 3, a square of 7 by 7 pixels.
        for (double dy = -half; dy <= half; ++dy)
            for (double dx = -half; dx <= half; ++dx) put(x + dx, y + dy, c);
    }
};

// The layer name is tested first, so the tile id matters only outside the two named layers.
eng::Color tile_color(const std::string &layer, int64_t id) {
    if (layer == "AnimMap") return eng::Color(0.95f, 0.45f, 0.1f, 1);
    if (layer == "DestructibleMap") return eng::Color(0.6f, 0.4f, 0.2f, 1);
    if (id == 5 || id == 6 || id == 13 || id == 14) return eng::Color(0.85f, 0.15f, 0.15f, 1);
    return eng::Color(0.45f, 0.45f, 0.5f, 1);
}

eng::Color object_color(const std::string &type) {
    if (type == "coin") return eng::Color(1, 0.85f, 0.1f, 1);
    if (type == "heart") return eng::Color(1, 0.3f, 0.5f, 1);
    if (type == "door" || type == "lever") return eng::Color(0.3f, 0.8f, 0.3f, 1);
    if (type == "savearea") return eng::Color(0.3f, 0.9f, 0.9f, 1);
    return eng::Color(0.8f, 0.8f, 0.8f, 1);
}

// Looks at the direct children of the area and keeps their order, which is also the drawing order:
// later layers cover earlier ones.
std::vector<eng::TileMap *> tile_layers(Node *area) {
    std::vector<eng::TileMap *> maps;
    for (Node *c : area->children())
        if (auto *m = dynamic_cast<eng::TileMap *>(c)) maps.push_back(m);
    return maps;
}

// A file enters the written list only once it has been saved. Both pointers may be null.
bool save(const eng::Ref<eng::Image> &image, const std::string &file, std::vector<std::string> *written,
          std::string *error) {
    if (image->save_png(eng::String(file)) != 0) {
        if (error) *error = "cannot write " + file;
        return false;
    }
    if (written) written->push_back(file);
    return true;
}

bool draw_level(Node *area, const std::string &dir, const std::vector<std::pair<double, double>> &path,
                std::vector<std::string> *written, std::string *error) {
    // The picture covers the tiles of every layer, one pixel per unit of the area.
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    auto *area2d = dynamic_cast<eng::Node2D *>(area);
    for (eng::TileMap *m : tile_layers(area)) {
        eng::Rect2 rect = m->get_used_rect();
        // An empty layer has no extent, yet its position would still stretch the bounds.
        if (rect.size.x <= 0 || rect.size.y <= 0) continue;
        eng::Vector2 cs = m->get_cell_size();
        // The used rectangle counts cells. With position -2, size 10 and a cell size of 16, the
        // layer spans -32 to 128.
        x0 = std::min(x0, double(rect.position.x * cs.x));
        y0 = std::min(y0, double(rect.position.y * cs.y));
        x1 = std::max(x1, double((rect.position.x + rect.size.x) * cs.x));
        y1 = std::max(y1, double((rect.position.y + rect.size.y) * cs.y));
    }
    // With no tiles the bounds are still inverted from their starting values, so a 256 by 256
    // picture at the origin is used.
    if (x1 <= x0 || y1 <= y0) {
        x0 = 0, y0 = 0, x1 = 256, y1 = 256;
    }
    Canvas c;
    // A level beyond the largest image size is cut at the right and bottom, because put drops
    // points outside the picture.
    c.w = std::min(int(x1 - x0), eng::Image::kMaxSize);
    c.h = std::min(int(y1 - y0), eng::Image::kMaxSize);
    c.ox = x0;
    c.oy = y0;
    c.image = eng::Ref<eng::Image>(new eng::Image());
    c.image->create(c.w, c.h, false, eng::Image::FORMAT_RGBA8);
    c.image->fill(eng::Color(0.08f, 0.08f, 0.12f, 1));
    c.image->lock();
    for (eng::TileMap *m : tile_layers(area)) {
        std::string layer = m->get_name().std_str();
        eng::Vector2 cs = m->get_cell_size();
        eng::Array cells = m->get_used_cells();
        for (int i = 0; i < cells.size(); ++i) {
            eng::Vector2 cell = cells[i];
            eng::Color col = tile_color(layer, m->get_cell(int64_t(cell.x), int64_t(cell.y)));
            // Fills the whole cell: with a width of 16, column 3 covers x from 48 to 63.
            for (int dy = 0; dy < int(cs.y); ++dy)
                for (int dx = 0; dx < int(cs.x); ++dx) c.put(cell.x * cs.x + dx, cell.y * cs.y + dy, col);
        }
    }
    // Objects and units where they stand in the area, which is what the containers at (0, 0) give.
    eng::Transform2D to_area = area2d ? area2d->get_global_transform().affine_inverse() : eng::Transform2D();
    walk(area, [&](Node *n) {
        auto *n2 = dynamic_cast<eng::Node2D *>(n);
        if (!n2 || n == area) return;
        eng::Vector2 at = to_area.xform(n2->get_global_position());
        // The unit test comes first, so a unit that also has a type is drawn as a unit.
        if (n->has_method("isUnit")) c.box(at.x, at.y, 3, eng::Color(0.3f, 0.5f, 1, 1));
        else if (n->has_meta("type")) c.box(at.x, at.y, 2, object_color(eng::String(n->get_meta("type")).std_str()));
        else if (n->get_name() == eng::String("StartingPosition")) c.box(at.x, at.y, 2, eng::Color(0.2f, 1, 0.2f, 1));
    });
    // Drawn last, so the path stays visible above tiles and boxes.
    for (const auto &p : path) c.put(p.first, p.second, eng::Color(1, 1, 0.3f, 1));
    c.image->unlock();
    return save(c.image, dir + "/level.png", written, error);
}

} // namespace

// Stops at the first failure, with the files saved so far already in written. A missing area or
// map is no failure; its pictures are just left out.
bool write_pictures(eng::SceneTree &tree, const std::string &dir, const std::vector<std::pair<double, double>> &path,
                    std::vector<std::string> *written, std::string *error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string abs = std::filesystem::absolute(dir, ec).string();
    // Success is judged by the directory being there, so one that existed before is accepted.
    if (ec || !std::filesystem::is_directory(abs)) {
        if (error) *error = "cannot make the picture directory " + dir;
        return false;
    }
    if (Node *area = area_of(tree))
        if (!draw_level(area, abs, path, written, error)) return false;
    // The map's layers as MapHelper painted them; nothing while the map has no textures yet.
    Node *map = tree.get_root()->get_node_or_null(eng::NodePath("Root/Map/MiniMap"));
    for (const char *layer : {"Back", "Static", "Anim", "Fog"}) {
        // Each step hands a null on to the next, so a missing map, sprite or texture ends at the
        // same check as an empty image.
        auto *sprite = map ? dynamic_cast<eng::Sprite *>(map->get_node_or_null(eng::NodePath(layer))) : nullptr;
        auto *texture = sprite ? dynamic_cast<eng::ImageTexture *>(sprite->get_texture().ptr()) : nullptr;
        eng::Ref<eng::Image> image = texture ? texture->get_data() : eng::Ref<eng::Image>();
        if (image.is_null() || image->is_empty()) continue;
        std::string name = layer;
        // Lower-cases the layer name for the file, so Back is saved as map_back.png. The unsigned
        // char parameter keeps tolower within the range it accepts.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (!save(image, abs + "/map_" + name + ".png", written, error)) return false;
    }
    return true;
}

} // namespace runner
