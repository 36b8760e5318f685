// The opening comic: every movement in order and then the hub, once; the skip button; its music.
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Menus/MenusInstall.h"
#include "Classes/Run/CCutscene.h"
#include "Classes/Run/RunDialogs.h"
#include "engine/armature/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Counts the hubs asked for; each is a plain scene.
class CountingDialogs : public RunDialogs {
public:
    // Raised by createHubScene() alone, so it tells how often a comic asked to leave, even when
    // the scene now running looks the same.
    int hubs = 0;
    engine::Node* createPauseDialog() override { return nullptr; }
    void openReviveOffer(engine::Node*, int) override {}
    bool isReviveOffer(engine::Node*) override { return false; }
    void openChallengeResult(engine::Node*) override {}
    bool shareScreen() override { return false; }
    engine::Scene* createHubScene() override
    {
        ++hubs;
        engine::Scene* s = engine::Scene::create();
        s->setName("hub");
        return s;
    }
    engine::Scene* createNextLevelScene() override { return nullptr; }
};

// Runs the comic on a harness, with hub requests counted and sound sent to a recording backend.
// start() puts a comic on and holds a reference to it, which lets a test go on questioning the
// comic after the hub has replaced its scene.
struct CutsceneTest : ::testing::Test {
    engine::Harness harness;
    CountingDialogs dialogs;
    engine::RefPtr<CCutscene> comic;

    void SetUp() override
    {
        engine::AudioEngine::getInstance()->useRecordingBackend();
        // Cleared so that played() finds only what this test's comic asked for.
        engine::AudioEngine::getInstance()->clearRecorded();
        RunDialogs::install(&dialogs);
    }
    void TearDown() override
    {
        // The comic's scene is stepped out first, while dialogs is still there to answer a hub
        // request. RunDialogs was given the address of a member of this fixture, so another
        // install has to follow before the fixture is destroyed.
        harness.runScene(engine::Scene::create());
        harness.step(2);
        comic = nullptr;
        installMenus();
    }
    void start()
    {
        engine::Scene* scene = CCutscene::scene();
        harness.runScene(scene);
        // Relies on the comic being the first child of its scene; the cast gives null for anything
        // else, which the assertion reports.
        comic = engine::RefPtr<CCutscene>(dynamic_cast<CCutscene*>(scene->getChildren().front()));
        ASSERT_TRUE(comic);
    }
    static std::string running()
    {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s ? s->getName() : "";
    }
    // Only looped music with exactly this path counts; the same file played once through would
    // not.
    static bool played(const char* file)
    {
        for (const auto& e : engine::AudioEngine::getInstance()->recorded())
            if (e.action == std::string("playMusic") && e.path == file && e.loop) return true;
        return false;
    }
};

TEST_F(CutsceneTest, EveryMovementPlaysInOrderThenTheHubOnce)
{
    // Written before start(), because the music is expected as soon as start() returns, with no
    // frame stepped.
    UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 1);
    start();
    ASSERT_TRUE(comic->getComic()) << "the comic's armature";
    engine::ArmatureAnimation* animation = comic->getComic()->getAnimation();
    ASSERT_GE(animation->getMovementCount(), 8);
    EXPECT_TRUE(animation->hasMovement(CCutscene::kLastMovement));
    EXPECT_TRUE(played("music/juqing.mp3"));

    std::vector<int> seen;
    // The limit of 3600 frames ends the loop if the comic never leaves; the assertion after it
    // then fails.
    for (int frame = 0; frame < 60 * 60 && !comic->hasLeft(); ++frame) {
        // An index is noted only when it changes, so frames showing 0, 0, 0, 1, 1 give 0, 1.
        // Reading it before the step catches the movement the comic opens with.
        if (seen.empty() || seen.back() != animation->getCurrentMovementIndex())
            seen.push_back(animation->getCurrentMovementIndex());
        harness.step();
    }
    ASSERT_TRUE(comic->hasLeft());
    EXPECT_EQ(animation->getCurrentMovementID(), CCutscene::kLastMovement);
    // For eight movements this is 0 to 7, so one left out, repeated or out of order makes the
    // lists differ.
    std::vector<int> expected;
    for (int i = 0; i < animation->getMovementCount(); ++i) expected.push_back(i);
    EXPECT_EQ(seen, expected);
    // hasLeft() turns true before the hub is running; these steps let the director change scenes.
    harness.step(2);
    EXPECT_EQ(running(), "hub");
    EXPECT_EQ(dialogs.hubs, 1);
}

