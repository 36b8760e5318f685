/*
 * Shows a splash picture and then replaces itself with the loading scene. init() builds both
 * sprites and arms two one-shot timers, so nothing else has to drive the layer: showLogo() starts
 * the fade and leave() makes the change of scene. The timers are independent, so a missing logo
 * does not hold up the way on.
 */
#include "Classes/Network/CLog.h"

#include "Classes/Network/CLoadingScene.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

namespace {
const char* const kBackground = "ui/log.jpg";
const char* const kLogo = "ui/logo.png";
} // namespace

engine::Scene* CLog::scene()
{
    engine::Scene* scene = engine::Scene::create();
    if (CLog* layer = CLog::create()) scene->addChild(layer);
    return scene;
}

CLog* CLog::create()
{
    CLog* layer = new CLog();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CLog::init()
{
    if (!engine::Layer::init()) return false;
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    // A missing picture only leaves the splash blank; the start still goes on at 2 s.
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setPosition(view.width / 2, view.height / 2);
        addChild(background, 0);
    } else {
        engine::log("CLog: no %s", kBackground);
    }
    m_pLogo = engine::Sprite::create(kLogo);
    if (m_pLogo) {
        m_pLogo->setPosition(view.width / 2, view.height / 2);
        // Transparent as well as hidden, so that showLogo() can make it visible without a flash;
        // its 0.5 s fade ends at 1.5 s, half a second before leave().
        m_pLogo->setOpacity(0);
        m_pLogo->setVisible(false);
        addChild(m_pLogo, 1);
    } else {
        engine::log("CLog: no %s", kLogo);
    }
    scheduleOnce(schedule_selector(CLog::showLogo), kLogoSeconds);
    scheduleOnce(schedule_selector(CLog::leave), kLeaveSeconds);
    return true;
}

void CLog::showLogo(float)
{
    if (!m_pLogo) return;
    m_pLogo->setVisible(true);
    m_pLogo->runAction(engine::FadeIn::create(0.5f));
}

void CLog::leave(float)
{
    if (m_bLeft) return;
    m_bLeft = true;
    // The splash's pictures are not needed again; the loading scene starts from clean caches.
    engine::Director* director = engine::Director::getInstance();
    // Has to come before CLoadingScene::scene(), which loads the next screen's pictures as it is
    // built.
    director->purgeCachedData();
    if (engine::Scene* next = CLoadingScene::scene()) director->replaceScene(next);
}
