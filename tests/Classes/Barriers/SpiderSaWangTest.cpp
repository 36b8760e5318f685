// The net-casting spider in a running level: the thread, the net that tests once, the drag, rams and the guardian.
#include "tests/Classes/Barriers/HazardWorld.h"

#include "Classes/Barriers/CBarrierSaWangSpider.h"
#include "Classes/Data/UtilTools.h"

namespace {

using flytest::kEmptyMap;

// Plays the net-casting spider through real frames of a level and reads the outcome from the
// spider, the flies, the scene and the recorded effects. Most tests go through castAtHero(), which
// places the spider, sets the fly below it and stops when the thread is out. Each test then moves
// the fly relative to the aim point and waits for the net. Offsets are measured from `home`, the
// spot of the spider just placed, so place() has to come first.
struct SpiderSaWangTest : hazardtest::HazardWorld<CBarrierSaWangSpider> {
    engine::RefPtr<CBarrierSaWangSpider>& spider = placed;

    void SetUp() override
    {
        FlyWorld::SetUp();
        startHazardRun(5);
        // Loaded before a test places its spider. A failed load is fatal in SetUp, so the test
        // body does not run.
        ASSERT_TRUE(engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("roles/sawang/sawang.ExportJson"));
    }
    CBarrierSaWangSpider* place(engine::Vec2 p) { return placeKind("sawangzhu", p); }

