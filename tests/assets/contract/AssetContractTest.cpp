// One table of every asset a run names, each loaded through the engine's own readers; a failure names what is missing.
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/UIReader.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Problems = std::vector<std::string>;

// Starts a new, indented line before each problem, so an empty list gives an empty string. The
// tests also compare joined lists, so the order in which a check finds its problems matters.
std::string joined(const Problems& p)
{
    std::string out;
    for (const std::string& s : p) out += "\n  " + s;
    return out;
}

// An animation the game registers by its three files and then plays: by name, by number, and
// the names whose end it waits for (a looping movement would never report that end).
struct AnimationNeed {
    const char* name;
    // Ends in a slash; checkAnimation joins folder and name into the three file paths, as in
    // roles/yudi/yudi0.png, roles/yudi/yudi0.plist and roles/yudi/yudi.ExportJson.
    const char* folder;
    std::vector<std::string> byName;
    // One more than the highest number played, as numbers start at 0; 0 means that none is played
    // by number.
    int byNumber;
    // Names listed here also have to stand in byName: checkAnimation skips one that will not play
    // and leaves it to the byName pass to report it.
    std::vector<std::string> waitsForEnd;
};

// Shared by both player flies, so each of the two animations must have all of these. This list and
// the next have to be defined before kAnimations, which copies them while the file's constants are
// set up in order.
const std::vector<std::string> kPlayerFlyNames = {
    "cy1cmfly",   "cy1cmwudi",  "cy1cmeat2",   "cy1cmdeath1", "cy1cmyun",      "cy1cmchongci",  "cy1cmfly2",
    "cy1cmdafly", "cy1cmeat3",  "cy1cmdaeat2", "cy1cmdeath2", "cy1cmdeath3",   "cy1cmdadeach1", "cy1cmbianshen"};
const std::vector<std::string> kPlayerFlyEnds = {"cy1cmdeath1", "cy1cmdeath2", "cy1cmdeath3", "cy1cmdadeach1",
                                                 "cy1cmbianshen"};

// Numbers: flies 0 flight, 1 caught, 5 stuck in a web, the player's 7 stuck with a struggle; food 0-3
// by what is left; spiders 0 patrol, 1 spit, 3 carrying; the frog 2 opening its mouth.
const std::vector<AnimationNeed> kAnimations = {
    {"cy1cmstandby", "roles/hero/", kPlayerFlyNames, 8, kPlayerFlyEnds},
    {"cy1fs00", "roles/hero/", kPlayerFlyNames, 8, kPlayerFlyEnds},
    {"cycmhuangcang", "roles/cycmhuangcang/", {"cy1cmfly", "cy1cmeat2", "cy1cmyun", "cy1cmdeath1", "cyfsdeath3"}, 6,
     {"cy1cmdeath1", "cyfsdeath3"}},
    {"cyfshuang00", "roles/cyfshuang00/", {"cy1cmfly", "cy1cmeat2", "cy1cmyun", "cy1cmdeath1", "cyfsdeath3"}, 6,
     {"cy1cmdeath1", "cyfsdeath3"}},
    {"fish", "roles/food/fish/", {}, 4, {}},
    {"rou", "roles/food/rou/", {}, 4, {}},
    {"dangao", "roles/food/dangao/", {}, 4, {}},
    {"shit", "roles/food/shit/", {}, 4, {}},
    {"chishidaojishi", "roles/chishidaojishi/", {"chishidaojishi1", "chishidaojishi2"}, 0, {"chishidaojishi2"}},
    {"xiangwei", "roles/xiangwei/", {}, 2, {}},
    {"xunluozhu", "roles/xunluozhu/", {"xunluozhuxuanyun"}, 4, {}},
    {"sawangzhu", "roles/sawangzhu/", {"sangwangzhuxuanyun"}, 4, {}},
    {"sawang", "roles/sawang/", {}, 1, {}},
    {"cemianwangdou00", "roles/cemianwangdou00/", {}, 2, {}},
    {"qingwa", "roles/qingwa/", {}, 3, {}},
    {"luoshui", "roles/luoshui/", {"Animation1"}, 1, {}},
    {"guankou", "roles/guankou/", {"Animation1"}, 1, {}},
    {"luoshui2", "roles/luoshui2/", {"Animation1"}, 1, {}},
    {"penqi", "roles/penqi/", {"penqi"}, 1, {}},
    {"wushui", "roles/wushui/", {}, 1, {}},
    {"yudi", "roles/yudi/", {"Animation2"}, 2, {"Animation2"}},
    {"songzhiqiu", "roles/songzhiqiu/", {"Animation2"}, 2, {"Animation2"}},
    {"bianshenqiu", "roles/bubble/bianshenqiu/", {}, 1, {}},
    {"yinshen", "roles/bubble/yinshen/", {}, 1, {}},
    {"shouhumuou", "roles/bubble/shouhumuou/", {}, 1, {}},
    {"wudijiasu", "roles/bubble/wudijiasu/", {}, 1, {}},
    {"chihuozhengshu", "roles/bubble/chihuozhengshu/", {}, 1, {}},
    {"kuaidaowanlilai", "roles/bubble/kuaidaowanlilai/", {}, 1, {}},
    {"pengzhuangtexiao", "roles/pengzhuangtexiao/", {"Animation1"}, 1, {"Animation1"}},
    {"muouxiaoguo", "roles/muouxiaoguo/", {"Animation1"}, 1, {"Animation1"}},
    {"shgqgensui", "roles/shgqgensui/", {}, 1, {}},
    {"guanqia", "scence/guanqia/", {"Animation1"}, 0, {"Animation1"}},
    {"loading", "scence/loading/", {}, 1, {}},
    // The hub plays its backdrop's movement 0, the start glow's 0 and 1, the icons' sparkle 0 and 1.
    {"babakaishiBG", "scence/babakaishiBG/", {}, 1, {}},
    {"beizhanxiaoguo", "scence/beizhanxiaoguo/", {}, 2, {}},
    {"baoshixiaoguo", "scence/baoshixiaoguo/", {}, 2, {}},
    // The exchange plays its first movement once per exchange.
    {"exchange", "scence/Export/", {}, 1, {}},
};

