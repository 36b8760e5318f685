// Companion flies in a running level: wandering, diving for food, eating, rams and dizziness, leaving.
#include <string>

namespace {
std::string companionTestData()
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/Classes/")) + "/tests/Classes/Run/data/";
}
} // namespace

// This must stand before the include, because FlyWorld.h initialises kData from the macro.
#define GAME_TEST_DATA companionTestData()
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrierFood.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/View/CLittleFace.h"
#include "Classes/View/VisibleRect.h"
#include "engine/platform/Random.h"

#include <cmath>

namespace {

using flytest::FlyWorld;

// Length of one harness step, used to turn speeds in points per second into points per frame.
const float kFrame = 1.0f / 60.0f;

struct CompanionTest : FlyWorld {
    CHeroAround* npc = nullptr;
    // Keeps the companion alive after the level has dropped it, so that npc can still be read when
    // it has left or been replaced.
    engine::RefPtr<CHeroAround> keepNpc;
    engine::Size view;

    void SetUp() override
    {
        FlyWorld::SetUp();
        // The bubbles take their faces from this sheet. FlyWorld::TearDown empties the frame
        // cache, so each test has to load it again.
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/littleface.plist"));
        view = VisibleRect::getVisibleRect().size;
    }
    // Draws left in the script would otherwise steer the next test's random numbers. The companion
    // is released before the base takes the scene and the shared caches apart.
    void TearDown() override
    {
        engine::Random::clearScript();
        keepNpc.reset();
        FlyWorld::TearDown();
    }

