// The run's HUDs and dialogs as shipped: every widget the game looks up, and every screen fitting the
// narrowest and widest phones the way the game places it, with a picture of each for people to look at.
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Bone.h"
#include "engine/base/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIReader.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::UIReader;
using engine::ui::Widget;

// Loads the shipped screens through UIReader and checks them as trees of named widgets, as boxes
// on the screen and as saved pictures. The constant tables say which widgets must exist, which
// lists get rows, and how a screen is placed, turned and filled; the tests and helpers walk those
// tables. A layout test reads a file, places its root, fills in long texts, hangs the tree in a
// running scene and steps the harness before it measures world boxes. That order matters, because
// the boxes depend on the texts and on every parent's position.
struct NamedWidget {
    const char* file;
    const char* name;
    const char* type;
};

// The tables below name files through these constants. The row files, such as kBeiZhanRow, have no
// entry in kScreens: they are drawn inside the lists that kListRows fills.
const char* const kHud = "scence/fightUI_1/fightUI_1.json";
const char* const kHudTurned = "scence/fightUI_1/fightUI_1_1.json";
const char* const kPause = "scence/fightUI_1/pause_1/pause_1.json";
const char* const kResults = "scence/mainscene/account_1.json";
const char* const kWarn = "scence/mainscene/warn.json";
const char* const kSet = "scence/mainscene/set.json";
const char* const kQuit = "scence/mainscene/quitUI_1.json";
const char* const kHelp = "scence/mainscene/helper.json";
const char* const kRevive = "scence/mainscene/fuhuo.json";
const char* const kHub = "scence/mainscene/mainscene.json";
const char* const kBeiZhan = "scence/mainscene/beizhanscene.json";
const char* const kBeiZhanRow = "scence/mainscene/beizhanscene_item.json";
const char* const kNanDu = "scence/mainscene/selectNanDu.json";
const char* const kGuanQia = "scence/mainscene/selectGuanQia.json";
const char* const kGuanQiaRow = "scence/mainscene/selectGuanQia_item.json";
const char* const kJieSuo = "scence/mainscene/jieSuoGuanQia.json";
const char* const kTiaoZhan = "scence/mainscene/tiaozhanUI.json";
const char* const kTiaoZhanRow = "scence/mainscene/tiaozhan_item.json";
const char* const kPaiHangRow = "scence/mainscene/paihangbang.json";
const char* const kShop = "scence/mainscene/shangchengscene.json";
const char* const kShopBuy = "scence/mainscene/jiesuansUI.json";
const char* const kExchange = "scence/mainscene/exchange.json";
const char* const kLoading = "scence/mainscene/loadingscene.json";

