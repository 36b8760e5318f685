// The spider web in a running level: the one catch, the player first, the lost run, the companion let go, the guardian.
#include <string>

// The game's hand-written maps, found next to this file's folder.
inline std::string hazardTestData()
{
    std::string file = __FILE__;
    return file.substr(0, file.rfind("tests/Classes/")) + "tests/Classes/Run/data/";
}
#define GAME_TEST_DATA hazardTestData()
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrierNetwork.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Run/VisibleRect.h"

namespace {

using flytest::FlyWorld;
using flytest::kEmptyMap;

struct WebTest : FlyWorld {
    engine::RefPtr<CBarrierNetwork> web;
    engine::Vec2 home;

    void SetUp() override
    {
        FlyWorld::SetUp();
        startRun(kEmptyMap);
        // A still map keeps the distances the tests set.
        hero->setSpeed(0);
        countTask(4);
        parkCompanions();
    }

    // The screen point as a whole-point map position, so set distances are exact.
    engine::Vec2 at(float sx, float sy) const
    {
        engine::Vec2 p = map()->convertToNodeSpace(engine::Vec2(sx, sy));
        return engine::Vec2(std::round(p.x), std::round(p.y));
    }
    CBarrierNetwork* place(engine::Vec2 p)
    {
        CBarrierNetwork* s = CBarrierNetwork::create("cemianwangdou00");
        EXPECT_NE(s, nullptr);
        s->setPosition(p);
        s->setDownOrder(5);
        s->setUpOrder(10000);
        map()->addChild(s, 5);
        layer()->getBarriersInScreen().emplace_back(s);
        web.reset(s);
        home = p;
        return s;
    }
    // Companions stand still out of the way, not taking part, unless a test brings one in.
    void parkCompanions()
    {
        float y = 40;
        for (auto& c : layer()->getHeroAroundInScreen()) {
            c->setPosition(at(40, y));
            c->setIsCanCalUpdateSelf(false);
            y += 60;
        }
    }
    // Companion `i`, taking part again, at `p`.
    CHeroAround* bring(std::size_t i, engine::Vec2 p) const
    {
        CHeroAround* c = layer()->getHeroAroundInScreen().at(i).get();
        c->setIsCanCalUpdateSelf(true);
        c->setPosition(p);
        return c;
    }
    static void countTask(int event)
    {
        CPropertyItem* item = CPropertyItem::create();
        item->resetTask()->firstFlag = event;
        CDataTools::SaveTask(item);
    }
    static int taskCount()
    {
        CPropertyItem* item = CPropertyItem::create();
        CDataTools::GetTaskData(item);
        return item->m_uProperty.pTask->firstJewel;
    }
    // Plays until `done` holds; false when it never does within `frames`.
    template <class F> bool playUntil(F done, int frames = 600)
    {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            harness.step(1);
        }
        return done();
    }
};

TEST_F(WebTest, SetsUpFullSizeAndTurnsRoundInReversedLevels)
{
    place(at(400, 240));
    EXPECT_FLOAT_EQ(web->getScale(), 1.0f);
    EXPECT_EQ(web->getRotation(), 0);
    EXPECT_EQ(web->getAnimation()->getCurrentMovementID(), "jingzhi");
    CGameManager::getInstance()->setDiection(-1);
    engine::RefPtr<CBarrierNetwork> turned(CBarrierNetwork::create("cemianwangdou00"));
    CGameManager::getInstance()->setDiection(1);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->getRotation(), 180);
    EXPECT_EQ(CBarrierNetwork::create("no-such-armature"), nullptr);
}

