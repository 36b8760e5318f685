// The SDL2_mixer back-end.
#include "engine/audio/MixerAudioBackend.h"

#include "engine/audio/MixerApi.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <SDL.h>

#ifdef FLYFEAST_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace engine {

namespace {

#ifdef FLYFEAST_HAVE_ALSA
// With no sound card ALSA prints eight lines about its "default" device; SDL's own error says
// the same in one, and the caller reports it.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA's handler is process-wide and SDL loads the same library: quiet it while the device opens.
struct QuietSoundLibrary {
#ifdef FLYFEAST_HAVE_ALSA
    QuietSoundLibrary() { snd_lib_error_set_handler(quietAlsa); }
    ~QuietSoundLibrary() { snd_lib_error_set_handler(nullptr); }
#else
    QuietSoundLibrary() = default;
#endif
    QuietSoundLibrary(const QuietSoundLibrary&) = delete;
    QuietSoundLibrary& operator=(const QuietSoundLibrary&) = delete;
};

} // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string* why)
{
    std::string missing;
    const MixerApi* mix = MixerApi::shared(&missing);
    if (!mix) {
        if (why) *why = "SDL2_mixer cannot be loaded: " + missing;
        return nullptr;
    }
    // The handler stays swapped until open() returns; the destructor puts ALSA's default back on
    // the failure paths too.
    QuietSoundLibrary quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    // The result is not checked, so a decoder that fails to start does not keep the device from
    // opening.
    mix->Init(MIX_INIT_OGG | MIX_INIT_MP3);
    // With no sound server the subsystem starts but the device does not open.
    if (mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (why) *why = SDL_GetError();
        // No object exists yet whose destructor would do this, so the successful SDL_InitSubSystem
        // is balanced here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The mixer's channel count has to match the size of m_channelIds, which playEffect and
    // stopEffect index by channel.
    mix->AllocateChannels(kChannels);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(*mix));
}

MixerAudioBackend::~MixerAudioBackend()
{
    // Playback stops first (-1 means every channel), then the music and chunks are freed, and only
    // then does the device close: nothing may be freed while it is still sounding or after the
    // mixer has gone.
    m_mix.HaltChannel(-1);
    m_mix.HaltMusic();
    for (auto& [path, m] : m_music) m_mix.FreeMusic(m);
    for (auto& [path, c] : m_chunks) m_mix.FreeChunk(c);
    m_mix.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Loads on first use and keeps the result under the path as given, so the pointer stays owned by
// m_music until destruction. A failed path goes into m_missing, which chunk() also consults, and
// returns null from then on without touching the disk or logging again.
Mix_Music* MixerAudioBackend::music(const std::string& path)
{
    auto it = m_music.find(path);
    if (it != m_music.end()) return it->second;
    if (m_missing.count(path)) return nullptr;
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    Mix_Music* m = full.empty() ? nullptr : m_mix.LoadMUS(full.c_str());
    if (!m) {
        log("audio: cannot load music \"%s\": %s", path.c_str(), full.empty() ? "no such file" : SDL_GetError());
        m_missing[path] = true;
        return nullptr;
    }
    m_music[path] = m;
    return m;
}

Mix_Chunk* MixerAudioBackend::chunk(const std::string& path)
{
    auto it = m_chunks.find(path);
    if (it != m_chunks.end()) return it->second;
    if (m_missing.count(path)) return nullptr;
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    Mix_Chunk* c = full.empty() ? nullptr : m_mix.LoadWAV(full.c_str());
    if (!c) {
        log("audio: cannot load effect \"%s\": %s", path.c_str(), full.empty() ? "no such file" : SDL_GetError());
        m_missing[path] = true;
        return nullptr;
    }
    m_chunks[path] = c;
    return c;
}

void MixerAudioBackend::preloadMusic(const std::string& path) { music(path); }

void MixerAudioBackend::playMusic(const std::string& path, bool loop)
{
    Mix_Music* m = music(path);
    if (!m) return;
    // For music the count is the number of plays, so 1 plays once; -1 repeats until stopped.
    if (m_mix.PlayMusic(m, loop ? -1 : 1) != 0) log("audio: cannot play \"%s\": %s", path.c_str(), SDL_GetError());
}

void MixerAudioBackend::stopMusic() { m_mix.HaltMusic(); }

void MixerAudioBackend::pauseMusic() { m_mix.PauseMusic(); }

void MixerAudioBackend::resumeMusic() { m_mix.ResumeMusic(); }

// SDL2_mixer still reports paused music as playing, hence the second test.
bool MixerAudioBackend::isMusicPlaying() const { return m_mix.PlayingMusic() && !m_mix.PausedMusic(); }

void MixerAudioBackend::preloadEffect(const std::string& path) { chunk(path); }

unsigned int MixerAudioBackend::playEffect(const std::string& path, bool loop)
{
    Mix_Chunk* c = chunk(path);
    if (!c) return 0;
    // Channel -1 asks for the first free one. For chunks the count is of extra repeats, so 0 plays
    // once, unlike PlayMusic.
    int channel = m_mix.PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;  // every channel busy
    // One counter serves all channels. It is held to 24 bits so that the shift below loses
    // nothing, and it wraps to 1, not 0.
    if (++m_generation > 0xFFFFFF) m_generation = 1;
    // The low byte holds channel + 1, so no valid id is 0, the value returned on failure. The
    // second effect started, on channel 3, gets (2 << 8) | 4 = 516.
    unsigned int id = (m_generation << 8) | static_cast<unsigned int>(channel + 1);
    m_channelIds[static_cast<std::size_t>(channel)] = id;
    return id;
}

void MixerAudioBackend::stopEffect(unsigned int id)
{
    // Undoes the packing: 516 & 0xFF is 4, giving channel 3. An id of 0 gives -1 and is rejected
    // by the range check.
    int channel = static_cast<int>(id & 0xFF) - 1;
    if (channel < 0 || channel >= kChannels) return;
    // A stale id must not cut off whatever now plays on that channel.
    if (m_channelIds[static_cast<std::size_t>(channel)] != id) return;
    m_mix.HaltChannel(channel);
    // With the slot cleared, stopping the same id twice does nothing the second time.
    m_channelIds[static_cast<std::size_t>(channel)] = 0;
}

void MixerAudioBackend::stopAllEffects()
{
    m_mix.HaltChannel(-1);
    // Ids handed out earlier no longer match their slots, so a late stopEffect cannot halt a newer
    // effect.
    for (auto& id : m_channelIds) id = 0;
}

} // namespace engine
