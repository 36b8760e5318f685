// The player's fly's start of a game, start-of-level dash, timed power-ups, special levels and revives.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"

namespace {

using flytest::FlyWorld;

// The profile helpers go through the save file because initHeroProperty() is tested by what it
// reads from there and what it writes back.
struct CHeroMainPowerUpsTest : FlyWorld {
    void TearDown() override
    {
        // The movement table is shared by every fly: leave it as a new fly finds it.
        CHeroMain::setActionName(CHeroMain::ACTION_FLY, "cy1cmfly");
        CHeroMain::setActionName(CHeroMain::ACTION_EAT, "cy1cmeat2");
        FlyWorld::TearDown();
    }
    // Writes a profile to the save file as the shop would leave it.
    static void saveProfile(void (*edit)(StructDef::SHERO&))
    {
        // The stored profile is loaded first, so fields that the edit leaves alone keep their
        // values. The edit is a plain function pointer, which means that only lambdas without
        // captures fit.
        CPropertyItem* item = CPropertyItem::create();
        CDataTools::getRoleData(item);
        edit(*item->m_uProperty.pHero);
        ASSERT_TRUE(CDataTools::saveRoleDatas(item));
    }
    static StructDef::SHERO savedProfile()
    {
        CPropertyItem* item = CPropertyItem::create();
        CDataTools::getRoleData(item);
        // Returned as a copy, so a test can compare it after further saves without holding on to
        // the item.
        return *item->m_uProperty.pHero;
    }
};

TEST_F(CHeroMainPowerUpsTest, AFoodieCertificateIsUsedAtTheStartOfAGame)
{
    saveProfile([](StructDef::SHERO& h) {
        h.chihuozhengshu = 1;
        h.xingdongli = 5;
    });
    // A task counting spent stamina points in slot 1.
    CPropertyItem* tasks = CPropertyItem::create();
    CDataTools::GetTaskData(tasks);
    tasks->m_uProperty.pTask->firstFlag = 0;
    tasks->m_uProperty.pTask->twoFlag = 3;
    tasks->m_uProperty.pTask->threeFlag = 9;
    ASSERT_TRUE(CDataTools::SaveTask(tasks));

    // Starting the game spends one certificate and one stamina point, 1 to 0 and 5 to 4, and the
    // spent point counts for the task in slot 1.
    hero->initHeroProperty();
    // The certificate makes eating a fifth faster: 5 times 1.2 is 6.
    EXPECT_FLOAT_EQ(hero->getEatFootSpeed(), 5.0f * 1.2f);
    EXPECT_TRUE(hero->getPropHeroMain().isChiHuoZhengShu);
    StructDef::SHERO saved = savedProfile();
    EXPECT_EQ(saved.chihuozhengshu, 0);
    EXPECT_EQ(saved.xingdongli, 4);
    // Loaded again because the count went into the saved tasks; the item still holds what was
    // stored before the start.
    CDataTools::GetTaskData(tasks);
    EXPECT_EQ(tasks->m_uProperty.pTask->firstJewel, 1);
    EXPECT_EQ(tasks->m_uProperty.pTask->twoJewel, 0);

    // The run has to start after initHeroProperty(), which sets the certificate flag that goes
    // with the other flying and eating movements.
    startRun(flytest::kEmptyMap);
    EXPECT_STREQ(CHeroMain::getActionName(CHeroMain::ACTION_FLY), "cy1cmfly2");
    EXPECT_STREQ(CHeroMain::getActionName(CHeroMain::ACTION_EAT), "cy1cmeat3");
    EXPECT_EQ(hero->getAnimation()->getCurrentMovementID(), "cy1cmfly2");
}

TEST_F(CHeroMainPowerUpsTest, TheTutorialLevelCostsNoStaminaPoint)
{
    UtilTools::setIntegerForKey("nl", 0);
    saveProfile([](StructDef::SHERO& h) { h.xingdongli = 3; });
    hero->initHeroProperty();
    EXPECT_EQ(savedProfile().xingdongli, 3);
    // Both the saved profile and the fly's own copy must still show 3, since a point taken from
    // just one of them would surface at a later save.
    EXPECT_EQ(hero->getProperty().xingdongli, 3);
}

TEST_F(CHeroMainPowerUpsTest, AnInvincibilityPropDashesThroughTheFirstTwoLevelsOfItsChapter)
{
    saveProfile([](StructDef::SHERO& h) { h.wudidaoju = 1; });
    hero->initHeroProperty();
    EXPECT_EQ(savedProfile().wudidaoju, 0);
    // The saved prop is exchanged for a count of two dashes. Levels 1 and 2 start with one, level
    // 3 does not, and the count ends at 0.
    EXPECT_EQ(hero->getWuDiNums(), 2);
    struct Case {
        int level;
        int direction;
        bool dash;
    } cases[] = {{1, 1, true}, {2, 1, true}, {3, 1, false}};
    // The cases share one fly and build on each other, so their order matters: level 3 is refused
    // because the two before it used up the count.
    for (const Case& c : cases) {
        UtilTools::setIntegerForKey("nl", c.level);
        startLevel(flytest::kEmptyMap);
        EXPECT_EQ(hero->getStatus() == STATUS_SUPER_ALL, c.dash) << "level " << c.level;
        EXPECT_EQ(hero->getPropHeroMain().isWuDi, c.dash) << "level " << c.level;
        if (c.dash) {
            EXPECT_EQ(hero->getSpeed(), 600);
            // Twelve seconds is longer than the dash after a bought revive lasts, so a timer of
            // that kind would show up here.
            harness.stepSeconds(12.0f);
            EXPECT_EQ(hero->getStatus(), STATUS_SUPER_ALL) << "no timer ends a start-of-level dash";
        }
    }
    EXPECT_EQ(hero->getWuDiNums(), 0);
}

TEST_F(CHeroMainPowerUpsTest, TimedPowerUpsEndOnTheirTimers)
{
    startRun(flytest::kEmptyMap);
    hero->superHidden("cy1cmwudi");
    EXPECT_EQ(hero->getStatus(), STATUS_SUPER_HIDDEN);
    EXPECT_FALSE(hero->IsNotCatch());
    // The timer callbacks are called directly, with 0 as the elapsed time, so the test does not
    // depend on how long each power-up lasts.
    hero->changeStatusToFly(0);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);