// Every widget the game's code finds by name in these files, with the type it casts to.
const NamedWidget kNamedWidgets[] = {
    {kHud, "LabelAtlas_49", "atlaslabel"}, {kHud, "ImageView_61", "image"}, {kHud, "LabelAtlas_64", "atlaslabel"},
    {kHud, "LabelAtlas_65", "atlaslabel"}, {kHud, "LabelAtlas_85", "atlaslabel"}, {kHud, "LoadingBar_48", "progressbar"},
    {kHud, "LoadingBar_80", "progressbar"}, {kHud, "LabelAtlas_68", "atlaslabel"}, {kHud, "LabelAtlas_73", "atlaslabel"},
    {kHud, "ImageView_71", "image"}, {kHud, "Slider_74", "slider"}, {kHud, "Label_82", "label"},
    {kHud, "Button_51", "button"}, {kHud, "LabelAtlas_77", "atlaslabel"},
    {kHudTurned, "LabelAtlas_49", "atlaslabel"}, {kHudTurned, "ImageView_61", "image"},
    {kHudTurned, "LabelAtlas_64", "atlaslabel"}, {kHudTurned, "LabelAtlas_65", "atlaslabel"},
    {kHudTurned, "LabelAtlas_85", "atlaslabel"}, {kHudTurned, "LoadingBar_48", "progressbar"},
    {kHudTurned, "LoadingBar_80", "progressbar"}, {kHudTurned, "LabelAtlas_68", "atlaslabel"},
    {kHudTurned, "LabelAtlas_73", "atlaslabel"}, {kHudTurned, "ImageView_71", "image"},
    {kHudTurned, "Slider_74", "slider"}, {kHudTurned, "Label_82", "label"}, {kHudTurned, "Button_51", "button"},
    {kHudTurned, "LabelAtlas_77", "atlaslabel"},
    {kResults, "Button_back", "button"}, {kResults, "Button_share", "button"},
    {kResults, "LabelAtlas_zongpingfen", "atlaslabel"}, {kResults, "LabelAtlas_jinbi", "atlaslabel"},
    {kResults, "LabelAtlas_score", "atlaslabel"}, {kResults, "LabelAtlas_xiangwei", "atlaslabel"},
    {kResults, "LoadingBar_jindutiao", "progressbar"}, {kResults, "Label_wanchengdu", "label"},
    {kResults, "ImageView_star_0", "image"}, {kResults, "ImageView_star_1", "image"},
    {kResults, "ImageView_star_2", "image"}, {kResults, "ImageView_star_3", "image"},
    {kResults, "ImageView_star_4", "image"},
    {kPause, "Button_73", "button"}, {kPause, "Button_74", "button"}, {kPause, "ImageView_76", "image"},
    {kWarn, "Label_xinxi", "label"},
    {kSet, "Panel_207", "panel"}, {kSet, "Button_yinyue", "button"}, {kSet, "Button_yinxiao", "button"},
    {kSet, "ImageView_yinyue_kai", "image"}, {kSet, "ImageView_yinxiao_kai", "image"}, {kSet, "Button_exit", "button"},
    {kQuit, "Button_23", "button"}, {kQuit, "Button_24", "button"}, {kQuit, "ImageView_22", "image"},
    {kHelp, "Button_help_jixu", "button"}, {kHelp, "Button_help_houtui", "button"}, {kHelp, "Button_exit", "button"},
    {kHelp, "ImageView_help_exp", "image"},
    {kRevive, "ImageView_fuhuo_free", "image"}, {kRevive, "ImageView_fuhuo_buy", "image"},
    {kRevive, "LabelAtlas_zuanshi", "atlaslabel"}, {kRevive, "LabelAtlas_freeCiShu", "atlaslabel"},
    {kRevive, "Button_fuhuo_ok", "button"}, {kRevive, "Button_fuhuo_cancle", "button"},
    {kRevive, "ImageView_tishi", "image"},
    {kHub, "LoadingBar_nengliang", "progressbar"}, {kHub, "Label_gold", "label"}, {kHub, "Label_baoshi", "label"},
    {kHub, "LabelAtlas_level", "atlaslabel"}, {kHub, "ScrollView_paihang", "scrollview"}, {kHub, "Panel_paihang", "panel"},
    {kHub, "ImageView_dongli_0", "image"}, {kHub, "ImageView_dongli_1", "image"}, {kHub, "ImageView_dongli_2", "image"},
    {kHub, "ImageView_dongli_3", "image"}, {kHub, "ImageView_dongli_4", "image"}, {kHub, "ImageView_tou", "image"},
    {kHub, "ImageView_top_touxiang", "image"}, {kHub, "ImageView_baoshi", "image"}, {kHub, "ImageView_gold", "image"},
    {kHub, "Label_top_name", "label"}, {kHub, "Label_top_level", "label"}, {kHub, "LabelAtlas_top_fenshu", "atlaslabel"},
    {kHub, "LabelAtlas_top_paiming", "atlaslabel"}, {kHub, "Button_shuxing", "button"}, {kHub, "Button_renwu", "button"},
    {kHub, "Button_tiaozhan", "button"}, {kHub, "Button_help", "button"}, {kHub, "Button_beizhan", "button"},
    {kHub, "Button_dongli_buy", "button"}, {kHub, "Button_gold_buy", "button"}, {kHub, "Button_set", "button"},
    {kHub, "Button_shangcheng", "button"},
    {kBeiZhan, "Button_begin", "button"}, {kBeiZhan, "Button_BeiZhanBack", "button"},
    {kBeiZhan, "ScrollView_list", "scrollview"},
    {kBeiZhanRow, "Panel_item", "panel"}, {kBeiZhanRow, "ImageView_lv", "image"},
    {kBeiZhanRow, "ImageView_touxiang", "image"}, {kBeiZhanRow, "ImageView_piaoqian", "image"},
    {kBeiZhanRow, "ImageView_zorgold", "image"}, {kBeiZhanRow, "Label_explain", "label"},
    {kBeiZhanRow, "LabelAtlas_num", "atlaslabel"}, {kBeiZhanRow, "ImageView_shiyong", "image"},
    {kBeiZhanRow, "Button_buy", "button"}, {kBeiZhanRow, "Label_shuliang", "label"},
    {kPaiHangRow, "Panel_item", "panel"}, {kPaiHangRow, "Label_name", "label"},
    {kPaiHangRow, "LabelAtlas_gold", "atlaslabel"}, {kPaiHangRow, "Label_level", "label"},
    {kPaiHangRow, "LabelAtlas_xuhao", "atlaslabel"},
    {kShop, "ImageView_beijing", "image"}, {kShop, "Button_exit", "button"}, {kShop, "ScrollView_list", "scrollview"},
    {kShopBuy, "ImageView_beijing", "image"}, {kShopBuy, "TextField_num", "textfield"}, {kShopBuy, "Button_plus", "button"},
    {kShopBuy, "Button_add", "button"}, {kShopBuy, "Button_sure", "button"}, {kShopBuy, "Button_quxiao", "button"},
    {kShopBuy, "LabelAtlas_jiage", "atlaslabel"}, {kShopBuy, "ImageView_touxiang", "image"},
    {kShopBuy, "ImageView_biaoqian", "image"}, {kShopBuy, "ImageView_baoshi", "image"}, {kShopBuy, "Label_explain", "label"},
    {kExchange, "ImageView_exchange", "image"}, {kExchange, "Button_ok", "button"}, {kExchange, "Button_cancel", "button"},
    {kExchange, "LabelAtlas_demoe", "atlaslabel"}, {kExchange, "LabelAtlas_gold", "atlaslabel"},
    {kNanDu, "Button_exit", "button"}, {kNanDu, "Button_easy", "button"}, {kNanDu, "Button_normal", "button"},
    {kNanDu, "Button_hard", "button"}, {kNanDu, "ImageView_normal_suo", "image"}, {kNanDu, "ImageView_hard_suo", "image"},
    {kGuanQia, "ScrollView_selectGuanQia", "scrollview"}, {kGuanQia, "Button_exit", "button"},
    {kGuanQiaRow, "Panel_item_selectGuanQia", "panel"}, {kGuanQiaRow, "Button_one", "button"},
    {kGuanQiaRow, "Button_two", "button"}, {kGuanQiaRow, "Button_three", "button"},
    {kJieSuo, "Button_jewelJieSuo", "button"}, {kJieSuo, "Button_passJieSuo", "button"},
    {kTiaoZhan, "Button_exit", "button"}, {kTiaoZhan, "ScrollView_tiaozhan", "scrollview"},
    {kTiaoZhanRow, "Panel_tiaozhan_item", "panel"}, {kTiaoZhanRow, "Button_tiaozhan", "button"},
    {kTiaoZhanRow, "Button_tiaozhan_0", "button"}, {kTiaoZhanRow, "Button_tiaozhan_1", "button"},
    {kLoading, "Label_exp", "label"}, {kLoading, "LoadingBar_jindutiao", "progressbar"},
    {kLoading, "ImageView_di", "image"}, {kLoading, "ImageView_shang", "image"}, {kLoading, "ImageView_qingwa", "image"},
    {kLoading, "ImageView_loginscene", "image"}, {kLoading, "ImageView_zhanghao", "image"},
    {kLoading, "Button_name_shaizi", "button"}, {kLoading, "Button_name_ok", "button"},
};

