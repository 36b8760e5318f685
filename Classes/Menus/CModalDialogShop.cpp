// The shop: prices and purchases of the props and the wheel's spins, the rows both lists show,
// the shop list, the quantity purchase and the gem-to-coin exchange.
#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/Language.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Menus/MyScrollView.h"
#include "Classes/Menus/Shop.h"
#include "Classes/Menus/TurnTable.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UIReader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

using engine::ui::TouchEventType;
using engine::ui::Widget;

namespace {

struct PropLook {
    const char* icon;
    // This is a picture path as well, not text; only the explanation is text, and it goes through
    // Language::text before it is shown.
    const char* name;
    const char* explain;
};

// Rows 1 to 5; the wheel's row keeps what its UI file shows.
const PropLook kLooks[Shop::kLastProp] = {
    {"scence/mainscene/nailaokuai.png", "scence/mainscene/meiweinailaozhuan.png", "每次游戏都会消耗一块奶酪哦！ "},
    {"scence/mainscene/wudi.png", "scence/mainscene/wudijiasu.png", "在前两关，你就是神！ "},
    {"scence/mainscene/shouhumuou.png", "scence/mainscene/shouhu.png", "其实就是第二条生命，不夸张！ "},
    {"scence/mainscene/wan.png", "scence/mainscene/kuaidao.png", "所有小蝶留下的味道都是我的！ "},
    {"scence/mainscene/jiangzhuang.png", "scence/mainscene/chihuo.png", "吃饭都不疯狂,还能干点啥!干点啥!!!"},
};

const char* const kCoinPicture = "scence/mainscene/gold.png";
const char* const kGemPicture = "scence/mainscene/baoshi.png";
const char* const kRowFile = "scence/mainscene/beizhanscene_item.json";

// The dialog prints these two amounts and __exchangeGems applies them, so what is shown and what
// is booked cannot drift apart.
constexpr int kExchangeGems = 10;
constexpr int kExchangeCoins = 1000;

// Prize numbers start at 1, so prize n is entry n - 1. The order must follow the cases of
// grantPrize: prize 2 adds 800 coins and is the second name.
const char* const kPrizeNames[Shop::kPrizeCount] = {
    "加速两关 ", "800金币 ", "守护光球 ", "一百金币 ", "50枚钻石 ", "磁铁 ", "奶酪 ", "大胃王 ", "2000金币 ", "5枚钻石 ",
};

// Gives a freshly read profile on each call. A reference taken to its pHero is good only while the
// returned pointer is held, so callers keep it in a local.
engine::RefPtr<CPropertyItem> loadProfile()
{
    engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
    CDataTools::getRoleData(item.get());
    return item;
}

// A null row, an unknown name or a widget of another type is passed over silently, so one UI file
// may lack parts that another has.
void setImage(Widget* row, const char* name, const char* picture)
{
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(row ? row->findByName(name) : nullptr))
        image->loadTexture(picture);
}

void setLabel(Widget* row, const char* name, const std::string& text)
{
    if (auto* label = dynamic_cast<engine::ui::Label*>(row ? row->findByName(name) : nullptr)) label->setText(text);
}

// Number strips are LabelAtlas widgets, a different type from Label; using setLabel on one would
// leave it unchanged.
void setAtlas(Widget* row, const char* name, const std::string& text)
{
    if (auto* atlas = dynamic_cast<engine::ui::LabelAtlas*>(row ? row->findByName(name) : nullptr))
        atlas->setStringValue(text);
}

