// The game scene: building the world and the HUD, and recording the end of the run.
#include "Classes/Run/CMainGameScene.h"

#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CUILayer.h"
#include "engine/scene/Director.h"

int CMainGameScene::sm_iUseFuHuoCiShu = 0;

engine::Scene* CMainGameScene::scene() { return sceneWithMapFile(CGameLayer::mapFileForMode()); }

engine::Scene* CMainGameScene::sceneWithMapFile(const std::string& mapFile)
{
    CMainGameScene* layer = createWithMapFile(mapFile);
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    layer->initUILayer();
    CGameManager::getInstance()->setMainGameScene(layer);
    return scene;
}

CMainGameScene* CMainGameScene::create() { return createWithMapFile(CGameLayer::mapFileForMode()); }

CMainGameScene* CMainGameScene::createWithMapFile(const std::string& mapFile)
{
    CMainGameScene* layer = new CMainGameScene();
    layer->m_sMapFile = mapFile;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CMainGameScene::~CMainGameScene()
{
    CGameManager::m_pIsESC = true;
    engine::Director::getInstance()->resume();
    CGameManager* gm = CGameManager::getInstance();
    if (gm->getMainGameScene() == this) gm->setMainGameScene(nullptr);
}

bool CMainGameScene::init()
{
    if (!engine::Layer::init()) return false;
    __initParams();
    return __initResources();
}

void CMainGameScene::__initParams() { setKeypadEnabled(true); }

bool CMainGameScene::__initResources()
{
    CGameLayer* layer = CGameLayer::createWithMapFile(m_sMapFile);
    if (!layer) return false;
    addChild(layer, 0);
    CGameManager::getInstance()->setGameLayer(layer);
    return true;
}

void CMainGameScene::initUILayer()
{
    CUILayer* hud = CUILayer::create();
    if (!hud) return;
    addChild(hud, 1);
    CGameManager::getInstance()->setUILayer(hud);
}

void CMainGameScene::addOver(int reason)
{
    m_bAllowPause = false;
    m_iOverReason = reason;
    ++m_iOverCount;
}

void CMainGameScene::addOverSuccess() { ++m_iOverSuccessCount; }
