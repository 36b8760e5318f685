// The dialog framework: creation, opening, stacking, touch claiming, the shared click dispatch and sharing.
#include "Classes/Menus/CModalDialog.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/platform/Share.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cstdlib>

using engine::ui::TouchEventType;
using engine::ui::Widget;

int CModalDialog::sm_iWuPin = -1;
int CModalDialog::sm_iNum = 1;

namespace {

// Open dialogs in the order they entered the stage; the last is the one the back key closes.
std::vector<CModalDialog*>& openDialogs()
{
    static std::vector<CModalDialog*> dialogs;
    return dialogs;
}

} // namespace

CModalDialog* CModalDialog::create(EModalType type, const char* text)
{
    CModalDialog* dialog = new CModalDialog();
    dialog->modelType = type;
    // Copied: callers pass temporaries as often as literals.
    dialog->text = text ? text : "";
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

CModalDialog* CModalDialog::addModalDialog(EModalType type, engine::Node* parent, int value, const char* text)
{
    if (!parent) {
        engine::log("CModalDialog: dialog %d has no parent", static_cast<int>(type));
        return nullptr;
    }
    CModalDialog* dialog = create(type, text);
    if (!dialog) return nullptr;
    float width = engine::Director::getInstance()->getWinSize().width;
    // Centred on the screen, not on the parent: a dialog stacked on a dialog is not shifted twice.
    dialog->setPosition(parent->convertToNodeSpace(engine::Vec2((width - 800) / 2, 0)));
    parent->addChild(dialog, kDepth);
    if (type == EMODAL_FUHUO) {
        dialog->__showFuHuoCause(value);
        return dialog;
    }
    // Over the hub the newest dialog is the one the back key closes first.
    if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) {
        for (engine::Node* n = parent; n; n = n->getParent())
            if (n == hub) {
                hub->setModalDialog(dialog);
                break;
            }
    }
    return dialog;
}

CModalDialog::~CModalDialog()
{
    auto& open = openDialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

bool CModalDialog::init()
{
    if (!engine::Layer::init()) return false;
    sm_iNum = 1;
    wuPinLabels.clear();
    shuXingWidgets.clear();
    setKeypadEnabled(true);
    // Through the clock seam: a headless run or a test sees its own fixed time, so a dialog
    // opened mid-run does not make the rest of the run depend on the wall clock.
    engine::Random::srand48(static_cast<long>(engine::Clock::now()));
    return true;
}

void CModalDialog::onEnter()
{
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    engine::Layer::onEnter();
    openDialogs().push_back(this);
    // Built once: a stopped and restarted parent must not load the content twice.
    if (!m_bBuilt) {
        m_bBuilt = true;
        __buildContent();
    }
}

void CModalDialog::onExit()
{
    auto& open = openDialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    // A closed dialog never stays the hub's topmost, however it was closed.
    if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) hub->dialogClosed(this);
    engine::Layer::onExit();
}

bool CModalDialog::ccTouchBegan(engine::Touch*)
{
    return true;
}

void CModalDialog::keyBackClicked()
{
    // Over a run the game scene owns the back key; in the hub the hub closes from its pointer.
    if (modelType == EMODAL_PAUSE || modelType == EMODAL_FUHUO || modelType == EMODAL_LOADING ||
        modelType == EMODAL_TIAOZHAN_RESULT)
        return;
    if (CGameManager::getInstance()->getMainMenuScene()) return;
    auto& open = openDialogs();
    if (open.empty() || open.back() != this) return;
    close();
}

EModalType CModalDialog::getModelType()
{
    return modelType;
}
void CModalDialog::setModelType(EModalType type)
{
    modelType = type;
}
Widget* CModalDialog::getSelectTwo()
{
    return selectTwo;
}
void CModalDialog::setSelectTwo(Widget* button)
{
    selectTwo = button;
}

void CModalDialog::close()
{
    if (getParent()) removeFromParentAndCleanup(true);
}

