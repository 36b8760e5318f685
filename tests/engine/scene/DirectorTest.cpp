// The director: scene replacement order, transitions, resolution, pausing and frame hooks.
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Transition.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Harness;
using engine::Scene;
using engine::Size;
using engine::Vec2;

// Checks the director by stepping frames through a harness and comparing what happened with an
// exact expected record. Scenes append their label and stage to this shared log, which the fixture
// empties before each test; the scene tests empty it again once their first scene is running, so
// only the change under test is recorded. The hook tests count in local variables instead, which
// the hooks capture by reference, so hooks must be removed before those locals go. Requests such
// as replacing a scene are made between frames and checked after a step.
std::vector<std::string> g_log;

/// A scene that logs its stage hooks under a name.
class LoggingScene : public Scene {
public:
    static LoggingScene* create(const std::string& name)
    {
        auto* s = new LoggingScene();
        s->m_label = name;
        s->init();
        // The caller gets no ownership: the scene dies when the pool drains unless something, such
        // as the director, retains it first.
        s->autorelease();
        return s;
    }
    void onEnter() override
    {
        // The line is written before the base class runs, so the log shows the order in which
        // hooks are called, ahead of anything the base call sets off.
        g_log.push_back(m_label + ".enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        g_log.push_back(m_label + ".entered");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        g_log.push_back(m_label + ".leaving");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override
    {
        g_log.push_back(m_label + ".exit");
        Scene::onExit();
    }
    void cleanup() override
    {
        g_log.push_back(m_label + ".cleanup");
        Scene::cleanup();
    }
    // Written when the last reference goes, which lets the tests pin down when a replaced scene is
    // really freed and not merely exited.
    ~LoggingScene() override { g_log.push_back(m_label + ".gone"); }

private:
    std::string m_label;
};

struct DirectorTest : ::testing::Test {
    Harness harness;
    void SetUp() override { g_log.clear(); }
};

TEST_F(DirectorTest, PlainReplacementExitsTheOldSceneBeforeTheNewOneEntersAtTheNextFrame)
{
    harness.runScene(LoggingScene::create("a"));
    g_log.clear();
    auto* b = LoggingScene::create("b");
    Director::getInstance()->replaceScene(b);
    EXPECT_TRUE(g_log.empty());  // nothing happens until the frame runs
    harness.step(1);
    // Without a transition the old scene is finished and even freed before the new one enters, so
    // b's enter code cannot count on a still being there.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.leaving", "a.exit", "a.cleanup", "a.gone", "b.enter",
                                               "b.entered"}));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), b);
}

TEST_F(DirectorTest, SlideInFromTheRightEntersTheNewSceneFirstAndFinishesAfterItsDuration)
{
    harness.runScene(LoggingScene::create("a"));
    g_log.clear();
    auto* b = LoggingScene::create("b");
    Director::getInstance()->replaceScene(engine::TransitionSlideInR::create(0.5f, b));
    harness.step(1);
    // With a transition the two scenes overlap: b has entered while a has only been told it is
    // leaving, because both must be drawn during the slide.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.leaving", "b.enter"}));
    EXPECT_FALSE(Director::getInstance()->getTouchDispatcher()->isDispatchEvents());
    // Fifteen steps at 60 a second are 0.25 s, half of the 0.5 s slide, so half of the width is
    // still to be covered.
    harness.step(15);  // a quarter of a second after it took over: b is half way in from the right
    EXPECT_NEAR(b->getPositionX(), Director::getInstance()->getWinSize().width * 0.5f, 1.0f);
    // This makes 35 steps since the slide began, about 0.58 s, which is past its end and leaves
    // frames for the final hand-over.
    harness.step(20);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), b);
    EXPECT_EQ(b->getPositionX(), 0);
    EXPECT_TRUE(Director::getInstance()->getTouchDispatcher()->isDispatchEvents());
    // The old scene exits before b is told it has fully entered, but its cleanup and release come
    // last, unlike in a plain replacement.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.leaving", "b.enter", "a.exit", "b.entered", "a.cleanup",
                                               "a.gone"}));
}

TEST_F(DirectorTest, VisibleHeightIsAlways480AndWidthFollowsTheWindow)
{
    // The expected width is 480 times the window's aspect ratio: 1920 / 1080 * 480 = 853.333, and
    // 1024 / 768 * 480 = 640.
    struct Case {
        Size frame;
        float width;
    } cases[] = {{{800, 480}, 800}, {{1920, 1080}, 853.333f}, {{1024, 768}, 640}, {{2400, 1080}, 1066.667f}};
    for (const Case& c : cases) {
        Director::getInstance()->setFrameSize(c.frame.width, c.frame.height);
        Size v = Director::getInstance()->getVisibleSize();
        EXPECT_NEAR(v.width, c.width, 1e-2f);
        EXPECT_EQ(v.height, 480);
    }
    // A click at the top-left pixel is the top-left design point.
    Director::getInstance()->setFrameSize(1600, 960);
    Vec2 p = Director::getInstance()->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.y, 480, 1e-3f);
    // A 960 pixel high window shows 480 units, a scale of 2, so the point becomes (400, 240);
    // measuring y from the bottom gives 480 - 240 = 240. The centre is the same either way up, so
    // only the corner above tests the flip.
    p = Director::getInstance()->convertToGL(Vec2(800, 480));
    EXPECT_NEAR(p.x, 400, 1e-3f);
    EXPECT_NEAR(p.y, 240, 1e-3f);
}

