// Every screen in English: switching in the settings rebuilds the hub, and no dialog, HUD or panel keeps a Chinese
// text or picture with words (names aside) or cuts a text off.
#include "tests/Classes/Menus/PressButton.h"
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrier.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/Language.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Network/CLoadingScene.h"
#include "Classes/Network/NetConnect.h"
#include "Classes/Run/AppDelegate.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Localization.h"
#include "engine/platform/Random.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PictureNode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using menustest::press;

using engine::RefPtr;
using engine::ui::TouchEventType;
using engine::ui::Widget;

// Labels that show a player's or the server's name, which are never translated.
const std::set<std::string> kNameLabels = {"Label_top_name", "Label_name"};

// Whether the UTF-8 text holds a Chinese character or full-width sign.
bool hasChinese(const std::string& s)
{
    // Steps from lead byte to lead byte, so the tail bytes of one character are not read as a new
    // one. A stray tail byte (0x80 to 0xBF) counts as length 2, so the index still moves on and
    // the loop ends on malformed text.
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Only three-byte sequences are decoded, since the ranges tested below all lie in U+0800
        // to U+FFFF. The bound keeps a character cut off at the end of the string from being read
        // past it.
        if (len == 3 && i + 2 < s.size()) {
            // Four bits come from the lead byte and six from each tail byte. For 属, the bytes E5
            // B1 9E give 0x5000 + 0xC40 + 0x1E = 0x5C5E, which falls in the first range.
            unsigned cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF00 && cp <= 0xFFEF))
                return true;
        }
        i += static_cast<std::size_t>(len);
    }
    return false;
}

// What an English player would find wrong on a screen: Chinese words, pictures drawn with Chinese words, cut texts.
struct ScreenFaults {
    std::vector<std::string> faults;
    // Both counts rise whether or not a fault is found, so a test can tell a clean screen from one
    // where nothing was looked at.
    int texts = 0;
    int pictures = 0;

    // Judges a picture by its texture's key, which is used as a file path: a key outside en/ is a
    // fault only when the same path exists under en/. A picture without words needs no twin and
    // passes.
    void picture(const engine::Sprite* sprite, const std::string& where)
    {
        if (!sprite || !sprite->getTexture()) return;
        const std::string& key = sprite->getTexture()->getKey();
        // Textures with this prefix are left out before the count, so they neither raise the
        // number of pictures nor get looked up as files.
        if (key.rfind("label:", 0) == 0) return;
        ++pictures;
        // A picture with an English twin must have been loaded as the twin.
        if (key.rfind("en/", 0) != 0 && engine::FileUtils::getInstance().isFileExist("en/" + key))
            faults.push_back(where + ": the Chinese picture " + key);
    }

    // The name flag lifts only the Chinese check; a name that does not fit is still a fault.
    // Hidden text is still checked for Chinese, because it may be shown later, while cutting off
    // counts only for text on view. Pass null for drawn when the caller measures the fit itself,
    // as walk() does for button titles.
    void text(const std::string& shown, const engine::Label* drawn, bool name, bool visible, const std::string& where)
    {
        ++texts;
        if (!name && hasChinese(shown)) faults.push_back(where + ": Chinese text \"" + shown + "\"");
        if (visible && drawn && drawn->isClipped())
            faults.push_back(where + ": \"" + shown + "\" is cut off by its " +
                             std::to_string(drawn->getDimensions().width) + " x " +
                             std::to_string(drawn->getDimensions().height) + " area");
    }

