// Audio: the recording back-end's log and ids, the silent fallback, and real mixing on SDL's dummy device.
#include "engine/audio/AudioEngine.h"

#include "engine/audio/MixerApi.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/testing/Harness.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace engine {
namespace {

// A mono 16-bit WAV of `ms` milliseconds of a quiet square wave.
void writeWav(const std::string& path, int ms)
{
    // Whole samples, rounded down: 50 ms gives 22050 * 50 / 1000 = 1102. Zero milliseconds gives a
    // header with no samples.
    const std::uint32_t rate = 22050, samples = rate * static_cast<std::uint32_t>(ms) / 1000;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the value's bytes as they lie in memory; WAV fields are little-endian, so
    // this counts on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk head: 36 bytes of header follow it, then 2
    // bytes per sample.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second, which for one channel of 16-bit samples is twice the sample rate.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // The sign flips every 50 samples, so a full wave takes 100 samples, about 220 Hz. The cast
    // stores -2000 as its two's complement bit pattern.
    for (std::uint32_t i = 0; i < samples; ++i) u16((i / 50) % 2 ? 2000 : static_cast<std::uint16_t>(-2000));
}

// The engine is a singleton that outlives the tests, so the back-end and the driver variable are
// put back after each one.
class AudioTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Dropping the back-end also undoes a recording or silent one, and the next audio call
        // chooses afresh.
        AudioEngine::getInstance()->setBackend(nullptr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Drops the current back-end so the next call picks one for the given SDL driver.
    void useDefaultBackendWithDriver(const char* driver)
    {
        // Set before the next audio call, because the driver is read when a back-end opens.
        setenv("SDL_AUDIODRIVER", driver, 1);
        AudioEngine::getInstance()->setBackend(nullptr);
    }
    Harness h;
    AudioEngine* audio = AudioEngine::getInstance();
};

TEST_F(AudioTest, RecordingBackendListsCallsAndHonoursIds)
{
    // A reference to the live log and not a copy: the calls below appear in it as they are made.
    const auto& log = audio->useRecordingBackend();
    EXPECT_STREQ(audio->backendName(), "recording");
    audio->playBackgroundMusic("music/bg.ogg");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    unsigned a = audio->playEffect("music/eat.ogg");
    unsigned b = audio->playEffect("music/buzz.ogg", true);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    audio->stopEffect(a);
    audio->stopEffect(a);  // already stopped: not recorded
    // 0 is the id of no sound, so this call leaves no entry either.
    audio->stopEffect(0);
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // Expected entries in call order. Music loops although the call did not ask for it, and the
    // two ignored stopEffect() calls are absent.
    const struct {
        const char* action;
        const char* path;
        bool loop;
        unsigned id;
    } want[] = {
        {"playMusic", "music/bg.ogg", true, 0}, {"pauseMusic", "", false, 0},
        {"resumeMusic", "", false, 0},          {"playEffect", "music/eat.ogg", false, a},
        {"playEffect", "music/buzz.ogg", true, b}, {"stopEffect", "", false, a},
        {"stopAllEffects", "", false, 0},       {"stopMusic", "", false, 0},
    };
    // Fatal, because the loop runs over the log's length and would read past `want` if the log
    // were longer.
    ASSERT_EQ(log.size(), std::size(want));
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].action, want[i].action) << i;
        EXPECT_EQ(log[i].path, want[i].path) << i;
        EXPECT_EQ(log[i].loop, want[i].loop) << i;
        EXPECT_EQ(log[i].id, want[i].id) << i;
    }
    EXPECT_EQ(&audio->recorded(), &log);
    audio->clearRecorded();
    EXPECT_TRUE(audio->recorded().empty());
}

TEST_F(AudioTest, RecordingMarksSoundsMissingFromTheAssets)
{
    writeWav(h.writableDir() + "ding.wav", 50);
    const auto& log = audio->useRecordingBackend();
    audio->playEffect(h.writableDir() + "ding.wav");
    audio->playEffect("music/no-such-sound.ogg");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].found);
    // A missing sound is still logged, marked as not found, so a test can catch a wrong path
    // without playing anything.
    EXPECT_FALSE(log[1].found);
}

