// Barriers against a small world of their own, with no game layer: leaving the level, and a hazard's kill.
#include "tests/Classes/Barriers/RunWorldFake.h"

#include "Classes/Barriers/CBarrierWater.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Data/TaskCounter.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "tests/Classes/Barriers/TaskSlot.h"

#include <gtest/gtest.h>

namespace {

using worldtest::FakeRunWorld;

// Runs barriers on a bare map node with FakeRunWorld installed as the current run world, so their
// updates reach the fly and the in-screen list without a game layer. SetUp loads the armatures,
// builds an 8000-point map and gives the world its hero before making that world current. A test
// puts a barrier on the map and in the world's list through place, steps the harness, then reads
// the fly, the list or world.ends. TearDown unhooks the world first and drops the fly and the
// caches last.
struct BarrierInFakeWorld : ::testing::Test {
    engine::Harness harness;
    FakeRunWorld world;
    engine::Node* map = nullptr;
    engine::RefPtr<CHeroMain> hero;

    void SetUp() override
    {
        engine::AudioEngine::getInstance()->useRecordingBackend();
        for (const char* a : {"roles/hero/cy1cmstandby.ExportJson", "roles/cemianwangdou00/cemianwangdou00.ExportJson",
                              "roles/luoshui/luoshui.ExportJson"})
            ASSERT_TRUE(engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(a)) << a;
        UtilTools::setIntegerForKey("test", 1);
        UtilTools::setIntegerForKey("nl", 1);
        // The run mode is global, so assigning a fresh value keeps what an earlier test left there
        // out of this one.
        runMode() = RunMode();
        engine::Scene* scene = engine::Scene::create();
        map = engine::Node::create();
        map->setContentSize(engine::Size(8000, 480));
        scene->addChild(map);
        harness.runScene(scene);
        // The fly is not in the scene until a test adds it, so this reference is what keeps it
        // alive until then.
        hero.reset(CHeroMain::create("cy1cmstandby"));
        ASSERT_TRUE(hero);
        world.hero = hero.get();
        IRunWorld::setCurrent(&world);
    }

    void TearDown() override
    {
        // The pointer set in SetUp refers to a member of this object, so it is cleared before the
        // members go and before the frames stepped below.
        IRunWorld::setCurrent(nullptr);
        world.getBarriersInScreen().clear();
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        harness.step(2);
        hero.reset();
        harness.step(1);
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        engine::ArmatureDataManager::getInstance()->removeAll();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    // A barrier on the map and in the world's list, as the spawn pass puts one.
    template <class T> T* place(T* b, engine::Vec2 p)
    {
        EXPECT_NE(b, nullptr);
        b->setPosition(p);
        map->addChild(b, 10000);
        world.getBarriersInScreen().emplace_back(b);
        return b;
    }

    static void trackTask(ETaskEvent event) { tasktest::trackInFirstSlot(event); }
    static int taskCount() { return tasktest::firstSlotCount(); }
};

TEST_F(BarrierInFakeWorld, AQuarterScreenBehindItLeavesTheWorldAndLetsGoOfItsFly)
{
    // Shifting the map by -1000 puts map x 1000 on the left screen edge. A quarter of the
    // 800-point screen is 200, so 800 is the last x that stays and 799.5 is already too far.
    map->setPositionX(-1000);
    CBarrier* stays = place(CBarrier::create("cemianwangdou00"), engine::Vec2(1000 - 200, 240));
    CBarrier* goes = place(CBarrier::create("cemianwangdou00"), engine::Vec2(1000 - 200.5f, 240));
    // Leaving takes the barrier off the map and out of the list, so this reference keeps it
    // readable afterwards.
    engine::RefPtr<CBarrier> watch(goes);
    map->addChild(hero.get());
    // The link is set from both ends, because leaving has to clear the fly's side of it.
    goes->setEatedBarrier(hero.get());
    hero->setEnemy(goes);
    harness.step(1);
    EXPECT_EQ(stays->getParent(), map);
    EXPECT_EQ(goes->getParent(), nullptr);
    ASSERT_EQ(world.getBarriersInScreen().size(), 1u);
    EXPECT_EQ(world.getBarriersInScreen()[0].get(), stays);
    EXPECT_EQ(hero->getEnemy(), nullptr) << "the fly no longer points at a barrier that left";
}

TEST_F(BarrierInFakeWorld, SewageKillsTheTouchingFlyCountsItAndTheWorldEndsTheRun)
{
    trackTask(ETASK_SEWAGE);
    CBarrierWater* sewage = place(CBarrierWater::create("luoshui"), engine::Vec2(400, 240));
    map->addChild(hero.get(), 10002);
    // The fly is 500 points from the sewage, which gives a harmless case before the touching one.
    hero->setPosition(900, 240);
    hero->setStatus(STATUS_FLY);
    harness.step(2);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY) << "out of reach";
    hero->setPosition(sewage->getPosition());
    harness.step(1);
    EXPECT_EQ(hero->getStatus(), STATUS_DIE);
    EXPECT_EQ(taskCount(), 1);
    // The death movement's end tells the world, not a game scene, how the run ended.
    harness.stepSeconds(3.0f);
    // The list must hold an entry before front() may be read, so an empty one stops the test here.
    ASSERT_FALSE(world.ends.empty());
    EXPECT_EQ(world.ends.front(), 5);
    EXPECT_EQ(taskCount(), 1) << "a dead fly is not killed again";
}

} // namespace
