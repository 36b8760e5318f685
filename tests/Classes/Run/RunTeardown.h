// Readying and ending a run between test cases, the same way in every suite that plays one.
#pragma once

#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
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

/// A returning player past the tutorial (level 9 reached, effects on, no revive taken) about to play
/// an ordinary easy level left to right, sounds recorded instead of played.
inline void readyForAnEasyRun()
{
    engine::AudioEngine::getInstance()->useRecordingBackend();
    UtilTools::setIntegerForKey(SettingsKeys::kLastLevel, 9);
    UtilTools::setIntegerForKey(SettingsKeys::kTutorialDone, 1);
    UtilTools::setIntegerForKey(SettingsKeys::kEffectsOn, 1);
    UtilTools::setIntegerForKey(SettingsKeys::kRevivesTaken, 0);
    CGameManager* gm = CGameManager::getInstance();
    gm->setDiection(1);
    gm->setIsSpecailLevel(false);
    gm->setSpecialLevelSpeed(1.0f);
    gm->setDifficulty(EDIFFICULTY_EASY);
}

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