    // Goes through the tree depth first and sorts each node by its type. The path grows with the
    // node names, so a fault says where on the screen it sits.
    void walk(engine::Node* node, const std::string& path, bool visible)
    {
        const std::string where = path + "/" + (node->getName().empty() ? "?" : node->getName());
        // A node under a hidden parent counts as hidden even if its own flag is set, so the flag
        // is handed down with the recursion.
        visible = visible && node->isVisible();
        if (auto* label = dynamic_cast<engine::ui::Label*>(node)) {
            text(label->getStringValue(), label->getTextRenderer(), kNameLabels.count(label->getName()) != 0, visible,
                 where);
            return; // its drawn text is checked with it
        }
        // Remembered so that the loop over the children can leave it out; otherwise a button's
        // title would be counted and checked a second time as a plain label.
        const engine::Label* title = nullptr;
        if (auto* button = dynamic_cast<engine::ui::Button*>(node)) {
            title = button->getTitleRenderer();
            if (!button->getTitleText().empty()) {
                // The language button names the other language in that language.
                text(button->getTitleText(), nullptr, button->getName() == "Button_yuyan", visible, where);
                // Titles are measured against the button's width rather than by clipping. The half
                // pixel absorbs rounding in the measured text size.
                if (visible && title && title->getTextSize().width > button->getContentSize().width + 0.5f)
                    faults.push_back(where + ": the title \"" + button->getTitleText() + "\" is wider than its button");
            }
        } else if (auto* plain = dynamic_cast<engine::Label*>(node)) {
            text(plain->getString(), plain, false, visible, where);
            return;
        }
        if (auto* pic = dynamic_cast<engine::ui::PictureNode*>(node)) picture(pic->getSource(), where);
        if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) picture(sprite, where);
        for (engine::Node* child : node->getChildren())
            if (child != title) walk(child, where, visible); // a title is checked with its button
    }

    // Each fault starts with a line break, so the list reads well after a prefix such as "the
    // hub:" in a failure message.
    std::string report() const
    {
        std::string out;
        for (const std::string& f : faults) out += "\n  " + f;
        return out;
    }
};

// A null root gives no faults and zero counts, the same as an empty screen. That is why callers
// pair the empty fault list with a count or with an assertion that the node exists.
ScreenFaults inspect(engine::Node* root)
{
    ScreenFaults f;
    if (root) f.walk(root, "", true);
    return f;
}

// Hub tests that start from the same settings. The chosen language, the game manager and
// inbacktime live outside the fixture, so they have to be put back by hand between tests.
struct LanguageHubTest : ::testing::Test {
    engine::Harness harness;

    void SetUp() override
    {
        // The recording backend keeps a list of the sounds asked for, which the settings test
        // reads to see that the music did not restart.
        engine::AudioEngine::getInstance()->useRecordingBackend();
        UtilTools::setIntegerForKey(SettingsKeys::kEffectsOn, 1);
        // A Latin name, so the hub's name plate needs no exemption.
        UtilTools::setStringForKey(SettingsKeys::kName, "Tester");
        inbacktime = 0;
    }
    void TearDown() override
    {
        // An empty scene takes the hub off the stage, and the two frames let it go before the
        // manager's hero pointer is cleared.
        harness.runScene(engine::Scene::create());
        harness.step(2);
        CGameManager::getInstance()->setHeroMain(nullptr);
        // Other tests compare Chinese texts literally, so English must not leak into them.
        Language::choose(Language::kChinese);
    }

    // The scene is only the wrapper; the hub itself is fetched from the game manager, so it must
    // have registered there by the time the two frames are over.
    CMainMenuScene* openHub()
    {
        harness.runScene(CMainMenuScene::scene());
        harness.step(2);
        return CGameManager::getInstance()->getMainMenuScene();
    }

    // The dialog on top of the hub.
    static CModalDialog* topDialog(engine::Node* parent)
    {
        // The last match wins, taking later children to lie on top. Only direct children are
        // looked at, so a dialog opened on another dialog is not found here.
        CModalDialog* top = nullptr;
        for (engine::Node* child : parent->getChildren())
            if (auto* d = dynamic_cast<CModalDialog*>(child)) top = d;
        return top;
    }
    engine::Node* stage() const { return engine::Director::getInstance()->getRunningScene(); }
};