// Pictures the run shows as plain sprites.
const char* const kPictures[] = {
    "labelatlasimg.png", "ui/kuang.png", "roles/sawang/tuwang.png", "roles/qingwa/shetou.png",
    "scence/zhandou/ZUO.png", "scence/zhandou/YOU.png", "scence/fightUI_1/nengliang.png",
    "scence/fightUI_1/huangse.png", "scence/fightUI_1/hong.png", "scence/mainscene/taskjindutiao.png",
    "scence/mainscene/taskjindutiaodiceng.png", "scence/mainscene/star.png", "scence/mainscene/shouhumuou.png",
    "scence/mainscene/qiannengyao.png", "scence/mainscene/shiwuzhuanhuanji.png", "scence/mainscene/jiangzhuang.png",
    "scence/mainscene/nailaokuai.png", "scence/mainscene/wan.png", "scence/mainscene/qiaokeli.png",
    "scence/mainscene/die_tilibuzu.png", "scence/mainscene/die_zhizhu1.png", "scence/mainscene/die_zhizhu2.png",
    "scence/mainscene/die_zhizhu3.png", "scence/mainscene/qingwa.png", "scence/mainscene/die_shuiguan.png",
    "scence/mainscene/die_penqi.png", "scence/mainscene/hupao.png", "loading.png", "scence/mainscene/yinyue.png",
    "scence/mainscene/yinyueanxia.png", "scence/mainscene/yinxiao.png", "scence/mainscene/yinxiaoanxia.png",
    "scence/mainscene/kai.png", "scence/mainscene/guan.png",
    // The help dialog's pages 1 to 6 come after the one its UI file holds.
    "scence/mainscene/1.png", "scence/mainscene/2.png", "scence/mainscene/3.png", "scence/mainscene/4.png",
    "scence/mainscene/5.png", "scence/mainscene/6.png", "scence/mainscene/7.png",
    // The hub's backdrop (and its copy without the countdown's sign behind the loading and login
    // screens), the player's avatar and the full-points sign.
    "scence/mainscene/beijing.jpg", "scence/mainscene/beijing_start.jpg", "scence/fightUI_1/zhujuetouxiang.png", "scence/shuxing/max.png",
    // The props' icons and name pictures the preparation panel and the shop swap into their rows, and the currencies.
    "scence/mainscene/wudi.png", "scence/mainscene/meiweinailaozhuan.png", "scence/mainscene/wudijiasu.png",
    "scence/mainscene/shouhu.png", "scence/mainscene/kuaidao.png", "scence/mainscene/chihuo.png",
    "scence/mainscene/gold.png", "scence/mainscene/baoshi.png",
    // The lucky wheel's pieces and its ten prize pictures.
    "diceng.png", "jiantou.png", "kaishichoujiang.png", "kaishichoujianganxia.png", "dizuo.png", "diceng2.png",
    "scence/propsname/1.png", "scence/propsname/2.png", "scence/propsname/3.png", "scence/propsname/4.png",
    "scence/propsname/5.png", "scence/propsname/6.png", "scence/propsname/7.png", "scence/propsname/8.png",
    "scence/propsname/9.png", "scence/propsname/10.png",
    // The first minutes: the splash, the comic's skip button and the tutorial's frames, pictures and pointers.
    "ui/log.jpg", "ui/logo.png", "skip_button.png", "newplay/box.png", "newplay/dikuang.png", "newplay/1.png",
    "newplay/2.png", "newplay/3.png", "newplay/4.png", "newplay/5.png", "newplay/forg.png", "newplay/net.png",
    "newplay/xunluo.png", "newplay/stream.png", "newplay/stealth.png", "newplay/box1.png", "newplay/box2.png",
    "newplay/box3.png", "newplay/box4.png", "newplay/box5.png", "newplay/box6.png", "newplay/box7.png",
    "newplay/shou.png", "scence/shouanxia.png", "scence/mainscene/fuhuo_queding.png"};

