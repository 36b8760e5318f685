// The test back-end: silent, and lists every call the game made.
#pragma once

#include "engine/audio/SilentAudioBackend.h"

#include <vector>

namespace engine {

/// Records each call as an AudioEvent; stops of ids that are not playing are not recorded.
class RecordingAudioBackend : public SilentAudioBackend {
public:
    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void preloadEffect(const std::string& path) override;
    unsigned int playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    const char* name() const override { return "recording"; }

    const std::vector<AudioEvent>& events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    void add(const char* action, const std::string& path = std::string(), bool loop = false, unsigned int id = 0);
    std::vector<AudioEvent> m_events;
};

} // namespace engine
