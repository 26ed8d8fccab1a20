// Set-up, colours, the back layer and the hand-over of the textures to the map scene's sprites.

#include "ui/MapHelper.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

#include <SceneTree.hpp>
#include <TileMap.hpp>
#include <Viewport.hpp>

#include <cmath>

namespace pelko {

namespace {
// Paints map layers into images of one pixel per tile cell and hands them as textures to the
// sprites of both the mini-map and the full map. The order of calls matters: init finds the
// scene's nodes and the screen layer, reset then sizes the images and loads the colour tones, and
// only after that can the createTexture methods draw. They return without drawing while hasMap
// finds no usable size. Each one fills its image, uploads it and then attaches the texture, and
// all of them share the origin, size and tones that reset stored.
constexpr int64_t kEmptyCell = godot::TileMap::INVALID_CELL;
constexpr int64_t kFormatRGBA8 = godot::Image::FORMAT_RGBA8;
// Indexed in step with Tone: loadColorTones fills tones[i] from level i, so tones[tone06] holds
// the colour for 0.6. Adding or reordering entries means changing both lists and the array size in
// the class.
constexpr double kToneLevels[4] = {0.2, 0.4, 0.6, 0.8};
enum Tone { tone02, tone04, tone06, tone08 };
} // namespace

void MapHelper::_register_methods() {
    // The strings are the names the engine and scripts call by, so renaming one breaks those
    // callers even though the C++ still compiles.
    godot::register_method("init", &MapHelper::init);
    godot::register_method("reset", &MapHelper::reset);
    godot::register_method("isPositionDiscovered", &MapHelper::isPositionDiscovered);
    godot::register_method("getMinimapColor", &MapHelper::getMinimapColor);
    godot::register_method("createTextureAnim", &MapHelper::createTextureAnim);
    godot::register_method("createTextureBack", &MapHelper::createTextureBack);
    godot::register_method("createTextureFog", &MapHelper::createTextureFog);
    godot::register_method("createTextureStatic", &MapHelper::createTextureStatic);
    godot::register_method("updatePositions", &MapHelper::updatePositions);
    godot::register_method("loadData", &MapHelper::loadData);
    godot::register_method("saveData", &MapHelper::saveData);
}

MapHelper::MapHelper() {
    // Opaque black stands in until a screen layer supplies colours. The alpha of 1 matters for the
    // fog: an opaque pixel does not pack to zero, so isRevealed does not take it for a cleared
    // one.
    for (godot::Color &t : tones) t = godot::Color(0, 0, 0, 1);
}

MapHelper::~MapHelper() = default; // the Refs release the eight images and textures

void MapHelper::_init() {
    // These objects are made once and then reused: reset recreates the pixels inside the same
    // images, and the builders refill the same textures.
    imageAnim = godot::Ref<godot::Image>(godot::Image::_new());
    imageBack = godot::Ref<godot::Image>(godot::Image::_new());
    imageFog = godot::Ref<godot::Image>(godot::Image::_new());
    imageStatic = godot::Ref<godot::Image>(godot::Image::_new());
    textureAnim = godot::Ref<godot::ImageTexture>(godot::ImageTexture::_new());
    textureBack = godot::Ref<godot::ImageTexture>(godot::ImageTexture::_new());
    textureFog = godot::Ref<godot::ImageTexture>(godot::ImageTexture::_new());
    textureStatic = godot::Ref<godot::ImageTexture>(godot::ImageTexture::_new());
}

void MapHelper::init(godot::Object *mapScene) {
    auto *scene = godot::Object::cast_to<godot::Node>(mapScene);
    // get_tree is asked for only when the scene is inside the tree; a null, wrongly typed or
    // detached scene ends in the failure mark below, with the handles left as they were.
    godot::SceneTree *tree = scene && scene->is_inside_tree() ? scene->get_tree() : nullptr;
    if (!tree) return failMark("!tree");
    godot::Viewport *root = tree->get_root();
    if (!root) return failMark("!root");
    data.set(getChildAs<godot::Node>(root, "data"));
    loader.set(getChildAs<godot::Node>(root, "loader"));
    // Without a loader the screen layer is not looked up, and the base sizes keep their values.
    if (godot::Object *l = loader.get()) {
        screenLayer.set(asObject(callByName(l, "getScreenLayer")));
        baseWidth = int32_t(callByName(l, "getBaseWidth"));
        baseHeight = int32_t(callByName(l, "getBaseHeight"));
    }
    miniMap.set(getChildAs<godot::Control>(scene, "MiniMap"));
    miniAnim.set(getChildAs<godot::Sprite>(scene, "MiniMap/Anim"));
    miniBorders.set(getChildAs<godot::Polygon2D>(scene, "MiniMap/Borders"));
    miniBack.set(getChildAs<godot::Sprite>(scene, "MiniMap/Back"));
    miniFog.set(getChildAs<godot::Sprite>(scene, "MiniMap/Fog"));
    miniStatic.set(getChildAs<godot::Sprite>(scene, "MiniMap/Static"));
    fullMap.set(getChildAs<godot::Control>(scene, "FullMap"));
    fullAnim.set(getChildAs<godot::Sprite>(scene, "FullMap/Anim"));
    fullBack.set(getChildAs<godot::Sprite>(scene, "FullMap/Back"));
    fullBorders.set(getChildAs<godot::Polygon2D>(scene, "FullMap/Borders"));
    fullFog.set(getChildAs<godot::Sprite>(scene, "FullMap/Fog"));
    fullStatic.set(getChildAs<godot::Sprite>(scene, "FullMap/Static"));
}

void MapHelper::reset(int x, int y, int width, int height) {
    lastPlayerPosition = godot::Vector2(0, 0);
    originX = x;
    originY = y;
    mapWidth = width;
    mapHeight = height;
    // The recreated images are blank, so the fog has to be built again before its pixels mean
    // anything.
    fogBuilt = false;
    // A size of nothing is an empty map: the engine would refuse it with an error, and the builders
    // check the images' size before they draw anything.
    if (width > 0 && height > 0)
        for (godot::Image *image : {imageAnim.ptr(), imageBack.ptr(), imageFog.ptr(), imageStatic.ptr()})
            if (image) image->create(width, height, false, kFormatRGBA8);
    // When no tile map is found, cellSize keeps its value from the previous area, or (0, 0) if
    // there was none.
    if (PelkoNative *root = PelkoNative::instance())
        if (auto *tiles = asNode<godot::TileMap>(callByName(root->getArea(), "getTileMap")))
            cellSize = tiles->get_cell_size();
    // Has to come before the borders are coloured, since they take their colour from the refreshed
    // tones.
    loadColorTones();
    if (godot::Polygon2D *b = miniBorders.get()) b->set_color(tones[tone02]);
    if (godot::Polygon2D *b = fullBorders.get()) b->set_color(tones[tone02]);
}

void MapHelper::loadColorTones() {
    godot::Object *layer = screenLayer.get();
    // Without a screen layer the earlier tones stay in use.
    if (!layer) return;
    for (int i = 0; i < 4; ++i) tones[i] = callByName(layer, "getColorTone", kToneLevels[i]);
}

bool MapHelper::hasMap() const {
    // The images refuse a size the engine cannot hold and keep their old one: then there is no map.
    if (mapWidth <= 0 || mapHeight <= 0) return false;
    // All four images must match, even for a builder that uses one. The match also keeps the pixel
    // loops, which run to mapWidth and mapHeight, inside the image.
    for (const godot::Ref<godot::Image> *image : {&imageAnim, &imageBack, &imageFog, &imageStatic})
        if (image->is_null() || (*image)->get_width() != mapWidth || (*image)->get_height() != mapHeight) return false;
    return true;
}

bool MapHelper::cellSizeUsable() const {
    // Rejects zero, NaN and infinity on either axis; a negative size passes. The initial (0, 0)
    // fails, so the answer is false until reset has found a tile map.
    return std::isfinite(cellSize.x) && std::isfinite(cellSize.y) && cellSize.x != 0 && cellSize.y != 0;
}

MapHelper::TileLayers MapHelper::tileLayers(godot::Object *area) const {
    TileLayers layers;
    // With no area all three pointers stay null, and colorOf then answers tone08 for every cell.
    if (!area) return layers;
    layers.main = asNode<godot::TileMap>(callByName(area, "getTileMap"));
    layers.secret = asNode<godot::TileMap>(callByName(area, "getSecretMap"));
    layers.anim = asNode<godot::TileMap>(callByName(area, "getAnimMap"));
    return layers;
}

godot::Color MapHelper::colorOf(const TileLayers &layers, int64_t x, int64_t y) const {
    // The first layer with a tile in the cell decides: main, then secret, then anim. A main tile
    // 13 gives tone02 and a main tile 7 gives tone04, whatever the other layers hold; an anim tile
    // 2 counts only when both others are empty there, and gives tone06.
    if (layers.main) {
        int64_t id = layers.main->get_cell(x, y);
        if (id != kEmptyCell)
            return (id == 5 || id == 6 || id == 13 || id == 14 || id == 15) ? tones[tone02] : tones[tone04];
    }
    if (layers.secret && layers.secret->get_cell(x, y) != kEmptyCell) return tones[tone04];
    if (layers.anim) {
        int64_t id = layers.anim->get_cell(x, y);
        if (id != kEmptyCell) {
            if (id == 0 || id == 2) return tones[tone06];
            if (id == 1 || id == 3) return tones[tone02];
            return tones[tone08];
        }
    }
    return tones[tone08];
}

godot::Color MapHelper::getMinimapColor(int x, int y) {
    PelkoNative *root = PelkoNative::instance();
    // Takes cell coordinates, not image pixels, so the origin is not added. The layers are looked
    // up again on each call, which is fine for single cells but slow in a loop.
    return colorOf(tileLayers(root ? root->getArea() : nullptr), x, y);
}

void MapHelper::attach(const godot::Ref<godot::ImageTexture> &texture, Handle<godot::Sprite> &full,
                       Handle<godot::Sprite> &mini) {
    struct Target {
        godot::Sprite *sprite;
        godot::Control *container;
    };
    for (Target t : {Target{full.get(), fullMap.get()}, Target{mini.get(), miniMap.get()}}) {
        if (!t.sprite) continue;
        t.sprite->set_texture(texture);
        t.sprite->set_region(true);
        // The region starts at the top left and has the container's size, so a container of 64 by
        // 40 shows 64 by 40 cells, however large the texture is. Without a container the region
        // keeps its old rectangle.
        if (t.container) t.sprite->set_region_rect(godot::Rect2(godot::Vector2(0, 0), t.container->get_size()));
    }
}

void MapHelper::createTextureBack() {
    if (!hasMap() || textureBack.is_null()) return;
    // The area cannot change while the layer is built: its layers are asked for once, not per cell.
    PelkoNative *root = PelkoNative::instance();
    TileLayers layers = tileLayers(root ? root->getArea() : nullptr);
    godot::Image &image = *imageBack;
    // Godot 3 allows set_pixel only on a locked image, and the lock is released before the upload.
    image.lock();
    for (int32_t py = 0; py < mapHeight; ++py)
        for (int32_t px = 0; px < mapWidth; ++px)
            image.set_pixel(px, py, colorOf(layers, int64_t(originX) + px, int64_t(originY) + py));
    image.unlock();
    // Flags 0 turn off the default filtering, mipmaps and repeat, so the cells keep hard edges
    // when scaled.
    textureBack->create_from_image(imageBack, 0);
    attach(textureBack, fullBack, miniBack);
}

void MapHelper::createTextureFog() {
    if (!hasMap() || textureFog.is_null()) return;
    // Covers the whole map again, including pixels cleared earlier, which is why the remembered
    // player position also goes back to its reset value below.
    imageFog->fill(tones[tone02]);
    fogBuilt = true;
    textureFog->create_from_image(imageFog, 0);
    attach(textureFog, fullFog, miniFog);
    lastPlayerPosition = godot::Vector2(0, 0);
}

void MapHelper::createTextureStatic() {
    if (!hasMap() || textureStatic.is_null()) return;
    // Drawing comes first because the texture takes a copy of the image; later changes to the
    // pixels do not show until the next upload.
    drawStaticLayer();
    textureStatic->create_from_image(imageStatic, 0);
    attach(textureStatic, fullStatic, miniStatic);
}

void MapHelper::createTextureAnim() {
    if (!hasMap() || textureAnim.is_null()) return;
    drawAnimLayer();
    textureAnim->create_from_image(imageAnim, 0);
    attach(textureAnim, fullAnim, miniAnim);
}

// A fog pixel packed as ARGB: zero only where the reveal wrote (0, 0, 0, 0).
bool MapHelper::isRevealed(const godot::Color &c) { return c.to_argb32() == 0; }

} // namespace pelko
