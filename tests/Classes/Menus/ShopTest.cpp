// The shop and the lucky wheel through the harness: prices and balances, the preparation panel's
// rows, the quantity and exchange dialogs, the wheel's draw, its spin, its touches and its saving.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Menus/Shop.h"
#include "Classes/Menus/TurnTable.h"
#include "Classes/Run/CGameManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/Widget.h"

#include "tests/Classes/Menus/PressButton.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using menustest::press;

using engine::RefPtr;
using engine::ui::TouchEventType;
using engine::ui::Widget;

// Balances for saveProfile. Five points is the default because a potion bought below five is
// turned into a point at once, which would upset tests that count potions.
struct Wallet {
    int coins = 0;
    int gems = 0;
    int points = 5;
};

// Runs the shop against a stored profile each test sets up through saveProfile. Search paths, the
// random script and the first-spin mark live outside the fixture, so SetUp puts them in a known
// state and TearDown undoes what a test may have changed.
struct ShopTest : ::testing::Test {
    engine::Harness harness;
    std::vector<std::string> searchPaths;
    std::filesystem::path tableDir;

    void SetUp() override
    {
        engine::AudioEngine::getInstance()->useRecordingBackend();
        engine::Random::clearScript();
        // Remembered before any test puts its own directory in front, both for building that list
        // and for restoring it.
        searchPaths = engine::FileUtils::getInstance().getSearchPaths();
        // With the first spin marked as done the wheel draws from the normal table, so scripted
        // draws decide the prize.
        UtilTools::setIntegerForKey(SettingsKeys::kFirstSpinDone, 1);
    }
    void TearDown() override
    {
        // The hub has to be replaced and two frames run before the hero pointer is cleared and the
        // paths change under it.
        harness.runScene(engine::Scene::create());
        harness.step(2);
        CGameManager::getInstance()->setHeroMain(nullptr);
        engine::Random::clearScript();
        // The paths are restored before the directory is deleted, so the list doesn't name a
        // directory that is gone. The directory is empty-named unless the test made a table.
        engine::FileUtils::getInstance().setSearchPaths(searchPaths);
        if (!tableDir.empty()) std::filesystem::remove_all(tableDir);
    }

    // A price table of our own in front of the shipped one.
    void usePriceTable(const std::string& json)
    {
        // The process id keeps test processes running side by side apart. A second call in the
        // same test reuses the directory and overwrites the table.
        tableDir = std::filesystem::temp_directory_path() / ("shoptest-" + std::to_string(::getpid()));
        std::filesystem::create_directories(tableDir);
        // The temporary stream closes at the end of the statement, so the table is complete on
        // disk before anything looks it up.
        std::ofstream(tableDir / "props.json") << json;
        // Builds on the paths from SetUp rather than the current ones, so repeated calls don't
        // pile up entries. Being first makes this table win over the shipped one.
        std::vector<std::string> paths{tableDir.string() + "/"};
        paths.insert(paths.end(), searchPaths.begin(), searchPaths.end());
        engine::FileUtils::getInstance().setSearchPaths(paths);
    }

    // Sets balances and prop counts in the stored profile and leaves its other fields alone. The
    // keys of props must be props with a counter, since the pointer from counterOf is used
    // unchecked; entry 0, the wheel, is outside that range.
    static void saveProfile(const Wallet& w, const std::map<int, int>& props = {}, int doubleInvincible = 0)
    {
        RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        StructDef::SHERO& hero = *item->m_uProperty.pHero;
        hero.coinmoney = w.coins;
        hero.jewel = w.gems;
        hero.xingdongli = w.points;
        // Clears all counters first, so the map names just the props held and nothing from an
        // earlier case in the same test remains.
        for (int prop = Shop::kFirstProp; prop <= Shop::kLastProp; ++prop) *Shop::counterOf(hero, prop) = 0;
        for (auto [prop, count] : props) *Shop::counterOf(hero, prop) = count;
        // Double invincibility has a field of its own, apart from the counters cleared above.
        hero.wudidaojutwo = doubleInvincible;
        ASSERT_TRUE(CDataTools::saveRoleDatas(item.get()));
    }
    // Reads from storage each time, so it shows what a purchase really saved and not a copy in the
    // hub or a dialog.
    static StructDef::SHERO saved()
    {
        RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        return *item->m_uProperty.pHero;
    }

