// Contact rules shared by the hazard kinds.
#include "Classes/Barriers/HazardContacts.h"

#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"

#include <cmath>

CHero* impactPrey(CGameLayer* layer, const engine::Rect& hitRect)
{
    if (!layer) return nullptr;
    CHeroMain* main = layer->getHeroMain();
    if (main && main->IsNotCatch() && hitRect.intersectsRect(main->getAtlasRect())) return main;
    for (auto& companion : layer->getHeroAroundInScreen()) {
        EStatus s = companion->getStatus();
        if (companion->getParent() && s != STATUS_DIE && s != STATUS_CATCHED &&
            hitRect.containsPoint(companion->getPosition()))
            return companion.get();
    }
    return nullptr;
}

void killTouchingCompanions(CGameLayer* layer, const engine::Rect& hitRect)
{
    if (!layer) return;
    // A copy: a dying companion may leave the list.
    CGameLayer::HeroAroundList companions = layer->getHeroAroundInScreen();
    for (auto& companion : companions) {
        EStatus s = companion->getStatus();
        if (companion->getParent() && hitRect.intersectsRect(companion->getAtlasRect()) &&
            companion->getIsCanCalUpdateSelf() && s != STATUS_DIE && s != STATUS_CATCHED)
            companion->die("cy1cmdeath1");
    }
}

bool spiderRam(CHeroMain* hero, float spiderScale, const engine::Vec2& patrolStep, engine::Vec2& bumpSlide)
{
    float k = 70 * spiderScale;
    float m = hero->getProperty().quality;
    engine::Vec2 d = hero->getDeltaPos();
    bumpSlide = engine::Vec2(m * std::fabs(std::trunc(d.x)), m * std::fabs(std::trunc(d.y)));
    bool stunned = d.length() > 30 && m >= k;
    if (stunned) {
        hero->hitNPCDiziness();
        hero->hitBarrierDiziness("200");
    }
    // The fly is pushed back along the spider's heading, whole points per axis.
    hero->setMoveVector(engine::Vec2(std::fabs(std::trunc(k * patrolStep.x)), std::fabs(std::trunc(k * patrolStep.y))));
    return stunned;
}
