// The game manager's instance and accessors.
#include "Classes/Run/CGameManager.h"

#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"

// Keeps the pointers through which a run's scenes, layers and fly find each other, and forwards
// the mode accessors to runMode(), so the mode has a single copy. The scene and layer setters
// store bare pointers, whose owners must clear or replace them; only the fly is retained. Setting
// the game layer also publishes it as the current IRunWorld.
CGameManager* CGameManager::m_pGameManager = nullptr;
// Both flags are references into the run mode, bound once at start-up: a write through either name
// changes the same bool.
bool& CGameManager::m_pIsESC = runMode().leavingScene;
bool& CGameManager::sm_IsUseXingDongLiYao = runMode().staminaFromPotion;

CGameManager* CGameManager::getInstance()
{
    // The pointer is null from constant initialisation, so a call made during static start-up also
    // works.
    if (!m_pGameManager) m_pGameManager = new CGameManager();
    return m_pGameManager;
}

CUILayer* CGameManager::getUILayer() { return m_pUILayer; }
void CGameManager::setUILayer(CUILayer* layer) { m_pUILayer = layer; }
CGameLayer* CGameManager::getGameLayer() { return m_pGameLayer; }
void CGameManager::setGameLayer(CGameLayer* layer)
{
    m_pGameLayer = layer;
    // The flies and barriers see the same level through its narrow view.
    IRunWorld::setCurrent(layer);
}
CMainGameScene* CGameManager::getMainGameScene() { return m_pMainGameScene; }
void CGameManager::setMainGameScene(CMainGameScene* scene) { m_pMainGameScene = scene; }
CMainMenuScene* CGameManager::getMainMenuScene() { return m_pMainMenuScene; }
void CGameManager::setMainMenuScene(CMainMenuScene* scene) { m_pMainMenuScene = scene; }
CHeroMain* CGameManager::getHeroMain() { return m_pHeroMain; }
void CGameManager::setHeroMain(CHeroMain* hero)
{
    // Retained before the old one goes, so handing the same fly over again is safe.
    if (hero) hero->retain();
    CHeroMain* old = m_pHeroMain;
    m_pHeroMain = hero;
    // Released last, so anything that runs while the old fly goes already finds the new one in the
    // manager. A null hero just drops the reference.
    if (old) old->release();
}
int CGameManager::getDiection() { return runMode().direction; }
void CGameManager::setDiection(int direction) { runMode().direction = direction; }
bool CGameManager::getIsSpecailLevel() { return runMode().specialLevel; }
void CGameManager::setIsSpecailLevel(bool special) { runMode().specialLevel = special; }
bool CGameManager::getIsChanllengeLevel() { return runMode().challengeLevel; }
void CGameManager::setIsChanllengeLevel(bool challenge) { runMode().challengeLevel = challenge; }
int CGameManager::getNowChanllengeLevel() { return runMode().challengeNumber; }
void CGameManager::setNowChanllengeLevel(int level) { runMode().challengeNumber = level; }
EDIFFICULTY CGameManager::getDifficulty() { return runMode().difficulty; }
void CGameManager::setDifficulty(EDIFFICULTY difficulty) { runMode().difficulty = difficulty; }
float CGameManager::getSpecialLevelSpeed() { return runMode().specialLevelSpeed; }
void CGameManager::setSpecialLevelSpeed(float speed) { runMode().specialLevelSpeed = speed; }
