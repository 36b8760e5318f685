// The emote bubble shown over a fly: creation, its face and its 2 s life.
#include "Classes/View/CLittleFace.h"

#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"

CLittleFace* CLittleFace::createWithSpriteFrameName(const char* frameName)
{
    if (!frameName) return nullptr;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->spriteFrameByName("face_bg.png");
    if (!frame) {
        engine::log("Invalid spriteFrameName: %s", frameName);
        return nullptr;
    }
    CLittleFace* bubble = new CLittleFace();
    if (!bubble->initWithSpriteFrame(frame)) {
        delete bubble;
        return nullptr;
    }
    bubble->m_sFrameName = frameName;
    bubble->autorelease();
    return bubble;
}

bool CLittleFace::isLasting(const std::string& frameName)
{
    return frameName == "face_qingwa.png" || frameName == "esile.png";
}

void CLittleFace::onEnter()
{
    engine::Sprite::onEnter();
    // A face missing from the sheet leaves an empty bubble rather than no bubble.
    if (engine::Sprite* face = engine::Sprite::createWithSpriteFrameName(m_sFrameName)) {
        face->setPosition(getContentSize().width / 2, 47);
        addChild(face);
    }
    if (!isLasting(m_sFrameName))
        runAction(engine::Sequence::create({engine::DelayTime::create(2.0f), engine::RemoveSelf::create()}));
}

void CLittleFace::onExit()
{
    removeAllChildrenWithCleanup(true);
    engine::Sprite::onExit();
}
