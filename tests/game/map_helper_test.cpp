// The map textures: the layers read back from the map scene's sprites as the player would see them,
// one character per pixel ('.' clear, '2' '4' '6' '8' the four tones), on a small area double.

#include "GameFixture.hpp"
#include "scenes/MapScene.hpp"

#include "runtime/Node2D.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/world/Canvas.hpp"
#include "runtime/world/Image.hpp"

#include <datapack/Services.hpp>

#include <cmath>
#include <limits>

using namespace testing_support;
using scenes::MapArea;
using scenes::ToneLayer;

namespace {

// An object that reports its own position (as moving platforms do).
class Mover : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://test/mover.gd";
    Vector2 getPosition() { return Vector2(44, 20); }
};

// SetUp runs before each test, but the flag lets the registration happen once per process. It must
// come before makeNode is given one of the script paths registered here.
void registerDoubles() {
    static bool done = false;
    if (done) return;
    done = true;
    scenes::registerMapDoubles();
    eng::HostScriptBuilder<Mover>(Mover::kPath, "Node2D").method("getPosition", &Mover::getPosition);
}

using Picture = std::vector<std::string>;

// The four tones are 0.2, 0.4, 0.6 and 0.8 of 255, that is 51, 102, 153 and 204. Clear means all
// four bytes are zero, so a pixel with no alpha but some colour left in it gives '?', as does any
// tinted or half-transparent one. A wrong pixel therefore shows up in the compared picture instead
// of passing for a clear one.
char pixelChar(const uint8_t *p) {
    if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) return '.';
    if (p[3] == 255 && p[0] == p[1] && p[1] == p[2]) {
        switch (p[0]) {
        case 51:
            return '2';
        case 102:
            return '4';
        case 153:
            return '6';
        case 204:
            return '8';
        }
    }
    return '?';
}

// A rectangle of revealed fog as tile cells: columns [c0, c1], rows [r0, r1].
struct Cells {
    // Both ends are inclusive, so a width is c1 - c0 + 1.
    int c0, c1, r0, r1;
    bool operator==(const Cells &o) const { return c0 == o.c0 && c1 == o.c1 && r0 == o.r0 && r1 == o.r1; }
};

// Lets a failed EXPECT_EQ print the two rectangles in readable form.
std::ostream &operator<<(std::ostream &os, const Cells &c) {
    return os << "cols " << c.c0 << ".." << c.c1 << " rows " << c.r0 << ".." << c.r1;
}

