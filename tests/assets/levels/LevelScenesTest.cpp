// The shipped maps drawn by the engine: scenery with no holes, the right way round, pipes that open.
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace engine {
namespace {

// Draws shipped maps offscreen and judges the picture by sampled pixels rather than by node state.
// A test hangs a map in the running scene with load, renders and saves it with draw, then reads
// colours back from the renderer. Moving the map or hiding a layer shows in those colours after
// another draw.
const std::string kScence = std::string(LEVELS_ASSETS) + "scence/";

class LevelScenesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = Scene::create();
        harness.runScene(scene);
        // A fatal failure here makes gtest skip the test body, so the tests use renderer without
        // checking it.
        ASSERT_NE(renderer, nullptr);
    }
    // Runs before the fixture's members are destroyed, so the textures go while the renderer still
    // exists.
    void TearDown() override { TextureCache::getInstance()->removeAllTextures(); }

    TMXTiledMap* load(const std::string& name)
    {
        TMXTiledMap* map = TMXTiledMap::create(kScence + name + ".tmx");
        if (map) scene->addChild(map);
        return map;
    }

    // Draws a frame and saves it beside the build for a person to look at.
    void draw(const std::string& shot)
    {
        // blackPixels looks for this clear colour; change the two together.
        renderer->beginFrame(Color4B(0, 0, 0, 255));
        Director::getInstance()->drawScene(*renderer);
        renderer->flush();
        renderer->saveImage(std::string(LEVELS_SCREENS) + shot + ".png");
    }

    // Pixels left at the clear colour: the backdrop layer has a hole there.
    int blackPixels()
    {
        // Samples every sixth pixel, 134 columns by 80 rows, so a gap thinner than 6 pixels can
        // fall between samples.
        int black = 0;
        for (int y = 0; y < 480; y += 6)
            for (int x = 0; x < 800; x += 6) {
                Color4B c = renderer->readPixel(x, y);
                if (c.r < 8 && c.g < 8 && c.b < 8) ++black;
            }
        return black;
    }

    Harness harness;
    Scene* scene = nullptr;
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(800, 480);
};

TEST_F(LevelScenesTest, SideScenerySkyAboveWaterBelow)
{
    TMXTiledMap* map = load("map1");
    ASSERT_NE(map, nullptr);
    draw("map1_start");
    EXPECT_EQ(blackPixels(), 0);
    Color4B sky = renderer->readPixel(400, 10), water = renderer->readPixel(400, 470);
    EXPECT_GT(sky.b, sky.r) << "light blue sky at the top";
    EXPECT_GT(water.g, water.r) << "canal water at the bottom";
    EXPECT_LT(water.r + water.g + water.b, sky.r + sky.g + sky.b);
}

TEST_F(LevelScenesTest, TurnedSceneryBarkBelowLeavesAbove)
{
    // Turned maps hang from their right edge at the screen's right edge.
    TMXTiledMap* map = load("map5");
    ASSERT_NE(map, nullptr);
    // With the anchor at the bottom-right corner, position (800, 0) needs no map width in the sum.
    map->setAnchorPoint(Vec2(1, 0));
    map->setPosition(800, 0);
    draw("map5_start");
    EXPECT_EQ(blackPixels(), 0);
    Color4B leaves = renderer->readPixel(400, 8), bark = renderer->readPixel(400, 470);
    EXPECT_GT(leaves.g, leaves.r);
    EXPECT_GT(leaves.g, leaves.b);
    EXPECT_GT(bark.r, bark.g);
    EXPECT_GT(bark.g, bark.b);
}

TEST_F(LevelScenesTest, HidingTheCoverLayerShowsThePipesInside)
{
    TMXTiledMap* map = load("map2");
    ASSERT_NE(map, nullptr);
    TMXObjectGroup* pipes = map->objectGroupNamed("g");
    ASSERT_TRUE(pipes && !pipes->getObjects().empty());
    const auto& pipe = pipes->getObjects().front();
    const float x = static_cast<float>(std::atof(pipe.at("x").c_str()));
    const float w = static_cast<float>(std::atof(pipe.at("width").c_str()));
    const float y = static_cast<float>(std::atof(pipe.at("y").c_str()));
    const float h = static_cast<float>(std::atof(pipe.at("height").c_str()));
    // A pipe at x = 1000, 200 wide, moves the map to -700, so its middle at 1100 shows at 400.
    map->setPosition(400 - (x + w / 2), 0);  // the pipe's middle at the screen's centre
    // Map points count up from the bottom, pixel rows down from the top: y = 100 and h = 60 give
    // row 350.
    const int px = 400, py = static_cast<int>(480 - (y + h / 2));

    draw("map2_pipe_outside");
    Color4B outside = renderer->readPixel(px, py);
    map->layerNamed("sgw")->setVisible(false);
    draw("map2_pipe_inside");
    Color4B inside = renderer->readPixel(px, py);
    EXPECT_EQ(blackPixels(), 0);
    // The margin is on the sum of three channels, about 40 a channel.
    EXPECT_GT(outside.r + outside.g + outside.b, inside.r + inside.g + inside.b + 120)
        << "the pipe's inside is much darker than its outside";
}

} // namespace
} // namespace engine
