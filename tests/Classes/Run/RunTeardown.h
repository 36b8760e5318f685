// Ending a run between test cases, the same way in every suite that plays one.
#pragma once

#include "Classes/Run/CGameManager.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

namespace runtest {

/// Ends whatever runs, then lets go of the manager's one reference to the fly, wherever the game
/// moved it. The scene goes first: a run still on the stage would write into the next game's fly.
inline void leaveForAnEmptyScene(engine::Harness& harness)
{
    engine::Director* d = engine::Director::getInstance();
    d->resume();
    d->replaceScene(engine::Scene::create());
    harness.step(2);
    CGameManager::getInstance()->setHeroMain(nullptr);
    harness.step(1);
    engine::AutoreleasePool::current().drain();
}

/// Silences the recording back-end and empties the caches a level filled.
inline void dropLevelCaches()
{
    engine::AudioEngine::getInstance()->setBackend(nullptr);
    engine::ArmatureDataManager::getInstance()->removeAll();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
}

} // namespace runtest
