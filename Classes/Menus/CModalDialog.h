// Modal dialogs over the hub and the run: the kinds, opening, stacking, touch claiming, the shared click
// dispatch, the small dialogs, the revive offer and the counting of game events for the daily tasks.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/ui/UILayer.h"

#include <string>
#include <vector>

namespace engine {
namespace ui {
class ImageView;
class Label;
class TextField;
}
} // namespace engine
namespace StructDef {
struct SHERO;
}
class CPropertyItem;
class CHeroMain;

/// The kind of a dialog; it chooses the content built when the dialog enters the stage.
enum EModalType {
    EMODAL_LOADING = 0,
    EMODAL_SHOP = 1,
    EMODAL_SHOP_BUY = 2,
    EMODAL_SHUXING = 3,
    EMODAL_SET = 4,
    EMODAL_EXCHANGE = 5,
    EMODAL_PAUSE = 7,
    EMODAL_WARN = 8,
    EMODAL_FUHUO = 9,
    EMODAL_QUIT = 10,
    EMODAL_SELECT_GUANQIA = 12,
    EMODAL_TASK = 13,
    EMODAL_TASK_LINGQU = 14,
    EMODAL_JIESUO = 15,
    EMODAL_TIAOZHAN = 16,
    EMODAL_TIAOZHAN_RESULT = 17,
    EMODAL_HELP = 18,
    EMODAL_NANDU = 19,
};

/// A dialog layer. While on the stage it claims every touch that begins, so nothing beneath it sees
/// touches; its own widgets still get theirs. Kinds without content yet build nothing.
class CModalDialog : public engine::Layer {
public:
    /// A dialog of `type` showing `text` (copied), autoreleased.
    static CModalDialog* create(EModalType type, const char* text);
    /// The depth addModalDialog adds a dialog at; the game scene keeps its HUD below it.
    static constexpr int kDepth = 10;

    /// Creates a dialog, places it at ((window width - 800) / 2, 0) and adds it to `parent` at kDepth.
    /// For the revive offer `value` is the cause of death whose picture it shows. Null without a parent.
    static CModalDialog* addModalDialog(EModalType type, engine::Node* parent, int value, const char* text);
    /// Counts `amount` of game event `event` into the day's tasks that track it and saves them.
    static void updateTask(int event, int amount);
    /// Saves a screenshot of the running scene and offers it through the host's sharer; false when either fails.
    static bool share();
    /// Gems a paid revive costs after `paidUsed` paid revives in this game.
    static int fuHuoPrice(int paidUsed);

    ~CModalDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    /// Claims every touch: nothing beneath a dialog reacts.
    bool ccTouchBegan(engine::Touch* touch) override;
    bool wouldClaimTouchAt(const engine::Vec2&) const override { return true; }
    /// Closes the topmost dialog of a stack opened outside a run.
    void keyBackClicked() override;

    virtual EModalType getModelType();
    virtual void setModelType(EModalType type);
    /// "Button_two" of the level selection.
    virtual engine::ui::Widget* getSelectTwo();
    virtual void setSelectTwo(engine::ui::Widget* button);

    /// Handler of every dialog widget but those of pause and quit.
    void onClick(engine::ui::Widget* sender, engine::ui::TouchEventType type);
    /// Handler of the pause and quit buttons.
    void ButtentouchEvent(engine::ui::Widget* sender, engine::ui::TouchEventType type);
    /// Removes the dialog (and any dialog stacked on it) from its parent.
    void close();
    /// Closes the challenge result and shows the game scene's results panel.
    void exitTiaoZhanResult(float dt);
    /// Gems a challenge level pays when it is completed; 0 for a level with no reward.
    static int tiaoZhanReward(int level);
    /// One step of the selected attribute; `dt` is 100 for the first step of a press, else a repetition.
    void ShuXingLianJia(float dt);
    /// The plus button went down (one step now, then every 0.2 s) or up (the repetition stops).
    void onShuXingPlus(bool down);
    /// The attribute the plus button raises.
    int getShuXing() const { return m_iShuXing; }

    /// The text given at creation.
    const std::string& getText() const { return text; }
    /// The widget group the content loaded, or null.
    engine::ui::UILayer* getContent() const { return m_pContent.get(); }
    /// The help page shown.
    int getHelpPage() const { return helpPage; }
    /// The cause-of-death picture of the revive offer, or null.
    engine::ui::ImageView* getTishiImage() const { return tishiImage; }