// The lists the game fills at run time from another file: the row file goes into the named scroll view.
struct ListRow {
    // Compared by its text with the file of the screen being built, so it must be spelled as in
    // kScreens.
    const char* file;
    const char* list;
    // The file read afresh for each copy of the row.
    const char* row;
    const char* direction;  // the direction the game's list wrapper gives the scroll view
    // How many copies go into the list; an entry that leaves it out gets one.
    int rows = 1;
};
// A screen without an entry here has nothing to fill, and fillListRows reports success for it.
// kBeiZhanRow serves two lists, so a change to that row's size alters the scrolling length of
// both.
const ListRow kListRows[] = {
    {kGuanQia, "ScrollView_selectGuanQia", kGuanQiaRow, "horizontal"},
    {kTiaoZhan, "ScrollView_tiaozhan", kTiaoZhanRow, "horizontal"},
    // The wheel's row and the five props'.
    {kBeiZhan, "ScrollView_list", kBeiZhanRow, "vertical", 6},
    {kShop, "ScrollView_list", kBeiZhanRow, "vertical", 6},
    {kHub, "ScrollView_paihang", kPaiHangRow, "vertical", 4},
};

// How the game puts a file on screen: where the root goes, and the turn and scale of turned levels.
enum class Placement { Origin, Dialog, RightAnchored };
struct Screen {
    const char* file;
    // Origin leaves the root where its file puts it. Dialog moves the layer that holds the root,
    // and RightAnchored moves the root itself.
    Placement placement;
    float rotation;
    float scale;
    // Points added to the root's y after the placement has set it, so it shifts the placed
    // position instead of replacing it.
    float raise;
    // The stem of the picture's file name. It must differ between entries, since two entries with
    // the same stem would write to the same picture.
    const char* shot;
    const char* hide = nullptr;  // the game's other state of the screen: this widget hidden, `show` shown
    // Must be given whenever `hide` is: the test looks up both and stops if either is missing.
    const char* show = nullptr;
};

// One file may stand here several times, once for each way the game shows it: kRevive is checked
// straight, turned at 0.7 of its size, and in its paid state. The numbers are rotation, scale and
// raise, so the turned kPause entry reads as a quarter turn at full size, lifted by 30 points.
const Screen kScreens[] = {
    {kHud, Placement::Origin, 0, 1, 0, "hud"},
    {kHudTurned, Placement::Origin, 0, 1, 0, "hud_turned"},
    {kResults, Placement::Origin, 0, 1, 0, "results"},
    {kResults, Placement::Origin, -90, 1, 0, "results_turned"},
    {kPause, Placement::RightAnchored, 0, 1, 0, "pause"},
    {kPause, Placement::RightAnchored, -90, 1, 30, "pause_turned"},
    {kWarn, Placement::Dialog, 0, 1, 0, "warn"},
    {kSet, Placement::Dialog, 0, 1, 0, "set"},
    {kQuit, Placement::RightAnchored, 0, 1, 0, "quit"},
    {kHelp, Placement::Dialog, 0, 1, 0, "help"},
    {kRevive, Placement::Dialog, 0, 1, 0, "revive"},
    {kRevive, Placement::Dialog, -90, 0.7f, 0, "revive_turned"},
    {kRevive, Placement::Dialog, 0, 1, 0, "revive_paid", "ImageView_fuhuo_free", "ImageView_fuhuo_buy"},
    {kHub, Placement::RightAnchored, 0, 1, 0, "hub"},
    {kBeiZhan, Placement::Dialog, 0, 1, 0, "beizhan"},
    {kNanDu, Placement::Dialog, 0, 1, 0, "nandu"},
    {kGuanQia, Placement::Dialog, 0, 1, 0, "guanqia"},
    {kJieSuo, Placement::Dialog, 0, 1, 0, "jiesuo"},
    {kTiaoZhan, Placement::Dialog, 0, 1, 0, "tiaozhan"},
    {kShop, Placement::Dialog, 0, 1, 0, "shop"},
    {kShopBuy, Placement::Dialog, 0, 1, 0, "shop_buy"},
    {kExchange, Placement::Dialog, 0, 1, 0, "exchange"},
    {kLoading, Placement::RightAnchored, 0, 1, 0, "loading"},
    {kLoading, Placement::RightAnchored, 0, 1, 0, "login", "Label_exp", "ImageView_loginscene"},
};