// Builds a small level and a map scene in the node tree, then drives the helper through its script
// calls and reads the result back from the sprites' textures. The order in SetUp matters: the
// services come first because the loader is needed for the base size, the screen layer and the
// current area, and the helper's init comes last, when the map scene is already in the tree.
class MapTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        registerDoubles();
        services = datapack::add_services(*tree);
        eng::Node *pn = makeNode("Node", "PelkoNative", "PelkoNative");
        root()->add_child(pn);
        pn->call("onReady");
        loader()->call("setBaseSize", 64, 32); // 8 x 4 cells of 8: the reveal's half sizes are 4 and 2

        eng::Node *layer = makeNode("CanvasLayer", "ScreenLayer", ToneLayer::kPath);
        root()->add_child(layer);
        loader()->call("setScreenLayer", eng::from_object(layer));

        area = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Level", MapArea::kPath));
        tiles = dynamic_cast<eng::TileMap *>(makeNode("TileMap", "TileMap"));
        // With cells of 8 units, a position such as (28, 20) is (3.5, 2.5) in cells. The positions
        // in the tests below count on this size unless they set another.
        tiles->set_cell_size(Vector2(8, 8));
        area->add_child(tiles);
        // These names are the containers that addTo looks up, so a test can add things to them
        // without creating them first.
        for (const char *c : {"Enemies", "Npcs", "Pickups", "Objects"}) area->add_child(makeNode("Node2D", c));
        player = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Player"));
        area->add_child(player);
        root()->add_child(area);
        loader()->call("setCurrentArea", eng::from_object(area));

        map = makeMapScene();
        helper = makeNode("Node", "MapHelper", "MapHelper");
        map->add_child(helper);
        root()->add_child(map);
        helper->call("init", eng::from_object(map));
    }

    // The scene is returned without a parent. The caller either adds it to the tree, as SetUp
    // does, or has to destroy it itself.
    eng::Node *makeMapScene() {
        eng::Node *scene = makeNode("CanvasLayer", "Map");
        for (const char *side : {"MiniMap", "FullMap"}) {
            auto *c = dynamic_cast<eng::Control *>(makeNode("Control", side));
            // The two sides get different sizes so that a sprite region taken from the wrong side
            // would be noticed.
            c->set_size(std::string(side) == "MiniMap" ? Vector2(92, 52) : Vector2(400, 220));
            for (const char *s : {"Back", "Static", "Anim", "Fog"}) c->add_child(makeNode("Sprite", s));
            c->add_child(makeNode("Polygon2D", "Borders"));
            scene->add_child(c);
        }
        return scene;
    }

    // Valid once SetUp has filled the services; before that the pointer is null.
    eng::Node *loader() { return services.loader; }

    // Sized and built as the data pack's map does it at a level's start.
    void build(int x, int y, int w, int h) {
        // The reset goes first because it sets the origin and size that the four textures are then
        // built with.
        helper->call("reset", x, y, w, h);
        for (const char *b : {"createTextureBack", "createTextureStatic", "createTextureAnim", "createTextureFog"})
            helper->call(b);
    }

    // Gives null when the sprite is missing or has no image texture yet; picture() then returns no
    // rows and uploads() returns 0.
    eng::ImageTexture *texture(const char *layer, const char *side = "FullMap") {
        auto *sprite = dynamic_cast<eng::Sprite *>(map->get_node(NodePath((std::string(side) + "/" + layer).c_str())));
        return sprite ? dynamic_cast<eng::ImageTexture *>(sprite->get_texture().ptr()) : nullptr;
    }

    // Reads the full map's side. The pixels are four bytes each, row after row, so pixel (x, y)
    // starts at byte (y * width + x) * 4.
    Picture picture(const char *layer) {
        eng::ImageTexture *t = texture(layer);
        Picture rows;
        if (!t) return rows;
        const std::vector<uint8_t> &px = t->pixels();
        for (int y = 0; y < t->get_height(); ++y) {
            std::string row;
            for (int x = 0; x < t->get_width(); ++x) row += pixelChar(&px[(size_t(y) * t->get_width() + x) * 4]);
            rows.push_back(row);
        }
        return rows;
    }

    // Tells whether a layer was sent again even if its pixels came out the same. Tests compare it
    // with a count taken earlier, since building a layer uploads too.
    int uploads(const char *layer) {
        eng::ImageTexture *t = texture(layer);
        return t ? t->get_upload_count() : 0;
    }

    // The kind is stored as the "type" meta value, which decides how a static object is drawn.
    // Without a kind no such value is set, which is enough for the moving things.
    eng::Node2D *addTo(const char *container, Vector2 at, const char *kind = nullptr, const char *script = nullptr) {
        auto *n = dynamic_cast<eng::Node2D *>(makeNode("Node2D", "Thing", script));
        n->set_position(at);
        if (kind) n->set_meta("type", String(kind));
        area->get_node(NodePath(container))->add_child(n);
        return n;
    }

    // Setting the position alone changes nothing on the map; updatePositions is the call that
    // redraws the object layers and reveals the fog.
    void movePlayer(Vector2 to) {
        player->set_position(to);
        helper->call("updatePositions");
    }

    // The bounding box of the clear fog pixels, moved from image to area cells by adding the
    // origin. If nothing is clear the start values remain and c0 is greater than c1. A bounding
    // box cannot show holes, so the reveal test also compares revealedCount() with the box's area.
    Cells revealedCells(int originX, int originY) {
        Picture fog = picture("Fog");
        Cells c{1 << 30, -(1 << 30), 1 << 30, -(1 << 30)};
        for (int y = 0; y < int(fog.size()); ++y)
            for (int x = 0; x < int(fog[y].size()); ++x)
                if (fog[y][x] == '.') {
                    c.c0 = std::min(c.c0, x + originX), c.c1 = std::max(c.c1, x + originX);
                    c.r0 = std::min(c.r0, y + originY), c.r1 = std::max(c.r1, y + originY);
                }
        return c;
    }
    int revealedCount() {
        int n = 0;
        for (const std::string &row : picture("Fog")) n += int(std::count(row.begin(), row.end(), '.'));
        return n;
    }

    datapack::Services services{};
    eng::Node2D *area = nullptr;
    eng::TileMap *tiles = nullptr;
    eng::Node2D *player = nullptr;
    // picture() and texture() read from this scene. After init has been given another scene, that
    // scene's sprites must be read directly.
    eng::Node *map = nullptr;
    eng::Node *helper = nullptr;
};

} // namespace