    /// Writes the held count of the shop list's row into its label.
    void updateWuPin(int row);

    /// The shop item a quantity purchase is for, -1 when none.
    static int sm_iWuPin;
    /// The quantity of a purchase; 1 whenever a dialog is initialised.
    static int sm_iNum;

private:
    CModalDialog() = default;

    // Content by kind.
    void __buildContent();
    void __initLoading();
    void __initSet();
    void __updateSetPictures();
    void __initWarnUI();
    void __closeWarn(float dt);
    void __Pause();
    void __initQuit();
    void __helpUI();
    void __showHelpPage();
    void __initFuHuoUI();
    void __showFuHuoCause(int reason);
    void __fuHuoOK(engine::ui::Widget* button);
    void __fuhuoCancle();
    void __TiaoZhanResult();

    // Attributes and level-ups.
    void __initShuXing();
    void __showShuXing(const StructDef::SHERO& hero);
    void __selectShuXing(int index);
    /// Handles the attribute dialog's buttons; false for any other name.
    bool __onShuXingClick(const std::string& name);
    void __shuXingShengJi();
    /// Whether a warning is already the topmost dialog.
    bool __warningShown();
    void __playShowFly(const char* movement);
    void __watchShowFly(float dt);

    // Daily tasks.
    void __initTask();
    void __taskLingQu();
    /// Handles the collect buttons; false for any other name.
    bool __onTaskClick(engine::ui::Widget* sender, const std::string& name);
    // The shop.
    void __initShopResource();
    void __initShopBuy();
    void __initBaoZhuanGold();
    /// Buys sm_iNum pieces of `prop` and refreshes the hub; false (with its warning) when nothing was bought.
    bool __saveWuPin(int prop, bool inGems);
    /// Handles the shop's buttons; false for any other.
    bool __onShopClick(engine::ui::Widget* sender);
    int __typedQuantity() const;
    void __exchangeGems();
    void __closeAfterWarn(float dt);

    // Choosing a game from the hub.
    void __selectENH_UI();
    void __initSelectGuanQia();
    void __jewelJieSuo();
    void __TiaoZhanUI();
    /// Handles the buttons of the choosing dialogs; false for any other name.
    bool __onSelectClick(const std::string& name);
    void __unlockChapterTwo();
    /// Prepares a normal game of `level`.
    void __initGameData(int level);
    /// Prepares and starts challenge `level`.
    void __selectTiaoZhanGuanQia(int level);
    void __startLevel(int argument);
    /// A warning over the hub (or over this dialog without a hub).
    void __warn(const char* message);
    /// Closes this dialog as the hub's topmost when it is, else on its own.
    void __closeThroughHub();

    /// Loads a UI file into this dialog's group; false (with a log line) when it has no root.
    bool __loadContent(const char* file);
    void __onSwitchMusic();
    // Shows the game in the other language: the hub and this dialog are built again in it.
    void __onSwitchLanguage();
    void __onSwitchEffects();
    void __onHelpNext();
    void __onHelpBack();
    /// Restarts the stopped run and lets it be paused again.
    void __resumeRun();

    EModalType modelType = EMODAL_LOADING;
    std::string text;
    engine::ui::Widget* selectTwo = nullptr;
    engine::RefPtr<CPropertyItem> profile;
    engine::RefPtr<CPropertyItem> shopItem;
    std::vector<engine::RefPtr<engine::ui::Widget>> wuPinLabels;
    std::vector<engine::RefPtr<engine::ui::Widget>> shuXingWidgets;
    bool ready = true;
    engine::ui::TextField* numField = nullptr;
    engine::RefPtr<engine::Node> exchangeShower;
    int helpPage = 0;
    engine::ui::ImageView* helpImage = nullptr;
    engine::ui::ImageView* tishiImage = nullptr;

    engine::RefPtr<engine::ui::UILayer> m_pContent;
    int m_iFuHuoReason = -1;
    int m_iShuXing = 0;
    CHeroMain* m_pShowFly = nullptr;
    engine::ui::ImageView* m_pCurrency = nullptr;
    engine::ui::ImageView* m_pTiShi = nullptr;
    engine::ui::Label* m_pShuoMing = nullptr;
    bool m_bBuilt = false;
};
