#pragma once
// The mini-map and full-map textures: four layers of one pixel per tile cell (background cells,
// static objects, moving things, fog), painted for the map scene's sprites, the fog cleared
// around the player and its cleared pixels saved per area. Split over three files: set-up and
// the back layer, the object layers, the fog.

#include "core/Handle.hpp"

#include <Color.hpp>
#include <Control.hpp>
#include <Godot.hpp>
#include <Image.hpp>
#include <ImageTexture.hpp>
#include <Node.hpp>
#include <Polygon2D.hpp>
#include <Sprite.hpp>

#include <cstdint>

namespace godot {
class TileMap;
}

namespace pelko {

class MapHelper : public godot::Node {
    GODOT_CLASS(MapHelper, godot::Node)
public:
    static void _register_methods();
    MapHelper();
    ~MapHelper();
    void _init();

    void init(godot::Object *mapScene);
    void reset(int x, int y, int width, int height);
    bool isPositionDiscovered(godot::Vector2 position);
    godot::Color getMinimapColor(int x, int y);
    void createTextureAnim();
    void createTextureBack();
    void createTextureFog();
    void createTextureStatic();
    void updatePositions();
    void loadData();
    void saveData();

private:
    // The three tile layers of the current area, fetched once for a whole build.
    struct TileLayers {
        godot::TileMap *main = nullptr;
        godot::TileMap *secret = nullptr;
        godot::TileMap *anim = nullptr;
    };

    static bool isRevealed(const godot::Color &c);
    void loadColorTones();
    bool hasMap() const;
    bool cellSizeUsable() const;
    TileLayers tileLayers(godot::Object *area) const;
    godot::Color colorOf(const TileLayers &layers, int64_t x, int64_t y) const;
    void attach(const godot::Ref<godot::ImageTexture> &texture, Handle<godot::Sprite> &full,
                Handle<godot::Sprite> &mini);
    void drawAnimLayer();
    void drawStaticLayer();
    void plotNode(godot::Node *node, bool tall, const godot::Color &color);
    void plotChildren(godot::Object *container, bool tall, const godot::Color &color);
    void plotObject(godot::Node2D *object);
    void setPixelChecked(const godot::Ref<godot::Image> &image, int64_t px, int64_t py, const godot::Color &c);
    void revealAround(const godot::Vector2 &playerPosition);
    godot::String fogKey(godot::Object *area) const;

    int32_t originX = 0;
    int32_t originY = 0;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    int32_t baseWidth = 0;
    int32_t baseHeight = 0;
    godot::Vector2 cellSize;
    Handle<godot::Control> miniMap;
    Handle<godot::Sprite> miniAnim;
    Handle<godot::Sprite> miniBack;
    Handle<godot::Polygon2D> miniBorders;
    Handle<godot::Sprite> miniFog;
    Handle<godot::Sprite> miniStatic;
    Handle<godot::Control> fullMap;
    Handle<godot::Sprite> fullAnim;
    Handle<godot::Sprite> fullBack;
    Handle<godot::Polygon2D> fullBorders;
    Handle<godot::Sprite> fullFog;
    Handle<godot::Sprite> fullStatic;
    Handle<> data;
    Handle<> loader;
    Handle<> screenLayer;
    godot::Ref<godot::Image> imageAnim;
    godot::Ref<godot::Image> imageBack;
    godot::Ref<godot::Image> imageFog;
    godot::Ref<godot::Image> imageStatic;
    godot::Ref<godot::ImageTexture> textureAnim;
    godot::Ref<godot::ImageTexture> textureBack;
    godot::Ref<godot::ImageTexture> textureFog;
    godot::Ref<godot::ImageTexture> textureStatic;
    godot::Color tones[4];
    godot::Vector2 lastPlayerPosition;
    // Whether the fog image holds a fog since the last reset: before that its blank pixels would
    // read as the whole map discovered.
    bool fogBuilt = false;
};

} // namespace pelko
