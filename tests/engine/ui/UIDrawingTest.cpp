// What widgets draw: state pictures, nine slices, bars and clipping, read back from pixels.
#include "tests/engine/ui/UiTestSupport.h"

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"

#include <cstdlib>

namespace {

using namespace engine::ui;
using engine::Color4B;
using engine::Size;
using engine::Vec2;

// Renders widget trees into an offscreen picture and compares single pixels with flat colours.
// Each test places widgets on the layer, calls draw() for a full frame and reads points with at(),
// which turns the y-up design point into the picture's y-down row. A change to a widget can be
// seen only after another draw(). Frames start black, so a black pixel means either bare
// background or a black part of a picture.
const Color4B kBlack(0, 0, 0, 255), kWhite(255, 255, 255, 255), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255),
    kGrey(128, 128, 128, 255), kBlue(0, 0, 255, 255);

::testing::AssertionResult near(const Color4B& got, const Color4B& want)
{
    // Allows each channel to be off by 4, so small rounding in drawing does not fail a test. Alpha
    // is not compared.
    auto close = [](int a, int b) { return std::abs(a - b) <= 4; };
    if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << "), wanted (" << int(want.r) << ", " << int(want.g) << ", "
                                         << int(want.b) << ")";
}

struct UIDrawingTest : uitest::UiTest {
    std::unique_ptr<engine::SdlRenderer> renderer;
    UILayer* layer = nullptr;
    void SetUp() override
    {
        UiTest::SetUp();
        renderer = engine::SdlRenderer::createOffscreen(800, 480);
        // Without a renderer neither draw() nor at() can work, so setup ends here.
        ASSERT_NE(renderer, nullptr);
        layer = addLayer();
    }
    void draw()
    {
        renderer->beginFrame(kBlack);
        engine::Director::getInstance()->drawScene(*renderer);
        // Sends the queued drawing out before at() reads pixels back.
        renderer->flush();
    }
    /// The colour at design point (x, y), y up.
    Color4B at(float x, float y) { return renderer->readPixel(static_cast<int>(x), static_cast<int>(480 - y)); }
};

TEST_F(UIDrawingTest, AButtonShowsThePictureOfItsState)
{
    Button* b = Button::create("red.png", "green.png", "grey.png");
    b->setPosition(100, 100);
    layer->addWidget(b);
    draw();
    EXPECT_TRUE(near(at(100, 100), kRed));
    harness.touchDown(Vec2(100, 100));
    draw();
    EXPECT_TRUE(near(at(100, 100), kGreen));
    harness.touchUp(Vec2(100, 100));
    // Not bright and disabled are separate switches that show the same third picture, so each is
    // tried alone.
    b->setBright(false);
    draw();
    EXPECT_TRUE(near(at(100, 100), kGrey));
    b->setBright(true);
    b->setEnabled(false);
    draw();
    EXPECT_TRUE(near(at(100, 100), kGrey));
    b->setEnabled(true);
    // The pressed zoom grows the picture about its centre.
    b->setPressedZoom(1.5f);
    harness.touchDown(Vec2(100, 100));
    draw();
    EXPECT_TRUE(near(at(127, 100), kGreen)) << "beyond the 20-point half width, inside 30";
    harness.touchUp(Vec2(100, 100));
    draw();
    // The same point is bare background again: the zoom lasts only as long as the press.
    EXPECT_TRUE(near(at(127, 100), kBlack));
    // A picture changed at run time shows at once.
    b->loadTextureNormal("blue.png");
    draw();
    EXPECT_TRUE(near(at(100, 100), kBlue));
}

