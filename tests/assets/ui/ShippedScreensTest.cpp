// The run's HUDs and dialogs as shipped: every widget the game looks up, and every screen fitting the
// narrowest and widest phones the way the game places it, with a picture of each for people to look at.
#include "engine/base/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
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

struct NamedWidget {
    const char* file;
    const char* name;
    const char* type;
};

const char* const kHud = "scence/fightUI_1/fightUI_1.json";
const char* const kHudTurned = "scence/fightUI_1/fightUI_1_1.json";
const char* const kPause = "scence/fightUI_1/pause_1/pause_1.json";
const char* const kResults = "scence/mainscene/account_1.json";
const char* const kWarn = "scence/mainscene/warn.json";
const char* const kSet = "scence/mainscene/set.json";
const char* const kQuit = "scence/mainscene/quitUI_1.json";
const char* const kHelp = "scence/mainscene/helper.json";
const char* const kRevive = "scence/mainscene/fuhuo.json";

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
};

// How the game puts a file on screen: where the root goes, and the turn and scale of turned levels.
enum class Placement { Origin, Dialog, RightAnchored };
struct Screen {
    const char* file;
    Placement placement;
    float rotation;
    float scale;
    float raise;
    const char* shot;
    const char* hide = nullptr;  // the game's other state of the screen: this widget hidden, `show` shown
    const char* show = nullptr;
};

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
};

// The longest texts the game writes into these widgets, so the fit check and the pictures show the worst case.
struct LongestText {
    const char* name;
    const char* text;
};
const LongestText kLongestTexts[] = {
    {"Label_xinxi", "暂未开放，敬请期待！ "}, {"Label_82", "100%"}, {"Label_wanchengdu", "100%"},
    {"LabelAtlas_49", "999999"}, {"LabelAtlas_68", "99999:;"}, {"LabelAtlas_77", ":;94"}, {"LabelAtlas_73", ":9999"},
    {"LabelAtlas_zongpingfen", "999999"}, {"LabelAtlas_score", "999999"}, {"LabelAtlas_jinbi", "99999"},
    {"LabelAtlas_xiangwei", "999"}, {"LabelAtlas_zuanshi", "53"},
};

void fillLongestTexts(Widget* root)
{
    // Bars part-filled, so the pictures show fill and track together.
    for (const char* bar : {"LoadingBar_80", "LoadingBar_jindutiao"}) {
        if (auto* b = engine::ui::findWidget<engine::ui::LoadingBar>(root, bar)) b->setPercent(60);
    }
    if (auto* s = engine::ui::findWidget<engine::ui::Slider>(root, "Slider_74")) s->setPercent(45);
    for (const LongestText& t : kLongestTexts) {
        if (auto* label = engine::ui::findWidget<engine::ui::Label>(root, t.name)) label->setText(t.text);
        if (auto* atlas = engine::ui::findWidget<engine::ui::LabelAtlas>(root, t.name)) atlas->setStringValue(t.text);
    }
}

struct Captured : ::testing::Test {
    std::vector<std::string> logLines;
    void SetUp() override
    {
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override { engine::setLogSink(nullptr); }
};

using ShippedScreens = Captured;

TEST_F(ShippedScreens, EveryWidgetTheGameLooksUpIsThereWithItsType)
{
    engine::Harness harness;
    std::string lastFile;
    Widget* root = nullptr;
    for (const NamedWidget& w : kNamedWidgets) {
        if (lastFile != w.file) {
            lastFile = w.file;
            logLines.clear();
            root = UIReader::widgetFromFile(w.file);
            ASSERT_NE(root, nullptr) << w.file << ": " << UIReader::lastError();
            root->retain();
            harness.step();
            for (const std::string& line : logLines) ADD_FAILURE() << w.file << ": " << line;
            root->autorelease();
        }
        const Widget* found = engine::ui::findWidgetByName(root, w.name);
        ASSERT_NE(found, nullptr) << w.file << " has no " << w.name;
        EXPECT_STREQ(found->getTypeName(), w.type) << w.file << ": " << w.name;
    }
}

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
        EXPECT_EQ(touchable, std::vector<std::string>{"Button_51"}) << file;
        harness.step();
    }
}

// Every drawn widget below `w`, skipping see-through panels (the root, the dimmer), which cover the screen on purpose.
void collectDrawn(Widget* w, std::vector<Widget*>& out)
{
    if (std::string(w->getTypeName()) != "panel" || w->getName() == "Panel_207") out.push_back(w);
    for (engine::Node* child : w->getChildren()) {
        if (auto* cw = dynamic_cast<Widget*>(child)) collectDrawn(cw, out);
    }
}

engine::Rect worldBox(const Widget* w)
{
    const Size s = w->getContentSize();
    const Vec2 c[4] = {w->convertToWorldSpace(Vec2(0, 0)), w->convertToWorldSpace(Vec2(s.width, 0)),
                       w->convertToWorldSpace(Vec2(0, s.height)), w->convertToWorldSpace(Vec2(s.width, s.height))};
    float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

TEST_F(ShippedScreens, EveryScreenFitsNarrowAndWidePhonesAndIsPictured)
{
    const std::string shots = FLYFEAST_SCREEN_SHOTS;
    std::filesystem::create_directories(shots);
    const struct { int w, h; } frames[] = {{1280, 720}, {1024, 768}, {1600, 720}};
    for (const auto& frame : frames) {
        engine::Harness harness(Size(float(frame.w), float(frame.h)));
        auto renderer = engine::SdlRenderer::createOffscreen(frame.w, frame.h);
        ASSERT_NE(renderer, nullptr);
        const Size visible = engine::Director::getInstance()->getVisibleSize();
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(std::string(screen.shot) + " at " + std::to_string(frame.w) + "x" + std::to_string(frame.h));
            engine::Scene* scene = engine::Scene::create();
            harness.runScene(scene);
            engine::Layer* holder = engine::Layer::create();
            scene->addChild(holder);
            Widget* root = UIReader::widgetFromFile(screen.file);
            ASSERT_NE(root, nullptr) << UIReader::lastError();
            if (screen.placement == Placement::Dialog) holder->setPosition((visible.width - 800) / 2, 0);
            if (screen.placement == Placement::RightAnchored) root->setPosition(visible.width - 400, visible.height / 2);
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
            root->setPositionY(root->getPositionY() + screen.raise);
            engine::ui::UILayer* group = engine::ui::UILayer::create();
            group->addWidget(root);
            holder->addChild(group);
            harness.step();

            std::vector<Widget*> drawn;
            collectDrawn(root, drawn);
            for (const Widget* w : drawn) {
                const engine::Rect box = worldBox(w);
                EXPECT_TRUE(box.getMinX() >= -0.5f && box.getMinY() >= -0.5f && box.getMaxX() <= visible.width + 0.5f &&
                            box.getMaxY() <= visible.height + 0.5f)
                    << w->getName() << " spans (" << box.getMinX() << ", " << box.getMinY() << ")-(" << box.getMaxX()
                    << ", " << box.getMaxY() << ") of a " << visible.width << " x " << visible.height << " screen";
            }
            renderer->beginFrame(engine::Color4B(150, 200, 232, 255));
            engine::Director::getInstance()->drawScene(*renderer);
            renderer->flush();
            const std::string path =
                shots + "/" + screen.shot + "_" + std::to_string(frame.w) + "x" + std::to_string(frame.h) + ".png";
            EXPECT_TRUE(renderer->saveImage(path)) << path;
        }
    }
}

} // namespace