TEST_F(LanguageHubTest, TheSettingsButtonSwitchesEverythingAtOnceKeepsTheProfileAndIsRemembered)
{
    RefPtr<CPropertyItem> item(CPropertyItem::create());
    // The profile is read before the gems are changed, so that saving writes the other fields back
    // as they were.
    CDataTools::getRoleData(item.get());
    item->m_uProperty.pHero->jewel = 77;
    ASSERT_TRUE(CDataTools::saveRoleDatas(item.get()));

    CMainMenuScene* chinese = openHub();
    ASSERT_NE(chinese, nullptr);
    // A first hub of the day draws the tasks and badges the task button; the switch keeps that.
    auto taskBadges = [](CMainMenuScene* hub) {
        Widget* button = hub->getMainUI() ? hub->getMainUI()->getWidgetByName("Button_renwu") : nullptr;
        int n = 0;
        // A missing button gives an empty list and so a count of 0, which the assertion below then
        // reports instead of a crash.
        for (engine::Node* child : button ? button->getChildren() : std::vector<engine::Node*>())
            if (auto* s = dynamic_cast<engine::Sprite*>(child);
                s && s->getTexture() && s->getTexture()->getKey() == "scence/mainscene/new.png")
                ++n;
        return n;
    };
    // Pinned to 1 first, because the comparison after the switch would also hold for 0 and 0.
    const int badges = taskBadges(chinese);
    ASSERT_EQ(badges, 1) << "the day's tasks are new";
    // This also tests the inspection itself: if it found nothing on a Chinese hub, its silence on
    // the English one would prove nothing.
    EXPECT_FALSE(inspect(stage()).faults.empty()) << "the Chinese hub must show Chinese";
    CModalDialog* settings = chinese->addModalDialog(EMODAL_SET, engine::Vec2(), "");
    harness.step(1);
    ASSERT_NE(settings->getContent()->getWidgetByName("Button_yuyan"), nullptr);
    auto* button = dynamic_cast<engine::ui::Button*>(settings->getContent()->getWidgetByName("Button_yuyan"));
    EXPECT_EQ(button->getTitleText(), "English");

    // Music has to be on for a restart to be possible at all, and the record is cleared afterwards
    // so that it holds just what the switch causes.
    UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 1);
    engine::AudioEngine::getInstance()->clearRecorded();
    press(settings, "Button_yuyan");
    harness.step(2);
    for (const auto& e : engine::AudioEngine::getInstance()->recorded())
        EXPECT_NE(e.action, "playMusic") << "the music went on playing, it did not start again";
    // Fetched again because the switch replaces the hub. From here on the old pointers, chinese,
    // settings and button, must not be followed; chinese is only compared.
    CMainMenuScene* english = CGameManager::getInstance()->getMainMenuScene();
    ASSERT_NE(english, nullptr);
    EXPECT_NE(english, chinese) << "the hub is built again in English";
    CModalDialog* reopened = topDialog(english);
    ASSERT_NE(reopened, nullptr) << "the settings stay open";
    EXPECT_EQ(reopened->getModelType(), EMODAL_SET);
    // Taken from the running scene, so the reopened settings dialog is inspected together with the
    // hub under it.
    ScreenFaults f = inspect(stage());
    EXPECT_TRUE(f.faults.empty()) << f.report();
    EXPECT_GT(f.texts, 10);
    EXPECT_EQ(Language::stored(), "en");
    EXPECT_EQ(UtilTools::getStringForKey(SettingsKeys::kName), "Tester");
    // Read back from the save rather than from memory: the 77 gems must have survived the rebuild.
    CDataTools::getRoleData(item.get());
    EXPECT_EQ(item->m_uProperty.pHero->jewel.getValue(), 77);
    // Leaving a hub sets this flag and entering one clears it. With two hubs changing places, the
    // old one's exit must not have the last word.
    EXPECT_FALSE(isfirst) << "a hub is showing";
    EXPECT_EQ(taskBadges(english), badges);

    // And back: the same button, now named in Chinese.
    press(reopened, "Button_yuyan");
    harness.step(2);
    EXPECT_EQ(Language::current(), "zh");
    EXPECT_EQ(Language::stored(), "zh");
    EXPECT_FALSE(inspect(stage()).faults.empty());
}