    // Runs the level with one live companion; the other is parked so it cannot interfere.
    void start(const std::string& mapFile)
    {
        startRun(mapFile);
        auto& companions = layer()->getHeroAroundInScreen();
        ASSERT_FALSE(companions.empty());
        npc = companions[0].get();
        keepNpc.reset(npc);
        ASSERT_TRUE(npc->getIsCanCalUpdateSelf()) << "entrance over";
        for (std::size_t i = 1; i < companions.size(); ++i) companions[i]->setIsCanCalUpdateSelf(false);
    }
    // Turns a screen point into map coordinates. The map scrolls, so the result fits only the
    // current frame and tests ask again after stepping.
    engine::Vec2 toMap(float sx, float sy) const { return map()->convertToNodeSpace(engine::Vec2(sx, sy)); }
    // Plays until the companion is about to draw a new wandering direction.
    void untilDirectionDraw()
    {
        // The counter falls by one a frame from 50, so 60 steps are enough to reach zero. The draw
        // itself comes with the next step, which leaves the caller time to script it.
        for (int i = 0; i < 60 && npc->getWanderCount() > 0; ++i) harness.step(1);
        ASSERT_LE(npc->getWanderCount(), 0);
    }
    // Puts a food of 40 units both in the map, which gives it a parent and coordinates, and in the
    // level's barrier list. A fatal assertion cannot be used in a function that returns a value,
    // so failure comes back as null and callers have to check it.
    CBarrierFood* addFood(engine::Vec2 mapPoint)
    {
        CBarrierFood* food = CBarrierFood::create(40, "fish");
        EXPECT_NE(food, nullptr);
        if (!food) return nullptr;
        food->setPosition(mapPoint);
        map()->addChild(food, 100);
        layer()->getBarriersInScreen().emplace_back(food);
        return food;
    }
    CLittleFace* bubbleOn(engine::Node* node) const
    {
        for (engine::Node* child : node->getChildren())
            if (auto* face = dynamic_cast<CLittleFace*>(child)) return face;
        return nullptr;
    }
};

// Draws are scaled by 2^-31 into a full turn; the step adds the scroll to x.
TEST_F(CompanionTest, WanderingDrawsADirectionEveryFiftyFramesAndDriftsWithTheScroll)
{
    start(flytest::kEmptyMap);
    // A draw of 2^29 is a quarter of 2^31, hence a quarter turn with cosine 0 and sine 1. In the
    // same way 2^30 is a half turn and 3 * 2^29 three quarters.
    struct Case {
        long draw;
        float cosA, sinA;
    } cases[] = {{0, 1, 0}, {1L << 29, 0, 1}, {1L << 30, -1, 0}, {3L << 29, 0, -1}};
    for (const Case& c : cases) {
        // Each case starts again from inside the screen, because a fly outside its sport rectangle
        // steps back instead of wandering.
        npc->setPosition(toMap(view.width * 0.6f, view.height * 0.5f));
        untilDirectionDraw();
        engine::Vec2 before = npc->getPosition();
        // The draw is scripted only after the wait, so no earlier direction change can use it up.
        // An empty script after the step shows that it was taken.
        engine::Random::scriptDraws({c.draw});
        harness.step(1);
        EXPECT_EQ(engine::Random::scriptedLeft(), 0u);
        EXPECT_EQ(npc->getPosition(), before) << "no move on the drawing frame, draw " << c.draw;
        EXPECT_EQ(npc->getWanderCount(), 50);
        float drift = hero->getSpeed() * kFrame;
        EXPECT_NEAR(npc->getWanderStep().x, c.cosA * 100 * kFrame + drift, 1e-3f) << c.draw;
        EXPECT_NEAR(npc->getWanderStep().y, c.sinA * 100 * kFrame, 1e-3f) << c.draw;
        // The step stays the same until the next draw, so ten frames move the companion by ten
        // times this vector. The tolerance below is wider because the rounding errors add up.
        engine::Vec2 step = npc->getWanderStep();
        harness.step(10);
        EXPECT_NEAR(npc->getPositionX(), before.x + 10 * step.x, 1e-2f);
        EXPECT_NEAR(npc->getPositionY(), before.y + 10 * step.y, 1e-2f);
        EXPECT_EQ(npc->getWanderCount(), 40);
        EXPECT_EQ(npc->getStatus(), STATUS_FLY);
        EXPECT_EQ(npc->getMyFoot(), nullptr) << "nothing to eat on an empty map";
    }
}

TEST_F(CompanionTest, OutsideItsSportRectangleItStepsBackAndTurnsAtOnce)
{
    start(flytest::kEmptyMap);
    npc->setPosition(toMap(view.width * 0.6f, view.height * 0.5f));
    harness.step(1);
    // Saved now because the coming frame first takes this step back and then overwrites it with
    // the new direction.
    engine::Vec2 oldStep = npc->getWanderStep();
    // Only the height is out of bounds. The companion stays within the widened screen, so it turns
    // round and is not replaced.
    engine::Vec2 above = toMap(view.width * 0.6f, view.height + 20);
    npc->setPosition(above);
    engine::Random::scriptDraws({1L << 30});
    harness.step(1);
    EXPECT_NEAR(npc->getPositionX(), above.x - oldStep.x, 1e-3f);
    EXPECT_NEAR(npc->getPositionY(), above.y - oldStep.y, 1e-3f);
    EXPECT_EQ(npc->getWanderCount(), 50) << "the new direction is drawn in the same frame";
    EXPECT_NEAR(npc->getWanderStep().x, -100 * kFrame + hero->getSpeed() * kFrame, 1e-3f);
}

TEST_F(CompanionTest, LeavingTheWidenedScreenBringsANewCompanion)
{
    start(flytest::kEmptyMap);
    int left = hero->getHeroAroundLeft();
    // Two widths from the left edge is a full screen beyond the right one, well past the half
    // screen that the widened test allows.
    npc->setPosition(toMap(view.width * 2.0f, view.height * 0.5f));
    harness.step(1);
    EXPECT_EQ(npc->getParent(), nullptr);
    EXPECT_EQ(hero->getHeroAroundLeft(), left + 1);
    // The list is read again after the frame: it still holds two companions, but the one that left
    // is no longer among them.
    auto& companions = layer()->getHeroAroundInScreen();
    EXPECT_EQ(companions.size(), 2u) << "one replaced";
    for (auto& c : companions) EXPECT_NE(c.get(), npc);
}

TEST_F(CompanionTest, OnlyFoodInViewIsSpottedAndSpottingStartsADive)
{
    start(flytest::kEmptyMap);
    npc->setPosition(toMap(view.width * 0.3f, view.height * 0.5f));
    // Beyond the leading edge: not in view, so no target, on any later frame either.
    CBarrierFood* food = addFood(toMap(view.width + 60, view.height * 0.5f));
    ASSERT_NE(food, nullptr);
    engine::RefPtr<CBarrierFood> keep(food);
    // The companion is put back before each frame, so neither its wandering nor the scroll can
    // change where it looks from.
    for (int i = 0; i < 5; ++i) {
        npc->setPosition(toMap(view.width * 0.3f, view.height * 0.5f));
        harness.step(1);
        ASSERT_EQ(npc->getMyFoot(), nullptr) << "frame " << i;
        ASSERT_EQ(npc->getStatus(), STATUS_FLY);
    }
    EXPECT_EQ(effectsPlayed("music/findfood.ogg"), 0);
    food->setPosition(toMap(view.width * 0.8f, view.height * 0.5f));
    // A single frame does it all: the target is stored, the status turns to diving, the speed goes
    // up to 400, and the sound and the bubble appear.
    harness.step(1);
    EXPECT_EQ(npc->getMyFoot(), food);
    EXPECT_EQ(npc->getStatus(), STATUS_SPURT);
    EXPECT_EQ(npc->getSpeed(), 400);
    EXPECT_EQ(effectsPlayed("music/findfood.ogg"), 1);
    CLittleFace* face = bubbleOn(npc);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getFrameName(), "face_npcbushi.png");
    EXPECT_EQ(face->getZOrder(), 50000);
}