    // The extra frame lets the new scene run once before touches are sent to it.
    CMainMenuScene* openHub()
    {
        harness.runScene(CMainMenuScene::scene());
        harness.step(1);
        return CGameManager::getInstance()->getMainMenuScene();
    }
    // A real finger on the widget's centre.
    void tap(Widget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // The centre is worked out in the widget's own coordinates and then moved to the world's,
        // so the touch goes through the normal dispatch. That is what lets the wheel tests see who
        // swallows it, unlike press, which calls the handler directly.
        engine::Size s = widget->getContentSize();
        harness.tap(widget->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
        harness.step(1);
    }
    // The panel's buy button of a row, opened first.
    Widget* panelBuy(CMainMenuScene* hub, int row)
    {
        // The hub offers the count label of a row, and the buy button is found through the label's
        // parent. Before the panel has been opened there is no label and the result is null.
        Widget* label = hub->getCountLabel(row);
        if (!label) return nullptr;
        auto* rowPanel = dynamic_cast<Widget*>(label->getParent());
        return rowPanel ? rowPanel->findByName("Button_buy") : nullptr;
    }
    static std::string labelText(Widget* widget)
    {
        auto* label = dynamic_cast<engine::ui::Label*>(widget);
        return label ? label->getStringValue() : "<none>";
    }
    static std::string picture(Widget* tree, const char* name)
    {
        auto* image = dynamic_cast<engine::ui::ImageView*>(tree ? tree->findByName(name) : nullptr);
        return image ? image->getPicture().name : "<none>";
    }
    // Needs a dialog that has its content; the result is null if the field is missing, which
    // callers assert on before use.
    static engine::ui::TextField* field(CModalDialog* dialog)
    {
        return dynamic_cast<engine::ui::TextField*>(dialog->getContent()->getWidgetByName("TextField_num"));
    }
};

// The wheel's draw: r from 0 to 99 against the running sums 5, 20, 25, 45, 45.1, 66.1, 72.1, 92.1,
// 93.1, 95, 100 of the normal table.
TEST(TurnTableDraw, EachDrawFallsInTheFirstRowWhoseRunningSumReachesIt)
{
    struct Case {
        int draw;
        int prize;
    };
    // The draws sit on both sides of each running sum: 5 still reaches the first row, 6 needs the
    // second. The row for prize 5 spans 45 to 45.1, which no whole number hits, so 46 goes on to
    // prize 6.
    const Case cases[] = {{0, 1},  {5, 1},  {6, 2},  {20, 2},  {21, 3}, {25, 3}, {26, 4}, {45, 4},
                          {46, 6}, {66, 6}, {67, 7}, {72, 7},  {73, 8}, {92, 8}, {93, 9}, {94, 10},
                          {95, 10}, {96, 1}, {99, 1}};
    for (const Case& c : cases) {
        int row = TurnTable::rowForDraw(TurnTable::kNormalRows, TurnTable::kNormalRowCount, c.draw);
        ASSERT_GE(row, 0) << "draw " << c.draw;
        EXPECT_EQ(static_cast<int>(TurnTable::kNormalRows[row][0]), c.prize) << "draw " << c.draw;
    }
    // Prize 1 has two rows. Draws of 96 and up land in the last one, row 10, not in row 0.
    EXPECT_EQ(TurnTable::rowForDraw(TurnTable::kNormalRows, TurnTable::kNormalRowCount, 96), 10);
    // The table for the first spin gives prize 1 for every one of the hundred draws.
    for (int draw = 0; draw < 100; ++draw)
        EXPECT_EQ(TurnTable::kFirstRows[TurnTable::rowForDraw(TurnTable::kFirstRows, 2, draw)][0], 1.0f);
}

TEST(TurnTableDraw, ChancesOverEveryDrawLeavePrizeFiveOutAndGivePrizeOneOneSpinInTen)
{
    // Operator[] makes an entry only for a prize that is won, so comparing whole maps also proves
    // that prize 5 has none.
    std::map<int, int> wins;
    for (int draw = 0; draw < 100; ++draw)
        ++wins[static_cast<int>(
            TurnTable::kNormalRows[TurnTable::rowForDraw(TurnTable::kNormalRows, TurnTable::kNormalRowCount, draw)][0])];
    // Prize 1 gets draws 0 to 5 and 96 to 99, ten in all; prize 9 gets 93 alone, and prize 10 gets
    // 94 and 95. The counts add up to 100.
    const std::map<int, int> expected{{1, 10}, {2, 15}, {3, 5}, {4, 20}, {6, 21}, {7, 6}, {8, 20}, {9, 1}, {10, 2}};
    EXPECT_EQ(wins, expected);
}

TEST(TurnTableDraw, TheArrowStopsOnAWholeDegreeInsideItsSectorAfterTwentyTurns)
{
    for (const auto& row : TurnTable::kNormalRows) {
        // Draws of very different sizes, as each has to be folded into the width of the sector.
        for (long draw : {0L, 1L, 17L, 35L, 1000003L}) {
            // 7204 is twenty turns of 360 degrees plus 4; what remains is the degree within the
            // table, which must keep at least one degree from either edge of the sector.
            float angle = TurnTable::targetAngle(row[1], row[2], draw) - 7204.0f;
            EXPECT_GE(angle, row[1] + 1) << row[0];
            EXPECT_LE(angle, row[2] - 1) << row[0];
        }
    }
}

TEST(TurnTableDraw, TheScriptedDrawAfterTheReseedIsTheOneUsed)
{
    engine::Random::clearScript();
    // The first number is used up by the reseed and the second is taken modulo 100, so 295 gives
    // 95. Had the first been used, the result would be 45.
    engine::Random::scriptDraws({12345, 295});
    EXPECT_EQ(TurnTable::drawPercent(), 95);
    engine::Random::scriptDraws({7, 1096});
    EXPECT_EQ(TurnTable::drawPercent(), 96);
}

TEST_F(ShopTest, TheShippedTableSellsEveryEntryAtAPriceAboveZero)
{
    // Starts at 0 to take in the wheel's entry along with the props.
    for (int entry = 0; entry <= Shop::kLastProp; ++entry) {
        Shop::Price price = Shop::priceOf(entry);
        EXPECT_TRUE(price.forSale) << entry;
        EXPECT_GT(price.value, 0) << entry;
    }
    // The neighbours just outside the range, 6 and -1, must be answered as not for sale.
    EXPECT_FALSE(Shop::priceOf(6).forSale);
    EXPECT_FALSE(Shop::priceOf(-1).forSale);
}

TEST_F(ShopTest, PurchasesTakeWhatTheBalanceAllowsAndNothingWhenShort)
{
    // Entry 1 costs 50 coins and entry 3 costs 5 gems; 4 and 5 carry prices of zero and below,
    // which must never be sold for.
    usePriceTable(R"([{"id":0,"counts":1,"valueCoin":300,"isCoin":false},
        {"id":1,"counts":1,"valueCoin":50,"isCoin":false},{"id":2,"counts":1,"valueCoin":300,"isCoin":false},
        {"id":3,"counts":1,"valueCoin":5,"isCoin":true},{"id":4,"counts":1,"valueCoin":0,"isCoin":false},
        {"id":5,"counts":1,"valueCoin":-5,"isCoin":false}])");
    // The balances are those before the purchase, asked is the wanted quantity, and the last three
    // fields are what must be there afterwards.
    struct Case {
        int prop, coins, gems, asked;
        Shop::Result result;
        int bought, coinsAfter, gemsAfter;
    };
    // An order is cut down to what the balance pays for: five asked with 120 coins at 50 buys two
    // and leaves 20. Entry 0 has a valid price, yet buyProp refuses it because the wheel is not a
    // prop.
    const Case cases[] = {
        {1, 120, 0, 5, Shop::Result::Bought, 2, 20, 0},
        {1, 120, 0, 1, Shop::Result::Bought, 1, 70, 0},
        {1, 49, 0, 1, Shop::Result::ShortOfCoins, 0, 49, 0},
        {3, 0, 12, 3, Shop::Result::Bought, 2, 0, 2},
        {3, 1000, 4, 1, Shop::Result::ShortOfGems, 0, 1000, 4},
        {1, 120, 0, 0, Shop::Result::NoneWanted, 0, 120, 0},
        {1, 120, 0, -4, Shop::Result::NoneWanted, 0, 120, 0},
        {4, 1000, 0, 1, Shop::Result::NotForSale, 0, 1000, 0},
        {5, 1000, 0, 1, Shop::Result::NotForSale, 0, 1000, 0},
        {0, 1000, 0, 1, Shop::Result::NotForSale, 0, 1000, 0},
        {1, -100, 0, 1, Shop::Result::ShortOfCoins, 0, -100, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a newly saved profile. For the wheel's entry the map names prop 1
        // instead, because 0 has no counter to set.
        saveProfile({c.coins, c.gems}, {{c.prop == 0 ? 1 : c.prop, 0}});
        // Starts at -1 so that a refusal has to write the 0 itself.
        int bought = -1;
        EXPECT_EQ(Shop::buyProp(c.prop, c.asked, &bought), c.result) << "prop " << c.prop << " asked " << c.asked;
        StructDef::SHERO hero = saved();
        EXPECT_EQ(bought, c.bought) << c.prop;
        // All counters were cleared, so the count held equals the number bought.
        EXPECT_EQ(Shop::heldCount(hero, c.prop), c.bought) << c.prop;
        EXPECT_EQ(hero.coinmoney.getValue(), c.coinsAfter) << c.prop;
        EXPECT_EQ(hero.jewel.getValue(), c.gemsAfter) << c.prop;
    }
}

TEST_F(ShopTest, ATableWithoutTheEntryOrUnreadableSellsNothingAndTheQuantityDialogShowsZero)
{
    usePriceTable("not a table");
    EXPECT_FALSE(Shop::priceOf(1).forSale);
    usePriceTable("[]");
    EXPECT_FALSE(Shop::priceOf(1).forSale);
    saveProfile({5000, 50});
    CMainMenuScene* hub = openHub();
    // Tells the quantity dialog which prop it sells, so it has to be set before the dialog is
    // added.
    CModalDialog::sm_iWuPin = 1;
    // The reference keeps the dialog alive for the checks even after it has been closed and taken
    // off the hub.
    RefPtr<CModalDialog> dialog(hub->addModalDialog(EMODAL_SHOP_BUY, engine::Vec2(), ""));
    harness.step(1);
    ASSERT_NE(field(dialog.get()), nullptr);
    EXPECT_EQ(field(dialog.get())->getStringValue(), "0");
    // Neither the add button nor a typed 3 may get past the missing price: the profile stays as it
    // was.
    press(dialog.get(), "Button_add");
    field(dialog.get())->setText("3");
    press(dialog.get(), "Button_sure");
    EXPECT_EQ(saved().xingdongliyao, 0);
    EXPECT_EQ(saved().coinmoney.getValue(), 5000);
}

TEST_F(ShopTest, TheQuantityDialogStopsAtWhatTheCoinsPayForAndClampsTypedNumbers)
{
    usePriceTable(R"([{"id":0,"valueCoin":300},{"id":1,"valueCoin":50,"isCoin":false},{"id":2,"valueCoin":300},
        {"id":3,"valueCoin":5,"isCoin":true},{"id":4,"valueCoin":250},{"id":5,"valueCoin":400}])");
    struct Case {
        const char* typed;
        int bought;
    };
    // 120 coins at 50 pay for two. Anything above is cut to 2, even a number too large for an int;
    // a negative number or plain text buys nothing.
    for (const Case& c : {Case{"5", 2}, Case{"-3", 0}, Case{"abc", 0}, Case{"99999999999999", 2}, Case{"1", 1}}) {
        saveProfile({120, 0});
        CMainMenuScene* hub = openHub();
        CModalDialog::sm_iWuPin = 1;
        RefPtr<CModalDialog> dialog(hub->addModalDialog(EMODAL_SHOP_BUY, engine::Vec2(), ""));
        harness.step(1);
        ASSERT_NE(field(dialog.get()), nullptr);
        // The field starts at 1 and stops at 2 whatever the further presses.
        for (int i = 0; i < 4; ++i) press(dialog.get(), "Button_add");
        EXPECT_EQ(field(dialog.get())->getStringValue(), "2");
        // Button_plus is the one that lowers the quantity: the first press goes from 2 to 1, the
        // second changes nothing.
        press(dialog.get(), "Button_plus");
        press(dialog.get(), "Button_plus");
        EXPECT_EQ(field(dialog.get())->getStringValue(), "1") << "the minus button stops at 1";
        field(dialog.get())->setText(c.typed);
        press(dialog.get(), "Button_sure");
        harness.step(1);
        EXPECT_EQ(saved().xingdongliyao, c.bought) << c.typed;
        EXPECT_EQ(saved().coinmoney.getValue(), 120 - 50 * c.bought) << c.typed;
        // A purchase closes the dialog; for the refused inputs its state is left unchecked.
        if (c.bought > 0) {
            EXPECT_EQ(dialog->getParent(), nullptr) << c.typed;
        }
    }
}