// Sheets and the frames the run looks up by name.
const std::vector<std::pair<std::string, std::vector<std::string>>> kSheetFrames = {
    {"ui/littleface.plist",
     {"face_bg.png", "face_npcbushi.png", "face_yunhou.png", "face_xwhou.png", "esile.png", "face_qingwa.png",
      "haoe.png"}},
};

// Effects and music of a run; both background tracks are also read as music.
const char* const kSounds[] = {
    "music/NPCcangying.ogg", "music/anniu.ogg", "music/begin_bj.ogg", "music/beiwang.ogg", "music/bianshen.ogg",
    "music/daxiao.ogg", "music/drop.ogg", "music/eat.ogg", "music/eatsweet.ogg", "music/fail.ogg",
    "music/findfood.ogg", "music/frog.ogg", "music/froggongji.ogg", "music/fuHuo.ogg", "music/guanQiaBJ.ogg",
    "music/muou.ogg", "music/pengzhuang.ogg", "music/penqi.ogg", "music/penshui.ogg",
    "music/sawangzhugongji.ogg", "music/xuanyun.ogg", "music/xunluogongji.ogg", "music/xunluozhu.ogg",
    "music/yinshen.ogg"};
// Both tracks are in kSounds too, so each is loaded both ways, through preloadEffect and through
// preloadMusic.
const char* const kMusic[] = {"music/begin_bj.ogg", "music/guanQiaBJ.ogg"};

// The HUD and the run's dialogs, with the widgets the game looks up by name; a widget's kind is
// its name's prefix, since the game treats it as that kind.
const std::vector<std::string> kHudWidgets = {
    "Button_51",    "LabelAtlas_49", "ImageView_61", "LabelAtlas_64", "LabelAtlas_65", "LabelAtlas_85",
    "LoadingBar_48", "LoadingBar_80", "LabelAtlas_68", "LabelAtlas_73", "ImageView_71", "Slider_74",
    "Label_82",     "LabelAtlas_77"};
