// The profile object: its default record, the shared storage and lent records.
#include "Classes/Data/CPropertyItem.h"

#include "Classes/Data/CDataTools.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

TEST(CPropertyItem, CreateGivesAnAutoreleasedDefaultProfile)
{
    engine::Harness harness;
    // Counted after the harness is up, so whatever it keeps alive is in the baseline and the later
    // +1 is the item alone.
    std::int64_t before = engine::Ref::liveCount();
    CPropertyItem* item = CPropertyItem::create();
    ASSERT_NE(item, nullptr);
    const StructDef::SHERO& hero = *item->m_uProperty.pHero;
    EXPECT_EQ(hero.level, 1);
    EXPECT_EQ(hero.maxLefe, 200);
    EXPECT_EQ(hero.coinmoney.getValue(), 0);
    EXPECT_EQ(hero.jewel.getValue(), 0);
    EXPECT_FLOAT_EQ(hero.lefe, 200.0f);
    EXPECT_FLOAT_EQ(hero.autoControl, 236.0f);
    EXPECT_EQ(hero.xingdongli, 5);
    EXPECT_FLOAT_EQ(hero.fEatSpeed, 5.0f);
    EXPECT_EQ(engine::Ref::liveCount(), before + 1);
    // The pool holds the only reference, so draining it deletes the item; `item` and `hero` dangle
    // from here on and must not be read.
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

TEST(CPropertyItem, EachReadBuildsItsOwnRecordInTheSharedStorage)
{
    engine::Harness harness;
    CPropertyItem item;
    StructDef::SHERO* hero = item.m_uProperty.pHero;
    // Reading the task ends the hero record in that storage, so `hero` serves below only as an
    // address to compare.
    CDataTools::GetTaskData(&item);
    // The task record overlays the start of the profile's storage.
    EXPECT_EQ(static_cast<void*>(item.m_uProperty.pTask), static_cast<void*>(hero));
    EXPECT_EQ(item.m_uProperty.pTask->threeFlag, 0);
    CDataTools::getRoleData(&item);
    EXPECT_EQ(static_cast<void*>(item.m_uProperty.pHero), static_cast<void*>(hero));
    // A default record holds 0 coins, so 10000 shows that the read filled the rebuilt record.
    EXPECT_EQ(item.m_uProperty.pHero->coinmoney.getValue(), 10000);
}

TEST(CPropertyItem, LentRecordIsFilledAndSavedButNeverOwned)
{
    engine::Harness harness;
    StructDef::SHERO flyCopy;
    flyCopy.coinmoney = 321;
    flyCopy.level = 6;
    {
        CPropertyItem item;
        // The save goes through pHero, so lending first is what puts level 6 and 321 coins on
        // disk.
        item.lendHero(&flyCopy);
        EXPECT_TRUE(item.isHeroLent());
        ASSERT_TRUE(CDataTools::saveRoleDatas(&item));
    } // the item goes; the fly's copy must stay intact
    EXPECT_EQ(flyCopy.level, 6);

    // This item uses its own storage, so 6 and 321 can only come from the saved profile.
    CPropertyItem reader;
    CDataTools::getRoleData(&reader);
    EXPECT_EQ(reader.m_uProperty.pHero->level, 6);
    EXPECT_EQ(reader.m_uProperty.pHero->coinmoney.getValue(), 321);

    // Declared before `lent` so that it is destroyed after the item pointing at it.
    StructDef::SHERO other;
    CPropertyItem lent;
    lent.lendHero(&other);
    CDataTools::getRoleData(&lent);
    EXPECT_EQ(other.coinmoney.getValue(), 321);
    EXPECT_EQ(lent.m_uProperty.pHero, &other);
}

} // namespace