// In a turned level the screen's left edge is counted from the map's far end.
TEST_F(CompanionTest, InATurnedLevelFoodInViewIsSpottedAndDivedFor)
{
    // The direction is set before start() so that the level is already built as a turned one.
    CGameManager::getInstance()->setDiection(-1);
    start(flytest::kData + "turned.tmx");
    CBarrierFood* food = addFood(toMap(-60, view.height * 0.5f));
    ASSERT_NE(food, nullptr);
    engine::RefPtr<CBarrierFood> keep(food);
    for (int i = 0; i < 3; ++i) {
        npc->setPosition(toMap(view.width * 0.6f, view.height * 0.5f));
        harness.step(1);
        ASSERT_EQ(npc->getMyFoot(), nullptr) << "behind the left edge, frame " << i;
    }
    food->setPosition(toMap(view.width * 0.2f, view.height * 0.5f));
    harness.step(1);
    ASSERT_EQ(npc->getMyFoot(), food);
    // The food now lies straight to the left, so the dive has no vertical part. 400 / 60 is 6.67
    // points, and cutting towards zero gives -6 where rounding down would give -7.
    food->setPosition(npc->getPosition() + engine::Vec2(-150, 0));
    engine::Vec2 at = npc->getPosition();
    harness.step(1);
    EXPECT_FLOAT_EQ(npc->getPositionX() - at.x, -6);
    EXPECT_FLOAT_EQ(npc->getPositionY(), at.y);
}

// At 400 points per second and 1/60 s a frame each component is cut to its integer part.
TEST_F(CompanionTest, ADiveMovesByTheIntegerPartsAndEndsInEating)
{
    start(flytest::kEmptyMap);
    npc->setPosition(toMap(view.width * 0.3f, view.height * 0.5f));
    CBarrierFood* food = addFood(toMap(view.width * 0.8f, view.height * 0.5f));
    ASSERT_NE(food, nullptr);
    engine::RefPtr<CBarrierFood> keep(food);
    harness.step(1);
    ASSERT_EQ(npc->getStatus(), STATUS_SPURT);
    // On a diagonal each component is 6.67 / 1.414 = 4.71 and is cut to 4, in the negative
    // direction to -4.
    struct Case {
        engine::Vec2 towards;
        float dx, dy;
    } cases[] = {{{1, 0}, 6, 0}, {{0, 1}, 0, 6}, {{-1, 0}, -6, 0}, {{1, 1}, 4, 4}, {{-1, -1}, -4, -4}};
    for (const Case& c : cases) {
        engine::Vec2 at = npc->getPosition();
        // The food is moved 150 points away before each frame, which keeps it out of reach so that
        // the dive goes on through all the cases.
        food->setPosition(at + engine::Vec2(c.towards.x * 150, c.towards.y * 150));
        harness.step(1);
        EXPECT_FLOAT_EQ(npc->getPositionX() - at.x, c.dx) << c.towards.x << "," << c.towards.y;
        EXPECT_FLOAT_EQ(npc->getPositionY() - at.y, c.dy) << c.towards.x << "," << c.towards.y;
    }
    food->setPosition(npc->getPosition() + engine::Vec2(120, 0));
    int frames = 0;
    // At 6 points a frame 120 points take 20 frames, and the check below allows one more. The
    // limit of 60 only ends the loop if the companion never arrives.
    while (npc->getStatus() == STATUS_SPURT && frames < 60) {
        harness.step(1);
        ++frames;
    }
    EXPECT_EQ(npc->getStatus(), STATUS_EAT);
    EXPECT_LE(frames, 21) << "120 points at 6 a frame, less the reach";
    EXPECT_EQ(npc->getSpeed(), 100);
    EXPECT_EQ(npc->getMyFoot(), nullptr);
    harness.stepSeconds(0.5f);
    // Half a second is long enough for at least one tick. Starting from 40 and falling by twos,
    // the rest has to stay even.
    EXPECT_LT(food->getRemaining(), 40);
    EXPECT_EQ(food->getRemaining() % 2, 0) << "two units a tick";
}