TEST_F(LanguageHubTest, EveryHubDialogInEnglishShowsNoChineseAndCutsNothingOff)
{
    // The game's own name for a player with none is shown in English; the save keeps it as it is.
    UtilTools::setStringForKey(SettingsKeys::kName, NetConnect::kAnonymousName);
    // Chosen before the hub is built, so its widgets are made in English from the start and no
    // switch is involved.
    ASSERT_TRUE(Language::choose(Language::kEnglish));
    CMainMenuScene* hub = openHub();
    ASSERT_NE(hub, nullptr);
    {
        ScreenFaults f = inspect(stage());
        EXPECT_TRUE(f.faults.empty()) << "the hub:" << f.report();
        EXPECT_GT(f.pictures, 10);
    }
    // Read after the hub has been shown, to prove that translating the name for display did not
    // write the translation into the save.
    EXPECT_EQ(UtilTools::getStringForKey(SettingsKeys::kName), NetConnect::kAnonymousName);
    EXPECT_EQ(NetConnect::shownOwnName(NetConnect::kAnonymousName), "Anonymous");
    EXPECT_EQ(NetConnect::shownOwnName("属性"), "属性") << "a name a player typed is never translated";
    press(hub, "Button_beizhan");
    harness.step(2);
    {
        ScreenFaults f = inspect(stage());
        EXPECT_TRUE(f.faults.empty()) << "the preparation panel:" << f.report();
    }
    // Goes back to the plain hub, so the dialogs below open over the same state.
    press(hub, "Button_BeiZhanBack");
    harness.step(2);

    // The two warnings are handed over in Chinese, as game code does, and the dialog has to turn
    // them into English. Their trailing space is part of the text, so keep it when editing.
    const struct {
        EModalType type;
        const char* text;
        const char* name;
    } dialogs[] = {
        {EMODAL_SET, "", "settings"},
        {EMODAL_QUIT, "", "quit"},
        {EMODAL_HELP, "", "help"},
        {EMODAL_NANDU, "", "difficulty"},
        {EMODAL_SELECT_GUANQIA, "", "levels"},
        {EMODAL_JIESUO, "", "unlock"},
        {EMODAL_TIAOZHAN, "", "challenges"},
        {EMODAL_SHUXING, "", "attributes"},
        {EMODAL_TASK, "", "tasks"},
        {EMODAL_TASK_LINGQU, "", "task reward"},
        {EMODAL_SHOP, "", "shop"},
        {EMODAL_SHOP_BUY, "", "purchase"},
        {EMODAL_EXCHANGE, "", "exchange"},
        {EMODAL_WARN, "属性已达到最大值 ", "warning"},
        {EMODAL_WARN, "通过困难难度后开启 ", "lock warning"},
    };
    for (const auto& d : dialogs) {
        // The reference keeps the dialog valid until the end of the pass, even after it has been
        // closed and taken off the hub.
        RefPtr<CModalDialog> dialog(hub->addModalDialog(d.type, engine::Vec2(), d.text));
        ASSERT_TRUE(dialog) << d.name;
        harness.step(2);
        // Only the dialog is walked here; the hub behind it was inspected above, so a fault is
        // blamed on the right screen.
        ScreenFaults f = inspect(dialog.get());
        EXPECT_TRUE(f.faults.empty()) << d.name << ":" << f.report();
        EXPECT_GT(f.texts + f.pictures, 0) << d.name << " showed nothing";
        if (d.type == EMODAL_HELP) {
            // Every page of the help.
            for (int page = 0; page < 7; ++page) {
                // The page shown on opening was already inspected above, so the button is pressed
                // before each check and the number in the message counts presses.
                press(dialog.get(), "Button_help_jixu");
                harness.step(1);
                ScreenFaults p = inspect(dialog.get());
                EXPECT_TRUE(p.faults.empty()) << "help page " << page + 1 << ":" << p.report();
            }
        }
        // Closed before the next one opens, so the dialogs do not pile up on the hub.
        dialog->close();
        harness.step(1);
    }
}