    hero->superAll("cy1cmchongci");
    EXPECT_TRUE(hero->getPropHeroMain().isKuaiDaoWanLiTimely);
    hero->changeStatusToFly(0);
    EXPECT_EQ(hero->getStatus(), STATUS_SUPER_ALL) << "a dash that may end on its own is not cut short";
    // Ending a dash takes its own callback, which must clear the flag together with the status;
    // changeStatusToFly() above leaves both alone.
    hero->changeStatusFromSuperAllToFly(0);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
    EXPECT_FALSE(hero->getPropHeroMain().isKuaiDaoWanLiTimely);
}

TEST_F(CHeroMainPowerUpsTest, TheTransformationRewritesTheMovementsAndProtectsTheFly)
{
    startRun(flytest::kEmptyMap);
    // The flags are read, changed and set back as a whole, so the others keep their values.
    CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
    flags.isBianShen = true;
    hero->setPropHeroMain(flags);
    hero->bianshenAction();
    EXPECT_TRUE(CHeroMain::isBianShenNames());
    EXPECT_FALSE(hero->IsNotCatch());
    EXPECT_EQ(effectsPlayed("music/bianshen.ogg"), 1);
    harness.stepSeconds(1.2f); // "cy1cmbianshen" completes, then the fly flies big
    EXPECT_EQ(hero->getAnimation()->getCurrentMovementID(), "cy1cmdafly");
    EXPECT_FLOAT_EQ(hero->getScale(), 0.755f);
    // Ending the transformation has to undo all of it: the shared movement names, the running
    // movement, the scale from 0.755 back to 0.51 and the protection from being caught.
    hero->changeStatusFromBianShenToFly(0);
    EXPECT_FALSE(CHeroMain::isBianShenNames());
    EXPECT_STREQ(CHeroMain::getActionName(CHeroMain::ACTION_DEATH), "cy1cmdeath1");
    EXPECT_EQ(hero->getAnimation()->getCurrentMovementID(), "cy1cmfly");
    EXPECT_FLOAT_EQ(hero->getScale(), 0.51f);
    EXPECT_TRUE(hero->IsNotCatch());
}

