// Effects obey the sound switch.
#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/UtilTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

using engine::AudioEngine;

TEST(MusicManager, EffectsPlayOnlyWhileSwitchedOnAndStopByTheirId)
{
    engine::Harness harness;
    AudioEngine::getInstance()->useRecordingBackend();
    // Drops entries recorded earlier, since the checks below count exact numbers.
    AudioEngine::getInstance()->clearRecorded();

    // With the switch at 0 the call must return -1 and must not reach the backend at all.
    UtilTools::setIntegerForKey("es", 0);
    EXPECT_EQ(MusicManager::playEffect("music/eat.ogg", false), -1);
    EXPECT_TRUE(AudioEngine::getInstance()->recorded().empty());

    UtilTools::setIntegerForKey("es", 1);
    int id = MusicManager::playEffect("music/eat.ogg", true);
    ASSERT_GT(id, 0);
    const auto& log = AudioEngine::getInstance()->recorded();
    // Checked with ASSERT because log[0] is read next and would be out of range in an empty log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].action, "playEffect");
    EXPECT_EQ(log[0].path, "music/eat.ogg");
    EXPECT_TRUE(log[0].loop);
    MusicManager::stopEffect(id);
    EXPECT_EQ(AudioEngine::getInstance()->recorded().back().action, "stopEffect");
    EXPECT_EQ(AudioEngine::getInstance()->recorded().back().id, static_cast<unsigned>(id));
    // Stopping the -1 that a switched-off playEffect returns must record nothing, so the log stays
    // at two entries: the play and the one real stop.
    MusicManager::stopEffect(-1);
    EXPECT_EQ(AudioEngine::getInstance()->recorded().size(), 2u);
    AudioEngine::getInstance()->setBackend(nullptr);
}

TEST(MusicManager, RemembersTheMenuMusicByDefault)
{
    // Compares the characters, not the pointers.
    EXPECT_STREQ(MusicManager::m_cCurMusic, "music/begin_bj.ogg");
}

} // namespace