// The longest texts the game writes into these widgets, so the fit check and the pictures show the worst case.
struct LongestText {
    // Looked up in every tree that is filled, whatever its file. A name used in several files,
    // such as LabelAtlas_gold in kExchange and kPaiHangRow, gets the same text in each, so the
    // entry has to hold the longest of them.
    const char* name;
    const char* text;
};
// Names that a tree lacks are passed over, so one table serves every screen. When a widget is
// renamed in its file, its entry here must follow, or it is measured with the text it was shipped
// with.
const LongestText kLongestTexts[] = {
    {"Label_xinxi", "暂未开放，敬请期待！ "}, {"Label_82", "100%"}, {"Label_wanchengdu", "100%"},
    {"LabelAtlas_49", "999999"}, {"LabelAtlas_68", "99999:;"}, {"LabelAtlas_77", ":;94"}, {"LabelAtlas_73", ":9999"},
    {"LabelAtlas_zongpingfen", "999999"}, {"LabelAtlas_score", "999999"}, {"LabelAtlas_jinbi", "99999"},
    {"LabelAtlas_xiangwei", "999"}, {"LabelAtlas_zuanshi", "53"},
    {"Label_gold", "999999"}, {"Label_baoshi", "99999"}, {"LabelAtlas_level", "60"}, {"Label_top_name", "六个字的名字"},
    {"Label_top_level", "lv.60"}, {"LabelAtlas_top_fenshu", "9999999"}, {"LabelAtlas_top_paiming", "999"},
    {"Label_explain", "吃饭都不疯狂,还能干点啥!干点啥!!!"}, {"Label_shuliang", "×99"}, {"LabelAtlas_num", "999"},
    {"LabelAtlas_jiage", "9999"}, {"Label_name", "六个字的名字"}, {"Label_level", "lv.60"}, {"LabelAtlas_gold", "9999999"},
    {"LabelAtlas_xuhao", "999"}, {"Label_exp", "每十分钟增加一点行动力， 你也可以使用美味奶酪砖来增加它。 "},
};

// Puts the row file into its list the way the game's list wrapper does: laid out in the list's
// direction, the scrolling area as long as the rows. False when the row or the list is missing.
bool fillListRows(const char* file, Widget* root)
{
    // The loop goes on after a match, so a file with two lists would need just two entries in
    // kListRows.
    for (const ListRow& r : kListRows) {
        // Wrapped in std::string to compare the text; two plain char pointers would be compared by
        // address.
        if (std::string(r.file) != file) continue;
        auto* list = engine::ui::findWidget<engine::ui::ScrollView>(root, r.list);
        if (!list) return false;
        const bool across = std::string(r.direction) == "horizontal";
        // The scroll direction and the layout must agree: one says which way the list moves, the
        // other which way its rows are lined up.
        list->setDirection(across ? engine::ui::ScrollDirection::Horizontal : engine::ui::ScrollDirection::Vertical);
        list->setLayoutType(across ? engine::ui::LayoutType::Horizontal : engine::ui::LayoutType::Vertical);
        float length = 0;
        for (int i = 0; i < r.rows; ++i) {
            // A new tree for every row, because a node can hang under one parent only.
            Widget* row = UIReader::widgetFromFile(r.row);
            if (!row) return false;
            list->addChild(row);
            // Adds up the side that runs along the list: six rows 100 high give a length of 600 in
            // a vertical list.
            length += across ? row->getContentSize().width : row->getContentSize().height;
        }
        const Size view = list->getContentSize();
        // The other side keeps the size of the view, so the content is longer than the list in the
        // scrolling direction alone.
        list->setInnerContainerSize(across ? Size(length, view.height) : Size(view.width, length));
        // Comes last, when the rows and the final inner size are both in place.
        list->doLayout();
    }
    return true;
}