TEST_F(ShopTest, AQuantityPurchaseKeepsTheStaminaPointTheHubAddedWhileItWasOpen)
{
    // Three points leave room for the one that the hub adds below.
    saveProfile({5000, 0, 3});
    CMainMenuScene* hub = openHub();
    CModalDialog::sm_iWuPin = 4;
    RefPtr<CModalDialog> dialog(hub->addModalDialog(EMODAL_SHOP_BUY, engine::Vec2(), ""));
    harness.step(1);
    // The hub's clock brings a point back while the dialog is open.
    hub->updateXingDongLi(4);
    harness.step(1);
    press(dialog.get(), "Button_sure");
    StructDef::SHERO hero = saved();
    // Saving from a profile loaded when the dialog opened would put this back to 3.
    EXPECT_EQ(hero.xingdongli, 4);
    // The quantity was not touched, so the one it starts with is bought.
    EXPECT_EQ(hero.kuaidaowanli, 1);
    EXPECT_EQ(hero.coinmoney.getValue(), 5000 - Shop::priceOf(4).value);
}

TEST_F(ShopTest, TheShopListSellsTheWheelAsASpinAndPropsThroughTheQuantityDialog)
{
    saveProfile({5000, 0}, {{PROP_SHOUHU, 4}});
    CMainMenuScene* hub = openHub();
    RefPtr<CModalDialog> list(hub->addModalDialog(EMODAL_SHOP, engine::Vec2(), ""));
    harness.step(1);
    // The tag names the entry of the row. For 0, the wheel, the press leads straight to the spin
    // with no quantity dialog between.
    press(list.get(), "Button_buy", 0);
    harness.step(1);
    StructDef::SHERO hero = saved();
    EXPECT_EQ(hero.coinmoney.getValue(), 5000 - Shop::priceOf(0).value);
    EXPECT_NE(hub->getChildByName(TurnTable::kName), nullptr) << "the spin paid for is shown";
    // The list closes itself, so the wheel isn't covered by it.
    EXPECT_EQ(list->getParent(), nullptr);
}

