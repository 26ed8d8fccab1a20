// The runner's pictures: the level's tiles, objects and units with the paths walked so far, and the
// map's painted layers. The colours are one table, which the help text prints as the legend.

#include "Runner.hpp"

#include "runtime/Node2D.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/world/Canvas.hpp"
#include "runtime/world/Image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace runner {

using eng::Node;

namespace {

// Rows of the legend, by what they mark; the picture and the help text both read them.
enum Mark {
    kBackground,
    kWall,
    kHazardTile,
    kAnimatedTile,
    kDestructibleTile,
    kCoin,
    kHeart,
    kDoor,
    kSaveArea,
    kOtherObject,
    kStart,
    kUnit,
    kUnitPath,
    kPlayer,
    kPlayerPath,
};

const std::vector<LegendEntry> kLegend = {
    {"background (no tile)", 20, 20, 31},
    {"solid tile", 115, 115, 128},
    {"spike tile (ids 5, 6, 13, 14)", 217, 38, 38},
    {"\"AnimMap\" tile (lava)", 242, 115, 26},
    {"\"DestructibleMap\" tile", 153, 102, 51},
    {"coin", 255, 217, 26},
    {"heart", 255, 77, 128},
    {"door or lever", 77, 204, 77},
    {"save area", 77, 230, 230},
    {"other world object", 204, 204, 204},
    {"starting position", 51, 255, 51},
    {"unit, where it ends (7x7 square)", 77, 128, 255},
    {"unit's path", 128, 64, 192},
    {"player, where it ends (7x7 outline)", 255, 255, 255},
    {"player's path", 255, 255, 77},
};

eng::Color color(Mark m) {
    const LegendEntry &e = kLegend[m];
    return eng::Color(e.r / 255.0f, e.g / 255.0f, e.b / 255.0f, 1);
}

void walk(Node *n, const std::function<void(Node *)> &f) {
    f(n);
    for (Node *c : n->children()) walk(c, f);
}

struct Canvas {
    eng::Ref<eng::Image> image;
    int w = 0, h = 0;
    double ox = 0, oy = 0; // the level point at pixel (0, 0)

    void put(double x, double y, const eng::Color &c) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        double px = std::floor(x - ox), py = std::floor(y - oy);
        if (px >= 0 && py >= 0 && px < w && py < h) image->set_pixel(int(px), int(py), c);
    }
    void box(double x, double y, int half, const eng::Color &c) {
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx) put(x + dx, y + dy, c);
    }
    void outline(double x, double y, int half, const eng::Color &c) {
        for (int d = -half; d <= half; ++d) {
            put(x + d, y - half, c);
            put(x + d, y + half, c);
            put(x - half, y + d, c);
            put(x + half, y + d, c);
        }
    }
    // A run of positions as a line; a step longer than a unit can walk in a frame (a respawn, a
    // teleport) leaves a gap rather than a line across the level.
    void path(const std::vector<Point> &points, const eng::Color &c) {
        const double kJump = 64;
        for (size_t i = 0; i < points.size(); ++i) {
            put(points[i].x, points[i].y, c);
            if (i == 0) continue;
            double dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y;
            double steps = std::ceil(std::max(std::fabs(dx), std::fabs(dy)));
            if (!(steps <= kJump)) continue;
            for (double s = 1; s < steps; ++s)
                put(points[i - 1].x + dx * s / steps, points[i - 1].y + dy * s / steps, c);
        }
    }
};

Mark tile_mark(const std::string &layer, int64_t id) {
    if (layer == "AnimMap") return kAnimatedTile;
    if (layer == "DestructibleMap") return kDestructibleTile;
    if (id == 5 || id == 6 || id == 13 || id == 14) return kHazardTile;
    return kWall;
}

Mark object_mark(const std::string &type) {
    if (type == "coin") return kCoin;
    if (type == "heart") return kHeart;
    if (type == "door" || type == "lever") return kDoor;
    if (type == "savearea") return kSaveArea;
    return kOtherObject;
}

std::vector<eng::TileMap *> tile_layers(Node *area) {
    std::vector<eng::TileMap *> maps;
    for (Node *c : area->children())
        if (auto *m = eng::object_cast<eng::TileMap>(c)) maps.push_back(m);
    return maps;
}

bool save(const eng::Ref<eng::Image> &image, const std::string &file, std::vector<std::string> *written,
          std::string *error) {
    if (image->save_png(eng::String(file)) != 0) {
        if (error) *error = "cannot write " + file;
        return false;
    }
    if (written) written->push_back(file);
    return true;
}

// The key a unit's path is kept under: its path in the tree, which stays the same frame to frame.
std::string unit_key(Node *unit) { return eng::String(unit->get_path()).std_str(); }

} // namespace

const std::vector<LegendEntry> &legend() { return kLegend; }

void Paths::add(const Level &level) {
    // Paths are drawn over the area they were walked in: a new area starts them anew.
    uint64_t area = level.area ? level.area->get_instance_id() : 0;
    if (area != area_id) {
        area_id = area;
        player.clear();
        units.clear();
        unit_order.clear();
    }
    double x = 0, y = 0;
    if (level.player && place_in_area(level, eng::object_cast<Node>(level.player), &x, &y)) player.push_back({x, y});
    for (Node *u : units_of(level)) {
        if (u == level.player || !place_in_area(level, u, &x, &y)) continue;
        std::string key = unit_key(u);
        auto it = units.find(key);
        if (it == units.end()) {
            unit_order.push_back(key);
            it = units.emplace(key, std::vector<Point>()).first;
        }
        it->second.push_back({x, y});
    }
}

