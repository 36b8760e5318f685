// The companion fly: entrance, flight, the shared reactions and leaving the level.
#include "Classes/Flies/CHeroAround.h"

#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/MusicManager.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"

CHeroAround* CHeroAround::create(const char* animationName)
{
    CHeroAround* hero = new CHeroAround();
    if (!animationName || !hero->initWithName(animationName)) {
        delete hero;
        return nullptr;
    }
    hero->autorelease();
    hero->_initParams();
    return hero;
}

void CHeroAround::_initParams()
{
    CHero::_initParams();
    fly("cy1cmfly");
    angle = 0;
    wanderCount = 0;
    wanderStep = engine::Vec2(0, 0);
    moveStep = 0.01f;
}

void CHeroAround::onEnter()
{
    CHero::onEnter();
    setScale(0.45f);
}

void CHeroAround::onExit() { CHero::onExit(); }

void CHeroAround::offsetUpdateSelf() { isCanCalUpdateSelf = true; }

void CHeroAround::fly(const char* movement)
{
    setEffect("music/NPCcangying.ogg", false);
    CHero::fly(movement);
    speed = 100;
}

void CHeroAround::eat(const char* movement)
{
    if (isPlaying(movement)) return;
    MusicManager::stopEffect(musicID);
    musicID = -1;
    CHero::eat(movement);
    speed = 100;
    myFoot = nullptr;
}

void CHeroAround::diziness(const char* movement)
{
    if (isPlaying(movement)) return;
    MusicManager::stopEffect(musicID);
    musicID = -1;
    CHero::diziness(movement);
}

void CHeroAround::die(const char* movement)
{
    if (isPlaying(movement)) return;
    MusicManager::stopEffect(musicID);
    musicID = -1;
    CHero::die(movement);
}

void CHeroAround::catched(const char* movement)
{
    if (isPlaying(movement)) return;
    MusicManager::stopEffect(musicID);
    musicID = -1;
    CHero::catched(movement);
}

void CHeroAround::updateOperateStatusOnce(float dt)
{
    CHero::updateOperateStatusOnce(dt);
    fly("cy1cmfly");
}

void CHeroAround::updateSelf(float)
{
    if (!getParent()) return;
    if (isOperate && !isInScreenTwoWidth()) {
        removeSelf();
        return;
    }
    if (status == STATUS_DIE && getAnimation() && getAnimation()->isComplete()) removeSelf();
}

void CHeroAround::removeSelf()
{
    retain();
    CGameManager* gm = CGameManager::getInstance();
    if (CHeroMain* main = gm->getHeroMain()) main->setHeroAroundLeft(main->getHeroAroundLeft() + 1);
    CGameLayer* layer = gm->getGameLayer();
    if (layer) layer->removeHeroAroundInScreen(this);
    CHero::removeSelf();
    if (layer) layer->addHeroAround();
    autorelease();
}

bool CHeroAround::getIsCanCalUpdateSelf() { return isCanCalUpdateSelf; }
void CHeroAround::setIsCanCalUpdateSelf(bool value) { isCanCalUpdateSelf = value; }
CBarrierFood* CHeroAround::getMyFoot() { return myFoot; }
void CHeroAround::setMyFoot(CBarrierFood* food) { myFoot = food; }
