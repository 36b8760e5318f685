// The new player's pages on the real level 0: order, once each, the frozen world, the food wait and where they never open.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Barriers/CBarrierFood.h"
#include "Classes/Barriers/CBarrierSaWangSpider.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using flytest::FlyWorld;

struct CGameLayerTutorialTest : FlyWorld {
    void SetUp() override
    {
        FlyWorld::SetUp();
        UtilTools::setIntegerForKey("nl", 0);
        UtilTools::setIntegerForKey("test", 0);
    }
};

TEST_F(CGameLayerTutorialTest, EveryPageOpensOnceInOrderWhileTheWorldStandsStill)
{
    startRun();
    std::vector<std::string> opened;
    bool otherPageDuringWait = false;
    // Nobody steers the fly here, so the first hazard ends the run; the pages before it are what counts.
    for (int frame = 0; frame < 60 * 60 && gameScene()->getOverCount() == 0 && layer()->getRunPercent() < 1.0f; ++frame) {
        setLefe(static_cast<float>(hero->getProperty().maxLefe));
        if (layer()->isWaitingForTutorialFood()) {
            // The food page keeps the world still until the fly eats: put it on the food.
            float x = map()->getPositionX();
            harness.step(5);
            if (layer()->isWaitingForTutorialFood()) {
                EXPECT_FLOAT_EQ(map()->getPositionX(), x) << "the world moved before the tutorial food was eaten";
            }
            otherPageDuringWait |= layer()->isTutorialPageOpen();
            if (CBarrier* food = layer()->getNewNPC()) hero->setPosition(food->getPosition());
            continue;
        }
        if (layer()->isTutorialPageOpen()) {
            std::string key = layer()->getNewNPCName();
            opened.push_back(key);
            EXPECT_TRUE(layer()->getIsNewPlayer()) << key;
            EXPECT_FALSE(hero->getIsOperate()) << key;
            float x = map()->getPositionX();
            harness.step(20);
            EXPECT_FLOAT_EQ(map()->getPositionX(), x) << key << ": the world moved under an open page";
            // Pages of two pictures take a tap each; the next page may open on the frame after.
            while (layer()->isTutorialPageOpen() && layer()->getNewNPCName() == key) {
                harness.touchDown(engine::Vec2(400, 240));
                harness.touchUp(engine::Vec2(400, 240));
            }
            EXPECT_EQ(UtilTools::getIntegerForKey(key.c_str()), 1) << key;
            EXPECT_FALSE(layer()->isTouchEnabled()) << key << ": the touches were not given back";
            EXPECT_TRUE(hero->getIsOperate()) << key;
            continue;
        }
        harness.step(1);
    }
    EXPECT_FALSE(otherPageDuringWait);
    // The level meets the fly with food first, then sweets, then the hazards one at a time.
    const std::vector<std::string> first = {"blood", "jindu", "foodsay", "food", "sweetsay", "sweet"};
    ASSERT_GE(opened.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(opened.begin(), opened.begin() + 6), first);
    std::map<std::string, int> times;
    for (const auto& k : opened) ++times[k];
    for (const auto& [k, n] : times) EXPECT_EQ(n, 1) << k << " opened " << n << " times";
}

