// Loads every generated animation and sheet through the engine's readers and checks the names the game plays.
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureReader.h"
#include "engine/render/PlistSheet.h"

#include <gtest/gtest.h>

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
    const char* env = std::getenv("FLYFEAST_ASSETS");
    return env ? std::string(env) : std::string("assets");
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Width and height from a PNG's header; (0, 0) when the file is not a PNG.
std::pair<int, int> pngSize(const fs::path& p)
{
    std::string d = readFile(p);
    if (d.size() < 24 || d.compare(1, 3, "PNG") != 0) return {0, 0};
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
    EXPECT_TRUE(parsePlistSheet(readFile(plist), frames, texture, error)) << plist << ": " << error;
    auto [w, h] = pngSize(plist.parent_path() / texture);
    EXPECT_GT(w, 0) << plist << " names texture " << texture << ", which is not a PNG beside it";
    for (const ParsedFrame& f : frames) {
        out.frames.insert(f.name);
        EXPECT_FALSE(f.rotated) << f.name;
        EXPECT_LE(f.rect.origin.x + f.rect.size.width, w) << plist << ": " << f.name;
        EXPECT_LE(f.rect.origin.y + f.rect.size.height, h) << plist << ": " << f.name;
        EXPECT_LE(f.rect.size.width, f.originalSize.width) << f.name;
        EXPECT_LE(f.rect.size.height, f.originalSize.height) << f.name;
    }
    return out;
}

bool loadArmature(const std::string& rel, ArmatureData& data)
{
    fs::path p = fs::path(assetRoot()) / rel;
    std::string error;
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
        std::string rel = fs::relative(entry.path(), assetRoot()).string();
        ArmatureData data;
        if (!loadArmature(rel, data)) continue;
        std::set<std::string> frames;
        for (const auto& sheet : data.sheets) {
            Sheet s = loadSheet(sheet.first);
            frames.insert(s.frames.begin(), s.frames.end());
        }
        for (const std::string& name : data.frameNames())
            EXPECT_TRUE(frames.count(name)) << rel << " shows " << name << ", which no sheet of it holds";
        EXPECT_GT(data.bounds.size.width, 0) << rel;
    }
    EXPECT_GT(files, 0) << "no animations under " << assetRoot();
}

TEST(GeneratedArt, MovementsTheGamePlaysExist)
{
    // name, file, movements played by name (a trailing '!' marks one whose end the game waits for),
    // and how many movements the game reaches by index.
    struct Need {
        const char* file;
        std::vector<std::string> movements;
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
            if (waited) m.pop_back();
            int i = data.movementIndex(m);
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
