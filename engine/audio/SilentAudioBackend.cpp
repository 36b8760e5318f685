// The silent back-end.
#include "engine/audio/SilentAudioBackend.h"

namespace engine {

// Keeps only the state callers can query: two flags for music and a set of active effect ids.
// Paths are ignored, so playing a file that does not exist still succeeds.
void SilentAudioBackend::preloadMusic(const std::string&) {}

void SilentAudioBackend::playMusic(const std::string&, bool)
{
    m_musicOn = true;
    // Starting music also ends a pause left from the previous track.
    m_musicPaused = false;
}

void SilentAudioBackend::stopMusic()
{
    m_musicOn = false;
    m_musicPaused = false;
}

void SilentAudioBackend::pauseMusic()
{
    // Pausing with no music on is ignored.
    if (m_musicOn) m_musicPaused = true;
}

void SilentAudioBackend::resumeMusic() { m_musicPaused = false; }

void SilentAudioBackend::preloadEffect(const std::string&) {}

unsigned int SilentAudioBackend::playEffect(const std::string&, bool)
{
    unsigned int id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;  // 0 means "nothing plays"
    m_active.insert(id);
    return id;
}

void SilentAudioBackend::stopEffect(unsigned int id) { m_active.erase(id); }

void SilentAudioBackend::stopAllEffects() { m_active.clear(); }

} // namespace engine
