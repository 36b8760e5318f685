// Opening SDL2_mixer by name and finding its entry points.
#include "engine/audio/MixerApi.h"

#include "engine/platform/LateLibrary.h"

namespace engine {

// Binds the SDL2_mixer functions at run time, so the program can start on a machine without the
// library. Candidate names go from the FLYFEAST_SDL2_MIXER_SONAME macro to the general ones, and
// load fills the function pointers from a library in that list.
std::vector<std::string> MixerApi::defaultNames()
{
    return {FLYFEAST_SDL2_MIXER_SONAME, "libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};
}

bool MixerApi::load(const std::vector<std::string>& names, std::string& error)
{
    return openFirstLibrary(
        names,
        [this](LibraryBinder& b) {
            // Each string must match the library's exported symbol exactly, since the compiler
            // cannot check it.
            b.bind("Mix_Init", Init);
            b.bind("Mix_OpenAudio", OpenAudio);
            b.bind("Mix_CloseAudio", CloseAudio);
            b.bind("Mix_AllocateChannels", AllocateChannels);
            b.bind("Mix_LoadMUS", LoadMUS);
            b.bind("Mix_LoadWAV", LoadWAV);
            b.bind("Mix_FreeMusic", FreeMusic);
            b.bind("Mix_FreeChunk", FreeChunk);
            b.bind("Mix_PlayMusic", PlayMusic);
            b.bind("Mix_HaltMusic", HaltMusic);
            b.bind("Mix_PauseMusic", PauseMusic);
            b.bind("Mix_ResumeMusic", ResumeMusic);
            b.bind("Mix_PlayingMusic", PlayingMusic);
            b.bind("Mix_PausedMusic", PausedMusic);
            b.bind("Mix_PlayChannel", PlayChannel);
            b.bind("Mix_HaltChannel", HaltChannel);
        },
        [this] { *this = MixerApi{}; }, error);
}

// Binds from defaultNames() alone; a caller with its own list of names has to use load.
const MixerApi* MixerApi::shared(std::string* error)
{
    return loadOnce<MixerApi>([](MixerApi& api, std::string& why) { return api.load(defaultNames(), why); }, nullptr,
                              error);
}

} // namespace engine
