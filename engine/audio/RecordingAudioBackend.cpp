// The recording back-end.
#include "engine/audio/RecordingAudioBackend.h"

#include "engine/platform/FileUtils.h"

namespace engine {

// Turns the calls made on the back-end into a list of events, in call order, while the silent base
// class keeps the playback state. Methods that change that state call the base first and then
// add(), which fills in one event and checks whether the file exists. Preloads only add an event.
void RecordingAudioBackend::add(const char* action, const std::string& path, bool loop, unsigned int id)
{
    AudioEvent e;
    e.action = action;
    e.path = path;
    e.loop = loop;
    e.id = id;
    // Calls without a path, such as stops and pauses, count as found, so a false value always
    // means a named file that is not there.
    e.found = path.empty() || FileUtils::getInstance().isFileExist(path);
    m_events.push_back(e);
}

void RecordingAudioBackend::preloadMusic(const std::string& path) { add("preloadMusic", path); }

void RecordingAudioBackend::playMusic(const std::string& path, bool loop)
{
    SilentAudioBackend::playMusic(path, loop);
    add("playMusic", path, loop);
}

void RecordingAudioBackend::stopMusic()
{
    SilentAudioBackend::stopMusic();
    add("stopMusic");
}

void RecordingAudioBackend::pauseMusic()
{
    SilentAudioBackend::pauseMusic();
    add("pauseMusic");
}

void RecordingAudioBackend::resumeMusic()
{
    SilentAudioBackend::resumeMusic();
    add("resumeMusic");
}

void RecordingAudioBackend::preloadEffect(const std::string& path) { add("preloadEffect", path); }

unsigned int RecordingAudioBackend::playEffect(const std::string& path, bool loop)
{
    // The base hands out the id, so it has to run before the event that stores it.
    unsigned int id = SilentAudioBackend::playEffect(path, loop);
    add("playEffect", path, loop, id);
    return id;
}

void RecordingAudioBackend::stopEffect(unsigned int id)
{
    // This test must precede the base call, which erases the id from m_active.
    if (!m_active.count(id)) return;
    SilentAudioBackend::stopEffect(id);
    add("stopEffect", std::string(), false, id);
}

void RecordingAudioBackend::stopAllEffects()
{
    SilentAudioBackend::stopAllEffects();
    add("stopAllEffects");
}

} // namespace engine
