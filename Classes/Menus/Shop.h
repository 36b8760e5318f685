// Prices, counters and purchases of the props and the lucky wheel's spins, shared by the hub's
// preparation panel, the shop dialogs and the wheel. Every purchase loads the profile, changes it
// and saves it in one write, so nothing held open across frames is ever saved over newer figures.
#pragma once

#include "Classes/Data/StructDef.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"

#include <vector>

namespace Shop {

/// The first prop number and the last; 0 is the wheel's spin.
constexpr int kFirstProp = 1;
constexpr int kLastProp = 5;

/// A price from the asset table. An entry missing, unreadable or priced at 0 or less is not for sale.
struct Price {
    int value = 0;
    bool inGems = false;
    bool forSale = false;
};
Price priceOf(int entry);

/// The held count of prop 1 to 5 as the shop shows it; 0 for any other number.
int heldCount(const StructDef::SHERO& hero, int prop);
/// The count the preparation panel shows: prop 2 adds the double invincibility won on the wheel.
int panelCount(const StructDef::SHERO& hero, int prop);
/// The counter prop 1 to 5 adds to, or null.
std::int32_t* counterOf(StructDef::SHERO& hero, int prop);

/// What the player's balance in the price's currency is.
int balanceFor(const StructDef::SHERO& hero, const Price& price);
/// Pieces the balance pays for: 0 when not for sale.
int maxAffordable(const StructDef::SHERO& hero, const Price& price);

enum class Result { Bought, NoneWanted, NotForSale, ShortOfCoins, ShortOfGems, SaveFailed };
/// The warning a failed purchase shows, or null.
const char* warningFor(Result result);

/// Buys `count` pieces of prop 1 to 5 at its price, at most what the balance allows; `bought` gets
/// the pieces actually bought. Loads, pays, adds and saves in one write. A count of 0 or less, or a
/// balance for none, buys nothing and changes nothing.
Result buyProp(int prop, int count, int* bought = nullptr);

/// The lucky wheel's prizes 1 to 10.
constexpr int kPrizeCount = 10;
/// Applies the prize to the profile; false (nothing changed) for a number that is no prize.
bool grantPrize(StructDef::SHERO& hero, int prize);
/// The prize's name as the wheel shows it, or "" for a number that is no prize.
const char* prizeName(int prize);
/// The panel row whose count a prize changes, or -1 (coins and gems).
int prizeRow(int prize);

/// Buys one spin at the price of entry 0: draws the prize from `rows` with `draw` (0 to 99), pays
/// and grants it in one profile write. `row` gets the row drawn.
Result buySpin(const float (*rows)[4], int rowCount, int draw, int* row);

/// The six rows of a list from the row file (row 0 the wheel), each showing its prop's pictures,
/// text, price and count (`panelCounts`: the preparation panel's), its buy button tagged with the
/// prop. Empty when the row file is missing.
std::vector<engine::RefPtr<engine::ui::Widget>> buildRows(const StructDef::SHERO& hero, bool panelCounts);

} // namespace Shop
