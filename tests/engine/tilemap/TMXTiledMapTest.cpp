// Map nodes: layers and groups by name, culling to the screen, and what the tiles look like drawn.
#include "engine/tilemap/TMXTiledMap.h"

#include "engine/base/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXObjectGroup.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

// Loads maps into TMXTiledMap nodes and checks them in three ways: through their lookups by name,
// through the range of tiles a layer reports as visible, and through pixels read back from an
// offscreen frame of 800 x 480. The fixture runs an empty scene for each test, and tests that draw
// add their map to it before they ask for a pixel. Maps come either from level.tmx or from a
// generated one whose cells are all alike, which makes the expected tile counts simple arithmetic.
const std::string kDir = TILEMAP_TEST_DATA;

// A map `w` × `h` of 32-point tiles, every tile the ground tileset's first.
std::string filledMap(int w, int h)
{
    // The comma goes before each id but the first, so a map of 3 x 1 gives "1,1,1" with no
    // trailing comma.
    std::string csv;
    for (int i = 0; i < w * h; ++i) csv += i ? ",1" : "1";
    // The image name is relative, so callers pass kDir as the base directory for it to be found.
    return "<map orientation=\"orthogonal\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" tilewidth=\"32\" tileheight=\"32\">"
           "<tileset firstgid=\"1\" name=\"ground\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"2\" columns=\"2\">"
           "<image source=\"ground.png\" width=\"64\" height=\"32\"/></tileset>"
           "<layer name=\"all\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\"><data encoding=\"csv\">" + csv + "</data></layer></map>";
}

// Members are built in the order declared and destroyed in reverse, so the renderer comes after
// the harness and goes before it. Creating the renderer can give null; tests that draw assert on
// it first.
class TMXTiledMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = Scene::create();
        harness.runScene(scene);
    }
    // The texture cache lives for the process; empty it so a leak check sees only real leaks.
    void TearDown() override { TextureCache::getInstance()->removeAllTextures(); }

    // Draws a complete new frame on each call, so changes to the map since the last call show up,
    // and the layers' counts of drawn tiles are renewed too. The flush has to come before the
    // read. The clear to black makes undrawn places read as 0.
    Color4B pixel(int x, int yFromTop)
    {
        renderer->beginFrame(Color4B(0, 0, 0, 255));
        Director::getInstance()->drawScene(*renderer);
        renderer->flush();
        return renderer->readPixel(x, yFromTop);
    }

    Harness harness;
    Scene* scene = nullptr;
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(800, 480);
};