TEST_F(WebTest, CatchesAFlyOnTheEdgeOfItsBoxButNotBeyond)
{
    struct Case {
        float beyond;
        bool caught;
    } cases[] = {{0.0f, true}, {0.5f, false}, {-30.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beyond);
        place(at(400, 240));
        engine::Rect box = web->boundingBox();
        hero->setPosition(engine::Vec2(box.getMaxX() + c.beyond, box.getMidY()));
        harness.step(1);
        EXPECT_EQ(hero->getStatus() == STATUS_CATCHED, c.caught);
        EXPECT_EQ(web->getIsOperate(), !c.caught);
        web->removeSelf();
        web.reset();
        harness.step(1);
        hero->setStatus(STATUS_FLY);
        hero->setIsOperate(true);
    }
}

TEST_F(WebTest, HoldsThePlayersFlyBeforeCompanionsAndTheRunIsLostTwoSecondsLater)
{
    place(at(400, 240));
    CHeroAround* other = bring(0, home + engine::Vec2(5, 5));
    hero->setPosition(home);
    harness.step(1);
    EXPECT_EQ(hero->getStatus(), STATUS_CATCHED);
    EXPECT_FALSE(hero->getIsOperate());
    EXPECT_EQ(hero->getPosition(), home + engine::Vec2(-20, -10));
    EXPECT_EQ(web->getAnimation()->getCurrentMovementID(), "doudong");
    EXPECT_EQ(effectsPlayed("music/beiwang.ogg"), 1);
    EXPECT_EQ(web->getEatedBarrier(), nullptr) << "the player's fly is not kept as prey";
    EXPECT_NE(other->getStatus(), STATUS_CATCHED) << "one catch only";
    harness.stepSeconds(1.9f);
    EXPECT_EQ(gameScene()->getOverCount(), 0);
    harness.stepSeconds(0.15f);
    EXPECT_EQ(gameScene()->getOverCount(), 1);
    EXPECT_EQ(gameScene()->getOverReason(), 1);
    EXPECT_EQ(taskCount(), 1);
}

TEST_F(WebTest, LetsACompanionGoAfterASecondAndCatchesNothingMore)
{
    place(at(400, 240));
    hero->setPosition(home + engine::Vec2(-300, 0));
    CHeroAround* prey = bring(0, home + engine::Vec2(10, 10));
    harness.step(1);
    ASSERT_EQ(web->getEatedBarrier(), prey);
    EXPECT_EQ(prey->getEnemy(), web.get());
    EXPECT_EQ(prey->getStatus(), STATUS_CATCHED);
    EXPECT_EQ(prey->getPosition(), home + engine::Vec2(-20, -10));
    int frames = 1;
    while (web->getEatedBarrier() && frames < 200) {
        harness.step(1);
        ++frames;
    }
    // The hold counts update time, which runs twice per frame.
    float held = frames * 2.0f / 60;
    EXPECT_GE(held, 1.0f - 2.0f / 60);
    EXPECT_LE(held, 1.0f + 3.0f / 60);
    EXPECT_EQ(prey->getEnemy(), nullptr) << "let go both ways";
    hero->setPosition(home);
    bring(1, home);
    harness.step(2);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY) << "a web catches once";
    EXPECT_EQ(web->getEatedBarrier(), nullptr);
    EXPECT_FALSE(web->getIsOperate());
    EXPECT_EQ(gameScene()->getOverCount(), 0);
}

TEST_F(WebTest, AGuardedFlyTearsThroughAndTheWebFades)
{
    CHeroMain::SPROPHEROMAIN flags;
    flags.isShouHu = true;
    hero->setPropHeroMain(flags);
    place(at(400, 240));
    hero->setPosition(home);
    harness.step(1);
    EXPECT_TRUE(web->getIsDying());
    EXPECT_NE(hero->getStatus(), STATUS_CATCHED);
    EXPECT_FALSE(hero->getPropHeroMain().isShouHu);
    harness.stepSeconds(0.6f);
    EXPECT_EQ(web->getParent(), nullptr);
    harness.stepSeconds(2.0f);
    EXPECT_EQ(gameScene()->getOverCount(), 0);
    EXPECT_EQ(taskCount(), 0);
}

} // namespace