// Both fight screens share kHudWidgets, so a widget looked up in one must be in the other under
// the same name. kHudWidgets has to stay above this table, which copies it at start-up.
const std::vector<std::pair<std::string, std::vector<std::string>>> kUiFiles = {
    {"scence/fightUI_1/fightUI_1.json", kHudWidgets},
    {"scence/fightUI_1/fightUI_1_1.json", kHudWidgets},
    {"scence/mainscene/account_1.json",
     {"Button_back", "Button_share", "LabelAtlas_zongpingfen", "LabelAtlas_jinbi", "LabelAtlas_score",
      "LabelAtlas_xiangwei", "LoadingBar_jindutiao", "Label_wanchengdu", "ImageView_star_0", "ImageView_star_1",
      "ImageView_star_2", "ImageView_star_3", "ImageView_star_4"}},
    {"scence/fightUI_1/pause_1/pause_1.json", {"Button_73", "Button_74", "ImageView_76"}},
    {"scence/mainscene/quitUI_1.json", {"Button_23", "Button_24", "ImageView_22"}},
    {"scence/mainscene/warn.json", {"Label_xinxi"}},
    {"scence/mainscene/set.json",
     {"Panel_207", "Button_yinyue", "Button_yinxiao", "ImageView_yinyue_kai", "ImageView_yinxiao_kai", "Button_exit"}},
    {"scence/mainscene/helper.json", {"Button_help_jixu", "Button_help_houtui", "Button_exit", "ImageView_help_exp"}},
    {"scence/mainscene/fuhuo.json",
     {"ImageView_tishi", "Button_fuhuo_ok", "Button_fuhuo_cancle", "ImageView_fuhuo_free", "ImageView_fuhuo_buy",
      "LabelAtlas_zuanshi", "LabelAtlas_freeCiShu"}},
    {"scence/mainscene/taiozhansuccess.json",
     {"ImageView_chenggong", "ImageView_shibai", "ImageView_zhuan", "LabelAtlas_jiangli", "ImageView_jiangli"}},
    {"scence/mainscene/mainscene.json",
     {"LoadingBar_nengliang", "Label_gold", "Label_baoshi", "LabelAtlas_level", "ScrollView_paihang", "Panel_paihang",
      "ImageView_dongli_0", "ImageView_dongli_1", "ImageView_dongli_2", "ImageView_dongli_3", "ImageView_dongli_4",
      "ImageView_tou", "ImageView_top_touxiang", "ImageView_baoshi", "ImageView_gold", "Label_top_name", "Label_top_level",
      "LabelAtlas_top_fenshu", "LabelAtlas_top_paiming", "Button_shuxing", "Button_renwu", "Button_tiaozhan", "Button_help",
      "Button_beizhan", "Button_dongli_buy", "Button_gold_buy", "Button_set", "Button_shangcheng"}},
    {"scence/mainscene/beizhanscene.json", {"Button_begin", "Button_BeiZhanBack", "ScrollView_list"}},
    {"scence/mainscene/beizhanscene_item.json",
     {"Panel_item", "ImageView_lv", "ImageView_touxiang", "ImageView_piaoqian", "ImageView_zorgold", "Label_explain",
      "LabelAtlas_num", "ImageView_shiyong", "Button_buy", "Label_shuliang"}},
    {"scence/mainscene/paihangbang.json", {"Panel_item", "Label_name", "LabelAtlas_gold", "Label_level", "LabelAtlas_xuhao"}},
    {"scence/mainscene/loadingscene.json",
     {"Label_exp", "LoadingBar_jindutiao", "ImageView_di", "ImageView_shang", "ImageView_qingwa", "ImageView_loginscene",
      "ImageView_zhanghao", "Button_name_shaizi", "Button_name_ok"}},
    {"scence/mainscene/shangchengscene.json", {"ImageView_beijing", "Button_exit", "ScrollView_list"}},
    {"scence/mainscene/jiesuansUI.json",
     {"ImageView_beijing", "TextField_num", "Button_plus", "Button_add", "Button_sure", "Button_quxiao", "LabelAtlas_jiage",
      "ImageView_touxiang", "ImageView_biaoqian", "ImageView_baoshi", "Label_explain"}},
    {"scence/mainscene/exchange.json",
     {"ImageView_exchange", "Button_ok", "Button_cancel", "LabelAtlas_demoe", "LabelAtlas_gold"}},
    {"scence/mainscene/selectNanDu.json",
     {"Button_exit", "Button_easy", "Button_normal", "Button_hard", "ImageView_normal_suo", "ImageView_hard_suo"}},
    {"scence/mainscene/selectGuanQia.json", {"ScrollView_selectGuanQia", "Button_exit"}},
    {"scence/mainscene/selectGuanQia_item.json", {"Panel_item_selectGuanQia", "Button_one", "Button_two", "Button_three"}},
    {"scence/mainscene/jieSuoGuanQia.json", {"Button_jewelJieSuo", "Button_passJieSuo"}},
    {"scence/mainscene/tiaozhanUI.json", {"Button_exit", "ScrollView_tiaozhan"}},
    {"scence/mainscene/tiaozhan_item.json",
     {"Panel_tiaozhan_item", "Button_tiaozhan", "Button_tiaozhan_0", "Button_tiaozhan_1"}},
};

// The widget kind a name's prefix promises.
std::string kindOf(const std::string& widget)
{
    // The underscore is part of the prefix, so Label_ does not claim LabelAtlas_49 and the order
    // of the entries does not matter. The second strings must be spelled as getTypeName returns
    // them.
    static const std::pair<const char*, const char*> prefixes[] = {
        {"Button_", "button"},    {"ImageView_", "image"},       {"LabelAtlas_", "atlaslabel"},
        {"Label_", "label"},      {"LoadingBar_", "progressbar"}, {"Slider_", "slider"},
        {"Panel_", "panel"},      {"ScrollView_", "scrollview"}, {"TextField_", "textfield"}};
    for (const auto& [prefix, kind] : prefixes)
        if (widget.compare(0, std::strlen(prefix), prefix) == 0) return kind;
    // A name with none of these prefixes has no kind to compare; a new kind of widget needs its
    // entry above before its names go into kUiFiles.
    return "";
}