TEST_F(TMXTiledMapTest, GivesLayersGroupsAndPropertiesByName)
{
    TMXTiledMap* map = TMXTiledMap::create(kDir + "level.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(10, 4));
    EXPECT_EQ(map->getTileSize(), Size(32, 32));
    // 10 x 32 by 4 x 32 points.
    EXPECT_EQ(map->getContentSize(), Size(320, 128));
    EXPECT_EQ(map->propertyNamed("music"), "bg.mp3");
    EXPECT_EQ(map->propertyNamed("none"), "");

    TMXLayer* bg = map->layerNamed("bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getParent(), map);
    EXPECT_EQ(map->layerNamed("sky"), nullptr) << "image layers are not read";
    // Layers and object groups are looked up apart: "fish" names a group, so it is no layer, and
    // "bg" below is no group.
    EXPECT_EQ(map->layerNamed("fish"), nullptr);
    EXPECT_EQ(bg->propertyNamed("scroll"), "0.5");
    // The node splits what the reader keeps in one number: the id here, the flip flags through
    // tileFlagsAt.
    EXPECT_EQ(bg->tileGIDAt(Vec2(1, 0)), 1u);
    EXPECT_EQ(bg->tileFlagsAt(Vec2(1, 0)), kTileFlippedHorizontally);
    EXPECT_EQ(bg->tileGIDAt(Vec2(3, 0)), 1u);
    EXPECT_EQ(bg->tileFlagsAt(Vec2(3, 0)), kTileFlippedHorizontally | kTileFlippedDiagonally);
    EXPECT_EQ(bg->tileGIDAt(Vec2(10, 0)), 0u) << "outside the layer";
    EXPECT_EQ(bg->tileGIDAt(Vec2(-1, 0)), 0u);
    // The cell's bottom-left corner with y up: 2 * 32 across, and three rows of 32 lie beneath row
    // 0 of 4.
    EXPECT_EQ(bg->positionAt(Vec2(2, 0)), Vec2(64, 96)) << "row 0 is the top row";
    // Half of 255 is 127.5, rounded up.
    EXPECT_EQ(map->layerNamed("sgw")->getOpacity(), 128);

    TMXObjectGroup* fish = map->objectGroupNamed("fish");
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(map->objectGroupNamed("bg"), nullptr);
    EXPECT_EQ(fish->propertyNamed("eng"), "12");
    EXPECT_EQ(fish->propertyNamed("missing"), "");
    ASSERT_NE(fish->objectNamed("t1"), nullptr);
    EXPECT_EQ(fish->objectNamed("t1")->at("y"), "32");
    EXPECT_EQ(map->getObjectGroups().size(), 3u);
    // The game empties a group once it has read it.
    fish->getObjects().clear();
    // getObjects() gives access to the group's own list, so clearing it shows through a fresh
    // lookup as well.
    EXPECT_TRUE(map->objectGroupNamed("fish")->getObjects().empty());
}

TEST_F(TMXTiledMapTest, BrokenOrMissingMapsGiveNullAndOneLogLine)
{
    std::string path = harness.writableDir() + "broken.tmx";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded. The layer gives no size and takes the map's 2 x 1, which leaves its single id one
    // short.
    std::ofstream(path) << "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
                           "<layer name=\"a\"><data encoding=\"csv\">1</data></layer></map>";
    std::vector<std::string> lines;
    auto old = setLogSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(TMXTiledMap::create(path), nullptr);
    EXPECT_EQ(TMXTiledMap::create(harness.writableDir() + "absent.tmx"), nullptr);
    EXPECT_EQ(TMXTiledMap::createWithXML("<map", ""), nullptr);
    // Put back before the first fatal assertion, which could leave the test early with a sink that
    // still refers to the local vector.
    setLogSink(old);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("broken.tmx"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("holds 1 tiles, the layer 2"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("absent.tmx"), std::string::npos) << lines[1];
}

TEST_F(TMXTiledMapTest, VisibleTileRangeFollowsTheWorldTransform)
{
    // 3200 x 640 points, larger than the screen both ways.
    TMXTiledMap* map = TMXTiledMap::createWithXML(filledMap(100, 20), kDir);
    ASSERT_NE(map, nullptr);
    scene->addChild(map);
    TMXLayer* layer = map->layerNamed("all");
    struct Case {
        Vec2 position;
        float scale;
        TileRange expected;
    };
    // Rows count from the top of the 20-row map; the screen is 800 × 480.
    const Case cases[] = {
        {{0, 0}, 1, {0, 24, 5, 19}},
        {{-500, 0}, 1, {15, 40, 5, 19}},
        {{-500, -160}, 1, {15, 40, 0, 14}},
        {{-3000, 0}, 1, {93, 99, 5, 19}},
        {{0, 0}, 2, {0, 12, 12, 19}},
        {{-3200, 0}, 1, {100, 99, 5, 19}},
    };
    // At x = -500 the screen shows map points 500 to 1300: 500 / 32 gives column 15 and 1300 / 32
    // column 40. At y = 0 it shows the lowest 15 rows, which are 5 to 19 from the top. Scale 2
    // halves the span to 400 x 240 points, hence columns 0 to 12 and rows 12 to 19. Ranges are
    // clamped to the map, and one wholly off screen has its first column beyond its last, 100
    // against 99.
    for (const Case& c : cases) {
        map->setPosition(c.position);
        map->setScale(c.scale);
        TileRange r = layer->visibleTileRange(layer->nodeToWorldTransform());
        EXPECT_EQ(r.firstColumn, c.expected.firstColumn) << c.position.x << "," << c.position.y << " x" << c.scale;
        EXPECT_EQ(r.lastColumn, c.expected.lastColumn) << c.position.x << "," << c.position.y << " x" << c.scale;
        EXPECT_EQ(r.firstRow, c.expected.firstRow) << c.position.x << "," << c.position.y << " x" << c.scale;
        EXPECT_EQ(r.lastRow, c.expected.lastRow) << c.position.x << "," << c.position.y << " x" << c.scale;
    }
    EXPECT_TRUE(layer->visibleTileRange(AffineTransform::translation(-3200, 0)).empty());
}

TEST_F(TMXTiledMapTest, DrawsOnlyTheTilesOnScreen)
{
    ASSERT_NE(renderer, nullptr);
    TMXTiledMap* map = TMXTiledMap::createWithXML(filledMap(200, 20), kDir);
    ASSERT_NE(map, nullptr);
    scene->addChild(map);
    map->setPosition(-1000, -100);
    // Called for the frame it draws; the colour is not used.
    pixel(0, 0);
    // Columns 31–56 of rows 1–16 (the screen reaches 1000–1800 and 100–580 in the map).
    EXPECT_EQ(map->layerNamed("all")->getTilesDrawn(), 26 * 16);
    // The map is 200 * 32 = 6400 points wide, so this puts it wholly off the left edge. The count
    // must then fall to 0 and not stay at the last frame's 416.
    map->setPosition(-10000, 0);
    pixel(0, 0);
    EXPECT_EQ(map->layerNamed("all")->getTilesDrawn(), 0);
}

TEST_F(TMXTiledMapTest, TilesShowTheirPicturesWithFlipsAndLayerOpacity)
{
    ASSERT_NE(renderer, nullptr);
    TMXTiledMap* map = TMXTiledMap::create(kDir + "level.tmx");
    ASSERT_NE(map, nullptr);
    scene->addChild(map);
    // The 128-point map sits at the bottom: its top row spans pixel rows 352–383.
    // Tile 1 is red | green over blue | white.
    struct Probe {
        const char* what;
        int x, y;
        Color4B colour;
    };
    // Each tile's picture has four quarters of 16 points, so probes 8 or 24 points into a cell sit
    // in the middle of one. The turned tile carries the horizontal and diagonal flags: swapping
    // across the diagonal first and mirroring second brings blue to the top left and red to the
    // top right. The other order would put green at the top left.
    const Probe probes[] = {
        {"plain, top-left", 8, 360, {255, 0, 0, 255}},
        {"plain, bottom-right", 24, 376, {255, 255, 255, 255}},
        {"flipped across, top-left", 40, 360, {0, 255, 0, 255}},
        {"flipped up-down, top-left", 72, 360, {0, 0, 255, 255}},
        {"turned clockwise, top-left", 104, 360, {0, 0, 255, 255}},
        {"turned clockwise, top-right", 120, 360, {255, 0, 0, 255}},
        {"ground tile 2", 144, 368, {255, 255, 0, 255}},
        {"external tileset, first tile", 16, 432, {255, 0, 255, 255}},
        {"external tileset, second tile", 48, 432, {0, 255, 255, 255}},
        {"half-transparent layer over black", 176, 400, {0, 128, 128, 255}},
        {"empty cell", 176, 368, {0, 0, 0, 255}},
        {"above the map", 8, 300, {0, 0, 0, 255}},
    };
    for (const Probe& p : probes) {
        Color4B c = pixel(p.x, p.y);
        // A few steps of slack allow for rounding in blending.
        EXPECT_NEAR(c.r, p.colour.r, 3) << p.what;
        EXPECT_NEAR(c.g, p.colour.g, 3) << p.what;
        EXPECT_NEAR(c.b, p.colour.b, 3) << p.what;
    }
    // The same probe read 128 green a moment ago, so 0 shows that the tile came from this layer.
    map->layerNamed("sgw")->setVisible(false);
    EXPECT_EQ(pixel(176, 400).g, 0) << "a hidden layer draws nothing";
}

TEST_F(TMXTiledMapTest, MissingTilesetImageIsLoggedAndItsTilesAreNotDrawn)
{
    std::string xml = filledMap(4, 4);
    // 10 is the length of "ground.png".
    xml.replace(xml.find("ground.png"), 10, "nothere.png");
    std::vector<std::string> lines;
    auto old = setLogSink([&](const std::string& l) { lines.push_back(l); });
    TMXTiledMap* map = TMXTiledMap::createWithXML(xml, kDir);
    setLogSink(old);
    // A missing picture does not make the map fail to load, whereas a missing tileset file is an
    // error in the reader.
    ASSERT_NE(map, nullptr);
    bool named = false;
    for (const std::string& l : lines) named = named || l.find("nothere.png") != std::string::npos;
    EXPECT_TRUE(named);
    scene->addChild(map);
    ASSERT_NE(renderer, nullptr);
    // Ten points above the bottom edge, inside the map's bottom-left tile, where the picture's
    // white quarter would give 255. This call also draws the frame that the count below refers to.
    EXPECT_EQ(pixel(16, 470).r, 0);
    EXPECT_EQ(map->layerNamed("all")->getTilesDrawn(), 0);
}

} // namespace
} // namespace engine
