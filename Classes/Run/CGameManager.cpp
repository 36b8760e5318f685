// The game manager's instance and accessors.
#include "Classes/Run/CGameManager.h"

#include "Classes/Flies/CHeroMain.h"

CGameManager* CGameManager::m_pGameManager = nullptr;
bool CGameManager::m_pIsESC = false;
bool CGameManager::sm_IsUseXingDongLiYao = false;

CGameManager* CGameManager::getInstance()
{
    if (!m_pGameManager) m_pGameManager = new CGameManager();
    return m_pGameManager;
}

CUILayer* CGameManager::getUILayer() { return m_pUILayer; }
void CGameManager::setUILayer(CUILayer* layer) { m_pUILayer = layer; }
CGameLayer* CGameManager::getGameLayer() { return m_pGameLayer; }
void CGameManager::setGameLayer(CGameLayer* layer) { m_pGameLayer = layer; }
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
    if (old) old->release();
}
int CGameManager::getDiection() { return m_iDiection; }
void CGameManager::setDiection(int direction) { m_iDiection = direction; }
bool CGameManager::getIsSpecailLevel() { return m_bIsSpecailLevel; }
void CGameManager::setIsSpecailLevel(bool special) { m_bIsSpecailLevel = special; }
bool CGameManager::getIsChanllengeLevel() { return m_bIsChanllengeLevel; }
void CGameManager::setIsChanllengeLevel(bool challenge) { m_bIsChanllengeLevel = challenge; }
int CGameManager::getNowChanllengeLevel() { return m_iNowChanllengeLevel; }
void CGameManager::setNowChanllengeLevel(int level) { m_iNowChanllengeLevel = level; }
EDIFFICULTY CGameManager::getDifficulty() { return m_eDifficulty; }
void CGameManager::setDifficulty(EDIFFICULTY difficulty) { m_eDifficulty = difficulty; }
float CGameManager::getSpecialLevelSpeed() { return m_fSpecialLevelSpeed; }
void CGameManager::setSpecialLevelSpeed(float speed) { m_fSpecialLevelSpeed = speed; }
