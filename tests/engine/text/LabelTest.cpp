// Text labels: font resolution, rendering only on change, wrapping, alignment; digit atlases.
#include "engine/text/FontLibrary.h"
#include "engine/text/Label.h"

#include "engine/base/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"
#include "tests/engine/render/RenderFixtures.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

// Checks that families resolve to usable fonts, that labels measure, wrap, align and clip as their
// box demands, and that atlas labels map characters to cells. Text labels are judged by their
// sizes and render count, or drawn offscreen and read back pixel by pixel. Sizes are in design
// points while pixels depend on the harness's window, so results are converted by the renderer's
// scale before they are compared. Tests that provoke log messages swap the log sink and put the
// old one back.
TEST(FontLibraryTest, FamiliesResolveToAFaceWithChineseAndLatin)
{
    // The empty name and the unknown family must still end at a face with both scripts, so a
    // fallback has to apply.
    for (const char* family : {"Arial", "Microsoft YaHei", "", "No Such Family 7"}) {
        FontFace face;
        ASSERT_TRUE(FontLibrary::getInstance().resolve(family, face)) << family;
        TTF_Font* font = FontLibrary::getInstance().font(family, 24);
        ASSERT_NE(font, nullptr) << family << " -> " << face.file;
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, U'行')) << family << " -> " << face.file;
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, U'A')) << family << " -> " << face.file;
        EXPECT_EQ(FontLibrary::getInstance().font(family, 24), font) << "opened fonts are cached";
    }
    FontFace arial;
    ASSERT_TRUE(FontLibrary::getInstance().resolve("Arial", arial));
    EXPECT_NE(arial.file.find("wqy-microhei.ttc"), std::string::npos) << arial.file;
    // A size of zero yields no font even for a family that resolves.
    EXPECT_EQ(FontLibrary::getInstance().font("Arial", 0), nullptr);
}

// Draws labels into a 400 x 240 offscreen target. The harness is declared before the renderer, so
// it is set up first and destroyed last.
class LabelTest : public ::testing::Test {
protected:
    // The leftmost and rightmost columns (design points) holding ink of `label`'s colour.
    std::pair<float, float> inkSpan(Label* label)
    {
        r->beginFrame(Color4B(0, 0, 0, 255));
        label->visit(*r, AffineTransform::identity(), 255);
        r->flush();
        // Start values that any ink replaces. Without ink hi stays -1, so the second result is
        // negative, which the empty-text test relies on.
        int lo = 100000, hi = -1;
        for (int y = 0; y < r->getPixelHeight(); ++y) {
            for (int x = 0; x < r->getPixelWidth(); ++x) {
                if (r->readPixel(x, y).r > 128) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            }
        }
        // Turns pixel columns into points: at a scale of 0.5, column 150 is point 300.
        return {static_cast<float>(lo) / r->getScale(), static_cast<float>(hi) / r->getScale()};
    }
    Harness h{Size(400, 240)};  // half scale: 0.5 pixels per point
    std::unique_ptr<SdlRenderer> r = SdlRenderer::createOffscreen(400, 240);
};

TEST_F(LabelTest, RendersOnlyWhenWhatItShowsChanges)
{
    Label* l = Label::create("行动力不足 ", "Arial", 24);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getRenderCount(), 1u);
    // Drawing twice must reuse the rendered text, and so must setting the values the label already
    // has. The count therefore stays at 1.
    inkSpan(l);
    inkSpan(l);
    l->setString("行动力不足 ");
    l->setFontSize(24);
    l->setHorizontalAlignment(TextAlignment::Left);
    EXPECT_EQ(l->getRenderCount(), 1u);
    Size before = l->getContentSize();
    l->setString("行动力不足");
    EXPECT_EQ(l->getRenderCount(), 2u);
    EXPECT_LT(l->getContentSize().width, before.width);  // the trailing space takes room
    l->setFontSize(48);
    EXPECT_EQ(l->getRenderCount(), 3u);
    // Twice the font size should give about twice the height; 1.5 leaves room for the font's line
    // metrics.
    EXPECT_GT(l->getContentSize().height, before.height * 1.5f);
    l->setFontSize(-1);  // refused
    EXPECT_EQ(l->getRenderCount(), 3u);
}

TEST_F(LabelTest, SizeIsInPointsWhateverTheWindowScale)
{
    Label* small = Label::create("金币", "Arial", 30);
    Size atHalf = small->getContentSize();
    Harness big(Size(1600, 960));  // 2 pixels per point
    Label* large = Label::create("金币", "Arial", 30);
    // 30 points are 15 pixels at half scale and 60 at double. One pixel at half scale is 2 points,
    // so rounding alone can move the result, hence the tolerance of 3.
    EXPECT_NEAR(large->getContentSize().width, atHalf.width, 3);
    EXPECT_NEAR(large->getContentSize().height, atHalf.height, 3);
    // Two full-width characters at 30 points take about 60 points.
    EXPECT_GT(atHalf.width, 50);
    EXPECT_LT(atHalf.width, 70);
}