TEST_F(CutsceneTest, TheSkipButtonLeadsToTheHubAndTheComicIsSilentWithMusicOff)
{
    UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 0);
    start();
    EXPECT_FALSE(played("music/juqing.mp3"));
    EXPECT_EQ(UtilTools::getIntegerForKey(SettingsKeys::kMusicOn), 0);
    harness.stepSeconds(1.0f);
    engine::ui::Button* button = comic->getSkipButton();
    ASSERT_TRUE(button);
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    // For a button 100 by 40 in a view 800 wide, the expected position is (700, 60).
    EXPECT_FLOAT_EQ(button->getPosition().x, view.width - button->getContentSize().width);
    EXPECT_FLOAT_EQ(button->getPosition().y, 1.5f * button->getContentSize().height);
    // Pressing is not enough: the comic goes on at the release.
    harness.touchDown(button->getPosition());
    harness.step();
    EXPECT_FALSE(comic->hasLeft());
    harness.touchUp(button->getPosition());
    harness.step(2);
    EXPECT_TRUE(comic->hasLeft());
    EXPECT_EQ(running(), "hub");
    // A second tap lands on the hub, not on a second replacement.
    harness.tap(button->getPosition());
    harness.step(2);
    EXPECT_EQ(dialogs.hubs, 1);
}

// The comic's sheet is by far the biggest picture: once the comic has gone it is not kept for a
// game that never shows it again, and a comic shown later still finds its pictures.
TEST_F(CutsceneTest, TheComicsPicturesGoWithIt)
{
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        start();
        ASSERT_TRUE(comic->getComic());
        EXPECT_TRUE(engine::TextureCache::getInstance()->textureForKey("scence/xcmanhua0.png"));
        harness.stepSeconds(0.5f);
        comic->skip();
        harness.step(2);
        ASSERT_EQ(running(), "hub");
        // The fixture's own reference would keep the comic alive, so it is let go before the
        // texture is expected to be gone.
        comic = nullptr;
        harness.step(2);
        EXPECT_FALSE(engine::TextureCache::getInstance()->textureForKey("scence/xcmanhua0.png"));
    }
    // The count is not reset between the two passes, so it is one hub for each comic.
    EXPECT_EQ(dialogs.hubs, 2);
}

TEST_F(CutsceneTest, TheHubComesOnceWhateverEndsTheComic)
{
    struct Case {
        const char* what;
        void (*end)(CCutscene&);
    };
    const Case cases[] = {
        {"the last movement's completion and a skip in one frame",
         [](CCutscene& c) {
             c.onMovementEvent(c.getComic(), engine::MovementEventType::Complete, CCutscene::kLastMovement);
             c.skip();
         }},
        {"two skips", [](CCutscene& c) { c.skip(), c.skip(); }},
        {"a skip then a late completion",
         [](CCutscene& c) {
             c.skip();
             c.onMovementEvent(c.getComic(), engine::MovementEventType::Complete, "Animation3");
         }},
        {"a comic whose movements end without the last name",
         [](CCutscene& c) {
             // No completion here carries the last movement's name, so the comic has to leave by
             // counting them. Those arriving after it has left must neither push the counter past
             // the movement count nor ask for another hub.
             for (int i = 0; i < 20; ++i)
                 c.onMovementEvent(c.getComic(), engine::MovementEventType::Complete, "Animation0");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so the count starts again for each comic.
        dialogs.hubs = 0;
        start();
        harness.step();
        c.end(*comic);
        EXPECT_TRUE(comic->hasLeft());
        EXPECT_LE(comic->getMovementCounter(), comic->getComic()->getAnimation()->getMovementCount());
        harness.step(2);
        EXPECT_EQ(running(), "hub");
        EXPECT_EQ(dialogs.hubs, 1);
    }
}

TEST_F(CutsceneTest, StartAndLoopEventsDoNotMoveTheComicOn)
{
    start();
    harness.step();
    comic->onMovementEvent(comic->getComic(), engine::MovementEventType::Start, "Animation1");
    comic->onMovementEvent(comic->getComic(), engine::MovementEventType::LoopComplete, "Animation1");
    EXPECT_EQ(comic->getMovementCounter(), 0);
    EXPECT_FALSE(comic->hasLeft());
}

TEST_F(CutsceneTest, EveryPanelIsDrawn)
{
    start();
    // Pictures are saved only when this variable names a directory; the panels are rendered either
    // way.
    const char* dir = std::getenv("CUTSCENE_SHOTS");
    engine::ArmatureAnimation* animation = comic->getComic()->getAnimation();
    for (int i = 0; i < animation->getMovementCount(); ++i) {
        animation->playByIndex(i, 0);
        harness.stepSeconds(1.5f);
        auto renderer = engine::SdlRenderer::createOffscreen(800, 480);
        renderer->beginFrame();
        // The harness gets a plain pointer for one step and then null, because the renderer is
        // destroyed at the end of each pass.
        harness.setRenderer(renderer.get());
        harness.step(1);
        harness.setRenderer(nullptr);
        if (dir) renderer->saveImage(std::string(dir) + "/comic" + std::to_string(i + 1) + ".png");
    }
    // Had a panel sent the comic on to the hub, the pictures after it would show another scene.
    EXPECT_FALSE(comic->hasLeft());
}

} // namespace
