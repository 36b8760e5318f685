// Sheets: the property-list reader, trimmed and rotated frames on screen, and broken sheets.
#include "engine/render/PlistSheet.h"
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "tests/engine/render/RenderFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Generates a small sheet image and matching property lists, then follows them from text to
// screen. The first tests give the text straight to parsePlistSheet and look at the parsed frames
// or the error. The SheetTest cases write files to the writable folder, and those concerned with
// the cache load them through SpriteFrameCache and check names, counts or drawn pixels. The frame
// and texture caches are shared by the whole process, so the fixture empties both before and after
// each test.
const Color4B kBack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kYellow(255, 255, 0, 255);
// Transparent, for the empty parts of the sheet. It is also what drawFrame returns when there is
// no sprite.
const Color4B kNone(0, 0, 0, 0);

// A 48 × 16 sheet: "plain" 16 × 16 red at (0, 0); "trim" 8 × 8 green at (16, 0), cut from a
// 16 × 16 image whose art sits right of and below its centre; "rot" a 16 × 8 image (blue left,
// yellow right) stored turned clockwise as 8 × 16 at (32, 0), so blue is on top in the texture.
Color4B sheetPixel(int x, int y)
{
    if (x < 16) return kRed;
    // Only the top half of this column has art. If a frame took the wrong rows, it would show
    // nothing where green is expected.
    if (x < 24) return y < 8 ? kGreen : kNone;
    if (x < 40) return y < 8 ? kBlue : kYellow;
    return kNone;
}

// Writes one frame entry in either layout: format 2 uses frame, offset, rotated and sourceSize,
// format 3 textureRect, spriteOffset, textureRotated and spriteSourceSize. The remaining keys hold
// fixed values that do not fit every frame, such as a spriteSize of {8,8} for a 16 × 16 one, so a
// reader that took its size from there would fail.
std::string frameXml(const char* name, const char* rect, const char* offset, bool rotated, const char* source,
                     bool format3)
{
    std::string r = rotated ? "<true/>" : "<false/>";
    if (format3) {
        return std::string("<key>") + name + "</key><dict><key>aliases</key><array/><key>spriteOffset</key><string>" +
               offset + "</string><key>spriteSize</key><string>{8,8}</string><key>spriteSourceSize</key><string>" +
               source + "</string><key>textureRect</key><string>" + rect + "</string><key>textureRotated</key>" +
               r + "</dict>";
    }
    return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" + r +
           "<key>sourceColorRect</key><string>{{0,0},{1,1}}</string><key>sourceSize</key><string>" + source +
           "</string></dict>";
}

// Puts the three frames into a complete property list. The texture name can be replaced, which
// lets a test refer to an image that does not exist.
std::string sheetXml(bool format3, const std::string& texture = "sheet.png")
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
                       "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\"><dict><key>frames</key><dict>") +
           frameXml("plain.png", "{{0,0},{16,16}}", "{0,0}", false, "{16,16}", format3) +
           frameXml("trim.png", "{{16,0},{8,8}}", "{4,-4}", false, "{16,16}", format3) +
           frameXml("rot.png", "{{32,0},{16,8}}", "{0,0}", true, "{16,8}", format3) +
           "</dict><key>metadata</key><dict><key>format</key><integer>" + (format3 ? "3" : "2") +
           "</integer><key>realTextureFileName</key><string>" + texture +
           "</string><key>size</key><string>{48,16}</string><key>textureFileName</key><string>" + texture +
           "</string></dict></dict></plist>\n";
}

TEST(PlistSheetTest, ReadsFormatsTwoAndThreeAlike)
{
    for (bool format3 : {false, true}) {
        std::vector<ParsedFrame> frames;
        std::string texture, error;
        ASSERT_TRUE(parsePlistSheet(sheetXml(format3), frames, texture, error)) << error;
        EXPECT_EQ(texture, "sheet.png");
        // The frames are checked by index because they come back in the order of the file: plain,
        // trim, rot.
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].name, "plain.png");
        EXPECT_EQ(frames[1].rect, Rect(16, 0, 8, 8));
        EXPECT_EQ(frames[1].offset, Vec2(4, -4));
        EXPECT_EQ(frames[1].originalSize, Size(16, 16));
        EXPECT_FALSE(frames[1].rotated);
        EXPECT_TRUE(frames[2].rotated);
        // The rectangle keeps the upright size from the file, 16 × 8. Swapping the sides for the
        // turned region is left to whoever uses the frame.
        EXPECT_EQ(frames[2].rect, Rect(32, 0, 16, 8));
    }
}