// Tests each name twice: that a widget has it, and that the widget's type is the one kindOf
// derives from the name. Problems are returned and not asserted, so that a test can feed in a
// wrong file and compare the wording.
Problems checkUiFile(const std::string& file, const std::vector<std::string>& widgets)
{
    ui::Widget* root = ui::UIReader::widgetFromFile(file);
    if (!root) return {file + ": does not read: " + ui::UIReader::lastError()};
    Problems p;
    for (const std::string& name : widgets) {
        // The root's own name is compared first, so a list may name it, as the one for the fixture
        // names Panel_root, without relying on findByName to look at the widget it is called on.
        ui::Widget* w = root->getName() == name ? root : root->findByName(name);
        if (!w) p.push_back(file + ": no widget \"" + name + "\"");
        else if (kindOf(name) != w->getTypeName())
            p.push_back(file + ": \"" + name + "\" is a " + w->getTypeName() + ", the game takes it for a " + kindOf(name));
    }
    return p;
}

// The object groups the game layer reads, in its reading order.
const char* const kGroups[] = {"xw", "qw", "pqy", "pqz", "fish", "rou", "dangao", "shit",
                               "zzw", "ps", "swz", "xlz", "bs", "ys", "g"};

// The animations each object group's barriers are built from.
const std::map<std::string, std::vector<std::string>> kGroupAnimations = {
    {"xw", {"xiangwei"}},      {"qw", {"qingwa"}},
    {"pqy", {"penqi"}},        {"pqz", {"penqi"}},
    {"zzw", {"cemianwangdou00"}}, {"ps", {"luoshui", "guankou", "luoshui2"}},
    {"swz", {"sawangzhu", "sawang"}}, {"xlz", {"xunluozhu"}},
    // Bubbles draw their power-up when the level is built, so any of their kind may show.
    {"bs", {"chihuozhengshu", "kuaidaowanlilai"}},
    {"ys", {"bianshenqiu", "yinshen", "shouhumuou", "wudijiasu"}},
};

// A run's level: its map, its two resource lists, and the animations the game layer adds by
// itself (companions, the old water of left-scrolling levels, timed drips and rosin).
struct Level {
    // The two lists are file names under the asset root or absolute paths, as readList takes both.
    std::string map, animations, images;
    std::vector<std::string> added;
};

// Builds 30 levels: ten plain ones from 0 to 9, nine normal, nine hard and two challenges. One
// lambda turns three name patterns and a number into paths and then works out what the game layer
// adds for that number.
std::vector<Level> allLevels()
{
    std::vector<Level> out;
    auto add = [&](const char* mapFmt, const char* listFmt, const char* jpgFmt, int n, bool challenge) {
        // Each pattern holds one %d, and the longest result, scence/normalmap9.tmx, has 21
        // characters, well within 64.
        char m[64], a[64], i[64];
        std::snprintf(m, sizeof m, mapFmt, n);
        std::snprintf(a, sizeof a, listFmt, n);
        std::snprintf(i, sizeof i, jpgFmt, n);
        Level l{m, a, i, {}};
        // Challenge levels turn when their number is even, the others from 5 on; this picks the
        // companion and decides whether the old water is needed.
        bool turned = challenge ? n % 2 == 0 : n >= 5;
        // The fast levels run without companions.
        bool fast = !challenge && (n == 4 || n == 9);
        // Outside the challenges, level 4 gets wushui alone and level 9 yudi alone, as fast levels
        // drop the companion; level 6 gets cyfshuang00 and songzhiqiu, level 7 cyfshuang00 and
        // yudi.
        if (!fast) l.added.push_back(turned ? "cyfshuang00" : "cycmhuangcang");
        if (!turned) l.added.push_back("wushui");
        if (!challenge && n == 6) l.added.push_back("songzhiqiu");
        if ((!challenge && n >= 7) || (challenge && n == 2)) l.added.push_back("yudi");
        out.push_back(l);
    };
    for (int n = 0; n <= 9; ++n) add("scence/map%d.tmx", "map%d.json", "mapjpg%d.json", n, false);
    for (int n = 1; n <= 9; ++n) add("scence/normalmap%d.tmx", "normalmap%d.json", "normaljpg%d.json", n, false);
    for (int n = 1; n <= 9; ++n) add("scence/hardmap%d.tmx", "hardmap%d.json", "hardjpg%d.json", n, false);
    for (int n = 1; n <= 2; ++n) add("scence/tiaozhan%d.tmx", "tiaozhan%d.json", "tiaozhanjpg%d.json", n, true);
    return out;
}