// Where the first pages stand: inside the screen, the stamina page clear of the fly, and the food
// page under the drag hint's arc from the fly to the food, so the hint never runs over its words.
TEST_F(CGameLayerTutorialTest, TheFirstPagesLeaveTheFlyAndTheDragHintInSight)
{
    startRun();
    std::map<std::string, engine::Rect> frames;
    std::map<std::string, engine::Vec2> flyAt;
    engine::Vec2 foodAt;
    for (int frame = 0; frame < 60 * 60 && !frames.count("food"); ++frame) {
        setLefe(static_cast<float>(hero->getProperty().maxLefe));
        if (!layer()->isTutorialPageOpen()) {
            harness.step(1);
            continue;
        }
        const std::string key = layer()->getNewNPCName();
        engine::Node* page = layer()->getChildByTag(143);
        ASSERT_TRUE(page) << key;
        frames[key] = page->boundingBox();
        flyAt[key] = map()->convertToWorldSpace(hero->getPosition());
        if (key == "food") foodAt = map()->convertToWorldSpace(layer()->getNewNPC()->getPosition());
        while (layer()->isTutorialPageOpen() && layer()->getNewNPCName() == key) {
            harness.touchDown(engine::Vec2(400, 240));
            harness.touchUp(engine::Vec2(400, 240));
        }
    }
    ASSERT_TRUE(frames.count("blood") && frames.count("food"));
    const float width = engine::Director::getInstance()->getVisibleSize().width;
    for (const auto& [key, box] : frames) {
        EXPECT_GE(box.getMinX(), 0) << key;
        EXPECT_LE(box.getMaxX(), width) << key;
        EXPECT_GE(box.getMinY(), 0) << key;
        EXPECT_LE(box.getMaxY(), 480) << key;
    }
    EXPECT_FALSE(frames["blood"].containsPoint(flyAt["blood"]))
        << "the stamina page hides the fly: " << frames["blood"].origin.x << "," << frames["blood"].origin.y << " "
        << frames["blood"].size.width << "x" << frames["blood"].size.height << " fly " << flyAt["blood"].x << ","
        << flyAt["blood"].y << " width " << width;
    EXPECT_LT(frames["food"].getMaxY(), std::max(std::min(flyAt["food"].y, foodAt.y), frames["food"].size.height + 48) + 1)
        << "the food page stands in the hint's way";
    EXPECT_GT(frames["food"].getMinY(), 40) << "the food page sits on the HUD's bottom bars";
}

TEST_F(CGameLayerTutorialTest, NoPageOpensOutsideTheNewPlayersLevel)
{
    struct Case {
        const char* name;
        bool challenge;
        EDIFFICULTY difficulty;
        int test;
    } cases[] = {
        {"challenge 1 on easy", true, EDIFFICULTY_EASY, 0},
        {"normal", false, EDIFFICULTY_NORMAL, 0},
        {"tutorial passed", false, EDIFFICULTY_EASY, 1},
    };
    for (const Case& c : cases) {
        CGameManager* gm = CGameManager::getInstance();
        gm->setIsChanllengeLevel(c.challenge);
        gm->setNowChanllengeLevel(c.challenge ? 1 : 0);
        gm->setDifficulty(c.difficulty);
        UtilTools::setIntegerForKey("test", c.test);
        startRun(c.challenge ? "scence/tiaozhan1.tmx" : "scence/map0.tmx");
        float x = map()->getPositionX();
        for (int i = 0; i < 60 * 8; ++i) {
            setLefe(static_cast<float>(hero->getProperty().maxLefe));
            harness.step(1);
            ASSERT_FALSE(layer()->isTutorialPageOpen()) << c.name << ": " << layer()->getNewNPCName();
        }
        EXPECT_LT(map()->getPositionX(), x - 100) << c.name << ": the world stood still";
        EXPECT_EQ(UtilTools::getIntegerForKey("blood"), 0) << c.name;
    }
}

TEST_F(CGameLayerTutorialTest, ThePageKeepsItsBarrierWhenTheBarrierLeavesTheScene)
{
    startRun();
    for (int i = 0; i < 60 * 20 && !layer()->isTutorialPageOpen(); ++i) harness.step(1);
    ASSERT_TRUE(layer()->isTutorialPageOpen());
    engine::RefPtr<CBarrier> watch(layer()->getNewNPC());
    ASSERT_TRUE(watch);
    layer()->removeBarrierInScreen(watch.get());
    watch->removeSelf();
    EXPECT_GT(watch->getReferenceCount(), 1u) << "the page no longer holds its barrier";
    watch.reset();
    harness.step(2);
    layer()->advanceTutorialPage();
    EXPECT_FALSE(layer()->isTutorialPageOpen());
    EXPECT_FALSE(layer()->getIsNewPlayer());
    EXPECT_FALSE(layer()->isTouchEnabled());
}