// Everything written to the process's stderr (fd 2) while `work` runs.
template <typename Work> std::string stderrDuring(const std::string& file, Work&& work)
{
    // Text already buffered goes to the real stderr first, so it is not counted as output of
    // `work`.
    std::fflush(stderr);
    // Keeps the real stderr under another number. Redirecting the descriptor itself also catches C
    // libraries that write to fd 2 directly.
    int saved = ::dup(2);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    ::close(fd);
    work();
    // Pushes out what `work` left in the buffer while fd 2 still points at the file.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(AudioTest, NoDeviceFallsBackToSilenceWithOneLine)
{
    // An unknown driver fails SDL's own start; the disk driver starts but cannot open its file,
    // as a machine with no sound server does; ALSA with no card would add its own eight lines.
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-folder/out.raw", 1);
    for (const char* driver : {"no-such-driver", "disk", "alsa"}) {
        if (std::string(driver) == "alsa") {
            auto probe = MixerAudioBackend::open();
            if (probe) {
                std::printf("this machine has a sound card: the alsa case is not met here\n");
                continue;
            }
        }
        std::vector<std::string> lines;
        auto old = setLogSink([&](const std::string& l) { lines.push_back(l); });
        // The first audio call is inside the capture because that is when the back-end is opened
        // and the fallback happens.
        std::string noise = stderrDuring(h.writableDir() + "stderr.txt", [&] {
            useDefaultBackendWithDriver(driver);
            audio->playBackgroundMusic("music/bg.ogg");
        });
        EXPECT_STREQ(audio->backendName(), "silent") << driver;
        // The silent back-end still keeps track of state: music counts as playing until stopped
        // and effects get ids other than 0, so game code needs no special case.
        EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << driver;
        unsigned id = audio->playEffect("music/eat.ogg");
        EXPECT_NE(id, 0u) << driver;
        audio->stopEffect(id);
        audio->stopAllEffects();
        audio->stopBackgroundMusic();
        EXPECT_FALSE(audio->isBackgroundMusicPlaying()) << driver;
        EXPECT_TRUE(audio->recorded().empty()) << driver;
        // Put back before the fatal check on `lines`, which the sink refers to.
        setLogSink(old);
        EXPECT_EQ(noise, "") << driver << ": the sound library wrote to stderr";
        // The one line covers the whole sequence of calls; later sounds add no further messages.
        ASSERT_EQ(lines.size(), 1u) << driver;
        EXPECT_NE(lines[0].find("runs silent"), std::string::npos) << lines[0];
    }
    unsetenv("SDL_DISKAUDIOFILE");
}

TEST(MixerApi, TheSystemsLibraryLoadsWithEveryEntryPointAndNamesThatCannotServeAreReported)
{
    std::string error;
    const MixerApi* api = MixerApi::shared(&error);
    ASSERT_NE(api, nullptr) << error;
    EXPECT_EQ(MixerApi::shared(), api) << "one copy for the process";
    EXPECT_NE(api->OpenAudio, nullptr);
    EXPECT_NE(api->HaltChannel, nullptr);
    // The table reaches the library the test links itself: the same copy in the process.
    EXPECT_EQ(api->PlayingMusic(), Mix_PlayingMusic());

    // Lists of library names to try, with the fragments each error must contain. libz stands for a
    // library that loads but has no mixer functions.
    const struct {
        std::vector<std::string> names;
        std::vector<std::string> said;
    } cases[] = {
        {{}, {"no library named"}},
        {{"libno-such-mixer.so.7"}, {"libno-such-mixer.so.7: "}},
        {{"libz.so.1"}, {"libz.so.1 lacks Mix_Init"}},
        {{"libno-such-mixer.so.7", "libz.so.1"}, {"libno-such-mixer.so.7: ", "; libz.so.1 lacks"}},
    };
    for (const auto& c : cases) {
        // A fresh table for each case, so a null entry afterwards shows what this load() left
        // behind.
        MixerApi table;
        EXPECT_FALSE(table.load(c.names, error));
        // With two names the error gives the reason for each, in the order tried and joined by ";
        // ".
        for (const std::string& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << error;
        EXPECT_EQ(table.Init, nullptr) << "nothing stays bound from a library that could not serve";
        EXPECT_EQ(table.HaltChannel, nullptr);
    }
}

TEST_F(AudioTest, MixerIdsGoStaleOnceTheirChannelIsReused)
{
    useDefaultBackendWithDriver("dummy");
    const std::string sound = h.writableDir() + "loop.wav";
    writeWav(sound, 300);
    // Looped, so the 300 ms sound cannot end by itself and free its channel during the test.
    unsigned first = audio->playEffect(sound, true);
    ASSERT_STREQ(audio->backendName(), "mixer");
    ASSERT_NE(first, 0u);
    // The low byte of an id is the channel plus one, so channel 0 gives 1 and an id is never 0
    // there. The higher bits tell apart successive uses of a channel.
    int channel = static_cast<int>(first & 0xFF) - 1;
    EXPECT_TRUE(Mix_Playing(channel));
    audio->stopEffect(first);
    EXPECT_FALSE(Mix_Playing(channel));

    // Fill every channel so the first one is reused; the old id must not stop the new sound.
    std::vector<unsigned> ids;
    for (int i = 0; i < MixerAudioBackend::kChannels; ++i) ids.push_back(audio->playEffect(sound, true));
    for (unsigned id : ids) EXPECT_NE(id, 0u);
    EXPECT_EQ(audio->playEffect(sound, true), 0u) << "no free channel";
    // The channel in this old id is busy again, but with a newer sound, so the call must do
    // nothing.
    audio->stopEffect(first);
    // Passing -1 makes SDL_mixer count the playing channels.
    EXPECT_EQ(Mix_Playing(-1), MixerAudioBackend::kChannels);
    audio->stopEffect(ids[3]);
    EXPECT_EQ(Mix_Playing(-1), MixerAudioBackend::kChannels - 1);
    audio->stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioTest, MixerPlaysMusicAndLogsMissingFilesOnce)
{
    useDefaultBackendWithDriver("dummy");
    const std::string tune = h.writableDir() + "tune.wav";
    writeWav(tune, 500);
    audio->preloadBackgroundMusic(tune);
    audio->playBackgroundMusic(tune);
    ASSERT_STREQ(audio->backendName(), "mixer");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    std::vector<std::string> lines;
    auto old = setLogSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(audio->playEffect("music/none.ogg"), 0u);
    // The second try fails the same way but adds no line, since this path has already been
    // reported.
    EXPECT_EQ(audio->playEffect("music/none.ogg"), 0u);
    audio->playBackgroundMusic("music/none.mp3");
    writeWav(h.writableDir() + "junk.ogg", 0);
    // Replaces the file just written with text that begins like an Ogg stream but cannot be
    // decoded, so the file is found and loading it still fails.
    std::ofstream(h.writableDir() + "junk.ogg", std::ios::binary) << "OggS not really";
    EXPECT_EQ(audio->playEffect(h.writableDir() + "junk.ogg"), 0u);
    setLogSink(old);
    // One line each for none.ogg, none.mp3 and junk.ogg, out of four failed calls.
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

} // namespace
} // namespace engine