TEST_F(CompanionTest, AFoodThatLeavesTheMapIsNoTargetAnyMore)
{
    start(flytest::kEmptyMap);
    npc->setPosition(toMap(view.width * 0.3f, view.height * 0.5f));
    CBarrierFood* food = addFood(toMap(view.width * 0.8f, view.height * 0.5f));
    ASSERT_NE(food, nullptr);
    engine::RefPtr<CBarrierFood> keep(food);
    harness.step(1);
    ASSERT_EQ(npc->getMyFoot(), food);
    // The food leaves its parent while the companion still has it as a target. The reference held
    // above keeps the object valid, so the test covers a detached food and not a freed one.
    food->removeSelf();
    engine::Vec2 at = npc->getPosition();
    harness.step(1);
    EXPECT_EQ(npc->getMyFoot(), nullptr);
    EXPECT_EQ(npc->getStatus(), STATUS_FLY);
    // A dive would move 6 points, while wandering gives at most 100 / 60 = 1.67 plus the scroll.
    EXPECT_LT(std::fabs(npc->getPositionX() - at.x), 6) << "no dive towards a food that is gone";
}

// The companion dives on its own for the food the player hovers on, and both share it to the end.
TEST_F(CompanionTest, ACompanionHelpsFinishAFoodThePlayerEats)
{
    start(flytest::kData + "food.tmx");
    ASSERT_EQ(layer()->getBarriersInScreen().size(), 1u);
    // The cast is unchecked and the assertion above only counts the barriers, so the map's single
    // barrier has to be a food.
    auto* food = static_cast<CBarrierFood*>(layer()->getBarriersInScreen()[0].get());
    engine::RefPtr<CBarrierFood> keep(food);
    // One unit a tick makes the player slow enough that the food cannot be finished within the
    // time limit without help.
    hero->setEatFootSpeed(1);
    npc->setPosition(toMap(view.width * 0.2f, view.height * 0.5f));
    bool companionAte = false, playerAte = false;
    int frames = 0;
    for (; frames < 8 * 60 && food->getParent(); ++frames) {
        // Until eating begins the player's fly is put back on the food each frame, as if the
        // player were hovering over it.
        if (hero->getStatus() != STATUS_EAT) hero->setPosition(food->getPosition());
        harness.step(1);
        // Both flags collect over the whole run, because neither fly is still eating when the loop
        // ends.
        companionAte = companionAte || npc->getStatus() == STATUS_EAT;
        playerAte = playerAte || hero->getStatus() == STATUS_EAT;
    }
    EXPECT_TRUE(companionAte);
    EXPECT_TRUE(playerAte);
    // Alone at one unit a tick the player would need ten seconds after the countdown.
    EXPECT_EQ(food->getParent(), nullptr) << "not finished in " << frames << " frames";
    EXPECT_NE(hero->getStatus(), STATUS_EAT);
    EXPECT_EQ(npc->getStatus(), STATUS_FLY);
    EXPECT_EQ(npc->getMyFoot(), nullptr);
    EXPECT_EQ(hero->getLastLittleFace(), "face_xwhou.png");
    EXPECT_GE(hud()->getScoreTotal(), 2 * 100);
    // Half a second more shows that the companion does not go back to eating once the food is
    // gone.
    harness.step(30);
    EXPECT_NE(npc->getStatus(), STATUS_EAT) << "released for good";
}