TEST(PlistSheetTest, RejectsBrokenSheets)
{
    // head and tail enclose a single frame entry, so those cases differ only in the entry itself.
    // The cut-off case takes the first 300 characters of a good sheet, which leaves its elements
    // unclosed.
    const std::string head = "<plist><dict><key>frames</key><dict>";
    const std::string tail = "</dict></dict></plist>";
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"not XML", "frames: [1, 2]"},
        {"cut off", sheetXml(false).substr(0, 300)},
        {"no plist root", "<dict><key>frames</key><dict/></dict>"},
        {"frames not a dict", "<plist><dict><key>frames</key><string>x</string></dict></plist>"},
        {"frame not a dict", head + "<key>a</key><string>b</string>" + tail},
        {"frame with no value", head + "<key>a</key>" + tail},
        {"no rectangle", head + "<key>a</key><dict><key>offset</key><string>{0,0}</string></dict>" + tail},
        {"three numbers", head + "<key>a</key><dict><key>frame</key><string>{{0,0},{16}}</string></dict>" + tail},
        {"five numbers", head + "<key>a</key><dict><key>frame</key><string>{{0,0},{1,2,3}}</string></dict>" + tail},
        {"words", head + "<key>a</key><dict><key>frame</key><string>{{a,b},{c,d}}</string></dict>" + tail},
        {"negative size", head + "<key>a</key><dict><key>frame</key><string>{{0,0},{-4,4}}</string></dict>" + tail},
        {"huge", head + "<key>a</key><dict><key>frame</key><string>{{0,0},{1e30,4}}</string></dict>" + tail},
        {"bad offset",
         head + "<key>a</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{x}</string>"
                "</dict>" + tail},
        {"nameless frame", head + "<key></key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>" + tail},
        {"unknown format",
         "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>9</integer></dict>"
         "</dict></plist>"},
    };
    for (const auto& c : cases) {
        std::vector<ParsedFrame> frames;
        std::string texture, error;
        EXPECT_FALSE(parsePlistSheet(c.xml, frames, texture, error)) << c.what;
        // Returning false is not enough; the parser must also give a reason.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Holds the harness, the renderer and the folder with sheet.png. The property list is not written
// here, since the tests need different ones.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptied here as well as in TearDown, so frames left by a test outside this fixture
        // cannot answer a lookup by name.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        dir = h.writableDir();
        ASSERT_TRUE(testing::writePng(dir + "sheet.png", 48, 16, sheetPixel));
    }
    void TearDown() override
    {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
    }
    // x and y place the sprite's bottom-left corner in points, y up, while px and py are output
    // pixels from the top left. An unknown name is recorded as a failure, and the transparent
    // result then matches none of the opaque colours expected.
    Color4B drawFrame(const char* name, float x, float y, int px, int py, bool flipX = false)
    {
        Sprite* s = Sprite::createWithSpriteFrameName(name);
        EXPECT_NE(s, nullptr) << name;
        if (!s) return kNone;
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(x, y);
        s->setFlipX(flipX);
        renderer->beginFrame(kBack);
        s->visit(*renderer, AffineTransform::identity(), 255);
        renderer->flush();
        return renderer->readPixel(px, py);
    }
    Harness h{Size(800, 480)};
    std::string dir;
    // Declared last, so it is destroyed before the harness.
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(800, 480);
};

