// The small dialogs: settings, warning, pause, quit and help.
#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/Language.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CMainGameScene.h"
#include "Classes/Run/CUILayer.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"

#include <cstdio>

using engine::ui::TouchEventType;
using engine::ui::Widget;

namespace {

// The tree a UI file loaded, to be placed as one piece.
Widget* treeOf(engine::ui::UILayer* group)
{
    // The checks keep front() from running on an empty list, which is undefined. A first child
    // that is no widget also gives null through the cast, so callers must test the result.
    if (!group || !group->getRootWidget() || group->getRootWidget()->getChildren().empty()) return nullptr;
    return dynamic_cast<Widget*>(group->getRootWidget()->getChildren().front());
}

// The pause and quit panels are both added under this tag; the resume button removes its panel by
// it.
constexpr int kPanelTag = 15;
// Help pictures run from "1.png" (page 0) to "7.png" (page 6).
constexpr int kLastHelpPage = 6;

} // namespace

// Takes the dialog's size from Panel_207 when that is found and sends four buttons to onClick. The
// pictures come last because __updateSetPictures finds its widgets through m_pContent, which must
// be loaded first.
void CModalDialog::__initSet()
{
    if (!__loadContent("scence/mainscene/set.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    if (engine::ui::Panel* panel = CWidgetHelper::LoadPanel(this, ui, "Panel_207"))
        setContentSize(panel->getContentSize());
    CWidgetHelper::LoadWidget(this, ui, "Button_yinyue", toucheventselector(CModalDialog::onClick));
    CWidgetHelper::LoadWidget(this, ui, "Button_yinxiao", toucheventselector(CModalDialog::onClick));
    CWidgetHelper::LoadWidget(this, ui, "Button_yuyan", toucheventselector(CModalDialog::onClick));
    CWidgetHelper::LoadWidget(this, ui, "Button_exit", toucheventselector(CModalDialog::onClick));
    addChild(ui);
    __updateSetPictures();
}

// Redraws the panel from the stored settings, so the switch methods must write a new value before
// calling it. Any non-zero setting counts as on, and a button or image that is not found is
// skipped.
void CModalDialog::__updateSetPictures()
{
    engine::ui::UILayer* ui = m_pContent.get();
    if (!ui) return;
    bool music = UtilTools::getIntegerForKey(SettingsKeys::kMusicOn) != 0;
    bool effects = UtilTools::getIntegerForKey(SettingsKeys::kEffectsOn) != 0;
    if (auto* b = dynamic_cast<engine::ui::Button*>(ui->getWidgetByName("Button_yinyue")))
        b->loadTextureNormal(music ? "scence/mainscene/yinyue.png" : "scence/mainscene/yinyueanxia.png");
    if (auto* b = dynamic_cast<engine::ui::Button*>(ui->getWidgetByName("Button_yinxiao")))
        b->loadTextureNormal(effects ? "scence/mainscene/yinxiao.png" : "scence/mainscene/yinxiaoanxia.png");
    if (auto* i = CWidgetHelper::LoadImageview(this, ui, "ImageView_yinyue_kai"))
        i->loadTexture(music ? "scence/mainscene/kai.png" : "scence/mainscene/guan.png");
    if (auto* i = CWidgetHelper::LoadImageview(this, ui, "ImageView_yinxiao_kai"))
        i->loadTexture(effects ? "scence/mainscene/kai.png" : "scence/mainscene/guan.png");
    // The button names the language it switches to, in that language, so a player who cannot
    // read the screen still finds their own.
    if (auto* b = dynamic_cast<engine::ui::Button*>(ui->getWidgetByName("Button_yuyan")))
        b->setTitleText(Language::nameOf(Language::other(Language::current())));
}

// Does nothing when choose() refuses. With a hub present the hub is rebuilt and this method
// returns at once without touching the dialog again; without one, only this dialog's pictures and
// language button are refreshed.
void CModalDialog::__onSwitchLanguage()
{
    if (!Language::choose(Language::other(Language::current()))) return;
    if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) {
        hub->rebuildInLanguage();
        return;
    }
    __updateSetPictures();
}

// Playback and the stored flag change together, and the redraw comes last because it reads the
// flag. Turning music on starts this one track and records it in MusicManager as the current one.
void CModalDialog::__onSwitchMusic()
{
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (UtilTools::getIntegerForKey(SettingsKeys::kMusicOn) != 0) {
        audio->stopBackgroundMusic();
        UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 0);
    } else {
        audio->playBackgroundMusic("music/begin_bj.ogg", true);
        MusicManager::m_cCurMusic = "music/begin_bj.ogg";
        UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 1);
    }
    __updateSetPictures();
}

void CModalDialog::__onSwitchEffects()
{
    UtilTools::setIntegerForKey(SettingsKeys::kEffectsOn, UtilTools::getIntegerForKey(SettingsKeys::kEffectsOn) != 0 ? 0 : 1);
    __updateSetPictures();
}

void CModalDialog::__initWarnUI()
{
    // The one-second close is set first so even a warning whose file is missing goes away.
    scheduleOnce(schedule_selector(CModalDialog::__closeWarn), 1.0f);
    if (!__loadContent("scence/mainscene/warn.json")) return;
    if (engine::ui::Label* label = CWidgetHelper::LoadLabel(m_pContent.get(), "Label_xinxi"))
        label->setText(Language::text(text));
    addChild(m_pContent.get());
}