TEST_F(CGameLayerTutorialTest, WhileTheFoodWaitsNoOtherPageOpensOrFreesTheWorld)
{
    for (const char* seenKey : {"blood", "jindu"}) UtilTools::setIntegerForKey(seenKey, 1);
    startRun(flytest::kData + "food_spider.tmx");
    for (int i = 0; i < 60 * 5 && !layer()->isTutorialPageOpen(); ++i) harness.step(1);
    // The food's two pages, then the wait for the fly to eat.
    for (const char* key : {"foodsay", "food"}) {
        ASSERT_TRUE(layer()->isTutorialPageOpen()) << key;
        EXPECT_EQ(layer()->getNewNPCName(), key);
        layer()->advanceTutorialPage();
        harness.step(1);
    }
    ASSERT_TRUE(layer()->isWaitingForTutorialFood());
    EXPECT_NE(layer()->getChildByTag(222), nullptr) << "no drag hint";
    float x = map()->getPositionX();
    harness.stepSeconds(3.0f);
    EXPECT_FALSE(layer()->isTutorialPageOpen()) << layer()->getNewNPCName() << " opened during the food wait";
    EXPECT_TRUE(layer()->getIsNewPlayer());
    EXPECT_FLOAT_EQ(map()->getPositionX(), x);
    // Eating the food ends the wait: the hint goes and the world moves on.
    CBarrier* food = layer()->getNewNPC();
    ASSERT_NE(food, nullptr);
    for (int i = 0; i < 60 * 20 && layer()->isWaitingForTutorialFood(); ++i) {
        hero->setPosition(food->getPosition());
        setLefe(static_cast<float>(hero->getProperty().maxLefe));
        harness.step(1);
    }
    EXPECT_FALSE(layer()->isWaitingForTutorialFood()) << "fly status " << hero->getStatus();
    EXPECT_FALSE(layer()->getIsNewPlayer());
    EXPECT_EQ(layer()->getChildByTag(222), nullptr);
    harness.step(30);
    EXPECT_LT(map()->getPositionX(), x);
}

TEST_F(CGameLayerTutorialTest, AnOpenPageHoldsTheNetSpidersAndLetsThemGoWhenItCloses)
{
    for (const char* seenKey : {"blood", "jindu"}) UtilTools::setIntegerForKey(seenKey, 1);
    startRun(flytest::kData + "netspider.tmx");
    for (int i = 0; i < 60 * 5 && !layer()->isTutorialPageOpen(); ++i) harness.step(1);
    ASSERT_TRUE(layer()->isTutorialPageOpen());
    auto* spider = dynamic_cast<CBarrierSaWangSpider*>(layer()->getNewNPC());
    ASSERT_NE(spider, nullptr);
    EXPECT_EQ(layer()->getNewNPCName(), "sawangsay");
    EXPECT_TRUE(spider->getIsFrozen());
    EXPECT_FALSE(spider->getIsDying()) << "held still, not dying";
    engine::Vec2 at = spider->getPosition();
    harness.stepSeconds(2.0f);
    EXPECT_EQ(spider->getPosition(), at) << "a held spider patrols on";
    layer()->advanceTutorialPage();
    EXPECT_FALSE(spider->getIsFrozen());
    harness.step(1);
    // The hand page for the same spider comes next, and holds it again until read.
    ASSERT_TRUE(layer()->isTutorialPageOpen());
    EXPECT_EQ(layer()->getNewNPCName(), "sawang");
    EXPECT_NE(layer()->getChildByTag(145), nullptr) << "no hand at the spider";
    EXPECT_TRUE(spider->getIsFrozen());
    layer()->advanceTutorialPage();
    EXPECT_FALSE(spider->getIsFrozen());
    EXPECT_EQ(layer()->getChildByTag(145), nullptr);
    at = spider->getPosition();
    harness.stepSeconds(2.0f);
    EXPECT_NE(spider->getPosition(), at) << "the spider stays still after the page";
}

} // namespace