TEST_F(LabelTest, WrapsWithinItsBoxAndAligns)
{
    // A height of 0 lets the label grow downwards. Two 20-point characters fit into 50 points and
    // three would need 60, so ten characters take five lines.
    Label* wrapped = Label::create("一二三四五六七八九十", "Arial", 20, Size(50, 0));
    ASSERT_TRUE(wrapped);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 50);
    EXPECT_GT(wrapped->getContentSize().height, 4 * 20);  // two characters a line, five lines
    // With a height given, the box wins: the content size stays 50 x 30 although the text needs
    // more.
    Label* boxed = Label::create("一二三四五六七八九十", "Arial", 20, Size(50, 30));
    EXPECT_EQ(boxed->getContentSize(), Size(50, 30));

    const struct {
        TextAlignment align;
        float lo, hi;  // where the ink must lie in a 300-point box drawn from x = 0
    } cases[] = {
        {TextAlignment::Left, 0, 60},
        {TextAlignment::Center, 110, 190},
        {TextAlignment::Right, 240, 300},
    };
    for (const auto& c : cases) {
        Label* l = Label::create("AB", "Arial", 40, Size(300, 60), c.align);
        // Puts the box's left edge at x = 0, so ink positions can be compared with the ranges
        // directly.
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(0, 0);
        auto [lo, hi] = inkSpan(l);
        EXPECT_GE(lo, c.lo) << static_cast<int>(c.align);
        EXPECT_LE(hi, c.hi) << static_cast<int>(c.align);
    }
}

TEST_F(LabelTest, AFixedBoxSaysWhenItCutsTheTextOff)
{
    const struct {
        const char* text;
        Size box;
        bool clipped;
    } cases[] = {
        {"Pause", Size(200, 40), false},
        {"Pause", Size(0, 0), false},               // no box: the label takes the text's size
        {"Paused and waiting", Size(90, 0), false}, // wraps at the spaces, grows as tall as it needs
        {"Paused and waiting", Size(90, 30), true}, // wraps, but three lines need more than 30 points
        {"Unbreakableword", Size(60, 0), true},     // one word wider than the box
        {"一二三四五六", Size(50, 30), true},       // Chinese wraps anywhere, but not into 30 points
        {"", Size(10, 10), false},
    };
    for (const auto& c : cases) {
        Label* l = Label::create(c.text, "Arial", 20, c.box);
        ASSERT_TRUE(l) << c.text;
        // For the six Chinese characters, 50 points hold two a line, so three lines of at least 20
        // points overrun the 30-point box and the label reports clipping.
        EXPECT_EQ(l->isClipped(), c.clipped) << c.text << " in " << c.box.width << " x " << c.box.height;
        // Clipped text must still report a width. Empty text has none, so it is left out.
        if (*c.text) {
            EXPECT_GT(l->getTextSize().width, 0) << c.text;
        }
    }
}

TEST_F(LabelTest, EmptyAndMalformedTextDrawNothingHarmfully)
{
    std::vector<std::string> lines;
    auto old = setLogSink([&](const std::string& l) { lines.push_back(l); });
    Label* empty = Label::create("", "Arial", 20);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_LT(inkSpan(empty).second, 0) << "no ink";
    // Not valid UTF-8: 0xff and 0xfe never occur in it, and 0xc3 opens a two-byte sequence that is
    // cut short. The label must still be created and drawn, whatever it shows.
    Label* bad = Label::create("\xff\xfe\xc3", "Arial", 20);
    ASSERT_TRUE(bad);
    inkSpan(bad);
    setLogSink(old);
}

class LabelAtlasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three 8 × 10 cells a row, two rows: '0' red, '1' green, '2' blue, '3' to '5' white.
        ASSERT_TRUE(testing::writePng(h.writableDir() + "atlas.png", 24, 20, [](int x, int y) {
            // Cells are numbered along the rows: pixel (17, 12) is in row 1, column 2, so cell 5,
            // which belongs to '5'.
            int cell = (y / 10) * 3 + x / 8;
            return cell == 0 ? Color4B(255, 0, 0, 255) : cell == 1 ? Color4B(0, 255, 0, 255)
                             : cell == 2 ? Color4B(0, 0, 255, 255) : Color4B(255, 255, 255, 255);
        }));
    }
    void TearDown() override { TextureCache::getInstance()->removeAllTextures(); }
    Harness h{Size(800, 480)};
};

TEST_F(LabelAtlasTest, CharactersOutsideTheGridLeaveGaps)
{
    // 'x' lies 72 places after '0', far beyond the six cells, but still takes up a cell's width:
    // four characters of 8 points make 32.
    LabelAtlas* l = LabelAtlas::create("2x05", h.writableDir() + "atlas.png", 8, 10, '0');
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getContentSize(), Size(32, 10));
    auto r = SdlRenderer::createOffscreen(800, 480);
    r->beginFrame(Color4B(0, 0, 0, 255));
    l->visit(*r, AffineTransform::identity(), 255);
    r->flush();
    // Pixel rows count from the top and the label stands at the bottom, in rows 470 to 479, so 475
    // is mid-height. The x values are the middles of the 8-pixel cells.
    EXPECT_PIXEL(*r, 4, 475, Color4B(0, 0, 255, 255));      // '2'
    EXPECT_PIXEL(*r, 12, 475, Color4B(0, 0, 0, 255));       // 'x': no cell
    EXPECT_PIXEL(*r, 20, 475, Color4B(255, 0, 0, 255));     // '0'
    EXPECT_PIXEL(*r, 28, 475, Color4B(255, 255, 255, 255)); // '5': second row
    l->setString("1");
    EXPECT_EQ(l->getContentSize(), Size(8, 10));
}

TEST_F(LabelAtlasTest, BadAtlasesAreRefused)
{
    auto old = setLogSink([](const std::string&) {});
    const std::string atlas = h.writableDir() + "atlas.png";
    // A cell size that is zero, negative or larger than the image, or an image that cannot be
    // loaded, gives a null pointer and not an empty label.
    EXPECT_EQ(LabelAtlas::create("1", atlas, 0, 10, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", atlas, 8, -1, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", atlas, 30, 10, '0'), nullptr);  // wider than the image
    EXPECT_EQ(LabelAtlas::create("1", h.writableDir() + "none.png", 8, 10, '0'), nullptr);
    setLogSink(old);
}

} // namespace
} // namespace engine