// One ram: the first three values after the name are the set-up, the others the expected outcome.
// When collides is false the test returns early and the columns after it are not read.
struct RamCase {
    const char* name;
    float drag;
    // Weighed against a hundred times npcScale: 51 against 0.45 makes the player bigger, 45
    // against 0.45 equal, and 51 against 0.6 smaller.
    float quality;
    float npcScale;
    bool collides;
    bool npcDizzy;
    bool heroDizzy;
    int score;
    bool laugh;
};

// CompanionTest is already a test fixture, so only the parameter interface is added to it.
struct RamTest : CompanionTest, ::testing::WithParamInterface<RamCase> {};

TEST_P(RamTest, DragLengthAndSizeDecideWhoGetsDizzyAndForHowLong)
{
    const RamCase& c = GetParam();
    start(flytest::kEmptyMap);
    // Companion rams count towards a daily task of kind 8 in slot 1.
    CPropertyItem* tasks = CPropertyItem::create();
    CDataTools::GetTaskData(tasks);
    tasks->m_uProperty.pTask->firstFlag = 8;
    // The count starts at zero, so the value read back later is the number of rams this test
    // added.
    tasks->m_uProperty.pTask->firstJewel = 0;
    ASSERT_TRUE(CDataTools::SaveTask(tasks));

    StructDef::SHERO p = hero->getProperty();
    p.quality = c.quality;
    hero->setProperty(p);
    npc->setScale(c.npcScale);
    hero->setPosition(toMap(view.width * 0.5f, view.height * 0.5f));
    npc->setPosition(toMap(view.width * 0.8f, view.height * 0.2f));
    // Waits out a direction change that is about to come, because the companion does not move on a
    // drawing frame. A count of 1 goes to 0 and then to 50, so three steps are enough.
    for (int i = 0; i < 3 && npc->getWanderCount() <= 1; ++i) harness.step(1);
    // Taken after the waiting steps, since the touch has to land where the fly is on screen now.
    engine::Vec2 finger = onScreen();
    harness.touchDown(finger);
    harness.touchMove(finger + engine::Vec2(c.drag, 0));
    ASSERT_FLOAT_EQ(hero->getDeltaPos().x, c.drag);
    // Eight points apart the two flies overlap, so the next frame finds the ram. The companion
    // sits on the side the drag points to and is therefore pushed to the right.
    npc->setPosition(hero->getPosition() + engine::Vec2(8, 0));
    harness.step(1);
    if (!c.collides) {
        EXPECT_TRUE(npc->getIsOperate());
        EXPECT_TRUE(hero->getIsOperate());
        EXPECT_EQ(effectsPlayed("music/pengzhuang.ogg"), 0);
        harness.touchUp(finger);
        return;
    }
    EXPECT_FALSE(npc->getIsOperate());
    EXPECT_FALSE(hero->getIsOperate());
    EXPECT_EQ(effectsPlayed("music/pengzhuang.ogg"), 1);
    // The push is the player's quality times the drag: 51 * 20 = 1020 for the soft ram and 51 * 40
    // = 2040 for the hard one.
    EXPECT_FLOAT_EQ(npc->getMoveVector().x, c.quality * c.drag);
    EXPECT_EQ(hud()->getScoreTotal(), c.score);
    float pushedFrom = npc->getPositionX();
    harness.step(3);
    EXPECT_GT(npc->getPositionX(), pushedFrom) << "pushed away from the player's fly";

    harness.stepSeconds(0.25f); // the decision comes 0.2 s after the ram
    // A drag of 40 makes the smaller fly dizzy, or both when they are equal, while a drag of 20
    // leaves both awake. The laugh comes only when a bigger companion is rammed softly.
    EXPECT_EQ(npc->getStatus() == STATUS_DIZINESS, c.npcDizzy);
    EXPECT_EQ(npc->getIsOperate(), !c.npcDizzy);
    EXPECT_EQ(hero->getStatus() == STATUS_DIZINESS, c.heroDizzy);
    EXPECT_EQ(hero->getIsOperate(), !c.heroDizzy);
    EXPECT_EQ(effectsPlayed("music/daxiao.ogg"), c.laugh ? 1 : 0);
    // The first record went with the frames' autorelease pool.
    CPropertyItem* counted = CPropertyItem::create();
    // Reads the saved task back from storage. The ram counts only if it made the companion dizzy,
    // not for the collision alone.
    CDataTools::GetTaskData(counted);
    EXPECT_EQ(counted->m_uProperty.pTask->firstJewel, c.npcDizzy ? 1 : 0);
    harness.touchUp(finger);

    // Dizziness starts 0.2 s after the ram, so the companion's ends at 1.2 s and the player's at
    // 2.4 s. The checks lie on both sides of each end: 1.1 and 1.3 s, then 2.3 and 2.5 s.
    harness.stepSeconds(0.8f); // 1.1 s after the ram
    if (c.npcDizzy) {
        EXPECT_FALSE(npc->getIsOperate()) << "dizzy for 1.0 s";
    }
    harness.stepSeconds(0.2f); // 1.3 s
    EXPECT_TRUE(npc->getIsOperate());
    // The push may have carried the companion out of the level, and its status is checked only
    // while it is still there.
    if (npc->getParent()) {
        EXPECT_EQ(npc->getStatus(), STATUS_FLY);
    }
    harness.stepSeconds(1.0f); // 2.3 s
    if (c.heroDizzy) {
        EXPECT_FALSE(hero->getIsOperate()) << "dizzy for 2.2 s";
    }
    harness.stepSeconds(0.2f); // 2.5 s
    EXPECT_TRUE(hero->getIsOperate());
}