namespace {

using flytest::FlyWorld;

engine::Rect screenBox(const engine::Node* node)
{
    engine::Size size = node->getContentSize();
    engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
    engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The net spider's two pages (the big one in the middle, then the one beside the hand) on the
// narrowest, the usual and the widest phones, with the fly where a player may hold it: on the
// page's OK button, drawn on the page, a tap or the keys' press goes on; and no page hides the fly.
struct TutorialPageShapesTest : FlyWorld, ::testing::WithParamInterface<int> {
    TutorialPageShapesTest() : FlyWorld(engine::Size(static_cast<float>(GetParam()), 480)) {}
    void SetUp() override
    {
        FlyWorld::SetUp();
        UtilTools::setIntegerForKey("nl", 0);
        UtilTools::setIntegerForKey("test", 0);
        for (const char* seenKey : {"blood", "jindu"}) UtilTools::setIntegerForKey(seenKey, 1);
    }
};

TEST_P(TutorialPageShapesTest, TheOkButtonIsOnThePageAndNoPageHidesTheFly)
{
    const float width = static_cast<float>(GetParam());
    ASSERT_NEAR(engine::Director::getInstance()->getVisibleSize().width, width, 0.5f);
    // Where the fly is held, as shares of the screen: left middle, middle, low right of middle.
    const engine::Vec2 holds[] = {{0.25f, 0.5f}, {0.45f, 0.45f}, {0.55f, 0.3f}};
    for (const engine::Vec2& hold : holds) {
        SCOPED_TRACE("fly held at " + std::to_string(hold.x) + "," + std::to_string(hold.y));
        startRun(flytest::kData + "netspider.tmx");
        engine::Vec2 at(width * hold.x, 480 * hold.y);
        for (int i = 0; i < 60 * 5 && !layer()->isTutorialPageOpen(); ++i) {
            hero->setPosition(map()->convertToNodeSpace(at));
            harness.step(1);
        }
        for (int page = 0; page < 2; ++page) {
            ASSERT_TRUE(layer()->isTutorialPageOpen());
            const std::string key = layer()->getNewNPCName();
            SCOPED_TRACE(key);
            engine::Node* frame = layer()->getChildByTag(143);
            ASSERT_NE(frame, nullptr);
            engine::Rect pageBox = frame->boundingBox();
            engine::Rect fly = hero->boundingBox();
            engine::Vec2 lo = map()->convertToWorldSpace(fly.origin);
            engine::Vec2 hi = map()->convertToWorldSpace(engine::Vec2(fly.getMaxX(), fly.getMaxY()));
            EXPECT_FALSE(pageBox.intersectsRect(engine::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y)))
                << "the page hides the fly: page " << pageBox.origin.x << "," << pageBox.origin.y << " "
                << pageBox.size.width << "x" << pageBox.size.height << ", fly " << lo.x << "," << lo.y;
            EXPECT_GE(pageBox.getMinX(), -0.5f);
            EXPECT_LE(pageBox.getMaxX(), width + 0.5f);
            EXPECT_GE(pageBox.getMinY(), -0.5f);
            EXPECT_LE(pageBox.getMaxY(), 480.5f);
            EXPECT_GE(frame->getScale(), 0.6f) << "the page is too small to read";

            // The focus finds the button, alone, and it is inside the page.
            std::vector<engine::ui::Widget*> focusable = engine::ui::FocusNavigator::focusableWidgets();
            ASSERT_EQ(focusable.size(), 1u);
            engine::ui::Widget* ok = focusable.front();
            EXPECT_EQ(ok->getName(), "Button_newplay_ok");
            engine::Rect box = screenBox(ok);
            EXPECT_TRUE(pageBox.containsPoint(box.origin) &&
                        pageBox.containsPoint(engine::Vec2(box.getMaxX(), box.getMaxY())))
                << "the button is off the page";
            if (page == 0) {
                // A press through the focus, as Enter or the pad's A gives it.
                engine::ui::FocusNavigator focus;
                ASSERT_EQ(focus.refresh(), ok);
                ASSERT_TRUE(focus.press());
            } else {
                harness.tap(engine::Vec2(box.getMidX(), box.getMidY()));
            }
            EXPECT_EQ(UtilTools::getIntegerForKey(key.c_str()), 1) << "the button did not turn the page";
            EXPECT_EQ(layer()->getChildByTag(144), nullptr) << "the button stays after its page";
            harness.step(1);
        }
        EXPECT_FALSE(layer()->isTutorialPageOpen());
        EXPECT_TRUE(hero->getIsOperate());
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        harness.step(2);
        for (const char* key : {"sawangsay", "sawang"}) UtilTools::setIntegerForKey(key, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, TutorialPageShapesTest, ::testing::Values(640, 800, 1066));

} // namespace