TEST_F(CHeroMainPowerUpsTest, ABoughtReviveRefillsAndDashesFromTheCentre)
{
    startRun(flytest::kEmptyMap);
    // Partly drained on purpose. At the full 200 a revive that refilled nothing would pass, and at
    // 0 the test could not tell whether a refill depends on being empty.
    setLefe(150);
    hero->die("cy1cmdeath1");
    hero->relive(1);
    EXPECT_FLOAT_EQ(lefe(), 200) << "refilled even though it was not empty";
    // Measured on the screen, not in the scrolling map: 400, 240 is the middle of an 800 by 480
    // view.
    EXPECT_NEAR(onScreen().x, 400, 0.01);
    EXPECT_NEAR(onScreen().y, 240, 0.01);
    EXPECT_EQ(hero->getStatus(), STATUS_SUPER_ALL);
    EXPECT_TRUE(hero->getIsOperate());
    harness.stepSeconds(7.5f);
    EXPECT_NE(hero->getActionByTag(1000), nullptr) << "blinking for the last seconds";
    harness.stepSeconds(3.0f);
    // 10.5 seconds after the revive the dash is over. Blinking switches visibility on and off, so
    // the end must also leave the fly visible.
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
    EXPECT_TRUE(hero->isVisible());
}

TEST_F(CHeroMainPowerUpsTest, ASpecialSpeedLevelMultipliesTheFlyingSpeed)
{
    UtilTools::setIntegerForKey("nl", 4);
    CGameManager::getInstance()->setIsSpecailLevel(true);
    startRun(flytest::kEmptyMap);
    EXPECT_FLOAT_EQ(CGameManager::getInstance()->getSpecialLevelSpeed(), 5.0f);
    // The normal flying speed of 120 times the level's factor of 5.
    EXPECT_FLOAT_EQ(hero->getSpeed(), 600);
    CGameManager::getInstance()->setIsChanllengeLevel(true);
    // Set back to 1 first, because the run above left 5 behind; only then does the check show that
    // dealWithSpecailLevel() writes nothing in a challenge.
    CGameManager::getInstance()->setSpecialLevelSpeed(1.0f);
    hero->dealWithSpecailLevel(false);
    EXPECT_FLOAT_EQ(CGameManager::getInstance()->getSpecialLevelSpeed(), 1.0f) << "never in a challenge";
}

TEST_F(CHeroMainPowerUpsTest, ThePerLevelResetClearsPickUpsButKeepsBroughtProps)
{
    // The guardian is set in both forms, brought and picked up, to show that the reset tells them
    // apart: isShouHu stays while the flags ending in Timely are cleared.
    CHeroMain::SPROPHEROMAIN flags;
    flags.isShouHu = true;
    flags.isShouHuTimely = true;
    flags.isChiHuoZhengShuTimely = true;
    flags.isKuaiDaoWanLiTimely = true;
    flags.isQiaoKeLiTimely = true;
    hero->setPropHeroMain(flags);
    // Switched off beforehand so that the reset has something to restore.
    hero->setIsCanChangeToFly(false);
    hero->dealWithEveryLevelData();
    CHeroMain::SPROPHEROMAIN after = hero->getPropHeroMain();
    EXPECT_TRUE(after.isShouHu);
    EXPECT_FALSE(after.isShouHuTimely);
    EXPECT_FALSE(after.isChiHuoZhengShuTimely);
    EXPECT_FALSE(after.isKuaiDaoWanLiTimely);
    EXPECT_FALSE(after.isQiaoKeLiTimely);
    EXPECT_TRUE(hero->getIsCanChangeToFly());
}

} // namespace