TEST_F(ShopTest, TheShopListsRowsShowTheirCountsAndAPurchaseUpdatesIt)
{
    saveProfile({5000, 50}, {{PROP_SHOUHU, 4}, {PROP_CHIHUOZHENGSHU, 1}});
    CMainMenuScene* hub = openHub();
    RefPtr<CModalDialog> list(hub->addModalDialog(EMODAL_SHOP, engine::Vec2(), ""));
    harness.step(1);
    std::vector<Widget*> counts;
    // Collects the count labels depth first in the order of the children, so the index in counts
    // is the entry of the row. It is a std::function because a lambda has no name of its own to
    // call itself by.
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (auto* w = dynamic_cast<Widget*>(n); w && w->getName() == "Label_shuliang") counts.push_back(w);
        for (engine::Node* c : n->getChildren()) walk(c);
    };
    walk(list->getContent());
    // One label for the wheel and one for each of the five props; the indexes used below depend on
    // this.
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_NE(labelText(counts[0]), "4");
    EXPECT_EQ(labelText(counts[3]), "4");
    EXPECT_EQ(labelText(counts[5]), "1");

    // For a prop the buy button opens the quantity dialog over the list, which makes it the hub's
    // modal dialog.
    press(list.get(), "Button_buy", PROP_SHOUHU);
    harness.step(1);
    CModalDialog* quantity = hub->getModalDialog();
    ASSERT_NE(quantity, list.get());
    field(quantity)->setText("2");
    press(quantity, "Button_sure");
    harness.step(1);
    EXPECT_EQ(saved().shouhu, 6);
    // This is the label found before the purchase, so the open list was updated in place and not
    // rebuilt.
    EXPECT_EQ(labelText(counts[3]), "6");
    // After the purchase the list is in front again.
    EXPECT_EQ(hub->getModalDialog(), list.get());
}