bool CModalDialog::__loadContent(const char* file)
{
    engine::ui::UILayer* group = CWidgetHelper::LoadUIFromJson(file);
    if (!group) return false;
    m_pContent.reset(group);
    if (!group->getRootWidget() || group->getRootWidget()->getChildren().empty()) {
        engine::log("CModalDialog: %s has no widgets", file);
        return false;
    }
    return true;
}

void CModalDialog::__buildContent()
{
    switch (modelType) {
    case EMODAL_LOADING:
        __initLoading();
        break;
    case EMODAL_SHOP:
        __initShopResource();
        break;
    case EMODAL_SHOP_BUY:
        __initShopBuy();
        break;
    case EMODAL_EXCHANGE:
        __initBaoZhuanGold();
        break;
    case EMODAL_SET:
        __initSet();
        break;
    case EMODAL_PAUSE:
        __Pause();
        break;
    case EMODAL_WARN:
        __initWarnUI();
        break;
    case EMODAL_FUHUO:
        __initFuHuoUI();
        break;
    case EMODAL_QUIT:
        __initQuit();
        break;
    case EMODAL_HELP:
        __helpUI();
        break;
    case EMODAL_TIAOZHAN_RESULT:
        __TiaoZhanResult();
        break;
    case EMODAL_NANDU:
        __selectENH_UI();
        break;
    case EMODAL_SELECT_GUANQIA:
        __initSelectGuanQia();
        break;
    case EMODAL_JIESUO:
        __jewelJieSuo();
        break;
    case EMODAL_TIAOZHAN:
        __TiaoZhanUI();
        break;
    case EMODAL_SHUXING:
        __initShuXing();
        break;
    case EMODAL_TASK:
        __initTask();
        break;
    case EMODAL_TASK_LINGQU:
        __taskLingQu();
        break;
    // The hub's larger kinds bring their content with the hub.
    default:
        break;
    }
}

void CModalDialog::__initLoading()
{
    engine::Sprite* sprite = engine::Sprite::create("loading.png");
    if (!sprite) {
        engine::log("CModalDialog: loading.png is missing");
        return;
    }
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    sprite->setPosition(origin.x + view.width / 2, origin.y + view.height / 2);
    addChild(sprite, -1);
    setContentSize(sprite->getContentSize());
}

void CModalDialog::onClick(Widget* sender, TouchEventType type)
{
    if (!sender) return;
    // Keeps the dialog and the button alive while a handler removes them.
    engine::RefPtr<CModalDialog> self(this);
    engine::RefPtr<Widget> button(sender);
    // No second press while the first is handled.
    sender->setTouchEnabled(false);
    if (sender->getName() == "Button_jia" && modelType == EMODAL_SHUXING &&
        (type == TouchEventType::Began || type == TouchEventType::Cancelled))
        onShuXingPlus(type == TouchEventType::Began);
    if (type == TouchEventType::Ended) {
        MusicManager::playEffect("music/anniu.ogg");
        const std::string& name = sender->getName();
        if (name == "Button_exit") {
            // The attribute dialog saved each step and level-up as it was made.
            __closeThroughHub();
        } else if (__onSelectClick(name) || __onShuXingClick(name) || __onTaskClick(sender, name) ||
                   __onShopClick(sender)) {
        } else if (name == "Button_yinyue") {
            __onSwitchMusic();
        } else if (name == "Button_yinxiao") {
            __onSwitchEffects();
        } else if (name == "Button_yuyan") {
            __onSwitchLanguage();
        } else if (name == "Button_help_jixu") {
            __onHelpNext();
        } else if (name == "Button_help_houtui") {
            __onHelpBack();
        } else if (name == "Button_fuhuo_ok") {
            __fuHuoOK(sender);
        } else if (name == "Button_fuhuo_cancle") {
            __fuhuoCancle();
        }
    }
    sender->setTouchEnabled(true);
}

bool CModalDialog::share()
{
    // A relative name lands in the writable folder, where the app's sharing looks.
    if (!engine::RenderTexture::saveScene("screenshot.jpg")) {
        engine::log("Share: ScreenShots Failed!");
        return false;
    }
    return engine::Share::share("screenshot.jpg", "");
}