TEST_F(DirectorTest, PauseStopsActionsButFrameHooksAndTouchesGoOn)
{
    Scene* scene = Scene::create();
    harness.runScene(scene);
    auto* node = engine::Node::create();
    scene->addChild(node);
    // Sixty units in one second is one unit per step, so positions below equal the number of
    // unpaused steps: 30, still 30 after the pause, then 60.
    node->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    int hooks = 0;
    int id = Director::getInstance()->addFrameHook([&] { ++hooks; });
    harness.step(30);
    Director::getInstance()->pause();
    harness.step(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
    EXPECT_EQ(hooks, 60);
    Director::getInstance()->resume();
    harness.step(30);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3f);
    Director::getInstance()->removeFrameHook(id);
    harness.step(1);
    // Three runs of 30 steps, the paused one included; the step after the removal adds nothing.
    EXPECT_EQ(hooks, 90);
}

TEST_F(DirectorTest, AFrameHookMayRemoveItselfAndAddAnother)
{
    int once = 0, later = 0;
    int id = 0, added = 0;
    // The id is captured by reference because it is known only after this call returns, while the
    // hook first runs in a later step.
    id = Director::getInstance()->addFrameHook([&] {
        ++once;
        // The body goes on using its captures after this, so the callable has to stay alive until
        // it returns even though it is no longer registered.
        Director::getInstance()->removeFrameHook(id);
        added = Director::getInstance()->addFrameHook([&] { ++later; });  // runs from the next frame on
    });
    harness.step(1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(later, 0);
    harness.step(3);
    EXPECT_EQ(once, 1);
    // One run for each of the three later steps, and none in the step that added it.
    EXPECT_EQ(later, 3);
    Director::getInstance()->removeFrameHook(added);
}

TEST_F(DirectorTest, EndTearsTheSceneDown)
{
    harness.runScene(LoggingScene::create("a"));
    g_log.clear();
    Director::getInstance()->end();
    harness.step(1);
    EXPECT_TRUE(Director::getInstance()->isEnded());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    // Only the last entry is checked: the scene was freed, with nothing logged after it.
    EXPECT_EQ(g_log.back(), "a.gone");
}

/// A purge hook that is gone when its owner is, whatever happens in between.
struct ScopedPurgeHook {
    int id;
    // The hooks capture test locals by reference, so removal is tied to scope and also happens
    // when a failed ASSERT returns early.
    explicit ScopedPurgeHook(std::function<void()> hook) : id(Director::getInstance()->addPurgeHook(std::move(hook))) {}
    ~ScopedPurgeHook() { Director::getInstance()->removePurgeHook(id); }
    // A copy would share the id, and the first of the two to be destroyed would remove the hook
    // under the other.
    ScopedPurgeHook(const ScopedPurgeHook&) = delete;
    ScopedPurgeHook& operator=(const ScopedPurgeHook&) = delete;
};

TEST_F(DirectorTest, PurgeRunsTheRegisteredHooksInOrderAndARemovedOneNoMore)
{
    std::vector<std::string> ran;
    ScopedPurgeHook a([&] { ran.push_back("a"); });
    ScopedPurgeHook b([&] { ran.push_back("b"); });
    ScopedPurgeHook c([&] { ran.push_back("c"); });
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    ran.clear();
    // The wrapper's destructor will remove this id once more at the end of the test, so removing
    // an unknown id has to do nothing.
    Director::getInstance()->removePurgeHook(b.id);
    Director::getInstance()->removePurgeHook(b.id);  // twice is harmless
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "c"}));
}

TEST_F(DirectorTest, APurgeHookMayRemoveItselfOrAnotherAndAddOne)
{
    std::vector<std::string> ran;
    int self = 0, later = 0, added = 0;
    // The hook's own captures are copied into the hook, so removing it mid-call must not free them.
    std::string name = "self";
    self = Director::getInstance()->addPurgeHook([&ran, &self, name] {
        Director::getInstance()->removePurgeHook(self);
        ran.push_back(name);
    });
    ScopedPurgeHook remover([&] {
        ran.push_back("remover");
        Director::getInstance()->removePurgeHook(later);
        // The remover stays registered and runs in the second purge too; without the guard it
        // would add another hook then and lose the first one's id.
        if (!added) added = Director::getInstance()->addPurgeHook([&] { ran.push_back("added"); });
    });
    // Registered after the remover, so in the first purge it is taken out before its turn comes.
    later = Director::getInstance()->addPurgeHook([&] { ran.push_back("later"); });
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(ran, (std::vector<std::string>{"self", "remover"})) << "removed before its turn; added for next time";
    ran.clear();
    Director::getInstance()->purgeCachedData();
    // Both self and later are gone by now. The remover runs first, as it was registered earlier,
    // and the hook added during the last purge follows it.
    EXPECT_EQ(ran, (std::vector<std::string>{"remover", "added"}));
    Director::getInstance()->removePurgeHook(added);
}

} // namespace
