// SDL2_mixer opened when the sound device is first opened, not at start: it and the decoders
// behind it (synthesisers, trackers, their sound servers) are about a third of a start's loading
// time, and headless runs and screenshots never play a sound.
#pragma once

#include <SDL_mixer.h>

#include <string>
#include <vector>

namespace engine {

/// The SDL2_mixer entry points the mixer back-end uses; its errors are SDL's (`SDL_GetError`).
struct MixerApi {
    int (*Init)(int flags) = nullptr;
    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunksize) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*AllocateChannels)(int count) = nullptr;
    Mix_Music* (*LoadMUS)(const char* file) = nullptr;
    Mix_Chunk* (*LoadWAV)(const char* file) = nullptr;
    void (*FreeMusic)(Mix_Music* music) = nullptr;
    void (*FreeChunk)(Mix_Chunk* chunk) = nullptr;
    int (*PlayMusic)(Mix_Music* music, int loops) = nullptr;
    int (*HaltMusic)() = nullptr;
    void (*PauseMusic)() = nullptr;
    void (*ResumeMusic)() = nullptr;
    int (*PlayingMusic)() = nullptr;
    int (*PausedMusic)() = nullptr;
    int (*PlayChannel)(int channel, Mix_Chunk* chunk, int loops) = nullptr;
    int (*HaltChannel)(int channel) = nullptr;

    /// The library names tried, in order, when none are given.
    static std::vector<std::string> defaultNames();
    /// Opens the first of `names` that loads and has every entry point; false with `error`
    /// saying what was tried and why it failed.
    bool load(const std::vector<std::string>& names, std::string& error);
    /// The process's copy, loaded on the first call; null when SDL2_mixer cannot be loaded, with
    /// the reason in `error` when given.
    static const MixerApi* shared(std::string* error = nullptr);
};

} // namespace engine