std::string assetPath(const std::string& rel)
{
    // An empty variable counts as unset here, so the path does not start at the root of the file
    // system.
    const char* env = std::getenv("FLYFEAST_ASSETS");
    return (env && *env ? std::string(env) : std::string("assets")) + "/" + rel;
}

// Registers an animation from its three files and plays what the game plays.
Problems checkAnimation(const AnimationNeed& need)
{
    Problems p;
    std::string folder = need.folder, name = need.name;
    std::string description = folder + name + ".ExportJson";
    // The armature can be created by name once this has registered it, so the order is fixed. A
    // failure ends the check, since the later problems would all follow from it.
    if (!ArmatureDataManager::getInstance()->addArmatureFileInfo(folder + name + "0.png", folder + name + "0.plist",
                                                                  description))
        return {description + ": does not register (with " + name + "0.png and " + name + "0.plist)"};
    Armature* a = Armature::create(name);
    if (!a) return {description + ": registers, but no armature named \"" + name + "\" comes of it"};
    ArmatureAnimation* anim = a->getAnimation();
    for (const std::string& m : need.byName)
        if (!anim->play(m)) p.push_back(name + ": no movement \"" + m + "\"");
    // The message gives the number played, not the count: with byNumber 9 and 4 movements it
    // speaks of number 8.
    if (anim->getMovementCount() < need.byNumber)
        p.push_back(name + ": the game plays movement number " + std::to_string(need.byNumber - 1) + " but it has " +
                    std::to_string(anim->getMovementCount()));
    auto data = ArmatureDataManager::getInstance()->getArmatureData(name);
    for (const std::string& m : need.waitsForEnd) {
        std::string ended;
        // The callback writes to ended by reference and is set again on each pass, because ended
        // is a new variable on each pass. It goes in before play, so that no event is missed.
        anim->setMovementEventCallFunc([&](Armature*, MovementEventType type, const std::string& id) {
            if (type == MovementEventType::Complete) ended = id;
        });
        if (!anim->play(m)) continue;
        int i = data ? data->movementIndex(m) : -1;
        // duration is in frames, so dividing by the frame rate gives seconds: 48 frames at 24 a
        // second last 2. With no data for the name it is 0, and the loop below runs for half a
        // second.
        float seconds = i >= 0 ? data->movements[i].duration / data->frameRate : 0;
        // Time is stepped by hand, so the check does not wait in real time. It stops at the event
        // or half a second past the movement's length, which leaves room for an end reported a
        // step late; a looping movement runs into that limit.
        for (float t = 0; t <= seconds + 0.5f && ended.empty(); t += Harness::kFrame) anim->update(Harness::kFrame);
        if (ended != m) p.push_back(name + ": movement \"" + m + "\" never reports its end, and the game waits for it");
    }
    // The last callback still refers to an ended that is gone with its pass, so it must be removed
    // before the armature can run again.
    anim->setMovementEventCallFunc(nullptr);
    return p;
}

// Reads a resource list the way the loading scene does: an array of objects of string members.
bool readList(const std::string& rel, Json::Value& out, Problems& p)
{
    // A path that starts with a slash is used as it stands, which lets a test pass a list from the
    // writable folder; others are looked up under the asset root.
    std::ifstream in(rel.compare(0, 1, "/") == 0 ? rel : assetPath(rel));
    if (!in) {
        p.push_back(rel + ": missing");
        return false;
    }
    Json::CharReaderBuilder b;
    std::string errors;
    // Valid JSON that is not an array is refused too. The parser then has no error to give, which
    // is why its text is added just when there is one.
    if (!Json::parseFromStream(b, in, &out, &errors) || !out.isArray()) {
        p.push_back(rel + ": not a JSON array" + (errors.empty() ? "" : ": " + errors));
        return false;
    }
    return true;
}