TEST_F(UIDrawingTest, NineSlicesKeepTheEdgesAndStretchTheMiddle)
{
    // frame.png: 30 × 30, a 10-pixel black border round a white middle.
    ImageView* sliced = ImageView::create("frame.png");
    sliced->setScale9Enabled(true, Insets{10, 10, 10, 10});
    sliced->setSize(Size(200, 100));
    sliced->setPosition(400, 300);  // x 300–500, y 250–350
    ImageView* stretched = ImageView::create("frame.png");
    stretched->setSize(Size(200, 100));
    stretched->setPosition(400, 120);  // x 300–500, y 70–170
    layer->addWidget(sliced);
    layer->addWidget(stretched);
    draw();
    // The sliced frame starts at x 300. Five points in is still border and fifteen is already
    // middle; the checks at y 345 and 335 do the same below its top edge at 350.
    EXPECT_TRUE(near(at(305, 300), kBlack));
    EXPECT_TRUE(near(at(315, 300), kWhite)) << "the left edge stays 10 wide";
    EXPECT_TRUE(near(at(400, 345), kBlack));
    EXPECT_TRUE(near(at(400, 335), kWhite)) << "the top edge stays 10 high";
    EXPECT_TRUE(near(at(495, 255), kBlack));
    // The 30-pixel picture drawn 200 wide grows its 10-pixel edge to 10 × 200 / 30, about 66
    // points. Fifteen points in is therefore still black here, while the sliced picture is white
    // there.
    EXPECT_TRUE(near(at(315, 120), kBlack)) << "stretched whole, the edge is 66 wide";
    EXPECT_TRUE(near(at(400, 120), kWhite));
}

TEST_F(UIDrawingTest, BarsShowTheirPercentFromTheirEdge)
{
    LoadingBar* bar = LoadingBar::create();
    bar->loadTexture("blue.png");  // 100 × 20
    bar->setPosition(400, 100);     // x 350–450
    bar->setPercent(30);
    layer->addWidget(bar);
    // 30 percent of 100 points fills x 350 to 380, so 375 is blue and 385 is not. Filling from the
    // right covers 420 to 450, so 425 is blue and 415 is not.
    draw();
    EXPECT_TRUE(near(at(355, 100), kBlue));
    EXPECT_TRUE(near(at(375, 100), kBlue));
    EXPECT_TRUE(near(at(385, 100), kBlack));
    bar->setDirection(LoadingBarDirection::Right);
    draw();
    EXPECT_TRUE(near(at(445, 100), kBlue));
    EXPECT_TRUE(near(at(425, 100), kBlue));
    EXPECT_TRUE(near(at(415, 100), kBlack));
}

TEST_F(UIDrawingTest, AScrollViewShowsItsAreaOnlyInsideItsBox)
{
    ScrollView* list = ScrollView::create();
    list->setSize(Size(100, 100));
    list->setPosition(100, 100);
    list->setInnerContainerSize(Size(100, 300));
    Panel* tall = Panel::create();
    // Three times as wide as the view, so it reaches x 400 while the view ends at 200. The point
    // at x 250 shows the panel only when clipping is off.
    tall->setSize(Size(300, 300));
    tall->setBackgroundColor(Color4B(255, 0, 0, 255));
    list->addChild(tall);
    layer->addWidget(list);
    draw();
    EXPECT_TRUE(near(at(150, 150), kRed));
    EXPECT_TRUE(near(at(250, 150), kBlack)) << "cut at the view's right side";
    EXPECT_TRUE(near(at(150, 250), kBlack)) << "and at its top";
    EXPECT_TRUE(near(at(150, 95), kBlack)) << "and its bottom";
    list->setClippingEnabled(false);
    draw();
    EXPECT_TRUE(near(at(250, 150), kRed));
}

TEST_F(UIDrawingTest, TheFixtureDialogDraws)
{
    Widget* root = UIReader::widgetFromFile("dialog.json");
    // Stops before a null root could be added to the layer.
    ASSERT_NE(root, nullptr);
    layer->addWidget(root);
    draw();
    Widget* row = findWidgetByName(root, "Panel_item");
    // at() takes stage points, so the point 10 in from the row's corner is first carried through
    // all its parents.
    Vec2 inRow = row->convertToWorldSpace(Vec2(10, 10));
    EXPECT_TRUE(near(at(inRow.x, inRow.y), Color4B(40, 40, 90, 255))) << "the first row's colour";
    EXPECT_TRUE(near(at(202, 95), kBlack)) << "the background's nine-sliced border";
    // Also leaves the picture in the harness's writable folder, where it can be looked at.
    EXPECT_TRUE(renderer->saveImage(harness.writableDir() + "dialog.png"));
}

} // namespace