    // Senses the player's fly 150 points below and plays until the net has opened.
    void castAtHero()
    {
        place(at(400, 360));
        hero->setPosition(home + engine::Vec2(0, -150));
        harness.step(1);
        // One frame is enough to sense the fly: the spider stops operating and starts its casting
        // movement, while the thread follows some frames later.
        ASSERT_FALSE(spider->getIsOperate());
        ASSERT_EQ(spider->getAnimation()->getCurrentMovementID(), "tusi");
        ASSERT_TRUE(playUntil([&] { return spider->getThreadSprite() != nullptr; }, 120));
        EXPECT_EQ(effectsPlayed("music/sawangzhugongji.ogg"), 1);
    }
};

TEST_F(SpiderSaWangTest, PatrolCircleIsSmallUntilTheNewPlayerFlagIsSet)
{
    // The flag is written before place() because the radius is already chosen when place()
    // returns; no frame runs before the check.
    UtilTools::setIntegerForKey("test", 0);
    place(at(400, 240));
    EXPECT_EQ(spider->getSportScope().radius, 45);
    EXPECT_FLOAT_EQ(spider->getScale(), 0.4f);
    UtilTools::setIntegerForKey("test", 1);
    place(at(400, 240));
    EXPECT_EQ(spider->getSportScope().radius, 180);
    EXPECT_EQ(CBarrierSaWangSpider::create("no-such-armature"), nullptr);
}

TEST_F(SpiderSaWangTest, TheThreadFliesToTheAimAndTheNetCatchesTheFlyStillThere)
{
    castAtHero();
    engine::Vec2 aim = spider->getAimPoint();
    EXPECT_EQ(spider->getPosition(), home) << "it does not charge";
    engine::Vec2 threadStart = spider->getThreadSprite()->getPosition();
    // Two frames let the thread move visibly but are too few for it to have become the net.
    harness.step(2);
    ASSERT_NE(spider->getThreadSprite(), nullptr);
    EXPECT_LT(spider->getThreadSprite()->getPositionY(), threadStart.y) << "the thread flies down at the fly";
    // The net tests only at the moment it opens, so the fly has to be on the aim point by then.
    hero->setPosition(aim);
    ASSERT_TRUE(playUntil([&] { return spider->getNetArmature() != nullptr; }, 120));
    EXPECT_EQ(spider->getThreadSprite(), nullptr);
    EXPECT_EQ(hero->getPosition(), spider->getNetArmature()->getPosition()) << "held in the net as it drags";
    EXPECT_FLOAT_EQ(spider->getNetArmature()->getPositionX(), aim.x);
    EXPECT_EQ(spider->getNetArmature()->getZOrder(), 88888);
    EXPECT_EQ(spider->getEatedBarrier(), hero.get());
    EXPECT_EQ(hero->getStatus(), STATUS_CATCHED);
    EXPECT_EQ(spider->getAnimation()->getCurrentMovementID(), "tuozou");
    EXPECT_EQ(effectsPlayed("music/beiwang.ogg"), 1);

    // This reference keeps the net alive, so its parent can still be read after the spider has
    // gone.
    engine::RefPtr<engine::Armature> net(spider->getNetArmature());
    ASSERT_TRUE(playUntil([&] { return gameScene()->getOverCount() > 0; }, 1200));
    // Reason 3 belongs to this spider; the patrol spider ends a run with 2 and the web with 1.
    EXPECT_EQ(gameScene()->getOverReason(), 3);
    EXPECT_EQ(taskCount(), 1);
    EXPECT_EQ(spider->getParent(), nullptr);
    EXPECT_EQ(net->getParent(), nullptr) << "the net goes with the spider";
}

TEST_F(SpiderSaWangTest, TheNetTestsOnceAsItOpensThenClosesAfterPointEightSeconds)
{
    castAtHero();
    // A copy of the aim, which stays where the fly was sensed although the fly moves off on the
    // next line.
    engine::Vec2 aim = spider->getAimPoint();
    hero->setPosition(home + engine::Vec2(-330, -150)); // dodged before it opens
    ASSERT_TRUE(playUntil([&] { return spider->getNetArmature() != nullptr; }, 120));
    EXPECT_EQ(spider->getEatedBarrier(), nullptr);
    hero->setPosition(aim); // too late to be caught
    int frames = 0;
    // The frame limit keeps a net that never closes from hanging the test: 200 frames count as 6.7
    // s and fail the upper bound below.
    while (spider->getNetArmature() && frames < 200) {
        // Inside the open net for a while, then away so the spider does not aim again at once.
        hero->setPosition(frames < 12 ? aim : home + engine::Vec2(-330, -150));
        harness.step(1);
        ++frames;
    }
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
    EXPECT_EQ(spider->getEatedBarrier(), nullptr);
    // The timer counts update time, which runs twice per frame.
    float updateTime = frames * 2.0f / 60;
    // 24 frames give 0.8 s and 25 give 0.83 s, which both pass; 26 give 0.87 s and fail.
    EXPECT_GE(updateTime, 0.8f);
    EXPECT_LE(updateTime, 0.8f + 3.0f / 60);
    EXPECT_TRUE(spider->getIsOperate()) << "back to patrol";
    EXPECT_EQ(spider->getAnimation()->getCurrentMovementID(), "xunluo");
    EXPECT_EQ(gameScene()->getOverCount(), 0);
}

TEST_F(SpiderSaWangTest, AGuardedFlySurvivesAndTheOpenNetStaysUntilTheSpiderGoes)
{
    CHeroMain::SPROPHEROMAIN flags;
    flags.isShouHuTimely = true;
    // Set before the cast, so the guardian is already there when the net opens over the fly.
    hero->setPropHeroMain(flags);
    castAtHero();
    hero->setPosition(spider->getAimPoint());
    ASSERT_TRUE(playUntil([&] { return spider->getIsDying(); }, 120));
    EXPECT_NE(hero->getStatus(), STATUS_CATCHED);
    EXPECT_FALSE(hero->getPropHeroMain().isShouHuTimely) << "the guardian is spent";
    engine::RefPtr<engine::Armature> net(spider->getNetArmature());
    ASSERT_TRUE(net);
    // Long enough for the dying spider to leave the map. The fixture's reference still keeps the
    // object alive, and with it the open net.
    harness.stepSeconds(0.6f);
    EXPECT_EQ(spider->getParent(), nullptr);
    EXPECT_NE(net->getParent(), nullptr) << "still open while the spider lives";
    // Gives up the fixture's reference. The net goes with the end of the spider object, not with
    // its leaving the map.
    spider.reset();
    harness.step(1);
    EXPECT_EQ(net->getParent(), nullptr);
    EXPECT_EQ(gameScene()->getOverCount(), 0);
    EXPECT_EQ(taskCount(), 0);
}

TEST_F(SpiderSaWangTest, AnOpenNetIsLeftAloneWhenTheWholeGameGoes)
{
    castAtHero();
    hero->setPosition(home + engine::Vec2(-330, -150));
    ASSERT_TRUE(playUntil([&] { return spider->getNetArmature() != nullptr; }, 120));
    engine::RefPtr<engine::Armature> net(spider->getNetArmature());
    engine::Node* parent = net->getParent();
    // Has to be set before the spider is released, since that is when the net would be taken down.
    // It is static and outlives the test, so it is put back below.
    CGameManager::m_pIsESC = true;
    spider->removeSelf();
    spider.reset();
    harness.step(1);
    CGameManager::m_pIsESC = false;
    EXPECT_EQ(net->getParent(), parent);
}

TEST_F(SpiderSaWangTest, AFlyAtFullQualityRamsIt)
{
    struct Case {
        float quality;
        bool rammed;
    } cases[] = {{75.5f, true}, {75.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        // The property is read, changed in one field and written back, so the fly's other values
        // stay.
        StructDef::SHERO p = hero->getProperty();
        p.quality = c.quality;
        hero->setProperty(p);
        hero->setPosition(at(300, 240));
        place(hero->getPosition() + engine::Vec2(10, 0));
        harness.step(1);
        EXPECT_EQ(spider->getIsBeiZhuang(), c.rammed);
        EXPECT_EQ(effectsPlayed("music/pengzhuang.ogg"), c.rammed ? 1 : 0);
        EXPECT_EQ(spider->getIsOperate(), c.rammed) << "a fly that does not ram is a target";
        spider->removeSelf();
        harness.step(1);
        // Effects add up over the cases, so the record is emptied for the next count to start from
        // 0.
        engine::AudioEngine::getInstance()->clearRecorded();
    }
}

TEST_F(SpiderSaWangTest, TakesACompanionInTheNetAndDragsItAway)
{
    place(at(400, 360));
    // About 345 points away, which leaves the companion 150 points below as the target.
    hero->setPosition(home + engine::Vec2(-330, -100));
    engine::RefPtr<CHeroAround> prey(bring(0, home + engine::Vec2(0, -150)));
    harness.step(1);
    ASSERT_FALSE(spider->getIsOperate());
    ASSERT_TRUE(playUntil([&] {
        // Companions wander by themselves, so the prey is put back on the aim point each frame
        // until the net opens.
        prey->setPosition(spider->getAimPoint());
        return spider->getNetArmature() != nullptr;
    }, 200));
    EXPECT_EQ(spider->getEatedBarrier(), prey.get());
    EXPECT_EQ(prey->getEnemy(), spider.get());
    EXPECT_EQ(prey->getStatus(), STATUS_CATCHED);
    ASSERT_TRUE(playUntil([&] { return spider->getParent() == nullptr; }, 1200));
    EXPECT_EQ(prey->getParent(), nullptr);
    // Losing a companion does not end the run.
    EXPECT_EQ(gameScene()->getOverCount(), 0);
}

} // namespace