// Compares two sets: needed, gathered from the level's additions and the groups of its map, and
// listed, gathered from the animations its list registers. What is needed and not listed is a
// problem; the reverse is not. Missing groups, properties and pictures are noted on the way and
// the check goes on past them.
Problems checkLevel(const Level& level)
{
    Problems p;
    TMXTiledMap* map = TMXTiledMap::create(level.map);
    if (!map) return {level.map + ": does not read"};
    std::set<std::string> needed(level.added.begin(), level.added.end());
    bool hasPipes = false;
    for (const char* g : kGroups) {
        TMXObjectGroup* group = map->objectGroupNamed(g);
        if (!group) {
            p.push_back(level.map + ": no object group \"" + g + "\"");
            continue;
        }
        const std::string kind = g;
        // Kept for after the loop: a map without pipes needs no sgw layer.
        if (kind == "g") hasPipes = !group->getObjects().empty();
        // An empty group places nothing, so it needs neither properties nor animations; a missing
        // group, in contrast, is a problem even if the level has no use for it.
        if (group->getObjects().empty()) continue;
        if (kind == "fish" || kind == "rou" || kind == "dangao" || kind == "shit") {
            // atoi gives 0 for blank or non-numeric text, so this one test covers a property that
            // is blank, is not a number or is not above zero.
            if (std::atoi(group->propertyNamed("eng").c_str()) <= 0)
                p.push_back(level.map + ": food group \"" + kind + "\" gives no energy (\"eng\")");
            // Food names its animation in the map, so these four groups are not in
            // kGroupAnimations.
            std::string anim = group->propertyNamed("name");
            if (anim.empty()) p.push_back(level.map + ": food group \"" + kind + "\" names no animation (\"name\")");
            else needed.insert(anim);
            needed.insert("chishidaojishi");
        }
        // The food groups and g have no entry and add nothing here.
        auto it = kGroupAnimations.find(kind);
        if (it != kGroupAnimations.end()) needed.insert(it->second.begin(), it->second.end());
        for (const ValueMap& o : group->getObjects()) {
            // A pipe needs its size as well as its place; the other objects are checked for x and
            // y alone.
            for (const char* key : kind == "g" ? std::vector<const char*>{"x", "y", "width", "height"}
                                               : std::vector<const char*>{"x", "y"})
                if (!o.count(key)) p.push_back(level.map + ": an object of \"" + kind + "\" has no \"" + key + "\"");
        }
    }
    if (hasPipes && !map->layerNamed("sgw"))
        p.push_back(level.map + ": has pipes but no layer \"sgw\" to hide while the fly is inside");

    Json::Value anims, images;
    std::set<std::string> listed;
    // If the list does not read, listed stays empty and the last loop reports every needed
    // animation as well.
    if (readList(level.animations, anims, p)) {
        for (const Json::Value& e : anims) {
            // The keys are numbers written as strings: 1 for the picture, 2 for the sheet, 3 for
            // the description. A missing key gives an empty string, which is passed on to the
            // registration like any other.
            std::string image = e.get("1", "").asString(), plist = e.get("2", "").asString(),
                        description = e.get("3", "").asString();
            if (!ArmatureDataManager::getInstance()->addArmatureFileInfo(image, plist, description)) {
                p.push_back(level.animations + ": entry \"" + description + "\" does not register");
                // Skipping the entry leaves it out of listed, so a needed animation that does not
                // register appears twice: here and as not loaded.
                continue;
            }
            // Cuts roles/yudi/yudi.ExportJson to yudi.ExportJson and then to yudi. With no slash
            // rfind gives npos, and npos + 1 is 0, so the whole text is kept; with no dot the
            // second substr keeps it whole too.
            std::string stem = description.substr(description.rfind('/') + 1);
            listed.insert(stem.substr(0, stem.rfind('.')));
        }
    }
    if (readList(level.images, images, p))
        for (const Json::Value& e : images)
            if (!TextureCache::getInstance()->addImage(e.get("1", "").asString()))
                p.push_back(level.images + ": image \"" + e.get("1", "").asString() + "\" does not load");
    // needed is a sorted set, so these lines come in alphabetical order, which the test on the
    // forgotten animation relies on.
    for (const std::string& n : needed)
        if (!listed.count(n)) p.push_back(level.animations + ": does not load \"" + n + "\", which " + level.map + " needs");
    return p;
}

class AssetContract : public ::testing::Test {
protected:
    // gtest builds the fixture anew for each test, so each runs with a Harness of its own, set up
    // before the body and gone after it.
    Harness harness;
};

TEST_F(AssetContract, AnimationsRegisterFromTheirFilesAndPlayWhatTheGamePlays)
{
    for (const AnimationNeed& need : kAnimations) {
        Problems p = checkAnimation(need);
        EXPECT_TRUE(p.empty()) << joined(p);
    }
}

