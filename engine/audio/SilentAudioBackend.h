// The back-end used when no sound device opens: keeps the state the game can ask about, makes no sound.
#pragma once

#include "engine/audio/AudioEngine.h"

#include <set>

namespace engine {

/// Plays nothing, but answers like a device would (music playing after play, effect ids).
class SilentAudioBackend : public AudioBackend {
public:
    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return m_musicOn && !m_musicPaused; }
    void preloadEffect(const std::string& path) override;
    unsigned int playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    const char* name() const override { return "silent"; }

    /// Ids of effects started and not stopped (looping or not: nothing ever finishes here).
    const std::set<unsigned int>& activeEffects() const { return m_active; }

protected:
    bool m_musicOn = false;
    bool m_musicPaused = false;
    unsigned int m_nextId = 1;
    std::set<unsigned int> m_active;
};

} // namespace engine