// Works on any tree, since every lookup is checked for null before use. Rows have to be in their
// list before this call, or their labels are not there to be found.
void fillLongestTexts(Widget* root)
{
    // Bars part-filled, so the pictures show fill and track together.
    for (const char* bar : {"LoadingBar_80", "LoadingBar_jindutiao"}) {
        if (auto* b = engine::ui::findWidget<engine::ui::LoadingBar>(root, bar)) b->setPercent(60);
    }
    if (auto* s = engine::ui::findWidget<engine::ui::Slider>(root, "Slider_74")) s->setPercent(45);
    for (const LongestText& t : kLongestTexts) {
        // A name belongs either to a Label or to a LabelAtlas. Both types are tried, and the
        // lookup that finds nothing is skipped, so the table needs no type column.
        if (auto* label = engine::ui::findWidget<engine::ui::Label>(root, t.name)) label->setText(t.text);
        if (auto* atlas = engine::ui::findWidget<engine::ui::LabelAtlas>(root, t.name)) atlas->setStringValue(t.text);
    }
}

// Collects the engine's log lines while a test runs. Tests use it under the alias ShippedScreens,
// which gtest takes as the suite name.
struct Captured : ::testing::Test {
    std::vector<std::string> logLines;
    void SetUp() override
    {
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    // The sink holds a pointer to this fixture, so it has to be taken out before the fixture is
    // destroyed; a later log line would write into a dead vector.
    void TearDown() override { engine::setLogSink(nullptr); }
};

using ShippedScreens = Captured;

// Walks kNamedWidgets in order and reads a file when the file name changes, so the entries of one
// file are kept together in the table. A missing widget ends the test at once, while a wrong type
// is reported and the walk goes on.
TEST_F(ShippedScreens, EveryWidgetTheGameLooksUpIsThereWithItsType)
{
    engine::Harness harness;
    std::string lastFile;
    Widget* root = nullptr;
    for (const NamedWidget& w : kNamedWidgets) {
        if (lastFile != w.file) {
            lastFile = w.file;
            // Emptied before the load, so that the lines reported below belong to this file and
            // not to the one before.
            logLines.clear();
            root = UIReader::widgetFromFile(w.file);
            ASSERT_NE(root, nullptr) << w.file << ": " << UIReader::lastError();
            // The tree has no parent here, so this extra reference carries it over the step. The
            // autorelease below gives the reference back to the pool later rather than at once,
            // which keeps the tree alive for the lookups that follow.
            root->retain();
            harness.step();
            // Anything the engine logs while it reads the file or runs the step counts as a
            // failure, even if every widget is found. The failures are not fatal, so all the lines
            // are reported.
            for (const std::string& line : logLines) ADD_FAILURE() << w.file << ": " << line;
            root->autorelease();
        }
        const Widget* found = engine::ui::findWidgetByName(root, w.name);
        ASSERT_NE(found, nullptr) << w.file << " has no " << w.name;
        EXPECT_STREQ(found->getTypeName(), w.type) << w.file << ": " << w.name;
    }
}

// Lists the names of the touchable widgets from `w` downwards, a parent before its children.
// Visibility is not asked about, so a hidden widget that takes touches is listed too. A child that
// is not a widget is passed over together with whatever hangs below it.
void collectTouchable(const Widget* w, std::vector<std::string>& out)
{
    if (w->isTouchEnabled()) out.push_back(w->getName());
    for (const engine::Node* child : w->getChildren()) {
        if (auto* cw = dynamic_cast<const Widget*>(child)) collectTouchable(cw, out);
    }
}

// The player steers the fly with a finger anywhere on the run; a HUD widget that took touches would eat the drag.
TEST_F(ShippedScreens, HudTakesTouchesOnlyOnItsPauseButton)
{
    engine::Harness harness;
    for (const char* file : {kHud, kHudTurned}) {
        Widget* root = UIReader::widgetFromFile(file);
        ASSERT_NE(root, nullptr) << UIReader::lastError();
        std::vector<std::string> touchable;
        collectTouchable(root, touchable);
        // Compares the whole list, so an extra touchable widget fails, and so does a pause button
        // that takes no touches. The root is part of the walk: a full-screen root panel with touch
        // switched on would show up here.
        EXPECT_EQ(touchable, std::vector<std::string>{"Button_51"}) << file;
        // Stands after the last use of `root`, because nothing in this test retains the tree.
        harness.step();
    }
}

// Every drawn widget below `w`, skipping see-through panels (the root, the dimmer), which cover the screen on purpose,
// and what scrolls inside a list, which the list cuts to its own box.
void collectDrawn(Widget* w, std::vector<Widget*>& out)
{
    // Hidden widgets are collected as well, unlike in collectVisible, so both states of a screen
    // have to fit. Panel_207, which belongs to kSet, is the one panel measured like a drawn
    // widget.
    if (std::string(w->getTypeName()) != "panel" || w->getName() == "Panel_207") out.push_back(w);
    if (std::string(w->getTypeName()) == "scrollview") return;
    for (engine::Node* child : w->getChildren()) {
        if (auto* cw = dynamic_cast<Widget*>(child)) collectDrawn(cw, out);
    }
}

// Gives the upright box round a widget in world points. All four corners are converted because a
// turned widget's own bottom-left corner need not be the lowest or leftmost in the world: a widget
// 100 by 40 turned by a quarter covers 40 by 100.
engine::Rect worldBox(const Widget* w)
{
    const Size s = w->getContentSize();
    const Vec2 c[4] = {w->convertToWorldSpace(Vec2(0, 0)), w->convertToWorldSpace(Vec2(s.width, 0)),
                       w->convertToWorldSpace(Vec2(0, s.height)), w->convertToWorldSpace(Vec2(s.width, s.height))};
    // Starts from a real corner, so the box is right wherever the widget lies, also at negative
    // coordinates.
    float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Tries every entry of kScreens on three shapes of screen, 16:9, 4:3 and 20:9. A widget that
// sticks out is reported without stopping, so the pictures are still written and one run shows all
// the misfits.
TEST_F(ShippedScreens, EveryScreenFitsNarrowAndWidePhonesAndIsPictured)
{
    const std::string shots = FLYFEAST_SCREEN_SHOTS;
    // Creates missing parent folders too and does nothing if the folder exists; a real failure
    // throws and so fails the test.
    std::filesystem::create_directories(shots);
    const struct { int w, h; } frames[] = {{1280, 720}, {1024, 768}, {1600, 720}};
    for (const auto& frame : frames) {
        // A new harness for each frame, because the visible size read below depends on the frame.
        // The boxes are checked against that visible size in points, not against the frame's
        // pixels.
        engine::Harness harness(Size(float(frame.w), float(frame.h)));
        auto renderer = engine::SdlRenderer::createOffscreen(frame.w, frame.h);
        ASSERT_NE(renderer, nullptr);
        const Size visible = engine::Director::getInstance()->getVisibleSize();
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(std::string(screen.shot) + " at " + std::to_string(frame.w) + "x" + std::to_string(frame.h));
            // Every screen gets a scene of its own, so nothing from the one before is left in its
            // picture.
            engine::Scene* scene = engine::Scene::create();
            harness.runScene(scene);
            engine::Layer* holder = engine::Layer::create();
            scene->addChild(holder);
            Widget* root = UIReader::widgetFromFile(screen.file);
            ASSERT_NE(root, nullptr) << UIReader::lastError();
            // Centres a design 800 points wide. On a screen 640 points wide the holder goes to
            // -80, so 80 points are lost on either side, and the fit check below fails for a
            // widget that reaches into them.
            if (screen.placement == Placement::Dialog) holder->setPosition((visible.width - 800) / 2, 0);
            if (screen.placement == Placement::RightAnchored) root->setPosition(visible.width - 400, visible.height / 2);
            ASSERT_TRUE(fillListRows(screen.file, root)) << screen.file << ": its list or its row is missing";
            // After fillListRows, so that the labels in the rows get their texts too.
            fillLongestTexts(root);
            if (screen.hide) {
                Widget* hidden = engine::ui::findWidgetByName(root, screen.hide);
                Widget* shown = engine::ui::findWidgetByName(root, screen.show);
                ASSERT_TRUE(hidden && shown);
                hidden->setVisible(false);
                shown->setVisible(true);
            }
            root->setRotation(screen.rotation);
            root->setScale(screen.scale);
            // Added to the y that the placement or the file has set, so it must stay below the
            // setPosition call.
            root->setPositionY(root->getPositionY() + screen.raise);
            engine::ui::UILayer* group = engine::ui::UILayer::create();
            group->addWidget(root);
            holder->addChild(group);
            // The step comes before the measuring, so the boxes are taken from a tree that is in
            // the scene and has run a frame.
            harness.step();

            std::vector<Widget*> drawn;
            collectDrawn(root, drawn);
            for (const Widget* w : drawn) {
                const engine::Rect box = worldBox(w);
                // Half a point of slack takes up rounding in the float transforms, which matters
                // most for turned and scaled screens.
                EXPECT_TRUE(box.getMinX() >= -0.5f && box.getMinY() >= -0.5f && box.getMaxX() <= visible.width + 0.5f &&
                            box.getMaxY() <= visible.height + 0.5f)
                    << w->getName() << " spans (" << box.getMinX() << ", " << box.getMinY() << ")-(" << box.getMaxX()
                    << ", " << box.getMaxY() << ") of a " << visible.width << " x " << visible.height << " screen";
            }
            renderer->beginFrame(engine::Color4B(150, 200, 232, 255));
            engine::Director::getInstance()->drawScene(*renderer);
            renderer->flush();
            // For example pause_turned_1024x768.png inside the shots folder.
            const std::string path =
                shots + "/" + screen.shot + "_" + std::to_string(frame.w) + "x" + std::to_string(frame.h) + ".png";
            EXPECT_TRUE(renderer->saveImage(path)) << path;
        }
    }
}

// The comparisons are strict, so boxes that merely touch do not overlap: one that spans 0 to 10
// and one that spans 10 to 20 pass as apart.
bool overlaps(const engine::Rect& a, const engine::Rect& b)
{
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() && b.getMinY() < a.getMaxY();
}

// Sorts what the player can see into widgets that are drawn and widgets that take touches; one
// widget can be in both. It appends to the vectors without clearing them, and it goes down into
// scroll views, which collectDrawn does not.
void collectVisible(Widget* w, std::vector<Widget*>& drawn, std::vector<Widget*>& touchable)
{
    // Leaves before the children are visited, so hiding a panel takes everything inside it out of
    // both lists.
    if (!w->isVisible()) return;
    const std::string type = w->getTypeName();
    if (type != "panel" || w->getName() == "Panel_paihang") drawn.push_back(w);
    // A see-through panel that takes touches is listed here although it is missing from `drawn`.
    // Scroll views are left out.
    if (w->isTouchEnabled() && w->isEnabled() && type != "scrollview") touchable.push_back(w);
    for (engine::Node* child : w->getChildren()) {
        if (auto* cw = dynamic_cast<Widget*>(child)) collectVisible(cw, drawn, touchable);
    }
}

// The hub's screen hugs the right edge while the game centres the fly's spot, the stamina countdown and the
// preparation panel by other rules: on every phone from 4:3 to 20:9 none of them may land on the screen's widgets.
TEST_F(ShippedScreens, HubLeavesRoomForTheFlyTheCountdownAndThePreparationPanel)
{
    // In order 4:3, 5:3, 16:9 and 20:9.
    const struct { int w, h; } frames[] = {{1280, 960}, {1280, 768}, {1280, 720}, {1600, 720}};
    for (const auto& frame : frames) {
        engine::Harness harness(Size(float(frame.w), float(frame.h)));
        const Size visible = engine::Director::getInstance()->getVisibleSize();
        SCOPED_TRACE("a screen " + std::to_string(int(visible.width)) + " points wide");
        engine::Scene* scene = engine::Scene::create();
        harness.runScene(scene);
        Widget* hub = UIReader::widgetFromFile(kHub);
        Widget* panel = UIReader::widgetFromFile(kBeiZhan);
        ASSERT_TRUE(hub && panel) << UIReader::lastError();
        // The same placement as RightAnchored in the screen test; the panel's holder below follows
        // the Dialog rule.
        hub->setPosition(visible.width - 400, visible.height / 2);
        engine::Layer* panelHolder = engine::Layer::create();
        panelHolder->setPosition((visible.width - 800) / 2, 0);
        // The first pair spells out its type, and the bare braces after it take the same one.
        for (auto [node, tree] : {std::pair<engine::Node*, Widget*>{scene, hub}, {panelHolder, panel}}) {
            engine::ui::UILayer* group = engine::ui::UILayer::create();
            group->addWidget(tree);
            node->addChild(group);
        }
        scene->addChild(panelHolder);
        // The hub's leaderboard gets no rows here. collectVisible would count such rows by their
        // full boxes, including the part that the list cuts off.
        fillLongestTexts(hub);
        harness.step();

        // The backdrop is centred on the screen and never shows an edge.
        engine::Sprite* backdrop = engine::Sprite::create("scence/mainscene/beijing.jpg");
        ASSERT_NE(backdrop, nullptr);
        EXPECT_GE(backdrop->getContentSize().width, visible.width);
        EXPECT_GE(backdrop->getContentSize().height, visible.height);

        std::vector<Widget*> hubDrawn, hubTouchable;
        collectVisible(hub, hubDrawn, hubTouchable);
        // The display fly at (200, middle) at 0.51 with its name (50 points at (20, 100), up to six characters)
        // above it; the countdown ("09:10", 30 points) at the middle + 20 below the top, the max sign 30 left of it.
        const engine::Rect fly(200 - 24, visible.height / 2 - 20, 48, 40);
        // With a visible height of 480 the fly covers 220 to 260 upwards and its name 278 to 306,
        // so the two spots leave a gap of 18 between them.
        const engine::Rect name(133, visible.height / 2 + 38, 154, 28);
        // On a screen 800 points wide this is 420: the countdown spans 375 to 465 and the max sign
        // 358 to 422. These two overlap each other, which is why they are compared with the hub's
        // widgets and not with one another.
        const float countdownX = visible.width / 2 + 20;
        const engine::Rect countdown(countdownX - 45, visible.height - 44, 90, 44);
        const engine::Rect maxSign(countdownX - 30 - 32, visible.height - 41, 64, 34);
        for (const Widget* w : hubDrawn) {
            const engine::Rect box = worldBox(w);
            for (const auto& [what, spot] : {std::pair<const char*, engine::Rect>{"the fly", fly}, {"the fly's name", name},
                                             {"the countdown", countdown}, {"the max sign", maxSign}})
                EXPECT_FALSE(overlaps(box, spot)) << w->getName() << " covers " << what;
        }

        // The panel opened: the game hides the leaderboard and the hub's start button, the rest stays.
        engine::ui::findWidgetByName(hub, "Panel_paihang")->setVisible(false);
        // Both names are listed in kNamedWidgets, whose test checks that the hub has them, so the
        // results are used here without a check.
        engine::ui::findWidgetByName(hub, "Button_beizhan")->setVisible(false);
        // The collector appends, so the lists from the closed state must go first, or the widgets
        // just hidden would still be compared with the panel.
        hubDrawn.clear(), hubTouchable.clear();
        collectVisible(hub, hubDrawn, hubTouchable);
        std::vector<Widget*> panelDrawn, panelTouchable;
        collectVisible(panel, panelDrawn, panelTouchable);
        for (const Widget* p : panelDrawn) {
            const engine::Rect box = worldBox(p);
            EXPECT_FALSE(overlaps(box, fly)) << p->getName() << " covers the fly";
            // On a narrower screen the centred panel moves left, by 80 points at a width of 640,
            // while the name stays at x = 133. The name's spot is therefore kept free only from
            // 800 points up.
            if (visible.width >= 800) {
                EXPECT_FALSE(overlaps(box, name)) << p->getName() << " covers the fly's name";
            }
            for (const Widget* h : hubDrawn)
                EXPECT_FALSE(overlaps(box, worldBox(h))) << p->getName() << " runs under the hub's " << h->getName();
        }
        // Keeps the loop below from passing on an empty list: the panel has at least its start and
        // back buttons to compare.
        EXPECT_GE(panelTouchable.size(), 2u);
        // Touch areas are compared apart from the drawn boxes, because a panel can take touches
        // without being in the drawn lists.
        for (const Widget* p : panelTouchable)
            for (const Widget* h : hubTouchable)
                EXPECT_FALSE(overlaps(worldBox(p), worldBox(h))) << p->getName() << " shares its touches with " << h->getName();
    }
}

// The hub hangs its start glow and the icons' sparkles on a widget's bottom-left corner (the second glow
// 10 left and 2 up, the coin's sparkle 5 right and 2 up): each must land round the middle of its widget.
TEST_F(ShippedScreens, HubEffectsSitRoundTheWidgetsTheyAreHungOn)
{
    engine::Harness harness;
    // One effect hung on one widget, with the movement it plays and the bones to look for.
    struct Hung {
        const char* file;
        const char* widget;
        const char* armature;
        int movement;
        // Counted from the widget's bottom-left corner, since the effect becomes the widget's
        // child.
        Vec2 at;
        std::vector<std::string> bones;  // bones whose origin must lie over the widget (the ring: at its middle)
        // True asks for the bone within 1.5 points of the widget's middle; false accepts it
        // anywhere over the widget, with 6 points to spare on each side.
        bool centred;
    };
    // Each armature stands here twice with a different movement, as the same bones can sit
    // elsewhere in another movement.
    const Hung cases[] = {
        {kHub, "Button_beizhan", "beizhanxiaoguo", 0, Vec2(0, 0), {"ring"}, true},
        {kBeiZhan, "Button_begin", "beizhanxiaoguo", 1, Vec2(-10, 2), {"ring"}, true},
        {kHub, "ImageView_baoshi", "baoshixiaoguo", 0, Vec2(0, 0), {"g1", "g2", "g3"}, false},
        {kHub, "ImageView_gold", "baoshixiaoguo", 1, Vec2(5, 2), {"g1", "g2", "g3"}, false},
    };
    auto* manager = engine::ArmatureDataManager::getInstance();
    for (const Hung& c : cases) {
        SCOPED_TRACE(std::string(c.armature) + " movement " + std::to_string(c.movement) + " on " + c.widget);
        const std::string folder = std::string("scence/") + c.armature + "/" + c.armature;
        // Must come before Armature::create, which finds the armature by its name. The call is
        // repeated for the second case of an armature and has to succeed then as well.
        ASSERT_TRUE(manager->addArmatureFileInfo(folder + "0.png", folder + "0.plist", folder + ".ExportJson"));
        engine::Scene* scene = engine::Scene::create();
        harness.runScene(scene);
        Widget* root = UIReader::widgetFromFile(c.file);
        ASSERT_NE(root, nullptr) << UIReader::lastError();
        engine::ui::UILayer* group = engine::ui::UILayer::create();
        group->addWidget(root);
        scene->addChild(group);
        Widget* w = engine::ui::findWidgetByName(root, c.widget);
        engine::Armature* effect = engine::Armature::create(c.armature);
        ASSERT_TRUE(w && effect);
        effect->setPosition(c.at);
        w->addChild(effect);
        harness.step();
        ASSERT_TRUE(effect->getAnimation()->playByIndex(c.movement));
        // A second step after the movement has been started, so that the bones are measured in its
        // pose and not in the one they had before.
        harness.step();
        const engine::Rect box = worldBox(w);
        const engine::Rect bounds = manager->getArmatureData(c.armature)->bounds;
        for (const std::string& name : c.bones) {
            const engine::Bone* bone = effect->getBone(name);
            ASSERT_NE(bone, nullptr) << name;
            // The bone's own origin, expressed in the armature's space.
            const Vec2 p = bone->armatureTransform().apply(Vec2(0, 0));
            // A bone's place counts from the armature's origin, while convertToWorldSpace counts
            // from the node's corner, so the corner of the bounds is taken off first. With bounds
            // that begin at (-50, -30), a bone at (0, 0) lies at (50, 30) in the node.
            const Vec2 world = effect->convertToWorldSpace(Vec2(p.x - bounds.origin.x, p.y - bounds.origin.y));
            if (c.centred) {
                EXPECT_NEAR(world.x, box.getMidX(), 1.5f) << name;
                EXPECT_NEAR(world.y, box.getMidY(), 1.5f) << name;
            } else {
                EXPECT_TRUE(world.x >= box.getMinX() - 6 && world.x <= box.getMaxX() + 6 && world.y >= box.getMinY() - 6 &&
                            world.y <= box.getMaxY() + 6)
                    << name << " twinkles at (" << world.x << ", " << world.y << "), off its icon";
            }
        }
    }
}

} // namespace
