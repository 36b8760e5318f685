// Loads every generated animation and sheet through the engine's readers and checks the names the game plays.
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureReader.h"
#include "engine/render/PlistSheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <regex>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace {

std::string assetRoot()
{
    // Without the variable the path is relative, so the tests then have to run from the folder
    // that holds assets.
    const char* env = std::getenv("FLYFEAST_ASSETS");
    return env ? std::string(env) : std::string("assets");
}

std::string readFile(const fs::path& p)
{
    // Binary mode keeps the bytes as they are, which the PNG header needs. A file that does not
    // open gives an empty string, which pngSize turns into (0, 0).
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Width and height from a PNG's header; (0, 0) when the file is not a PNG.
std::pair<int, int> pngSize(const fs::path& p)
{
    std::string d = readFile(p);
    // Bytes 0 to 7 are the PNG signature, then come the IHDR chunk's length and type, and width
    // and height fill bytes 16 to 23, so 24 bytes are the least that can be read.
    if (d.size() < 24 || d.compare(1, 3, "PNG") != 0) return {0, 0};
    // PNG numbers are big-endian. The casts stop a byte of 0x80 or more from being taken as
    // negative where char is signed, which would fill the upper bits. Bytes 00 00 01 20 give 1 *
    // 256 + 32 = 288.
    auto be = [&](size_t at) {
        return (static_cast<unsigned char>(d[at]) << 24) | (static_cast<unsigned char>(d[at + 1]) << 16) |
               (static_cast<unsigned char>(d[at + 2]) << 8) | static_cast<unsigned char>(d[at + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

struct Sheet {
    std::set<std::string> frames;
};

// Parses a sheet and checks every frame lies inside its texture.
Sheet loadSheet(const fs::path& plist)
{
    Sheet out;
    std::vector<ParsedFrame> frames;
    std::string texture, error;
    // gtest's ASSERT macros need a void function, so a failed parse is reported here and the rest
    // runs on with whatever was read.
    EXPECT_TRUE(parsePlistSheet(readFile(plist), frames, texture, error)) << plist << ": " << error;
    // The sheet names its texture relative to its own folder. A missing texture gives w = h = 0,
    // so frames of any size then fail the checks below too.
    auto [w, h] = pngSize(plist.parent_path() / texture);
    EXPECT_GT(w, 0) << plist << " names texture " << texture << ", which is not a PNG beside it";
    for (const ParsedFrame& f : frames) {
        out.frames.insert(f.name);
        // The bounds checks here and the edge test further down read width and height as they lie
        // in the texture, which holds for unturned frames.
        EXPECT_FALSE(f.rotated) << f.name;
        EXPECT_LE(f.rect.origin.x + f.rect.size.width, w) << plist << ": " << f.name;
        EXPECT_LE(f.rect.origin.y + f.rect.size.height, h) << plist << ": " << f.name;
        EXPECT_LE(f.rect.size.width, f.originalSize.width) << f.name;
        EXPECT_LE(f.rect.size.height, f.originalSize.height) << f.name;
    }
    return out;
}

// An RGBA copy of a PNG, freed with the object.
struct Pixels {
    explicit Pixels(const fs::path& p)
    {
        // If the picture does not load, s stays null and at() must not be called; callers check s
        // first.
        if (SDL_Surface* raw = IMG_Load(p.string().c_str())) {
            // RGBA32 means the bytes lie in memory as R, G, B, A, whatever the file held. Read as
            // a Uint32 on a little-endian machine, alpha is then the top eight bits, which
            // unextrudedTexel takes with a shift by 24.
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    // SDL_FreeSurface accepts null, so a failed load needs no test. Copying is deleted because two
    // owners would free one surface twice.
    ~Pixels() { SDL_FreeSurface(s); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    // pitch is the length of a row in bytes and may include padding, so the row start comes from
    // it and not from the width: with a pitch of 1024, (3, 2) is texel 2 * 256 + 3 = 515.
    // Coordinates are not checked.
    Uint32 at(int x, int y) const { return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x]; }
    SDL_Surface* s = nullptr;
};

// The first texel just outside the rectangle that differs from the edge texel beside it, as "x,y";
// empty when a filter reading one texel past any edge sees only the rectangle's own colours.
std::string unextrudedTexel(const Pixels& px, int x, int y, int w, int h)
{
    auto check = [&](int ox, int oy, int ix, int iy) -> std::string {
        // Past the border of the whole texture there is no neighbour's colour to pick up, so a
        // rectangle at the border passes on that side.
        if (ox < 0 || oy < 0 || ox >= px.s->w || oy >= px.s->h) return "";
        Uint32 out = px.at(ox, oy), in = px.at(ix, iy);
        // Two see-through texels add nothing a filter shows, whatever colour each was given.
        bool clear = (out >> 24) == 0 && (in >> 24) == 0;
        return out == in || clear ? "" : std::to_string(ox) + "," + std::to_string(oy);
    };
    // Top and bottom edges. For x = 10, y = 20, w = 4, h = 3 the first step compares (10, 19) with
    // (10, 20) and (10, 23) with (10, 22). The four texels diagonal to the corners are not
    // compared.
    for (int i = 0; i < w; ++i) {
        for (std::string bad : {check(x + i, y - 1, x + i, y), check(x + i, y + h, x + i, y + h - 1)})
            if (!bad.empty()) return bad;
    }
    // Left and right edges: with the same numbers, (9, 20) against (10, 20) and (14, 20) against
    // (13, 20).
    for (int j = 0; j < h; ++j) {
        for (std::string bad : {check(x - 1, y + j, x, y + j), check(x + w, y + j, x + w - 1, y + j)})
            if (!bad.empty()) return bad;
    }
    return "";
}

int attribute(const std::string& text, const std::string& name)
{
    std::smatch m;
    // The word boundary keeps a short name from matching the tail of a longer one, as width would
    // in tilewidth. The value has to be plain digits, and the first hit in the text counts.
    std::regex re("\\b" + name + "=\"([0-9]+)\"");
    // An absent attribute reads as 0, which is also what Tiled means by leaving out margin or
    // spacing.
    return std::regex_search(text, m, re) ? std::stoi(m[1]) : 0;
}

bool loadArmature(const std::string& rel, ArmatureData& data)
{
    fs::path p = fs::path(assetRoot()) / rel;
    std::string error;
    // The folder goes in with its closing slash, so that the sheet paths that come back in data
    // can be opened as they are.
    bool ok = ArmatureReader::parse(readFile(p), p.parent_path().string() + "/", data, error);
    EXPECT_TRUE(ok) << rel << ": " << error;
    return ok;
}

} // namespace

TEST(GeneratedArt, EveryAnimationReadsAndShowsOnlyFramesItsSheetsHold)
{
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assetRoot())) {
        if (entry.path().extension() != ".ExportJson") continue;
        ++files;
        // loadArmature puts the asset root in front again, so the path has to be cut back to the
        // part below it.
        std::string rel = fs::relative(entry.path(), assetRoot()).string();
        ArmatureData data;
        if (!loadArmature(rel, data)) continue;
        std::set<std::string> frames;
        for (const auto& sheet : data.sheets) {
            Sheet s = loadSheet(sheet.first);
            // An animation may have several sheets and a frame may come from any of them, so the
            // names are pooled before the check.
            frames.insert(s.frames.begin(), s.frames.end());
        }
        for (const std::string& name : data.frameNames())
            EXPECT_TRUE(frames.count(name)) << rel << " shows " << name << ", which no sheet of it holds";
        EXPECT_GT(data.bounds.size.width, 0) << rel;
    }
    // Without this an empty asset folder would pass, since the loop would check nothing.
    EXPECT_GT(files, 0) << "no animations under " << assetRoot();
}

TEST(GeneratedArt, MovementsTheGamePlaysExist)
{
    // name, file, movements played by name (a trailing '!' marks one whose end the game waits for),
    // and how many movements the game reaches by index.
    struct Need {
        const char* file;
        std::vector<std::string> movements;
        // A count, so the highest index played is one less: 8 asks for movements 0 to 7, and 0
        // asks for none.
        int byIndex;
    };
    const std::vector<std::string> hero = {
        "cy1cmfly", "cy1cmfly2", "cy1cmdafly", "cy1cmwudi", "cy1cmeat2", "cy1cmeat3", "cy1cmdaeat2", "cy1cmyun",
        "cy1cmchongci", "cy1cmdeath1!", "cy1cmdeath2!", "cy1cmdeath3!", "cy1cmdadeach1!", "cy1cmbianshen!",
        "cy1cmflyshuxingshengji!", "cy1cmxiaocangshengji!"};
    const std::vector<std::string> buddy = {"cy1cmfly", "cy1cmeat2", "cy1cmyun", "cy1cmdeath1!", "cyfsdeath3!"};
    const std::vector<Need> needs = {
        {"roles/hero/cy1cmstandby.ExportJson", hero, 8},
        {"roles/hero/cy1fs00.ExportJson", hero, 8},
        {"roles/cycmhuangcang/cycmhuangcang.ExportJson", buddy, 6},
        {"roles/cyfshuang00/cyfshuang00.ExportJson", buddy, 6},
        {"roles/food/fish/fish.ExportJson", {}, 4},
        {"roles/food/rou/rou.ExportJson", {}, 4},
        {"roles/food/dangao/dangao.ExportJson", {}, 4},
        {"roles/food/shit/shit.ExportJson", {}, 4},
        {"roles/chishidaojishi/chishidaojishi.ExportJson", {"chishidaojishi1", "chishidaojishi2!"}, 0},
        {"roles/xiangwei/xiangwei.ExportJson", {}, 2},
        {"roles/xunluozhu/xunluozhu.ExportJson", {"xunluozhuxuanyun"}, 4},
        {"roles/sawangzhu/sawangzhu.ExportJson", {"sangwangzhuxuanyun"}, 4},
        {"roles/sawang/sawang.ExportJson", {}, 1},
        {"roles/cemianwangdou00/cemianwangdou00.ExportJson", {}, 2},
        {"roles/qingwa/qingwa.ExportJson", {}, 3},
        {"roles/luoshui/luoshui.ExportJson", {"Animation1!"}, 1},
        {"roles/guankou/guankou.ExportJson", {"Animation1!"}, 1},
        {"roles/luoshui2/luoshui2.ExportJson", {"Animation1!"}, 1},
        {"roles/wushui/wushui.ExportJson", {}, 1},
        {"roles/penqi/penqi.ExportJson", {"penqi!"}, 1},
        {"roles/yudi/yudi.ExportJson", {"Animation2!"}, 2},
        {"roles/songzhiqiu/songzhiqiu.ExportJson", {"Animation2!"}, 2},
        {"roles/bubble/bianshenqiu/bianshenqiu.ExportJson", {}, 1},
        {"roles/bubble/yinshen/yinshen.ExportJson", {}, 1},
        {"roles/bubble/shouhumuou/shouhumuou.ExportJson", {}, 1},
        {"roles/bubble/wudijiasu/wudijiasu.ExportJson", {}, 1},
        {"roles/bubble/chihuozhengshu/chihuozhengshu.ExportJson", {}, 1},
        {"roles/bubble/kuaidaowanlilai/kuaidaowanlilai.ExportJson", {}, 1},
        {"roles/pengzhuangtexiao/pengzhuangtexiao.ExportJson", {"Animation1!"}, 1},
        {"roles/muouxiaoguo/muouxiaoguo.ExportJson", {"Animation1!"}, 1},
        {"roles/shgqgensui/shgqgensui.ExportJson", {}, 1},
        {"scence/guanqia/guanqia.ExportJson", {"Animation1!"}, 0},
        {"scence/loading/loading.ExportJson", {}, 1},
        {"scence/babakaishiBG/babakaishiBG.ExportJson", {}, 1},
        {"scence/beizhanxiaoguo/beizhanxiaoguo.ExportJson", {}, 2},
        {"scence/baoshixiaoguo/baoshixiaoguo.ExportJson", {}, 2},
        {"scence/Export/exchange.ExportJson", {}, 1},
    };
    for (const Need& n : needs) {
        ArmatureData data;
        if (!loadArmature(n.file, data)) continue;
        EXPECT_GE(static_cast<int>(data.movements.size()), n.byIndex) << n.file;
        for (std::string m : n.movements) {
            bool waited = !m.empty() && m.back() == '!';
            // The mark is this table's own and must come off before the lookup; m is a copy, so
            // the table stays as it was.
            if (waited) m.pop_back();
            int i = data.movementIndex(m);
            // The assertion ends the whole test, since a negative i would index outside movements
            // below.
            ASSERT_GE(i, 0) << n.file << " has no movement " << m;
            // A looping movement never reports complete, and the game waits for these to complete.
            if (waited) {
                EXPECT_FALSE(data.movements[i].loop) << n.file << ": " << m;
            }
        }
    }
}

TEST(GeneratedArt, MovementsPlayedByIndexMeanWhatTheGameExpects)
{
    struct Case {
        const char* file;
        int index;
        const char* name;
        bool loop;
    };
    // Drips hand steering back with movement 0 (flight); pick-up effects are removed when movement 0
    // completes; the drip's and rosin's hit phase is movement 1.
    const Case cases[] = {
        {"roles/hero/cy1cmstandby.ExportJson", 0, "cy1cmfly", true},
        {"roles/hero/cy1fs00.ExportJson", 0, "cy1cmfly", true},
        {"roles/cycmhuangcang/cycmhuangcang.ExportJson", 0, "cy1cmfly", true},
        {"roles/cyfshuang00/cyfshuang00.ExportJson", 0, "cy1cmfly", true},
        {"roles/pengzhuangtexiao/pengzhuangtexiao.ExportJson", 0, "Animation1", false},
        {"roles/muouxiaoguo/muouxiaoguo.ExportJson", 0, "Animation1", false},
        {"roles/yudi/yudi.ExportJson", 1, "Animation2", false},
        {"roles/songzhiqiu/songzhiqiu.ExportJson", 1, "Animation2", false},
    };
    for (const Case& c : cases) {
        ArmatureData data;
        if (!loadArmature(c.file, data)) continue;
        ASSERT_GT(static_cast<int>(data.movements.size()), c.index) << c.file;
        EXPECT_EQ(data.movements[c.index].name, c.name) << c.file;
        EXPECT_EQ(data.movements[c.index].loop, c.loop) << c.file;
    }
}

TEST(GeneratedArt, PlayerFlySizeKeepsItsTouchAreaModest)
{
    // The touch rectangle is four times the content size, so an oversized fly grabs touches
    // meant for the screen around it.
    for (const char* file : {"roles/hero/cy1cmstandby.ExportJson", "roles/hero/cy1fs00.ExportJson"}) {
        ArmatureData data;
        if (!loadArmature(file, data)) continue;
        // With the larger side capped at 80, the width has to lie between 45 and 80, while the
        // height has no lower bound.
        EXPECT_GE(data.bounds.size.width, 45) << file;
        EXPECT_LE(std::max(data.bounds.size.width, data.bounds.size.height), 80) << file;
    }
}

TEST(GeneratedArt, MoodBubbleSheetAndDigitAtlasHoldWhatTheHudUses)
{
    fs::path root = assetRoot();
    Sheet faces = loadSheet(root / "ui/littleface.plist");
    for (const char* f : {"face_bg.png", "face_npcbushi.png", "face_yunhou.png", "face_xwhou.png", "esile.png",
                          "face_qingwa.png", "haoe.png"})
        EXPECT_TRUE(faces.frames.count(f)) << f;
    // Ten digits and the two cells after '9', each 24 x 32.
    EXPECT_EQ(pngSize(root / "labelatlasimg.png"), std::make_pair(12 * 24, 32));
    // Reading the header alone shows that the file is there and starts as a PNG does; its pixels
    // are not decoded.
    for (const char* pic :
         {"scence/mainscene/shouhumuou.png", "scence/mainscene/qiannengyao.png", "scence/mainscene/shiwuzhuanhuanji.png",
          "scence/mainscene/jiangzhuang.png", "scence/mainscene/nailaokuai.png", "scence/mainscene/wan.png",
          "scence/mainscene/qiaokeli.png", "scence/mainscene/taskjindutiao.png",
          "scence/mainscene/taskjindutiaodiceng.png", "scence/fightUI_1/nengliang.png", "scence/fightUI_1/huangse.png",
          "scence/fightUI_1/hong.png", "ui/kuang.png", "scence/mainscene/star.png", "scence/zhandou/ZUO.png",
          "scence/zhandou/YOU.png", "roles/sawang/tuwang.png", "roles/qingwa/shetou.png", "scence/mainscene/qingwa.png",
          "scence/mainscene/die_zhizhu1.png", "scence/mainscene/die_zhizhu2.png", "scence/mainscene/die_zhizhu3.png",
          "scence/mainscene/die_tilibuzu.png", "scence/mainscene/die_shuiguan.png", "scence/mainscene/die_penqi.png",
          "scence/mainscene/hupao.png"})
        EXPECT_GT(pngSize(root / pic).first, 0) << pic;
    // The loading doors must meet in the middle of the widest screen (16:9 at 480 high is 854 wide).
    EXPECT_GE(pngSize(root / "scence/zhandou/ZUO.png").first * 2, 854);
}

namespace {

// Linear filtering (SDL's renderer in a window, a turned level drawn smaller) reads up to a texel
// past a picture's edge: every sheet frame and every tile carries its own edge there.
TEST(GeneratedArt, EverySheetFrameAndTileIsExtrudedSoFilteringReadsOnlyItsOwnEdge)
{
    int sheets = 0, tileSets = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assetRoot())) {
        const fs::path& p = entry.path();
        if (p.extension() == ".plist") {
            std::vector<ParsedFrame> frames;
            std::string texture, error;
            if (!parsePlistSheet(readFile(p), frames, texture, error)) continue;  // reported by the test above
            Pixels px(p.parent_path() / texture);
            ASSERT_NE(px.s, nullptr) << p;
            ++sheets;
            for (const ParsedFrame& f : frames) {
                std::string bad = unextrudedTexel(px, static_cast<int>(f.rect.origin.x), static_cast<int>(f.rect.origin.y),
                                                  static_cast<int>(f.rect.size.width), static_cast<int>(f.rect.size.height));
                EXPECT_EQ(bad, "") << p << ": " << f.name;
            }
        } else if (p.extension() == ".tsx") {
            std::string tsx = readFile(p);
            std::smatch m;
            // The first source attribute in the file is taken for the tile picture, which is
            // looked for relative to the .tsx, like a sheet's texture.
            ASSERT_TRUE(std::regex_search(tsx, m, std::regex("source=\"([^\"]+)\""))) << p;
            Pixels px(p.parent_path() / m[1].str());
            ASSERT_NE(px.s, nullptr) << p;
            ++tileSets;
            // The tile width serves for both sides below, so tiles have to be square.
            const int tile = attribute(tsx, "tilewidth"), cols = attribute(tsx, "columns");
            const int margin = attribute(tsx, "margin"), spacing = attribute(tsx, "spacing");
            // Two texels give room for one repeated edge from each of two neighbours.
            EXPECT_GE(spacing, 2) << p << ": neighbouring cells must not touch";
            // cols > 0 guards the division and the remainder when the attribute is absent.
            for (int i = 0; cols > 0 && i < attribute(tsx, "tilecount"); ++i) {
                // Tiles run row by row. With margin 1, spacing 2, tile 32 and 10 columns, tile 13
                // is column 3 of row 1: x = 1 + 3 * 34 = 103, y = 1 + 1 * 34 = 35.
                int x = margin + (i % cols) * (tile + spacing), y = margin + (i / cols) * (tile + spacing);
                EXPECT_EQ(unextrudedTexel(px, x, y, tile, tile), "") << p << ": tile " << i;
            }
        }
    }
    // These counts keep the test from passing on files it did not find; adding a tile set means
    // raising the 2.
    EXPECT_GT(sheets, 10);
    EXPECT_EQ(tileSets, 2);
}

} // namespace