TEST_F(SheetTest, TrimmedAndRotatedFramesLandWhereTheUntrimmedArtWas)
{
    for (bool format3 : {false, true}) {
        // Without this the second pass could find the frames of the first and would say nothing
        // about format 3.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        ASSERT_TRUE(testing::writeText(dir + "sheet.plist", sheetXml(format3)));
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "sheet.plist"));
        // Content size is the untrimmed size.
        Sprite* trim = Sprite::createWithSpriteFrameName("trim.png");
        ASSERT_TRUE(trim);
        // The 8 × 8 art is placed by its offset: (4, -4) from the centre (8, 8) of the 16 × 16
        // image puts its middle at (12, 4), so it fills x 8–16 and y 0–8. Flipping mirrors within
        // the untrimmed size, which moves the art to x 0–8.
        EXPECT_EQ(trim->getContentSize(), Size(16, 16));
        // Drawn with its corner at (100, 100): the art fills x 108–116, y 100–108 (points, y up).
        const struct {
            const char* frame;
            bool flip;
            float x, y;
            Color4B want;
        } cases[] = {
            {"trim.png", false, 112, 104, kGreen}, {"trim.png", false, 104, 104, kBack},
            {"trim.png", false, 112, 112, kBack},  {"trim.png", true, 104, 104, kGreen},
            {"trim.png", true, 112, 104, kBack},   {"rot.png", false, 104, 104, kBlue},
            {"rot.png", false, 112, 104, kYellow}, {"rot.png", false, 112, 110, kBack},
            {"rot.png", true, 104, 104, kYellow},  {"plain.png", false, 115, 115, kRed},
        };
        for (const auto& c : cases) {
            // One pixel per point here, so y 104 is read from row 376.
            Color4B got = drawFrame(c.frame, 100, 100, static_cast<int>(c.x), 480 - static_cast<int>(c.y), c.flip);
            EXPECT_TRUE(testing::near(got, c.want))
                << c.frame << (c.flip ? " flipped" : "") << " at (" << c.x << ", " << c.y << ") format "
                << (format3 ? 3 : 2);
        }
        Sprite* rot = Sprite::createWithSpriteFrameName("rot.png");
        // The upright size again, not the 8 × 16 of the stored region.
        EXPECT_EQ(rot->getContentSize(), Size(16, 8));
    }
}

TEST_F(SheetTest, DisplayFramesSwapAndNameLookupsFailSoftly)
{
    ASSERT_TRUE(testing::writeText(dir + "sheet.plist", sheetXml(false)));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "sheet.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_TRUE(s);
    SpriteFrame* rot = SpriteFrameCache::getInstance()->spriteFrameByName("rot.png");
    // A new frame brings its own size, so the content goes from 16 × 16 to 16 × 8.
    s->setDisplayFrame(rot);
    EXPECT_TRUE(s->isFrameDisplayed(rot));
    EXPECT_EQ(s->getContentSize(), Size(16, 8));
    // An unknown name returns false and leaves the current frame in place, as the next check
    // shows.
    EXPECT_FALSE(s->setDisplayFrameWithName("missing.png"));
    EXPECT_TRUE(s->isFrameDisplayed(rot));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("missing.png"), nullptr);
    // Removing the sheet only drops the cache's hold on its frames. New lookups fail, but a sprite
    // already showing one keeps it.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(dir + "sheet.plist");
    EXPECT_EQ(SpriteFrameCache::getInstance()->spriteFrameByName("plain.png"), nullptr);
    EXPECT_TRUE(s->isFrameDisplayed(rot));  // the sprite still holds its frame
}

// A level loads its sheets again after the purge at the end of the one before; what the cache
// keeps about a sheet must not grow with each load.
TEST_F(SheetTest, ASheetLoadedAgainAndAgainIsKeptOnce)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    const std::string sheet = dir + "sheet.plist";
    // In alphabetical order, as getFrameNamesOfSheet returns them; the file itself has trim before
    // rot.
    const std::vector<std::string> names{"plain.png", "rot.png", "trim.png"};
    ASSERT_TRUE(testing::writeText(sheet, sheetXml(false)));
    for (int load = 1; load <= 10; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        ASSERT_TRUE(cache->addSpriteFramesWithFile(sheet));
        ASSERT_TRUE(cache->addSpriteFramesWithFile(sheet));  // twice, as two animations naming one sheet do
        EXPECT_EQ(cache->getFrameNamesOfSheet(sheet), names);
        EXPECT_EQ(cache->getSpriteFrameCount(), 3u);
        // Odd passes purge with nothing in use, even ones while a sprite holds a frame. Both must
        // end with an empty cache, or the next load would start from leftovers.
        if (load % 2) {
            h.step();  // the autorelease pool lets go, so only real owners count
            Director::getInstance()->purgeCachedData();
        } else {
            // A held frame survives the purge; the sheet then owns just that one.
            Sprite* held = Sprite::createWithSpriteFrameName("trim.png");
            ASSERT_TRUE(held);
            held->retain();
            // The step drains the pool, so the purge finds plain and rot owned by the cache alone.
            // trim is still held through the retained sprite.
            h.step();
            Director::getInstance()->purgeCachedData();
            EXPECT_EQ(cache->getFrameNamesOfSheet(sheet), std::vector<std::string>{"trim.png"});
            // Gives up the last reference to the sprite and with it the hold on its frame, so the
            // second purge can take trim too.
            held->release();
            Director::getInstance()->purgeCachedData();
        }
        EXPECT_TRUE(cache->getFrameNamesOfSheet(sheet).empty());
        EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    }
}