TEST_F(ShopTest, ThePanelShowsTheRowsAndHidesBuyWhileAPropIsHeld)
{
    saveProfile({5000, 0}, {{PROP_SHOUHU, 1}}, 2);
    CMainMenuScene* hub = openHub();
    RefPtr<Widget> open(Widget::create());
    open->setName("Button_beizhan");
    hub->onClick(open.get(), TouchEventType::Ended);
    harness.step(1);
    // The row adds both kinds of invincibility: none plain and two double make 2.
    EXPECT_EQ(labelText(hub->getCountLabel(PROP_WUDIDAOJU)), "2");
    EXPECT_EQ(labelText(hub->getCountLabel(PROP_SHOUHU)), "1");
    ASSERT_NE(panelBuy(hub, PROP_SHOUHU), nullptr);
    EXPECT_FALSE(panelBuy(hub, PROP_SHOUHU)->isVisible());
    ASSERT_NE(panelBuy(hub, PROP_WUDIDAOJU), nullptr);
    // Double invincibility does not hide the button; the row stays open for buying until a plain
    // one is held.
    EXPECT_TRUE(panelBuy(hub, PROP_WUDIDAOJU)->isVisible());

    hub->onClick(panelBuy(hub, PROP_WUDIDAOJU), TouchEventType::Ended);
    harness.step(1);
    // One plain and two double now make 3, and the plain one hides the button.
    EXPECT_EQ(labelText(hub->getCountLabel(PROP_WUDIDAOJU)), "3");
    EXPECT_FALSE(panelBuy(hub, PROP_WUDIDAOJU)->isVisible());
    EXPECT_EQ(saved().wudidaoju, 1);
    EXPECT_EQ(saved().coinmoney.getValue(), 5000 - Shop::priceOf(PROP_WUDIDAOJU).value);
}

