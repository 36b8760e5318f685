// The game manager's one instance and the run mode it starts with.
#include "Classes/Run/CGameManager.h"

#include <gtest/gtest.h>

namespace {

// Checks that repeated getInstance() calls and the static m_pGameManager give the same non-null
// object, then reads the values it holds before a scene or level has set them. The manager is
// shared by the whole process, so these expectations need it untouched by whatever ran earlier.
TEST(CGameManager, OneInstanceStartingInTheModeOfNoLevelYet)
{
    CGameManager* gm = CGameManager::getInstance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(CGameManager::getInstance(), gm);
    EXPECT_EQ(CGameManager::m_pGameManager, gm);

    EXPECT_EQ(gm->getUILayer(), nullptr);
    EXPECT_EQ(gm->getGameLayer(), nullptr);
    EXPECT_EQ(gm->getMainGameScene(), nullptr);
    EXPECT_EQ(gm->getMainMenuScene(), nullptr);
    EXPECT_EQ(gm->getHeroMain(), nullptr);
    EXPECT_EQ(gm->getDiection(), 1);
    EXPECT_FALSE(gm->getIsSpecailLevel());
    EXPECT_FALSE(gm->getIsChanllengeLevel());
    EXPECT_EQ(gm->getNowChanllengeLevel(), 0);
    EXPECT_EQ(gm->getDifficulty(), EDIFFICULTY_EASY);
    EXPECT_FLOAT_EQ(gm->getSpecialLevelSpeed(), 1.0f);
    EXPECT_FALSE(CGameManager::m_pIsESC);
    EXPECT_FALSE(CGameManager::sm_IsUseXingDongLiYao);
}

} // namespace
