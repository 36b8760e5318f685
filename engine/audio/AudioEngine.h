// Background music and sound effects over SDL2_mixer, with silent and recording back-ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// What actually makes sound; the engine picks SDL2_mixer, or silence when no device opens.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void preloadMusic(const std::string& path) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    /// Returns an id for stopEffect, 0 when nothing plays.
    virtual unsigned int playEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    /// A short name for diagnostics ("mixer", "silent", "recording").
    virtual const char* name() const = 0;
};

/// One thing the recording back-end saw.
struct AudioEvent {
    std::string action;  // "playMusic", "stopMusic", "pauseMusic", "resumeMusic", "playEffect", "stopEffect", ...
    std::string path;
    bool loop = false;
    unsigned int id = 0;
    /// Whether the file was found among the assets (a missing sound plays nothing on a device).
    bool found = true;
};

/// The game's audio: music (looped, pause, resume, stop, preload) and effects.
class AudioEngine {
public:
    static AudioEngine* getInstance();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void preloadEffect(const std::string& path);
    /// Plays an effect and returns its id (0 when nothing plays).
    unsigned int playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned int id);
    void stopAllEffects();

    /// Replaces the back-end (tests install a recording one); null restores the default.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    /// Installs a back-end that records every call, and returns its log.
    const std::vector<AudioEvent>& useRecordingBackend();
    /// The recording back-end's log (empty when another back-end is in use).
    const std::vector<AudioEvent>& recorded() const;
    void clearRecorded();
    /// The back-end in use ("mixer", "silent" or "recording").
    const char* backendName() const;
};

} // namespace engine
