// The SDL2_mixer back-end: music streams and effect chunks on mixer channels.
#pragma once

#include "engine/audio/AudioEngine.h"

#include <map>
#include <memory>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

struct MixerApi;

/// Real sound. An effect id packs the mixer channel with that channel's play count, so an id
/// goes stale once its channel plays something else.
class MixerAudioBackend : public AudioBackend {
public:
    /// Opens the sound device, loading SDL2_mixer on the first call; null when there is none or
    /// the library cannot be loaded (the caller falls back to silence), with
    /// SDL's reason in `why` when given. The sound library's own complaints are kept off stderr.
    static std::unique_ptr<MixerAudioBackend> open(std::string* why = nullptr);
    ~MixerAudioBackend() override;

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void preloadEffect(const std::string& path) override;
    unsigned int playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    const char* name() const override { return "mixer"; }

    /// Effect channels mixed at once.
    static constexpr int kChannels = 16;

private:
    explicit MixerAudioBackend(const MixerApi& mix) : m_mix(mix) {}
    const MixerApi& m_mix;
    Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);
    std::map<std::string, Mix_Music*> m_music;
    std::map<std::string, Mix_Chunk*> m_chunks;
    std::map<std::string, bool> m_missing;  // logged once each
    std::vector<unsigned int> m_channelIds = std::vector<unsigned int>(kChannels, 0);
    unsigned int m_generation = 0;
};

} // namespace engine
