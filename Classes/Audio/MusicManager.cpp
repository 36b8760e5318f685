// Effects behind the sound switch.
#include "Classes/Audio/MusicManager.h"

#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "engine/audio/AudioEngine.h"

const char* MusicManager::m_cCurMusic = "music/begin_bj.ogg";

int MusicManager::playEffect(const char* file, bool loop)
{
    if (!file || UtilTools::getIntegerForKey(SettingsKeys::kEffectsOn) == 0) return -1;
    unsigned int id = engine::AudioEngine::getInstance()->playEffect(file, loop);
    // An effect that could not start has no id to stop later.
    return id == 0 ? -1 : static_cast<int>(id);
}

void MusicManager::stopEffect(int id)
{
    if (id <= 0) return;
    engine::AudioEngine::getInstance()->stopEffect(static_cast<unsigned int>(id));
}