TEST_F(ShopTest, EachRowAndTheQuantityDialogShowTheirPropsPicturesPriceAndCurrency)
{
    // Entries without isCoin are priced in coins, as the expected gold picture shows; the wheel's
    // entry is put in gems to check that its row follows the table too.
    usePriceTable(R"([{"id":0,"valueCoin":7,"isCoin":true},{"id":1,"valueCoin":200},{"id":2,"valueCoin":300},
        {"id":3,"valueCoin":5,"isCoin":true},{"id":4,"valueCoin":250},{"id":5,"valueCoin":40,"isCoin":true}])");
    struct Case {
        int prop;
        const char* icon;
        const char* name;
        const char* price;
        const char* currency;
    };
    const Case cases[] = {
        {1, "scence/mainscene/nailaokuai.png", "scence/mainscene/meiweinailaozhuan.png", "200", "gold.png"},
        {2, "scence/mainscene/wudi.png", "scence/mainscene/wudijiasu.png", "300", "gold.png"},
        {3, "scence/mainscene/shouhumuou.png", "scence/mainscene/shouhu.png", "5", "baoshi.png"},
        {4, "scence/mainscene/wan.png", "scence/mainscene/kuaidao.png", "250", "gold.png"},
        {5, "scence/mainscene/jiangzhuang.png", "scence/mainscene/chihuo.png", "40", "baoshi.png"},
    };
    saveProfile({5000, 50});
    CMainMenuScene* hub = openHub();
    RefPtr<Widget> open(Widget::create());
    open->setName("Button_beizhan");
    hub->onClick(open.get(), TouchEventType::Ended);
    harness.step(1);
    // Uses the label unchecked, so the panel must have been opened first.
    auto rowOf = [&](int row) { return dynamic_cast<Widget*>(hub->getCountLabel(row)->getParent()); };
    auto atlas = [](Widget* tree, const char* name) {
        auto* a = dynamic_cast<engine::ui::LabelAtlas*>(tree->findByName(name));
        return a ? a->getStringValue() : std::string("<none>");
    };
    EXPECT_EQ(atlas(rowOf(0), "LabelAtlas_num"), "7");
    EXPECT_EQ(picture(rowOf(0), "ImageView_zorgold"), "scence/mainscene/baoshi.png");
    for (const Case& c : cases) {
        Widget* row = rowOf(c.prop);
        EXPECT_EQ(picture(row, "ImageView_touxiang"), c.icon);
        EXPECT_EQ(picture(row, "ImageView_piaoqian"), c.name);
        EXPECT_EQ(picture(row, "ImageView_zorgold"), std::string("scence/mainscene/") + c.currency) << c.prop;
        EXPECT_EQ(atlas(row, "LabelAtlas_num"), c.price);
        // The button's tag is how a click on it tells the hub which prop is meant.
        EXPECT_EQ(panelBuy(hub, c.prop)->getTag(), c.prop);

        // Has to be set again for each dialog, because opening one lowers it by one, as checked
        // below.
        CModalDialog::sm_iWuPin = c.prop;
        RefPtr<CModalDialog> dialog(hub->addModalDialog(EMODAL_SHOP_BUY, engine::Vec2(), ""));
        harness.step(1);
        Widget* tree = dialog->getContent()->getRootWidget();
        EXPECT_EQ(picture(tree, "ImageView_touxiang"), c.icon);
        EXPECT_EQ(picture(tree, "ImageView_biaoqian"), c.name);
        EXPECT_EQ(picture(tree, "ImageView_baoshi"), std::string("scence/mainscene/") + c.currency) << c.prop;
        EXPECT_EQ(atlas(tree, "LabelAtlas_jiage"), c.price);
        EXPECT_EQ(CModalDialog::sm_iWuPin, c.prop - 1) << "the row in the picture table while open";
        // Closes the dialog without buying, so the next case doesn't open on top of it.
        press(dialog.get(), "Button_quxiao");
        harness.step(1);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

TEST_F(ShopTest, APotionBoughtBelowFivePointsIsAPointAtOnce)
{
    saveProfile({5000, 0, 3});
    CMainMenuScene* hub = openHub();
    RefPtr<Widget> open(Widget::create());
    open->setName("Button_beizhan");
    hub->onClick(open.get(), TouchEventType::Ended);
    harness.step(1);
    hub->onClick(panelBuy(hub, PROP_XINGDONGLIYAO), TouchEventType::Ended);
    // The potion is used up as it is bought: stamina goes from 3 to 4 in the hub and in the
    // profile, and no potion is added to the count.
    EXPECT_EQ(hub->getXingDongLi(), 4);
    EXPECT_EQ(saved().xingdongli, 4);
    EXPECT_EQ(saved().xingdongliyao, 0);
}

TEST_F(ShopTest, ShortBalancesWarnAndChangeNothing)
{
    struct Case {
        int row;
        Wallet wallet;
        const char* warning;
    };
    // Each wallet is one short in the currency asked for and has plenty of the other, so a check
    // against the wrong balance would let the purchase through.
    const Case cases[] = {
        {PROP_XINGDONGLIYAO, {Shop::priceOf(1).value - 1, 100}, "金币不足 "},
        {PROP_SHOUHU, {100000, Shop::priceOf(3).value - 1}, "宝石不足 "},
        {0, {Shop::priceOf(0).value - 1, 100}, "金币不足 "},
    };
    for (const Case& c : cases) {
        saveProfile(c.wallet);
        CMainMenuScene* hub = openHub();
        RefPtr<Widget> open(Widget::create());
        open->setName("Button_beizhan");
        hub->onClick(open.get(), TouchEventType::Ended);
        harness.step(1);
        hub->onClick(panelBuy(hub, c.row), TouchEventType::Ended);
        ASSERT_NE(hub->getModalDialog(), nullptr) << c.row;
        EXPECT_EQ(hub->getModalDialog()->getText(), c.warning);
        // A refused spin must not bring up the wheel, whichever row was pressed.
        EXPECT_EQ(hub->getChildByName(TurnTable::kName), nullptr);
        StructDef::SHERO hero = saved();
        EXPECT_EQ(hero.coinmoney.getValue(), c.wallet.coins);
        EXPECT_EQ(hero.jewel.getValue(), c.wallet.gems);
        EXPECT_EQ(Shop::heldCount(hero, c.row), 0);
    }
}

TEST_F(ShopTest, TheExchangeTradesTenGemsForAThousandCoinsThenWarnsAndCloses)
{
    saveProfile({100, 15});
    CMainMenuScene* hub = openHub();
    RefPtr<CModalDialog> exchange(hub->addModalDialog(EMODAL_EXCHANGE, engine::Vec2(), ""));
    harness.step(1);
    // 15 gems less 10 leaves 5, and 100 coins become 1100.
    press(exchange.get(), "Button_ok");
    EXPECT_EQ(saved().jewel.getValue(), 5);
    EXPECT_EQ(saved().coinmoney.getValue(), 1100);
    EXPECT_EQ(CMainMenuScene::s_iRMB, 5);
    // Five gems are too few for another exchange. The dialog stays on screen for the moment and
    // then closes itself.
    press(exchange.get(), "Button_ok");
    EXPECT_EQ(saved().jewel.getValue(), 5);
    EXPECT_EQ(saved().coinmoney.getValue(), 1100);
    EXPECT_NE(exchange->getParent(), nullptr);
    harness.stepSeconds(1.2f);
    EXPECT_EQ(exchange->getParent(), nullptr);
    EXPECT_EQ(hub->getModalDialog(), nullptr);
}

// Adds the purchase of a spin with chosen draws. Both pointers are plain ones that own nothing: a
// test that closes the wheel and then asks it something must hold a RefPtr of its own.
struct WheelTest : ShopTest {
    CMainMenuScene* hub = nullptr;
    TurnTable* wheel = nullptr;

    void buySpin(const std::vector<long>& draws)
    {
        hub = openHub();
        // Scripted after the hub is open, so that nothing drawn while it opens uses up the numbers
        // meant for the wheel.
        engine::Random::scriptDraws(draws);
        hub->buyTurnTable();
        harness.step(1);
        // Null when no wheel was put on the hub, for instance after a refused purchase, so the
        // tests assert it first.
        wheel = dynamic_cast<TurnTable*>(hub->getChildByName(TurnTable::kName));
    }
};

TEST_F(WheelTest, TheSpinsDrawIsSavedWithItsPriceBeforeTheArrowMoves)
{
    struct Case {
        long draw;
        int coins, gems;
    };
    // Scripted: the reseed's draw, then the one taken modulo 100.
    for (const Case& c : {Case{95, 0, 5}, Case{96, 0, 0}, Case{30, 100, 0}, Case{80, 0, 0}}) {
        // Clears the prizes of the case before, so each count below comes from this spin alone.
        saveProfile({1000, 0});
        buySpin({0, c.draw});
        ASSERT_NE(wheel, nullptr);
        StructDef::SHERO hero = saved();
        // By the normal table 95 is prize 10 with 5 gems, 96 prize 1, 30 prize 4 with 100 coins
        // and 80 prize 8. The coins won are already in the same balance the price was taken from.
        EXPECT_EQ(hero.coinmoney.getValue(), 1000 - Shop::priceOf(0).value + c.coins) << c.draw;
        EXPECT_EQ(hero.jewel.getValue(), c.gems) << c.draw;
        if (c.draw == 96) {
            EXPECT_EQ(hero.wudidaojutwo, 1);
            EXPECT_EQ(hero.wudidaojutwoCount, 2);
        }
        if (c.draw == 80) {
            EXPECT_EQ(hero.chihuozhengshu, 1);
        }
        // The start button has not been touched yet, so the prize was stored before any spinning
        // and doesn't depend on the animation being watched to its end.
        EXPECT_FALSE(wheel->isSpinning());
    }
}

TEST_F(WheelTest, TheFirstSpinAlwaysWinsTheDoubleInvincibilityAndIsMarked)
{
    UtilTools::setIntegerForKey(SettingsKeys::kFirstSpinDone, 0);
    saveProfile({1000, 0});
    // In the normal table 95 would win 5 gems; getting prize 1 instead shows that the table for
    // the first spin was used.
    buySpin({0, 95});
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(saved().wudidaojutwo, 1);
    // The mark is set by the purchase, so the next spin draws from the normal table.
    EXPECT_EQ(UtilTools::getIntegerForKey(SettingsKeys::kFirstSpinDone), 1);
}

TEST_F(WheelTest, TheStartButtonTakesItsTouchThenTheWheelSwallowsEverythingUntilThePrizeShows)
{
    saveProfile({1000, 0}, {{PROP_SHOUHU, 0}});
    buySpin({0, 23}); // prize 3: a guardian
    ASSERT_NE(wheel, nullptr);
    // Closing takes the wheel off the hub, and getParent is still asked after that.
    RefPtr<TurnTable> keep(wheel);
    // A button of the hub beneath the wheel. It opens a dialog when touched, so a touch that slips
    // through shows up as a modal dialog.
    Widget* hubButton = hub->getMainUI()->getWidgetByName("Button_set");
    ASSERT_NE(hubButton, nullptr);

    // Before the spin: the hub beneath gets nothing and the back keys do nothing.
    tap(hubButton);
    harness.pressBack();
    harness.step(1);
    EXPECT_EQ(hub->getModalDialog(), nullptr);
    EXPECT_EQ(hub->getQuitDialog(), nullptr);
    EXPECT_NE(wheel->getParent(), nullptr);

    tap(wheel->getStartButton());
    EXPECT_TRUE(wheel->isSpinning());
    EXPECT_FALSE(wheel->getStartButton()->isVisible());
    // In the middle of the spin, where neither a touch nor the back key may close the wheel or
    // reach the hub.
    harness.stepSeconds(5.0f);
    tap(hubButton);
    harness.pressBack();
    harness.step(1);
    EXPECT_NE(wheel->getParent(), nullptr);
    EXPECT_EQ(hub->getModalDialog(), nullptr);
    EXPECT_EQ(hub->getQuitDialog(), nullptr);

    // With the five seconds above this makes 10.8, by which the spin is over and the prize is
    // showing.
    harness.stepSeconds(5.8f);
    EXPECT_TRUE(wheel->isDone());
    // Twenty turns and 4° past a degree inside the guardian's sector, 54 to 90.
    float angle = wheel->getArrow()->getRotation() - 7204.0f;
    // The sector from 54 to 90 less one degree at each edge.
    EXPECT_GE(angle, 55.0f);
    EXPECT_LE(angle, 89.0f);
    EXPECT_EQ(saved().shouhu, 1) << "granted once, at the purchase";
    EXPECT_EQ(labelText(hub->getCountLabel(PROP_SHOUHU)), "<none>") << "the panel was never opened";

    tap(hubButton);
    // Now that the prize shows, a touch anywhere closes the wheel, but that same touch must not
    // also press the hub's button.
    EXPECT_EQ(wheel->getParent(), nullptr);
    EXPECT_EQ(hub->getModalDialog(), nullptr) << "the closing touch is the wheel's";
    // The same tap once more: with the wheel gone it reaches the button and opens the dialog.
    tap(hubButton);
    EXPECT_NE(hub->getModalDialog(), nullptr);
}

TEST_F(WheelTest, TheBackKeyClosesTheWheelOnceThePrizeShows)
{
    saveProfile({1000, 0});
    // 50 lies between 46 and 66, the draws of prize 6, which adds one to kuaidaowanli.
    buySpin({0, 50});
    ASSERT_NE(wheel, nullptr);
    RefPtr<TurnTable> keep(wheel);
    tap(wheel->getStartButton());
    // Runs past the end of the spin, since the back key is ignored until then.
    harness.stepSeconds(11.0f);
    ASSERT_TRUE(wheel->isDone());
    harness.pressBack();
    harness.step(1);
    EXPECT_EQ(wheel->getParent(), nullptr);
    // The key press is used up by the wheel and must not also open the hub's quit dialog.
    EXPECT_EQ(hub->getQuitDialog(), nullptr);
    EXPECT_EQ(saved().kuaidaowanli, 1);
}

} // namespace