TEST_F(MapTest, StaticObjectsAreDrawnByKind) {
    // Objects at (28, 20) stand in cell (3, 2): 3.5 - 0.5 and 2.5 - 0.5, rounded.
    struct Case {
        const char *name;
        const char *kind;
        float rotation;
        Vector2 at;
        Picture expected;
    };
    // A platform covers four pixels, from two left of its cell to one right of it: cell 3 fills
    // columns 1 to 4. At the left edge it is clipped, so cell 0 leaves columns 0 and 1, and cell
    // -1 leaves column 0 alone. The portal and the save area share a cross shape, but the save
    // area's is centred one row higher.
    const Case cases[] = {
        {"platform", "platform", 0, {28, 20}, {".......", ".......", ".4444..", ".......", "......."}},
        {"platform at the left edge", "platform", 0, {4, 20}, {".......", ".......", "44.....", ".......", "......."}},
        {"upright door", "door", 0, {28, 20}, {".......", "...2...", "...2...", "...2...", "......."}},
        {"door turned a full turn lies flat",
         "door",
         float(2 * M_PI),
         {28, 20},
         {".......", ".......", "..222..", ".......", "......."}},
        {"portal", "portal", 0, {28, 20}, {".......", "...2...", "..222..", "...2...", "......."}},
        {"save area", "savearea", 0, {28, 20}, {"...2...", "..222..", "...2...", ".......", "......."}},
        {"sea mine", "seaMine", 0, {28, 20}, {".......", "...2...", "..222..", "...2...", "......."}},
        {"lever", "lever", 0, {28, 20}, {".......", ".......", "...2...", ".......", "......."}},
        {"wall lever", "wallLever", 0, {28, 20}, {".......", ".......", "...2...", ".......", "......."}},
        {"arrow trap", "arrowTrap", 0, {28, 20}, {".......", ".......", "...2...", ".......", "......."}},
        {"spike trap", "spikeTrap", 0, {28, 20}, {".......", ".......", "...2...", ".......", "......."}},
        {"life", "life", 0, {28, 20}, {".......", ".......", "...2...", ".......", "......."}},
        {"spike: known, not drawn", "spike", 0, {28, 20}, {".......", ".......", ".......", ".......", "......."}},
        {"sacred stone: known, not drawn",
         "sacredStone",
         0,
         {28, 20},
         {".......", ".......", ".......", ".......", "......."}},
        {"heart: logged, not drawn", "heart", 0, {28, 20}, {".......", ".......", ".......", ".......", "......."}},
        {"kinds compare case and all",
         "Platform",
         0,
         {28, 20},
         {".......", ".......", ".......", ".......", "......."}},
        // Half a cell back, then halves away from zero: 0.3 gives 0, but 0 gives -1, off the map.
        {"a lever just inside the origin cell",
         "lever",
         0,
         {2.4f, 2.4f},
         {"2......", ".......", ".......", ".......", "......."}},
        {"a lever on the origin's left edge",
         "lever",
         0,
         {0, 20},
         {".......", ".......", ".......", ".......", "......."}},
        {"a platform on the origin's left edge",
         "platform",
         0,
         {0, 20},
         {".......", ".......", "4......", ".......", "......."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        eng::Node2D *obj = addTo("Objects", c.at, c.kind);
        // The door turned by two pi would look upright, yet it is expected flat: the rotation
        // value counts, not the direction the door ends up facing.
        obj->set_rotation(c.rotation);
        // Cleared for each case so that the check for "unknown type" sees messages from this
        // object alone.
        eng::Log::clear();
        build(0, 0, 7, 5);
        EXPECT_EQ(picture("Static"), c.expected);
        // Not being drawn and not being known are different things: a spike draws nothing and logs
        // nothing, while a heart draws nothing and is logged.
        bool known = std::string(c.kind) != "heart" && std::string(c.kind) != "Platform";
        EXPECT_EQ(eng::Log::contains("unknown type"), !known);
        if (!known) EXPECT_TRUE(eng::Log::contains(std::string("unknown type") + c.kind));
        // Without this the object would also appear in the next case's picture.
        obj->get_parent()->remove_child(obj);
        eng::destroy(obj);
    }
}

TEST_F(MapTest, StaticObjectsFollowTheirOwnPositionTheOriginAndTheirUsedMark) {
    // A mover reports (44, 20) whatever its node says: cell (5, 2), at pixel (3, 1) from origin (2, 1).
    eng::Node2D *mover = addTo("Objects", {0, 0}, "lever", Mover::kPath);
    eng::Node2D *used = addTo("Objects", {12, 28}, "lever");
    used->set_meta("used", true);
    addTo("Objects", {20, 28}, "lever"); // cell (2, 3): pixel (0, 2)
    build(2, 1, 5, 3);
    EXPECT_EQ(picture("Static"), (Picture{".....", "...2.", "2...."}));

    // Taken since: gone at the next redraw.
    mover->set_meta("used", true);
    helper->call("updatePositions");
    EXPECT_EQ(picture("Static"), (Picture{".....", ".....", "2...."}));
}

// The lookup goes main, secret, anim, and stops at the first layer that has a tile in the cell.
// Main and anim tiles get their tone by id, while a secret tile gives 0.4 whatever its id.
TEST_F(MapTest, MinimapColourTakesTheFirstLayerWithATile) {
    auto *secret = dynamic_cast<eng::TileMap *>(makeNode("TileMap", "SecretMap"));
    auto *anim = dynamic_cast<eng::TileMap *>(makeNode("TileMap", "AnimMap"));
    area->add_child(secret);
    area->add_child(anim);
    struct Case {
        const char *name;
        int main, secret, anim; // -1: no tile there
        char tone;
    };
    const Case cases[] = {
        {"dark main tiles", 5, -1, -1, '2'},
        {"dark main tile 6", 6, 3, 0, '2'},
        {"dark main tile 13", 13, -1, -1, '2'},
        {"dark main tile 14", 14, -1, -1, '2'},
        {"dark main tile 15", 15, -1, -1, '2'},
        {"other main tiles", 0, -1, -1, '4'},
        {"main over secret and anim", 7, 5, 1, '4'},
        {"secret, any id", -1, 5, 1, '4'},
        {"anim 0", -1, -1, 0, '6'},
        {"anim 2", -1, -1, 2, '6'},
        {"anim 1", -1, -1, 1, '2'},
        {"anim 3", -1, -1, 3, '2'},
        {"other anim tiles", -1, -1, 4, '8'},
        {"nothing anywhere", -1, -1, -1, '8'},
    };
    // The reset has to come before the first colour is asked for. It also makes the map a single
    // pixel whose origin is the cell under test, at negative coordinates.
    helper->call("reset", -3, -2, 1, 1); // the tones
    const Color tone[] = {Color(0.2f, 0.2f, 0.2f, 1), Color(0.4f, 0.4f, 0.4f, 1), Color(0.6f, 0.6f, 0.6f, 1),
                          Color(0.8f, 0.8f, 0.8f, 1)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All three layers are written in each case, with -1 clearing the cell, so no tile is left
        // over from the case before.
        tiles->set_cell(-3, -2, c.main);
        secret->set_cell(-3, -2, c.secret);
        anim->set_cell(-3, -2, c.anim);
        // The tone's character becomes an index: '6' - '2' is 4, halved is 2, and tone[2] is 0.6.
        EXPECT_EQ(Color(helper->call("getMinimapColor", -3, -2)), tone[(c.tone - '2') / 2]);
        // The back layer paints the same colour at the map's origin pixel.
        helper->call("createTextureBack");
        EXPECT_EQ(picture("Back"), (Picture{std::string(1, c.tone)}));
    }
    // Without the secret and animated layers, and without an area at all, empty cells are tone 0.8.
    tiles->set_cell(-3, -2, -1);
    area->remove_child(secret);
    area->remove_child(anim);
    eng::destroy(secret);
    eng::destroy(anim);
    EXPECT_EQ(Color(helper->call("getMinimapColor", -3, -2)), tone[3]);
    loader()->call("setCurrentArea", Variant());
    // Tile 5 would give 0.2 if the tile map were still consulted. The answer of 0.8, with no reset
    // in between, shows that the current area is looked up when the colour is asked for.
    tiles->set_cell(-3, -2, 5);
    EXPECT_EQ(Color(helper->call("getMinimapColor", -3, -2)), tone[3]);
}

TEST_F(MapTest, TheBackLayerShowsTheCellsFromTheMapsOrigin) {
    tiles->set_cell(-1, 3, 5);
    tiles->set_cell(1, 4, 0);
    // From origin (-1, 3), cell (-1, 3) is pixel (0, 0) and cell (1, 4) is pixel (2, 1). The other
    // four cells are empty and show '8'.
    build(-1, 3, 3, 2);
    EXPECT_EQ(picture("Back"), (Picture{"288", "884"}));
    // Each layer goes to both sprites, its region the size of the sprite's map.
    for (const char *side : {"FullMap", "MiniMap"}) {
        auto *sprite = dynamic_cast<eng::Sprite *>(map->get_node(NodePath((std::string(side) + "/Back").c_str())));
        auto *box = dynamic_cast<eng::Control *>(map->get_node(NodePath(side)));
        EXPECT_EQ(sprite->get_texture().ptr(), texture("Back")) << side;
        EXPECT_TRUE(sprite->is_region()) << side;
        // The region keeps the size of the box, 400 x 220 or 92 x 52, although the image here is
        // just 3 x 2 pixels.
        EXPECT_EQ(sprite->get_region_rect(), Rect2(Vector2(0, 0), box->get_size())) << side;
    }
    auto *borders = dynamic_cast<eng::Polygon2D *>(map->get_node(NodePath("MiniMap/Borders")));
    EXPECT_EQ(borders->get_color(), Color(0.2f, 0.2f, 0.2f, 1));
}

// Tall things fill their own cell and the one above, so the player in cell (1, 2) shows in rows 1
// and 2. Enemies are drawn before pickups, which is why the shared pixel (4, 1) ends up '4'.
TEST_F(MapTest, MovingThingsAreDrawnInOrderTallOrOneCell) {
    player->set_position({12, 20});                   // cell (1, 2), tall
    addTo("Enemies", {36, 12});                       // cell (4, 1)
    addTo("Npcs", {52, 28});                          // cell (6, 3), tall
    addTo("Pickups", {36, 12});                       // over the enemy
    // This one shares pixel (0, 0) with the enemy added next. Were it drawn, it would cover that
    // enemy's '2' with a '4'.
    addTo("Pickups", {4, 4})->set_meta("used", true); // taken: not drawn
    // Moving things are placed differently from static ones: the same x of -4 would put a static
    // object in column -1, off the map.
    addTo("Enemies", {-4, 4});                        // cell -0.5 truncates to 0
    build(0, 0, 7, 4);
    EXPECT_EQ(picture("Anim"), (Picture{"2......", ".2..4..", ".2....2", "......2"}));

    // A missing container is skipped; the rest is drawn.
    eng::Node *npcs = area->get_node(NodePath("Npcs"));
    area->remove_child(npcs);
    eng::destroy(npcs);
    helper->call("createTextureAnim");
    EXPECT_EQ(picture("Anim"), (Picture{"2......", ".2..4..", ".2.....", "......."}));
}

TEST_F(MapTest, FogIsRevealedAroundThePlayerOverTheScreen) {
    struct Case {
        const char *name;
        int baseW, baseH;
        Vector2 cellAt; // the player's position in cells
        int ox, oy, w, h;
        Cells expected;
    };
    // The expected edges follow from truncating towards zero, with the far edge left out. At -3.7
    // with half size 4 the edges are -7.7 and 0.3, giving -7 and 0, so columns -7 to -1 are
    // revealed: seven, not eight. In the clipped case 1.5 gives -2 and 5, and the image keeps
    // columns 0 to 4.
    const Case cases[] = {
        // 480 x 270 over 16-unit cells: 30 x 16.875 cells, half sizes 15 and 8.
        {"the worked example", 480, 270, {40.5f, 20.5f}, 0, 0, 80, 40, {25, 54, 12, 27}},
        {"left of and above the origin", 64, 32, {-3.7f, -2.2f}, -20, -10, 30, 20, {-7, -1, -4, -1}},
        {"clipped at the image's corner", 64, 32, {1.5f, 1.5f}, 0, 0, 10, 6, {0, 4, 0, 2}},
        {"an odd origin", 64, 32, {12.25f, 7.75f}, 5, 3, 20, 10, {8, 15, 5, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The base size is set before init and the cell size before the build, so both are in
        // place when the reveal is worked out.
        loader()->call("setBaseSize", c.baseW, c.baseH);
        helper->call("init", eng::from_object(map));
        float cell = c.baseW == 480 ? 16.0f : 8.0f;
        tiles->set_cell_size(Vector2(cell, cell));
        build(c.ox, c.oy, c.w, c.h);
        movePlayer(c.cellAt * cell);
        EXPECT_EQ(revealedCells(c.ox, c.oy), c.expected);
        // Here area is a number of cells and hides the fixture's node of the same name.
        int area = (c.expected.c1 - c.expected.c0 + 1) * (c.expected.r1 - c.expected.r0 + 1);
        EXPECT_EQ(revealedCount(), area); // one rectangle, nothing else
    }
}

TEST_F(MapTest, FogIsRevealedOnlyWhenThePlayerMoves) {
    build(0, 0, 20, 10);
    // The build has already uploaded these layers, so the checks below count from here.
    int fog = uploads("Fog"), anim = uploads("Anim"), statics = uploads("Static");
    // Right after the build a player standing at (0, 0) has not moved.
    helper->call("updatePositions");
    EXPECT_EQ(revealedCount(), 0);
    EXPECT_EQ(uploads("Fog"), fog);
    EXPECT_EQ(uploads("Anim"), anim + 1);
    EXPECT_EQ(uploads("Static"), statics + 1);

    // Cell (10, 5) lies far enough from the borders for the full 8 x 4 rectangle to fit in the 20
    // x 10 image.
    movePlayer({80, 40});
    EXPECT_EQ(revealedCount(), 8 * 4);
    EXPECT_EQ(uploads("Fog"), fog + 1);
    helper->call("updatePositions"); // standing still: the object layers only
    EXPECT_EQ(uploads("Fog"), fog + 1);
    EXPECT_EQ(uploads("Anim"), anim + 3);

    // Far away or at no number, nothing is walked and nothing revealed.
    for (Vector2 far : {Vector2(1e30f, 1e30f), Vector2(-1e9f, 40), Vector2(NAN, 8),
                        Vector2(std::numeric_limits<float>::infinity(), 8)}) {
        // Blanks the fog that the earlier move revealed, so a count of 0 speaks for this position
        // alone. Converting NaN, infinity or 1e30 to an int is undefined in C++, so such values
        // must be caught before any cell number is made. The position at -1e9 does fit, as cell
        // -125000000, but lies far outside the image.
        helper->call("createTextureFog");
        movePlayer(far);
        EXPECT_EQ(revealedCount(), 0) << far.x << ", " << far.y;
    }
}

TEST_F(MapTest, FogRecordRoundTrip) {
    build(2, 1, 20, 10);
    movePlayer({60, 24}); // cell (7.5, 3): columns 3..10, rows 1..4 of the area
    int revealed = revealedCount();
    // Asserted rather than expected, because the entries below are picked by position and rely on
    // there being 32 of them, eight to a row.
    ASSERT_EQ(revealed, 8 * 4);
    helper->call("saveData");
    Array saved = services.data->call("getGameData", "cave_fog");
    ASSERT_EQ(saved.size(), revealed);
    // Positions in the image, row by row.
    EXPECT_EQ(String(saved[0]), String("(1, 0)"));
    EXPECT_EQ(String(saved[1]), String("(2, 0)"));
    EXPECT_EQ(String(saved[8]), String("(1, 1)"));
    EXPECT_EQ(String(saved[revealed - 1]), String("(8, 3)"));

    Picture before = picture("Fog");
    // Building again covers everything, so the picture compared below can come from the loaded
    // record alone.
    build(2, 1, 20, 10);
    ASSERT_EQ(revealedCount(), 0);
    helper->call("loadData");
    EXPECT_EQ(picture("Fog"), before);
    // Loading starts the reveal afresh: the player standing where it was reveals again.
    int fog = uploads("Fog");
    helper->call("updatePositions");
    EXPECT_EQ(uploads("Fog"), fog + 1);
    EXPECT_TRUE(bool(helper->call("isPositionDiscovered", Vector2(60, 24))));
    // Cell 20 is column 18 of the image, still inside its 20 columns, so the answer is false
    // because of the fog and not because of the border.
    EXPECT_FALSE(bool(helper->call("isPositionDiscovered", Vector2(160, 24))));
}

TEST_F(MapTest, MalformedFogEntriesAreSkipped) {
    struct Case {
        const char *name;
        Variant entry;
        int column, row; // -1: nothing revealed
    };
    // The first and last characters are dropped whatever they are, and the rest is split at the
    // comma. 4294967299 is 2 to the 32nd plus 3, so cutting it to 32 bits would wrongly reveal
    // column 3. Row 10 is just past the end, as the image has rows 0 to 9.
    const Case cases[] = {
        {"a plain entry", String("(3, 7)"), 3, 7},
        {"blanks around the numbers", String("( 3 ,7 )"), 3, 7},
        {"any brackets", String("[4,1]"), 4, 1},
        {"empty", String(""), -1, -1},
        {"one character", String("("), -1, -1},
        {"nothing inside", String("()"), -1, -1},
        {"no comma", String("(37)"), -1, -1},
        {"past a 32-bit number", String("(4294967299, 1)"), -1, -1}, // not column 3
        {"past any number", String("(1, 99999999999999999999999)"), -1, -1},
        {"left of the image", String("(-1, 2)"), -1, -1},
        {"below the image", String("(2, 10)"), -1, -1},
        {"a number, not text", Variant(5), -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(0, 0, 10, 10);
        Array record;
        record.append(c.entry);
        services.data->call("setGameData", "cave_fog", record);
        int fog = uploads("Fog");
        helper->call("loadData");
        // The layer is uploaded once whether or not the entry could be used.
        EXPECT_EQ(uploads("Fog"), fog + 1);
        if (c.column < 0) {
            EXPECT_EQ(revealedCount(), 0);
        } else {
            EXPECT_EQ(revealedCount(), 1);
            EXPECT_EQ(picture("Fog")[c.row][c.column], '.');
        }
    }
    // A record that is no list reveals nothing.
    build(0, 0, 10, 10);
    services.data->call("setGameData", "cave_fog", Dictionary());
    helper->call("loadData");
    EXPECT_EQ(revealedCount(), 0);
    EXPECT_EQ(eng::Log::errors_text(), "");
}

// Saving depends on the fog having been built since the last reset. In between, the earlier record
// must survive; after the build, a fully covered map is a valid record, and its empty list
// replaces the old one.
TEST_F(MapTest, NothingIsSavedBeforeTheFogIsBuilt) {
    build(0, 0, 6, 4);
    movePlayer({8, 8});
    helper->call("saveData");
    Array first = services.data->call("getGameData", "cave_fog");
    ASSERT_GT(first.size(), 0);
    // Sized for the next level but the fog not yet built: its blank image is no record.
    helper->call("reset", 0, 0, 6, 4);
    helper->call("saveData");
    EXPECT_EQ(Array(services.data->call("getGameData", "cave_fog")).size(), first.size());
    helper->call("createTextureFog");
    helper->call("saveData");
    EXPECT_EQ(Array(services.data->call("getGameData", "cave_fog")).size(), 0);
}

TEST_F(MapTest, WithoutAUsableCellSizeNothingIsPlottedOrRevealed) {
    // The area's first tile map decides the cell size; an area without one leaves it at (0, 0).
    struct Case {
        const char *name;
        Vector2 cellSize; // (0, 0): no tile map
    };
    // The case without a tile map runs first, while the helper has not yet been reset with one, so
    // no earlier cell size can be in use.
    const Case cases[] = {{"no tile map at the first reset", {0, 0}}, {"cells too small to count", {1e-30f, 1e-30f}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cellSize.x == 0) {
            area->remove_child(tiles);
        } else {
            tiles->set_cell_size(c.cellSize);
        }
        // The second case adds to the things left by the first. This does no harm, because both
        // pictures are expected to stay blank.
        addTo("Enemies", {8, 8});
        addTo("Objects", {8, 8}, "lever");
        build(0, 0, 6, 4);
        movePlayer({8, 8});
        EXPECT_EQ(picture("Anim"), (Picture{"......", "......", "......", "......"}));
        EXPECT_EQ(picture("Static"), (Picture{"......", "......", "......", "......"}));
        if (c.cellSize.x == 0) {
            EXPECT_EQ(revealedCount(), 0);
            EXPECT_FALSE(bool(helper->call("isPositionDiscovered", Vector2(8, 8))));
        } else {
            // A screen of countless cells: the whole image, walked only inside it.
            EXPECT_EQ(revealedCount(), 6 * 4);
        }
        // Puts the tile map back so that the second case has one to give its tiny cells to.
        if (c.cellSize.x == 0) area->add_child(tiles);
    }
}

TEST_F(MapTest, AnEmptyMapBuildsSavesAndAnswersNothing) {
    build(0, 0, 4, 4);
    // Leaves a record with entries in it, so that a save from an empty map would be seen to
    // overwrite it.
    movePlayer({8, 8});
    helper->call("saveData");
    Array before = services.data->call("getGameData", "cave_fog");
    for (Vector2 size : {Vector2(0, 4), Vector2(4, -1), Vector2(20000, 4)}) {
        SCOPED_TRACE(size.x);
        // The sum covers all four layers; if it stays the same, none of them was uploaded.
        int uploadsBefore = uploads("Back") + uploads("Fog") + uploads("Anim") + uploads("Static");
        eng::Log::clear();
        build(0, 0, int(size.x), int(size.y));
        movePlayer({16, 16});
        helper->call("saveData");
        helper->call("loadData");
        EXPECT_FALSE(bool(helper->call("isPositionDiscovered", Vector2(8, 8))));
        EXPECT_EQ(uploads("Back") + uploads("Fog") + uploads("Anim") + uploads("Static"), uploadsBefore);
        EXPECT_EQ(Array(services.data->call("getGameData", "cave_fog")).size(), before.size());
        // Only the engine's own refusal of a size it cannot hold.
        bool refused = size.x > eng::Image::kMaxSize;
        // Errors are expected exactly when the width exceeds what an image can hold. A width of 0
        // or a height of -1 must pass without one.
        EXPECT_EQ(eng::Log::errors_text().empty(), !refused) << eng::Log::errors_text();
    }
}

TEST_F(MapTest, AMapSceneWithoutItsNodesStillBuilds) {
    // A scene with only a mini-map's fog: everything else is skipped.
    eng::Node *bare = makeNode("CanvasLayer", "Bare");
    eng::Node *mini = makeNode("Control", "MiniMap");
    mini->add_child(makeNode("Sprite", "Fog"));
    bare->add_child(mini);
    root()->add_child(bare);
    helper->call("init", eng::from_object(bare));
    eng::Log::clear();
    build(0, 0, 4, 4);
    movePlayer({8, 8});
    auto *fog = dynamic_cast<eng::Sprite *>(bare->get_node(NodePath("MiniMap/Fog")));
    ASSERT_NE(fog->get_texture().ptr(), nullptr);
    EXPECT_TRUE(fog->is_region());
    EXPECT_EQ(eng::Log::errors_text(), "");

    // No scene, or one outside the tree: "!tree" and nothing changes.
    eng::Node *outside = makeMapScene();
    // The mark capture is made anew for each scene, so each refusal is checked separately.
    for (Variant scene : {Variant(), eng::from_object(outside)}) {
        MarkCapture marks;
        helper->call("init", scene);
        EXPECT_EQ(marks.take(), "!tree");
    }
    // This scene was never given a parent, so the test has to free it.
    eng::destroy(outside);
}

TEST_F(MapTest, WithoutTheLoaderTheObjectLayersAreNotDrawn) {
    addTo("Objects", {12, 12}, "lever");
    build(0, 0, 4, 4);
    Picture statics = picture("Static");
    eng::Node *l = loader();
    root()->remove_child(l);
    eng::Node *sceneWithoutLoader = map;
    // This must run while the loader is out of the tree, because init is where the helper finds
    // it. Adding the loader back afterwards does not give it to the helper, as the "!loader" mark
    // from the next update shows.
    helper->call("init", eng::from_object(sceneWithoutLoader));
    root()->add_child(l); // the root object still reaches the area; the map has no loader
    MarkCapture marks;
    movePlayer({8, 8});
    EXPECT_EQ(marks.take(), "!loader");
    EXPECT_EQ(revealedCount(), 0);
    EXPECT_EQ(picture("Static"), statics);
}