bool write_level_picture(const Level &level, const Paths &paths, const std::string &dir, const std::string &name,
                         std::vector<std::string> *written, std::string *error) {
    if (!level.area) return true;
    // The picture covers the tiles of every layer, one pixel per unit of the area.
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (eng::TileMap *m : tile_layers(level.area)) {
        eng::Rect2 rect = m->get_used_rect();
        if (rect.size.x <= 0 || rect.size.y <= 0) continue;
        eng::Vector2 cs = m->get_cell_size();
        x0 = std::min(x0, double(rect.position.x * cs.x));
        y0 = std::min(y0, double(rect.position.y * cs.y));
        x1 = std::max(x1, double((rect.position.x + rect.size.x) * cs.x));
        y1 = std::max(y1, double((rect.position.y + rect.size.y) * cs.y));
    }
    if (x1 <= x0 || y1 <= y0) {
        x0 = 0, y0 = 0, x1 = 256, y1 = 256;
    }
    Canvas c;
    c.w = std::min(int(x1 - x0), eng::Image::kMaxSize);
    c.h = std::min(int(y1 - y0), eng::Image::kMaxSize);
    c.ox = x0;
    c.oy = y0;
    c.image = eng::Ref<eng::Image>(new eng::Image());
    c.image->create(c.w, c.h, false, eng::Image::FORMAT_RGBA8);
    c.image->fill(color(kBackground));
    c.image->lock();
    for (eng::TileMap *m : tile_layers(level.area)) {
        std::string layer = m->get_name().std_str();
        eng::Vector2 cs = m->get_cell_size();
        eng::Array cells = m->get_used_cells();
        for (int i = 0; i < cells.size(); ++i) {
            eng::Vector2 cell = cells[i];
            eng::Color col = color(tile_mark(layer, m->get_cell(int64_t(cell.x), int64_t(cell.y))));
            for (int dy = 0; dy < int(cs.y); ++dy)
                for (int dx = 0; dx < int(cs.x); ++dx) c.put(cell.x * cs.x + dx, cell.y * cs.y + dy, col);
        }
    }
    // The start under the paths, the paths under the markers: where each one stands now stays
    // visible, and so does the path of a player that has not left the start.
    Node *player = eng::object_cast<Node>(level.player);
    double x = 0, y = 0;
    if (Node *start = level.area->get_node_or_null(eng::NodePath("StartingPosition")))
        if (place_in_area(level, start, &x, &y)) c.box(x, y, 2, color(kStart));
    for (const std::string &key : paths.unit_order) c.path(paths.units.at(key), color(kUnitPath));
    c.path(paths.player, color(kPlayerPath));
    walk(level.area, [&](Node *n) {
        if (n == level.area || n == player || !place_in_area(level, n, &x, &y)) return;
        if (n->has_method("isUnit")) c.box(x, y, 3, color(kUnit));
        else if (n->has_meta("type")) c.box(x, y, 2, color(object_mark(eng::String(n->get_meta("type")).std_str())));
    });
    if (player && place_in_area(level, player, &x, &y)) c.outline(x, y, 3, color(kPlayer));
    c.image->unlock();
    return save(c.image, dir + "/" + name, written, error);
}

bool write_map_pictures(const Level &level, const std::string &dir, std::vector<std::string> *written,
                        std::string *error) {
    // The map's layers as MapHelper painted them, then all four as the player sees them, each over
    // the one before; nothing while the map has no textures yet.
    Node *map = level.tree->get_root()->get_node_or_null(eng::NodePath("Root/Map/MiniMap"));
    eng::Ref<eng::Image> composite;
    for (const char *layer : {"Back", "Static", "Anim", "Fog"}) {
        auto *sprite = map ? eng::object_cast<eng::Sprite>(map->get_node_or_null(eng::NodePath(layer))) : nullptr;
        auto *texture = sprite ? eng::object_cast<eng::ImageTexture>(sprite->get_texture().ptr()) : nullptr;
        eng::Ref<eng::Image> image = texture ? texture->get_data() : eng::Ref<eng::Image>();
        if (image.is_null() || image->is_empty()) continue;
        std::string name = layer;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (!save(image, dir + "/map_" + name + ".png", written, error)) return false;
        if (composite.is_null()) {
            composite = eng::Ref<eng::Image>(new eng::Image());
            composite->copy_from(*image);
        } else if (image->get_width() == composite->get_width() && image->get_height() == composite->get_height()) {
            std::vector<uint8_t> out = composite->pixels();
            const std::vector<uint8_t> &over = image->pixels();
            for (size_t i = 0; i + 3 < out.size(); i += 4) {
                int a = over[i + 3];
                for (int ch = 0; ch < 3; ++ch)
                    out[i + ch] = uint8_t((over[i + ch] * a + out[i + ch] * (255 - a)) / 255);
                out[i + 3] = uint8_t(a + out[i + 3] * (255 - a) / 255);
            }
            composite->set_pixels(composite->get_width(), composite->get_height(), std::move(out));
        }
    }
    return composite.is_null() || save(composite, dir + "/map.png", written, error);
}

} // namespace runner