TEST_F(LanguageHubTest, TheLoadingScreenShowsEveryTipInEnglishUncut)
{
    ASSERT_TRUE(Language::choose(Language::kEnglish));
    NetConnect::setBaseUrl("");
    // A set, so a tip that came up twice would count once; reaching 9 at the end proves that the
    // nine scripted draws led to nine different tips.
    std::set<std::string> shown;
    for (long tip = 0; tip < 9; ++tip) {
        // Every draw the screen makes picks this tip.
        engine::Random::scriptDraws(std::vector<long>(64, tip));
        engine::Scene* scene = CLoadingScene::scene();
        ASSERT_NE(scene, nullptr);
        harness.runScene(scene);
        auto* loading = dynamic_cast<CLoadingScene*>(scene->getChildren().front());
        ASSERT_NE(loading, nullptr);
        // Holds the screen while its ticks are polled, so it can still be read should it leave the
        // stage on its own.
        RefPtr<CLoadingScene> held(loading);
        // Waits for 50 ticks of the screen's own counter; the cap of 400 frames keeps a stalled
        // screen from hanging the test.
        for (int frame = 0; frame < 400 && loading->getTickCount() < 50; ++frame) harness.step();
        // The script is global, so it is dropped as soon as the tip is settled.
        engine::Random::clearScript();
        shown.insert(loading->getTipText());
        ScreenFaults f = inspect(loading);
        EXPECT_TRUE(f.faults.empty()) << "tip " << tip << ":" << f.report();
        harness.runScene(engine::Scene::create());
        harness.step(2);
    }
    EXPECT_EQ(shown.size(), 9u);
    for (const std::string& tip : shown) EXPECT_FALSE(hasChinese(tip)) << tip;
}

// A run set up in English. The language is chosen after the base set-up but before startRun(),
// because the HUD is built then.
struct LanguageRunTest : flytest::FlyWorld {
    void SetUp() override
    {
        FlyWorld::SetUp();
        ASSERT_TRUE(Language::choose(Language::kEnglish));
    }
    void TearDown() override
    {
        // A test may end with the director still paused, as the turned HUD's does after its pause
        // dialog, so it is resumed before the base cleans up.
        engine::Director::getInstance()->resume();
        FlyWorld::TearDown();
        Language::choose(Language::kChinese);
    }
};

TEST_F(LanguageRunTest, TheHudPauseReviveAndResultsInEnglishShowNoChineseAndCutNothingOff)
{
    // Set before the run starts: the result dialog looked for further down belongs to challenges.
    CGameManager::getInstance()->setIsChanllengeLevel(true);
    startRun(flytest::kEmptyMap);
    ScreenFaults hudFaults = inspect(hud());
    EXPECT_TRUE(hudFaults.faults.empty()) << "the HUD:" << hudFaults.report();
    EXPECT_GT(hudFaults.pictures, 3);

    RefPtr<CModalDialog> pause(CModalDialog::addModalDialog(EMODAL_PAUSE, gameScene(), 0, ""));
    harness.step(1);
    ScreenFaults p = inspect(pause.get());
    EXPECT_TRUE(p.faults.empty()) << "pause:" << p.report();
    pause->close();
    // Resumed by hand after the pause dialog is closed, so that the following frames run the game
    // again.
    engine::Director::getInstance()->resume();
    harness.step(1);

    RefPtr<CModalDialog> revive(CModalDialog::addModalDialog(EMODAL_FUHUO, gameScene(), 4, ""));
    harness.step(1);
    ScreenFaults r = inspect(revive.get());
    EXPECT_TRUE(r.faults.empty()) << "revive:" << r.report();

    // Giving up a challenge shows its result, then the results panel.
    RefPtr<Widget> cancel(Widget::create());
    // No real button is tapped: the dialog gets a bare widget carrying the button's name. The odd
    // spelling must match the one the dialog compares with.
    cancel->setName("Button_fuhuo_cancle");
    revive->onClick(cancel.get(), TouchEventType::Ended);
    harness.step(1);
    for (engine::Node* child : gameScene()->getChildren()) {
        if (auto* d = dynamic_cast<CModalDialog*>(child); d && d->getModelType() == EMODAL_TIAOZHAN_RESULT) {
            ScreenFaults c = inspect(d);
            EXPECT_TRUE(c.faults.empty()) << "challenge result:" << c.report();
        }
    }
    // Gives the challenge result time to pass on to the results panel, which the next line
    // requires.
    harness.stepSeconds(2.2f);
    ASSERT_NE(gameScene()->getAccountsPanel(), nullptr);
    ScreenFaults a = inspect(gameScene()->getAccountsPanel());
    EXPECT_TRUE(a.faults.empty()) << "results:" << a.report();
}

} // namespace