TEST_F(SheetTest, RemovingASheetLeavesTheFramesAnotherSheetReplaced)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Both sheets use the same image and differ only in their frame names.
    ASSERT_TRUE(testing::writeText(dir + "first.plist", sheetXml(false)));
    // The second sheet's "plain.png" is the first one's "trim.png" region.
    std::string second = sheetXml(false);
    // The names are swapped by way of "other.png". Renaming trim to plain directly would leave two
    // equal keys, and the next find would not tell them apart. The counts are the lengths of the
    // whole key elements: 19 for trim.png, 20 for plain.png and other.png.
    second.replace(second.find("<key>trim.png</key>"), 19, "<key>other.png</key>");
    second.replace(second.find("<key>plain.png</key>"), 20, "<key>gone.png</key>");
    second.replace(second.find("<key>other.png</key>"), 20, "<key>plain.png</key>");
    ASSERT_TRUE(testing::writeText(dir + "second.plist", second));
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir + "first.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir + "second.plist"));
    // The second sheet also has plain and rot, and the later load takes both names over. The first
    // sheet is left with trim.
    EXPECT_EQ(cache->getFrameNamesOfSheet(dir + "first.plist"), (std::vector<std::string>{"trim.png"}));
    cache->removeSpriteFramesFromFile(dir + "first.plist");
    ASSERT_NE(cache->spriteFrameByName("plain.png"), nullptr) << "the second sheet's frame went with the first sheet";
    // The rectangle shows whose frame it is: plain is at (0, 0) in the first sheet and at (16, 0)
    // in the second.
    EXPECT_EQ(cache->spriteFrameByName("plain.png")->getRect(), Rect(16, 0, 8, 8));
    EXPECT_EQ(cache->spriteFrameByName("trim.png"), nullptr);
    EXPECT_EQ(cache->getFrameNamesOfSheet(dir + "second.plist"),
              (std::vector<std::string>{"gone.png", "plain.png", "rot.png"}));
}

TEST_F(SheetTest, ASpriteCanShowARectangleOfAFile)
{
    // The yellow lower half of the stored "rot" region: x 32–40, y 8–16 from the image's top.
    Sprite* s = Sprite::create(dir + "sheet.png", Rect(32, 8, 8, 8));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(8, 8));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(200, 200);
    renderer->beginFrame(kBack);
    s->visit(*renderer, AffineTransform::identity(), 255);
    renderer->flush();
    // The sprite covers points 200–208 both ways, so columns 200–207 and rows 272–279. The first
    // two pixels are close to opposite corners, and column 209 lies just outside.
    EXPECT_PIXEL(*renderer, 201, 279, kYellow);
    EXPECT_PIXEL(*renderer, 207, 273, kYellow);
    EXPECT_PIXEL(*renderer, 209, 275, kBack);
    // A missing image gives no sprite at all, not an empty one.
    EXPECT_EQ(Sprite::create(dir + "absent.png", Rect(0, 0, 4, 4)), nullptr);
}

TEST_F(SheetTest, BrokenSheetFilesAreRejectedWithALogLine)
{
    std::vector<std::string> lines;
    // Collects log lines in place of the usual sink, which is kept in old.
    auto old = setLogSink([&](const std::string& l) { lines.push_back(l); });
    const struct {
        const char* what;
        // The last case starts at x 40 and is 16 wide, so it would end at 56 in an image 48 wide.
        std::string xml;
    } cases[] = {
        {"garbage", "\x89PNG\r\n\x1a\n not a sheet"},
        {"missing texture", sheetXml(false, "nowhere.png")},
        {"frame outside the texture",
         "<plist><dict><key>frames</key><dict><key>a</key><dict><key>frame</key><string>{{40,0},{16,16}}</string>"
         "</dict></dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict></dict>"
         "</plist>"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a line logged by an earlier one cannot count for this one.
        lines.clear();
        ASSERT_TRUE(testing::writeText(dir + "bad.plist", c.xml));
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "bad.plist")) << c.what;
        EXPECT_FALSE(lines.empty()) << c.what;
    }
    lines.clear();
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "absent.plist"));
    // A file that is not there is reported once, not again by every step that needed it.
    EXPECT_EQ(lines.size(), 1u);
    // The sink refers to the local lines, so the former one goes back while lines still exists.
    setLogSink(old);
    // The frame of the rejected sheet must not have been left in the cache.
    EXPECT_EQ(SpriteFrameCache::getInstance()->spriteFrameByName("a"), nullptr);
}

} // namespace
} // namespace engine