void CModalDialog::__closeWarn(float)
{
    // The hub closes its topmost dialog once it keeps one; until then the warning goes alone.
    close();
}

void CModalDialog::__Pause()
{
    if (!__loadContent("scence/fightUI_1/pause_1/pause_1.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    if (Widget* tree = treeOf(ui)) {
        // The x is counted from the right edge: a visible area of 800 by 480 puts the tree at
        // (400, 240). With direction -1 it is also turned by -90 degrees and raised by 30, to y
        // 270.
        tree->setPosition(view.width - 400, view.height / 2);
        if (CGameManager::getInstance()->getDiection() == -1) {
            tree->setRotation(-90);
            tree->setPositionY(tree->getPositionY() + 30);
        }
    }
    CWidgetHelper::LoadWidget(this, ui, "Button_73", toucheventselector(CModalDialog::ButtentouchEvent));
    CWidgetHelper::LoadWidget(this, ui, "Button_74", toucheventselector(CModalDialog::ButtentouchEvent));
    if (engine::ui::ImageView* frame = CWidgetHelper::LoadImageview(this, ui, "ImageView_76"))
        setContentSize(frame->getContentSize());
    addChild(ui, 15, kPanelTag);
}

// Places its panel as __Pause does but without the turn. Both panels send their buttons to
// ButtentouchEvent, which tells them apart by name alone, so the names must differ between the two
// UI files.
void CModalDialog::__initQuit()
{
    if (!__loadContent("scence/mainscene/quitUI_1.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    if (Widget* tree = treeOf(ui)) tree->setPosition(view.width - 400, view.height / 2);
    CWidgetHelper::LoadWidget(this, ui, "Button_23", toucheventselector(CModalDialog::ButtentouchEvent));
    CWidgetHelper::LoadWidget(this, ui, "Button_24", toucheventselector(CModalDialog::ButtentouchEvent));
    if (engine::ui::ImageView* frame = CWidgetHelper::LoadImageview(this, ui, "ImageView_22"))
        setContentSize(frame->getContentSize());
    addChild(ui, 15, kPanelTag);
}

void CModalDialog::ButtentouchEvent(Widget* sender, TouchEventType type)
{
    if (!sender || type != TouchEventType::Ended) return;
    // Holds the dialog until the handler returns, because close() or leaving the run may let go of
    // the last other reference while this method is still running.
    engine::RefPtr<CModalDialog> self(this);
    engine::Director* director = engine::Director::getInstance();
    // This may refer into the sender, which a branch can destroy along with its panel, so it is
    // read only to choose the branch.
    const std::string& name = sender->getName();
    if (name == "Button_73") {
        director->resume();
        removeChildByTag(kPanelTag, true);
        close();
        if (CUILayer* hud = CGameManager::getInstance()->getUILayer()) hud->setModalDialog(nullptr);
    } else if (name == "Button_74") {
        // The game scene decides where leaving a run leads; if it cannot leave, the run stays paused here.
        CGameManager* gm = CGameManager::getInstance();
        CMainGameScene* run = gm->getMainGameScene();
        // Tried before the HUD is told anything: a missing game scene or a refusal returns with
        // the HUD's dialog pointer unchanged.
        if (!run || !run->leaveRun()) {
            engine::log("CModalDialog: the run cannot be left; the pause dialog stays");
            return;
        }
        if (CUILayer* hud = gm->getUILayer()) hud->setModalDialog(nullptr);
    } else if (name == "Button_23") {
        director->end();
    } else if (name == "Button_24") {
        close();
    }
}

// Starts at page 0 but loads no page picture itself, so the image widget keeps what the UI file
// gave it until next or back is pressed. If the widget is missing, helpImage is null, which
// __showHelpPage checks.
void CModalDialog::__helpUI()
{
    helpPage = 0;
    if (!__loadContent("scence/mainscene/helper.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    CWidgetHelper::LoadWidget(this, ui, "Button_help_jixu", toucheventselector(CModalDialog::onClick));
    CWidgetHelper::LoadWidget(this, ui, "Button_help_houtui", toucheventselector(CModalDialog::onClick));
    CWidgetHelper::LoadWidget(this, ui, "Button_exit", toucheventselector(CModalDialog::onClick));
    helpImage = CWidgetHelper::LoadImageview(this, ui, "ImageView_help_exp");
    addChild(ui);
}

void CModalDialog::__showHelpPage()
{
    if (!helpImage) return;
    char name[48];
    // Pages count from 0 and files from 1, so page 6 loads 7.png. Paths in that range are 22
    // characters long and fit the buffer.
    std::snprintf(name, sizeof name, "scence/mainscene/%d.png", helpPage + 1);
    helpImage->loadTexture(name);
}

void CModalDialog::__onHelpNext()
{
    // The last page does not wrap round: next on page 5 shows page 6, and one more press closes
    // the dialog.
    if (helpPage >= kLastHelpPage) {
        close();
        return;
    }
    ++helpPage;
    __showHelpPage();
}

void CModalDialog::__onHelpBack()
{
    // Stopping at 0 keeps the page from reaching -1, which would ask for 0.png.
    if (helpPage <= 0) return;
    --helpPage;
    __showHelpPage();
}