namespace {

TEST_F(LanguageRunTest, TheTurnedHudInEnglishShowsNoChineseAndCutsNothingOff)
{
    // Set before the run starts, so that the HUD is laid out turned from the beginning.
    CGameManager::getInstance()->setDiection(-1);
    startRun(flytest::kEmptyMap);
    ScreenFaults f = inspect(hud());
    EXPECT_TRUE(f.faults.empty()) << "the turned HUD:" << f.report();
    EXPECT_GT(f.texts, 3);
    RefPtr<CModalDialog> pause(CModalDialog::addModalDialog(EMODAL_PAUSE, gameScene(), 0, ""));
    harness.step(1);
    ScreenFaults p = inspect(pause.get());
    EXPECT_TRUE(p.faults.empty()) << "the turned pause:" << p.report();
    pause->close();
}

// A run as a new player gets it: level 0 is stored and the tutorial is marked as not yet done.
struct LanguageTutorialTest : LanguageRunTest {
    void SetUp() override
    {
        LanguageRunTest::SetUp();
        UtilTools::setIntegerForKey("nl", 0);
        UtilTools::setIntegerForKey("test", 0);
    }
};

TEST_F(LanguageTutorialTest, EveryTutorialPageInEnglishShowsItsEnglishPictures)
{
    startRun();
    std::set<std::string> pages;
    // Ends when the run is over, when the way is flown, or after 3600 passes. A pass can take
    // several frames, so the cap bounds passes, not game time.
    for (int frame = 0; frame < 60 * 60 && gameScene()->getOverCount() == 0 && layer()->getRunPercent() < 1.0f;
         ++frame) {
        // Filled up on each pass so that the hero does not die before the later pages have come.
        setLefe(static_cast<float>(hero->getProperty().maxLefe));
        if (layer()->isWaitingForTutorialFood()) {
            harness.step(5);
            // The tutorial waits until its food is eaten, so the hero is put right on it. If the
            // food is not there yet, the next pass tries again.
            if (CBarrier* food = layer()->getNewNPC()) hero->setPosition(food->getPosition());
            continue;
        }
        if (layer()->isTutorialPageOpen()) {
            // A copy, because the name changes when the next page opens and the loop below
            // compares against the old one.
            const std::string key = layer()->getNewNPCName();
            pages.insert(key);
            harness.step(2);
            // Each picture of a page, as the player taps through them.
            while (layer()->isTutorialPageOpen() && layer()->getNewNPCName() == key) {
                // Each tap moves on one picture. When the key changes, the loop ends and the outer
                // pass records the new page under its own name.
                ScreenFaults f = inspect(layer());
                EXPECT_TRUE(f.faults.empty()) << key << ":" << f.report();
                harness.touchDown(engine::Vec2(400, 240));
                harness.touchUp(engine::Vec2(400, 240));
            }
            continue;
        }
        harness.step(1);
    }
    EXPECT_GE(pages.size(), 6u) << "the pages of food, sweets and the stamina and progress bars at least";
}

} // namespace
