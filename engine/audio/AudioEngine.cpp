// The game's audio front: picks a back-end on first use.
#include "engine/audio/AudioEngine.h"

#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/base/Log.h"

#include <string>

namespace engine {

namespace {

// Routes every audio call to one process-wide back-end, which is opened on the first call that
// needs it and replaced by a silent one when no device opens. The state also keeps a second,
// non-owning pointer to the back-end when it is a recording one, so the log can be read without a
// cast. Both must change together, which setBackend does.
struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    RecordingAudioBackend* recording = nullptr;  // set when the back-end is the recording one
};

AudioState& audioState()
{
    static AudioState s;
    return s;
}

AudioBackend& backend()
{
    // After setBackend(nullptr) the pointer is empty again, so the next call opens the default
    // anew.
    auto& s = audioState();
    if (!s.backend) {
        std::string why;
        s.backend = MixerAudioBackend::open(&why);
        // No device (a server, CI): one line to say so, then silence.
        if (!s.backend) {
            log("audio: no sound device (%s); the game runs silent", why.empty() ? "none found" : why.c_str());
            s.backend = std::make_unique<SilentAudioBackend>();
        }
    }
    return *s.backend;
}

const std::vector<AudioEvent>& noEvents()
{
    // Static, so the reference handed out stays valid.
    static const std::vector<AudioEvent> none;
    return none;
}

} // namespace

AudioEngine* AudioEngine::getInstance()
{
    static AudioEngine engine;
    return &engine;
}

// Each forwarder fetches the back-end afresh, so a replacement applies from the next call on.
void AudioEngine::preloadBackgroundMusic(const std::string& path) { backend().preloadMusic(path); }
void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) { backend().playMusic(path, loop); }
void AudioEngine::stopBackgroundMusic() { backend().stopMusic(); }
void AudioEngine::pauseBackgroundMusic() { backend().pauseMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend().resumeMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() const { return backend().isMusicPlaying(); }
void AudioEngine::preloadEffect(const std::string& path) { backend().preloadEffect(path); }
unsigned int AudioEngine::playEffect(const std::string& path, bool loop) { return backend().playEffect(path, loop); }
void AudioEngine::stopEffect(unsigned int id) { backend().stopEffect(id); }
void AudioEngine::stopAllEffects() { backend().stopAllEffects(); }
// Even asking for the name opens the device if no back-end exists yet.
const char* AudioEngine::backendName() const { return backend().name(); }

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> b)
{
    auto& s = audioState();
    // Taken before `b` is moved from; the cast yields null for another kind of back-end and for a
    // null argument.
    s.recording = dynamic_cast<RecordingAudioBackend*>(b.get());
    s.backend.reset();  // close the device before another back-end may open it
    s.backend = std::move(b);
}

const std::vector<AudioEvent>& AudioEngine::useRecordingBackend()
{
    auto rec = std::make_unique<RecordingAudioBackend>();
    // The pointer outlives the move because only ownership changes hands, not the object's
    // address.
    RecordingAudioBackend* raw = rec.get();
    setBackend(std::move(rec));
    return raw->events();
}

const std::vector<AudioEvent>& AudioEngine::recorded() const
{
    // Goes to the state directly, so reading the log never opens a device.
    auto& s = audioState();
    return s.recording ? s.recording->events() : noEvents();
}

void AudioEngine::clearRecorded()
{
    auto& s = audioState();
    if (s.recording) s.recording->clear();
}

} // namespace engine