// The whole number a player typed; anything else counts as 0, and a huge one as the most there is.
int typedNumber(const std::string& text)
{
    // strtoll sets errno on failure but does not clear it on success, so an older error would
    // otherwise be taken for an overflow.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // An end pointer that has not moved means no digits were read, as with an empty field or
    // "abc". Zero and negative input such as "-3" also give 0.
    if (end == text.c_str() || value <= 0) return 0;
    // The ERANGE test covers numbers too large for a long long, the comparison those that fit one
    // but not an int.
    if (errno == ERANGE || value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

} // namespace

namespace Shop {

Price priceOf(int entry)
{
    Price price;
    engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
    // An entry outside the table, or one without data, returns the Price just as it was
    // constructed.
    if (entry < 0 || entry > kLastProp) return price;
    if (!CDataTools::GetPropData(item.get(), static_cast<PROP>(entry))) return price;
    price.value = item->m_uProperty.pProp->valueCoin;
    // Despite its name, a set isCoin means the price is in gems; everything that picks a currency
    // relies on this line.
    price.inGems = item->m_uProperty.pProp->isCoin;
    // A price of zero or less means not on sale. maxAffordable tests this flag before dividing by
    // the price.
    price.forSale = price.value > 0;
    return price;
}

// Returns a pointer into the given hero, so a write through it changes that profile and it is
// valid only as long as the hero is. The wheel and unknown numbers have no counter and give null.
std::int32_t* counterOf(StructDef::SHERO& hero, int prop)
{
    switch (prop) {
    case PROP_XINGDONGLIYAO:
        return &hero.xingdongliyao;
    case PROP_WUDIDAOJU:
        return &hero.wudidaoju;
    case PROP_SHOUHU:
        return &hero.shouhu;
    case PROP_KUAIDAOWANLI:
        return &hero.kuaidaowanli;
    case PROP_CHIHUOZHENGSHU:
        return &hero.chihuozhengshu;
    default:
        return nullptr;
    }
}

int heldCount(const StructDef::SHERO& hero, int prop)
{
    // counterOf needs a hero it could modify, so the lookup runs on a local copy and only the
    // number leaves the function.
    StructDef::SHERO copy = hero;
    std::int32_t* counter = counterOf(copy, prop);
    return counter ? *counter : 0;
}

int panelCount(const StructDef::SHERO& hero, int prop)
{
    int count = heldCount(hero, prop);
    // Pieces won on the wheel are counted apart from bought ones: with 2 bought and 1 won this
    // gives 3, while heldCount gives 2.
    if (prop == PROP_WUDIDAOJU) count += hero.wudidaojutwo;
    return count;
}

int balanceFor(const StructDef::SHERO& hero, const Price& price)
{
    return price.inGems ? hero.jewel.getValue() : hero.coinmoney.getValue();
}

// Whole pieces only: 250 coins at a price of 100 give 2. An empty or negative balance gives 0, so
// the result is never negative.
int maxAffordable(const StructDef::SHERO& hero, const Price& price)
{
    if (!price.forSale) return 0;
    int balance = balanceFor(hero, price);
    return balance > 0 ? balance / price.value : 0;
}

const char* warningFor(Result result)
{
    switch (result) {
    case Result::ShortOfCoins:
        return "金币不足 ";
    case Result::ShortOfGems:
        return "宝石不足 ";
    case Result::NotForSale:
        return "暂未开放，敬请期待！ ";
    default:
        // Bought, NoneWanted and SaveFailed have no message, so callers that can meet them must
        // test for null before showing the warning.
        return nullptr;
    }
}

namespace {

Result shortage(const Price& price)
{
    return price.inGems ? Result::ShortOfGems : Result::ShortOfCoins;
}

// Does not check the balance. Callers limit the pieces through maxAffordable first, which also
// keeps the product within the balance.
void pay(StructDef::SHERO& hero, const Price& price, int pieces)
{
    if (price.inGems)
        hero.jewel = hero.jewel.getValue() - price.value * pieces;
    else
        hero.coinmoney = hero.coinmoney.getValue() - price.value * pieces;
}

} // namespace

// Buys as many pieces as were asked for and can be paid, on a profile loaded and saved within the
// call. The count actually bought comes back through the pointer, which may be null.
Result buyProp(int prop, int count, int* bought)
{
    // Cleared first, so each early return, a failed save included, reports that nothing was
    // bought.
    if (bought) *bought = 0;
    Price price = priceOf(prop);
    engine::RefPtr<CPropertyItem> profile = loadProfile();
    StructDef::SHERO& hero = *profile->m_uProperty.pHero;
    std::int32_t* counter = counterOf(hero, prop);
    // The wheel ends here even though it has a price, because it has no counter; it is sold
    // through buySpin.
    if (!counter || !price.forSale) return Result::NotForSale;
    if (count <= 0) return Result::NoneWanted;
    // A wish beyond the balance is cut down, not refused: 5 pieces at 100 with 350 coins in hand
    // buys 3.
    int pieces = std::min(count, maxAffordable(hero, price));
    if (pieces <= 0) return shortage(price);
    *counter += pieces;
    // The counter and the balance change in the same loaded profile and reach storage in one save,
    // so neither is written without the other.
    pay(hero, price, pieces);
    if (!CDataTools::saveRoleDatas(profile.get())) return Result::SaveFailed;
    if (bought) *bought = pieces;
    return Result::Bought;
}

// Changes only the hero passed in; saving is up to the caller. A number outside 1 to 10 returns
// false and leaves the hero as it was.
bool grantPrize(StructDef::SHERO& hero, int prize)
{
    switch (prize) {
    case 1:
        hero.wudidaojutwo += 1;
        // Set, not added: a second win while an earlier one is still held puts the count back to
        // 2.
        hero.wudidaojutwoCount = 2;
        return true;
    case 2:
        hero.coinmoney = hero.coinmoney.getValue() + 800;
        return true;
    case 3:
        hero.shouhu += 1;
        return true;
    case 4:
        hero.coinmoney = hero.coinmoney.getValue() + 100;
        return true;
    case 5:
        hero.jewel = hero.jewel.getValue() + 50;
        return true;
    case 6:
        hero.kuaidaowanli += 1;
        return true;
    case 7:
        hero.xingdongliyao += 1;
        return true;
    case 8:
        hero.chihuozhengshu += 1;
        return true;
    case 9:
        hero.coinmoney = hero.coinmoney.getValue() + 2000;
        return true;
    case 10:
        hero.jewel = hero.jewel.getValue() + 5;
        return true;
    default:
        return false;
    }
}

const char* prizeName(int prize)
{
    return prize >= 1 && prize <= kPrizeCount ? kPrizeNames[prize - 1] : "";
}

// Gives the prop whose count a prize raises, which is also its row in the list from buildRows. The
// coin and gem prizes 2, 4, 5, 9 and 10 belong to no row and give -1.
int prizeRow(int prize)
{
    switch (prize) {
    case 1:
        return PROP_WUDIDAOJU;
    case 3:
        return PROP_SHOUHU;
    case 6:
        return PROP_KUAIDAOWANLI;
    case 7:
        return PROP_XINGDONGLIYAO;
    case 8:
        return PROP_CHIHUOZHENGSHU;
    default:
        return -1;
    }
}

Result buySpin(const float (*rows)[4], int rowCount, int draw, int* row)
{
    // Stays -1 unless the spin has been paid and saved, so a caller can tell whether there is a
    // result to show.
    if (row) *row = -1;
    Price price = priceOf(PROP_DAZHUANPAN);
    if (!price.forSale) return Result::NotForSale;
    engine::RefPtr<CPropertyItem> profile = loadProfile();
    StructDef::SHERO& hero = *profile->m_uProperty.pHero;
    // A spin is always a single piece, so one affordable piece is enough.
    if (maxAffordable(hero, price) < 1) return shortage(price);
    // The row is settled before any money moves; if the draw matches no row, the spin ends with
    // nothing charged.
    int drawn = TurnTable::rowForDraw(rows, rowCount, draw);
    if (drawn < 0) return Result::NotForSale;
    // Price and prize in one write: a spin cut short anywhere leaves both or neither.
    pay(hero, price, 1);
    // The first column of a table row is the prize number. What goes back to the caller is the
    // index of the row, not this number.
    grantPrize(hero, static_cast<int>(rows[drawn][0]));
    if (!CDataTools::saveRoleDatas(profile.get())) return Result::SaveFailed;
    if (row) *row = drawn;
    return Result::Bought;
}

// The index of a row in the result is its prop number, with the wheel at 0. An empty result means
// the row file or its panel could not be found.
std::vector<engine::RefPtr<Widget>> buildRows(const StructDef::SHERO& hero, bool panelCounts)
{
    std::vector<engine::RefPtr<Widget>> rows;
    Widget* file = engine::ui::UIReader::widgetFromFile(kRowFile);
    Widget* first = file ? file->findByName("Panel_item") : nullptr;
    if (!first) {
        engine::log("Shop: %s has no Panel_item", kRowFile);
        return rows;
    }
    // This reference must be taken before removeFromParent, which drops the one held by the parent
    // and could otherwise destroy the panel.
    engine::RefPtr<Widget> keep(first);
    first->removeFromParent();
    first->setPosition(engine::Vec2());
    rows.push_back(keep);
    for (int prop = 0; prop <= kLastProp; ++prop) {
        // Each later row is a clone of the one before it, and its price, pictures and texts are
        // then overwritten. Listeners are best added after all rows exist, as __initShopResource
        // does.
        Widget* row = prop == 0 ? first : rows.back()->clone();
        if (prop > 0) rows.emplace_back(row);
        Price price = priceOf(prop);
        setAtlas(row, "LabelAtlas_num", std::to_string(price.forSale ? price.value : 0));
        // The tag carries the prop number to __onShopClick, which reads it from the pressed
        // button.
        if (Widget* buy = row->findByName("Button_buy")) buy->setTag(prop);
        setImage(row, "ImageView_zorgold", price.inGems ? kGemPicture : kCoinPicture);
        // The wheel has no entry in kLooks; going on would read the table at index -1.
        if (prop == 0) continue;
        const PropLook& look = kLooks[prop - 1];
        setImage(row, "ImageView_touxiang", look.icon);
        setImage(row, "ImageView_piaoqian", look.name);
        setLabel(row, "Label_explain", Language::text(look.explain));
        setLabel(row, "Label_shuliang", std::to_string(panelCounts ? panelCount(hero, prop) : heldCount(hero, prop)));
    }
    return rows;
}

} // namespace Shop

void CModalDialog::__initShopResource()
{
    if (!__loadContent("scence/mainscene/shangchengscene.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    if (engine::ui::ImageView* frame = CWidgetHelper::LoadImageview(this, ui, "ImageView_beijing"))
        setContentSize(frame->getContentSize());
    CWidgetHelper::LoadWidget(this, ui, "Button_exit", toucheventselector(CModalDialog::onClick));
    addChild(ui);
    engine::ui::ScrollView* scroll = CWidgetHelper::LoadScrollView(this, ui, "ScrollView_list");
    // Without the list widget the dialog still opens, with its frame and exit button but no rows.
    if (!scroll) return;
    MyScrollView* list = MyScrollView::create(scroll, 0);
    engine::RefPtr<CPropertyItem> fresh = loadProfile();
    std::vector<engine::RefPtr<Widget>> rows = Shop::buildRows(*fresh->m_uProperty.pHero, false);
    // One entry is pushed for each row, null where a row has no such label, so the index stays
    // equal to the prop number that updateWuPin receives.
    wuPinLabels.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Widget* row = rows[i].get();
        if (Widget* buy = row->findByName("Button_buy")) {
            buy->setTouchEnabled(true);
            buy->addTouchEventListener([this](Widget* sender, TouchEventType type) { onClick(sender, type); });
            // Props without a price cannot be pressed. Row 0 is exempt, so the wheel's button
            // stays active.
            if (i > 0 && !Shop::priceOf(static_cast<int>(i)).forSale) buy->setEnabled(false);
        }
        // The wheel's row counts nothing held; its label stays as the file has it.
        wuPinLabels.emplace_back(row->findByName("Label_shuliang"));
        list->additem(row);
    }
}

void CModalDialog::updateWuPin(int row)
{
    // Row 0 is refused along with numbers out of range, since the wheel has no held count to show.
    if (row < 1 || row >= static_cast<int>(wuPinLabels.size()) || !wuPinLabels[row]) return;
    engine::RefPtr<CPropertyItem> fresh = loadProfile();
    if (auto* label = dynamic_cast<engine::ui::Label*>(wuPinLabels[row].get()))
        label->setText(std::to_string(Shop::heldCount(*fresh->m_uProperty.pHero, row)));
}

void CModalDialog::__initShopBuy()
{
    // sm_iWuPin arrives as a prop number and is changed to a picture index below, so the number is
    // saved first and used for the rest of the method.
    int prop = sm_iWuPin;
    shopItem.reset(CPropertyItem::create());
    // A number outside the table falls back to entry 0 so that the lookup stays in range.
    CDataTools::GetPropData(shopItem.get(), static_cast<PROP>(prop >= 0 && prop <= Shop::kLastProp ? prop : 0));
    // The row in the picture table, as the dialog's buttons expect it.
    sm_iWuPin = prop - 1;
    if (!__loadContent("scence/mainscene/jiesuansUI.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    if (engine::ui::ImageView* frame = CWidgetHelper::LoadImageview(this, ui, "ImageView_beijing"))
        setContentSize(frame->getContentSize());
    // Stays null if the file has no such field; the code below and __typedQuantity allow for that.
    numField = dynamic_cast<engine::ui::TextField*>(ui->getWidgetByName("TextField_num"));
    if (numField) numField->setTouchEnabled(true);
    for (const char* name : {"Button_plus", "Button_add", "Button_sure", "Button_quxiao"})
        CWidgetHelper::LoadWidget(this, ui, name, toucheventselector(CModalDialog::onClick));
    Shop::Price price = Shop::priceOf(prop);
    engine::RefPtr<CPropertyItem> fresh = loadProfile();
    // Starts at 1 only if at least one piece can be paid; a 0 tells the player at once that the
    // balance is too low or the prop is not sold.
    if (numField) numField->setText(Shop::maxAffordable(*fresh->m_uProperty.pHero, price) > 0 ? "1" : "0");
    if (engine::ui::LabelAtlas* cost = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_jiage"))
        cost->setStringValue(std::to_string(price.forSale ? price.value : 0));
    // Guards the index prop - 1 into kLooks, which has no entry for the wheel.
    if (prop >= Shop::kFirstProp && prop <= Shop::kLastProp) {
        const PropLook& look = kLooks[prop - 1];
        Widget* tree = ui->getRootWidget();
        setImage(tree, "ImageView_touxiang", look.icon);
        // This file calls the name picture ImageView_biaoqian, the list rows ImageView_piaoqian. A
        // mistyped name would merely be skipped by setImage.
        setImage(tree, "ImageView_biaoqian", look.name);
        setImage(tree, "ImageView_baoshi", price.inGems ? kGemPicture : kCoinPicture);
        setLabel(tree, "Label_explain", Language::text(look.explain));
    }
    addChild(ui);
}

int CModalDialog::__typedQuantity() const
{
    return numField ? typedNumber(numField->getStringValue()) : 0;
}

// Serves the list, the purchase and the exchange dialogs, told apart by modelType, and returns
// false for a button none of them owns.
bool CModalDialog::__onShopClick(Widget* sender)
{
    const std::string& name = sender->getName();
    // Undoes the shift made in __initShopBuy and is meant for the purchase dialog; the list takes
    // its number from the button's tag.
    int prop = sm_iWuPin + 1;
    if (name == "Button_buy" && modelType == EMODAL_SHOP) {
        int row = sender->getTag();
        if (row == PROP_DAZHUANPAN) {
            // The wheel is sold by the hub, which shows it; the list would cover it.
            CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene();
            // Keeps this dialog alive until the handler returns, although closing it may drop the
            // last other reference.
            engine::RefPtr<CModalDialog> self(this);
            __closeThroughHub();
            if (hub) hub->buyTurnTable();
            return true;
        }
        // Hands the prop number over to __initShopBuy, so it must be set before the purchase
        // dialog is opened.
        sm_iWuPin = row;
        addModalDialog(EMODAL_SHOP_BUY, this, 0, "");
        return true;
    }
    if (modelType == EMODAL_SHOP_BUY) {
        Shop::Price price = Shop::priceOf(prop);
        engine::RefPtr<CPropertyItem> fresh = loadProfile();
        // Worked out from a newly loaded profile on each click, so the limit follows the balance
        // as it is now.
        int max = Shop::maxAffordable(*fresh->m_uProperty.pHero, price);
        int typed = __typedQuantity();
        if (name == "Button_plus") {
            // Too large an entry is first brought down to the limit: 50 typed with a limit of 3
            // becomes 2. With a limit of 0, 5 becomes 0. An entry of 1 is left alone.
            if (typed > 1 && numField) numField->setText(std::to_string(std::min(typed, std::max(max, 1)) - 1));
            sm_iNum = __typedQuantity();
            return true;
        }
        if (name == "Button_add") {
            // Stops at the limit and also pulls a larger entry back to it: with a limit of 3, 2
            // becomes 3 and 9 becomes 3.
            int next = typed < max ? typed + 1 : max;
            if (numField) numField->setText(std::to_string(next));
            sm_iNum = next;
            if (max == 0) __warn(Shop::warningFor(price.inGems ? Shop::Result::ShortOfGems : Shop::Result::ShortOfCoins));
            return true;
        }
        if (name == "Button_sure") {
            // The typed text is limited once more, since the player can confirm without using the
            // plus or minus button: 8 with a limit of 3 buys 3.
            sm_iNum = std::max(0, std::min(typed, max));
            engine::RefPtr<CModalDialog> self(this);
            if (sm_iNum > 0) {
                __saveWuPin(prop, price.inGems);
                // When the shop list is the parent, its held count is refreshed from the saved
                // profile before this dialog closes.
                if (auto* list = dynamic_cast<CModalDialog*>(getParent())) list->updateWuPin(prop);
                __closeThroughHub();
            } else {
                __warn(Shop::warningFor(price.forSale ? (price.inGems ? Shop::Result::ShortOfGems
                                                                      : Shop::Result::ShortOfCoins)
                                                      : Shop::Result::NotForSale));
            }
            return true;
        }
        if (name == "Button_quxiao") {
            __closeThroughHub();
            return true;
        }
    }
    if (modelType == EMODAL_EXCHANGE) {
        if (name == "Button_ok") {
            __exchangeGems();
            return true;
        }
        if (name == "Button_cancel") {
            __closeThroughHub();
            return true;
        }
    }
    return false;
}

// Takes the quantity from sm_iNum, which must be set beforehand, and replaces it with the number
// really bought.
bool CModalDialog::__saveWuPin(int prop, bool)
{
    // The currency is the table's; the profile is loaded, changed and saved here, never held.
    int bought = 0;
    Shop::Result result = Shop::buyProp(prop, sm_iNum, &bought);
    if (result != Shop::Result::Bought) {
        // A failed save has no message of its own and only shows in the false result.
        if (const char* warning = Shop::warningFor(result)) __warn(warning);
        return false;
    }
    sm_iNum = bought;
    if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) hub->updateDatas(nullptr);
    return true;
}

void CModalDialog::__initBaoZhuanGold()
{
    if (!__loadContent("scence/mainscene/exchange.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    if (engine::ui::ImageView* frame = CWidgetHelper::LoadImageview(this, ui, "ImageView_exchange"))
        setContentSize(frame->getContentSize());
    CWidgetHelper::LoadWidget(this, ui, "Button_ok", toucheventselector(CModalDialog::onClick));
    CWidgetHelper::LoadWidget(this, ui, "Button_cancel", toucheventselector(CModalDialog::onClick));
    if (engine::ui::LabelAtlas* gems = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_demoe"))
        gems->setStringValue(std::to_string(kExchangeGems));
    if (engine::ui::LabelAtlas* coins = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_gold"))
        coins->setStringValue(std::to_string(kExchangeCoins));
    addChild(ui);
    // The animation's files must be registered before Armature::create can find it by name.
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "scence/Export/exchange0.png", "scence/Export/exchange0.plist", "scence/Export/exchange.ExportJson");
    if (engine::Armature* shower = engine::Armature::create("exchange")) {
        engine::Size win = engine::Director::getInstance()->getWinSize();
        // The width cancels out, so x is 400 on any screen: at 960 it is 480 - 80.
        shower->setPosition(win.width / 2 - (win.width - 800) / 2, win.height / 2);
        // Held here without being added to the dialog; the first successful exchange adds it. If
        // the animation is missing, exchanging works without it.
        exchangeShower.reset(shower);
    } else {
        engine::log("CModalDialog: the exchange animation is missing");
    }
}

void CModalDialog::__exchangeGems()
{
    engine::RefPtr<CPropertyItem> fresh = loadProfile();
    StructDef::SHERO& hero = *fresh->m_uProperty.pHero;
    // The shortage is handled before the ready flag is touched, so the flag is not left cleared by
    // this return.
    if (hero.jewel.getValue() < kExchangeGems) {
        addModalDialog(EMODAL_WARN, this, 0, "宝石不足 ");
        // The warning takes the exchange with it when it goes.
        scheduleOnce(schedule_selector(CModalDialog::__closeAfterWarn), 1.0f);
        return;
    }
    // A call that arrives while an exchange is being booked is dropped, so one press cannot be
    // charged twice.
    if (!ready) return;
    ready = false;
    hero.jewel = hero.jewel.getValue() - kExchangeGems;
    hero.coinmoney = hero.coinmoney.getValue() + kExchangeCoins;
    if (CDataTools::saveRoleDatas(fresh.get())) {
        if (exchangeShower) {
            // Added on the first exchange only; later ones replay the animation that is already in
            // place.
            if (!exchangeShower->getParent()) addChild(exchangeShower.get(), 2);
            if (auto* armature = dynamic_cast<engine::Armature*>(exchangeShower.get()))
                armature->getAnimation()->playByIndex(0);
        }
        if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) hub->updateDatas(nullptr);
    }
    // Set again whether or not the save worked, otherwise the button would stay dead after a
    // failure.
    ready = true;
}

// Run once by the timer from __exchangeGems, one second after the warning; the elapsed time is not
// needed.
void CModalDialog::__closeAfterWarn(float)
{
    __closeThroughHub();
}