TEST_F(AssetContract, CheckNamesWhatIsMissing)
{
    // The same check on names nothing provides must fail and say which.
    Problems wrongMovement = checkAnimation({"fish", "roles/food/fish/", {"whole", "nosuchmove"}, 9, {"whole"}});
    // The texts are compared in full: rewording a message in checkAnimation, or giving fish other
    // than 4 movements, means changing these lines.
    EXPECT_EQ(joined(wrongMovement), joined({"fish: no movement \"nosuchmove\"",
                                             "fish: the game plays movement number 8 but it has 4",
                                             "fish: movement \"whole\" never reports its end, and the game waits for it"}));
    Problems noFile = checkAnimation({"nosuch", "roles/nosuch/", {}, 0, {}});
    ASSERT_EQ(noFile.size(), 1u);
    EXPECT_NE(noFile[0].find("roles/nosuch/nosuch.ExportJson"), std::string::npos) << noFile[0];
}

TEST_F(AssetContract, PicturesAndSheetFramesLoad)
{
    for (const char* file : kPictures) EXPECT_NE(Sprite::create(file), nullptr) << file << ": does not load";
    for (const auto& [sheet, frames] : kSheetFrames) {
        // Fatal, because without the sheet the frame lookups would fail for the same reason.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet << ": does not load";
        for (const std::string& f : frames)
            EXPECT_NE(SpriteFrameCache::getInstance()->spriteFrameByName(f), nullptr) << sheet << " has no frame " << f;
    }
}

TEST_F(AssetContract, UiFilesHoldTheWidgetsTheGameLooksUp)
{
    for (const auto& [file, widgets] : kUiFiles) {
        Problems p = checkUiFile(file, widgets);
        EXPECT_TRUE(p.empty()) << joined(p);
    }
    // A button where the game expects a label, and a name nothing has.
    std::string fixture = harness.writableDir() + "wrong.json";
    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before checkUiFile reads it.
    std::ofstream(fixture) << R"({"designSize": [800, 480], "root": {"type": "panel", "name": "Panel_root",
        "size": [800, 480], "children": [{"type": "button", "name": "Label_xinxi"}]}})";
    Problems wrong = checkUiFile(fixture, {"Panel_root", "Label_xinxi", "Label_nosuch"});
    EXPECT_EQ(joined(wrong), joined({fixture + ": \"Label_xinxi\" is a button, the game takes it for a label",
                                     fixture + ": no widget \"Label_nosuch\""}));
}

TEST_F(AssetContract, SoundsDecode)
{
    // SDL's dummy device mixes without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL reads the variable when audio is opened, so it has to be set before this call; it stays
    // set for the rest of the process.
    auto mixer = MixerAudioBackend::open();
    ASSERT_NE(mixer, nullptr) << "no audio device, not even the dummy driver";
    std::vector<std::string> lines;
    // The test looks at no result of the preload calls, so a bad file is noticed by what is
    // logged: any line at all fails the test.
    auto previous = setLogSink([&](const std::string& line) { lines.push_back(line); });
    for (const char* s : kSounds) mixer->preloadEffect(s);
    for (const char* s : kMusic) mixer->preloadMusic(s);
    // The sink refers to the local lines, so the former one has to be back before the test ends.
    setLogSink(previous);
    EXPECT_TRUE(lines.empty()) << joined(lines);
}

TEST_F(AssetContract, EveryLevelMapAndItsResourceListsHoldWhatTheRunReads)
{
    for (const Level& level : allLevels()) {
        Problems p = checkLevel(level);
        EXPECT_TRUE(p.empty()) << joined(p);
    }
}

TEST_F(AssetContract, LevelCheckNamesTheAnimationAListForgets)
{
    // Level 1's list without the sweet, and a timed hazard nothing loads.
    Json::Value list;
    Problems none;
    ASSERT_TRUE(readList("map1.json", list, none));
    Json::Value without(Json::arrayValue);
    for (const Json::Value& e : list)
        if (e.get("3", "").asString().find("xiangwei") == std::string::npos) without.append(e);
    // Exactly one entry must have gone, or the list under test would lack more, or less, than the
    // message below names.
    ASSERT_EQ(without.size() + 1, list.size());
    std::string fixture = harness.writableDir() + "map1.json";
    std::ofstream(fixture) << without;
    // Map 1 needs xiangwei for its xw group, and the level adds yudi. The usual additions are left
    // out, so that the list is asked for nothing else beyond the map's own needs.
    Problems p = checkLevel({"scence/map1.tmx", fixture, "mapjpg1.json", {"yudi"}});
    EXPECT_EQ(joined(p), joined({fixture + ": does not load \"xiangwei\", which scence/map1.tmx needs",
                                 fixture + ": does not load \"yudi\", which scence/map1.tmx needs"}));
}

} // namespace
