// The object layers: moving things (player, enemies, characters, pickups) and the static objects,
// redrawn whenever the map script asks for the positions.

#include "ui/MapHelper.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

#include <Node2D.hpp>

#include <cmath>

namespace pelko {

namespace {

const godot::Color kClear(0, 0, 0, 0);

// Cells farther out than this are off any image; beyond it the conversion to whole numbers
// would no longer be exact.
constexpr double kFarCell = 1e15;

// A cell from a quotient: whole part towards zero, less the origin.
bool truncatedCell(double q, int32_t origin, int64_t &cell) {
    if (!(std::fabs(q) < kFarCell)) return false; // NaN and infinities too
    cell = int64_t(std::trunc(q)) - origin;
    return true;
}

// A static object's cell: half a cell back, then halves rounded away from zero, less the origin.
bool roundedCell(double q, int32_t origin, int64_t &cell) {
    if (!(std::fabs(q) < kFarCell)) return false;
    cell = int64_t(std::round(q - 0.5)) - origin;
    return true;
}

bool isUsed(godot::Node *node) { return node->has_meta("used") && bool(node->get_meta("used")); }

struct Offset {
    int dx, dy;
};

// The static layer's shapes by kind; a shape of no cells is a kind drawn as nothing.
struct Shape {
    const char *kind;
    int tone; // index into the tones: 0 for tone 0.2, 1 for tone 0.4
    int count;
    Offset cells[5];
};

const Shape kShapes[] = {
    {"platform", 1, 4, {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}},
    {"portal", 0, 5, {{-1, 0}, {0, 0}, {1, 0}, {0, -1}, {0, 1}}},
    {"savearea", 0, 5, {{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {0, 0}}},
    {"seaMine", 0, 5, {{0, -1}, {0, 0}, {0, 1}, {-1, 0}, {1, 0}}},
    {"lever", 0, 1, {{0, 0}}},
    {"wallLever", 0, 1, {{0, 0}}},
    {"arrowTrap", 0, 1, {{0, 0}}},
    {"spikeTrap", 0, 1, {{0, 0}}},
    {"life", 0, 1, {{0, 0}}},
    {"spike", 0, 0, {}},
    {"lava", 0, 0, {}},
    {"leverPlatform", 0, 0, {}},
    {"sacredStone", 0, 0, {}},
};
// A door stands upright unless turned; any turn at all lays it flat.
const Shape kDoorUpright = {"door", 0, 3, {{0, -1}, {0, 0}, {0, 1}}};
const Shape kDoorFlat = {"door", 0, 3, {{-1, 0}, {0, 0}, {1, 0}}};

} // namespace

void MapHelper::setPixelChecked(const godot::Ref<godot::Image> &image, int64_t px, int64_t py, const godot::Color &c) {
    if (px < 0 || py < 0 || px >= image->get_width() || py >= image->get_height()) return;
    image->set_pixel(px, py, c);
}

void MapHelper::plotNode(godot::Node *node, bool tall, const godot::Color &color) {
    auto *n2d = godot::Object::cast_to<godot::Node2D>(node);
    if (!n2d || !cellSizeUsable()) return;
    godot::Vector2 q = n2d->get_position() / cellSize;
    int64_t px, py;
    if (!truncatedCell(q.x, originX, px) || !truncatedCell(q.y, originY, py)) return;
    if (tall) setPixelChecked(imageAnim, px, py - 1, color);
    setPixelChecked(imageAnim, px, py, color);
}

void MapHelper::plotChildren(godot::Object *container, bool tall, const godot::Color &color) {
    auto *node = godot::Object::cast_to<godot::Node>(container);
    if (!node) return;
    for (int64_t i = 0, n = node->get_child_count(); i < n; ++i) {
        godot::Node *child = node->get_child(i);
        if (!child || isUsed(child)) continue;
        plotNode(child, tall, color);
    }
}

void MapHelper::drawAnimLayer() {
    godot::Object *l = loader.get();
    PelkoNative *root = PelkoNative::instance();
    godot::Object *area = root ? root->getArea() : nullptr;
    if (!l || !area) return;
    imageAnim->fill(kClear);
    imageAnim->lock();
    plotNode(asNode<godot::Node>(callByName(l, "getPlayer")), true, tones[0]);
    plotChildren(asObject(callByName(area, "getEnemies")), false, tones[0]);
    plotChildren(asObject(callByName(area, "getNpcs")), true, tones[0]);
    plotChildren(asObject(callByName(area, "getPickups")), false, tones[1]);
    imageAnim->unlock();
}

void MapHelper::plotObject(godot::Node2D *object) {
    godot::String kind = object->has_meta("type") ? godot::String(object->get_meta("type")) : godot::String();
    const Shape *shape = nullptr;
    if (kind == "door") {
        shape = object->get_rotation() == 0 ? &kDoorUpright : &kDoorFlat;
    } else {
        for (const Shape &s : kShapes)
            if (kind == s.kind) shape = &s;
    }
    if (!shape) {
        godot::Godot::print("unknown type" + kind);
        return;
    }
    if (shape->count == 0 || !cellSizeUsable()) return;
    godot::Vector2 position =
        object->has_method("getPosition") ? godot::Vector2(callByName(object, "getPosition")) : object->get_position();
    godot::Vector2 q = position / cellSize;
    int64_t x, y;
    if (!roundedCell(q.x, originX, x) || !roundedCell(q.y, originY, y)) return;
    for (int i = 0; i < shape->count; ++i)
        setPixelChecked(imageStatic, x + shape->cells[i].dx, y + shape->cells[i].dy, tones[shape->tone]);
}

void MapHelper::drawStaticLayer() {
    if (!loader) return failMark("!loader");
    PelkoNative *root = PelkoNative::instance();
    godot::Object *area = root ? root->getArea() : nullptr;
    if (!area) return;
    imageStatic->fill(kClear);
    imageStatic->lock();
    if (auto *objects = asNode<godot::Node>(callByName(area, "getObjects"))) {
        for (int64_t i = 0, n = objects->get_child_count(); i < n; ++i) {
            godot::Node *child = objects->get_child(i);
            if (!child || isUsed(child)) continue;
            if (auto *object = godot::Object::cast_to<godot::Node2D>(child)) plotObject(object);
        }
    }
    imageStatic->unlock();
}

void MapHelper::updatePositions() {
    if (!hasMap()) return;
    godot::Object *l = loader.get();
    if (auto *player = l ? asNode<godot::Node2D>(callByName(l, "getPlayer")) : nullptr) {
        godot::Vector2 position = player->get_position();
        if (position.x != lastPlayerPosition.x || position.y != lastPlayerPosition.y) {
            lastPlayerPosition = position;
            revealAround(position);
        }
    }
    drawAnimLayer();
    if (textureAnim.is_valid()) textureAnim->set_data(imageAnim);
    drawStaticLayer();
    if (textureStatic.is_valid()) textureStatic->set_data(imageStatic);
}

} // namespace pelko