// The drags of 10, 20 and 40 stand for no collision, a soft ram and a hard one. The names become
// part of the test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, RamTest,
                         ::testing::Values(RamCase{"SlowDrag", 10, 51, 0.45f, false, false, false, 0, false},
                                           RamCase{"SoftRam", 20, 51, 0.45f, true, false, false, 100, false},
                                           RamCase{"HardRam", 40, 51, 0.45f, true, true, false, 100, false},
                                           RamCase{"EqualSizesHardRam", 40, 45, 0.45f, true, true, true, 100, false},
                                           RamCase{"BiggerCompanionHardRam", 40, 51, 0.6f, true, false, true, 0, false},
                                           RamCase{"BiggerCompanionSoftRam", 20, 51, 0.6f, true, false, false, 0, true}),
                         [](const ::testing::TestParamInfo<RamCase>& p) { return std::string(p.param.name); });

TEST_F(CompanionTest, BubblesVanishAfterTwoSecondsExceptTheLastingFaces)
{
    startLevel(flytest::kEmptyMap);
    struct Case {
        const char* face;
        bool lasts;
    } cases[] = {{"face_npcbushi.png", false}, {"face_yunhou.png", false}, {"esile.png", true},
                 {"face_qingwa.png", true}};
    for (const Case& c : cases) {
        // The reference outlives the bubble's own removal, so its parent and children can still be
        // read afterwards.
        engine::RefPtr<CLittleFace> bubble(CLittleFace::createWithSpriteFrameName(c.face));
        ASSERT_TRUE(bubble) << c.face;
        EXPECT_EQ(bubble->getFrameName(), c.face);
        map()->addChild(bubble.get());
        ASSERT_EQ(bubble->getChildren().size(), 1u) << "the face inside";
        EXPECT_FLOAT_EQ(bubble->getChildren()[0]->getPositionX(), bubble->getContentSize().width / 2);
        EXPECT_FLOAT_EQ(bubble->getChildren()[0]->getPositionY(), 47);
        // The checks at 1.9 s and 2.1 s lie on either side of the two-second life.
        harness.stepSeconds(1.9f);
        EXPECT_NE(bubble->getParent(), nullptr) << c.face;
        harness.stepSeconds(0.2f);
        EXPECT_EQ(bubble->getParent() != nullptr, c.lasts) << c.face;
        EXPECT_EQ(bubble->getChildren().empty(), !c.lasts) << "children go when it leaves";
        // A lasting face stays until someone takes it away, so it is removed here before the next
        // case.
        if (bubble->getParent()) bubble->removeFromParent();
    }
    // This has to come last, because the cases above need the sheet. Without its frames creation
    // returns null, as it does for a null name.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    EXPECT_EQ(CLittleFace::createWithSpriteFrameName("face_npcbushi.png"), nullptr) << "no sheet, no bubble";
    EXPECT_EQ(CLittleFace::createWithSpriteFrameName(nullptr), nullptr);
}

} // namespace
