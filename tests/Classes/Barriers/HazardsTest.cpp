// Sewage, exhaust, drips and rosin in a running level: who they hurt, when, how often, and what it costs.
#include <string>

// The game's hand-written maps, found next to this file's folder.
inline std::string hazardsTestData()
{
    // Everything from the last "tests/Classes/" on is replaced, so
    // root/tests/Classes/Barriers/HazardsTest.cpp gives root/tests/Classes/Run/data/. Searching
    // from the end keeps a parent folder of the same name from being taken for it.
    std::string file = __FILE__;
    return file.substr(0, file.rfind("tests/Classes/")) + "tests/Classes/Run/data/";
}
// A macro reaches just the text after it, so it has to stand before the include of FlyWorld.h.
#define GAME_TEST_DATA hazardsTestData()
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrierDrip.h"
#include "Classes/Barriers/CBarrierRosin.h"
#include "Classes/Barriers/CBarrierSteam.h"
#include "Classes/Barriers/CBarrierWater.h"
#include "Classes/Flies/CHeroAround.h"
#include "tests/Classes/Barriers/TaskSlot.h"

#include <cmath>
#include <fstream>
#include <functional>

namespace {

using flytest::FlyWorld;
using flytest::kEmptyMap;

// An empty level that stands still, with helpers to put hazards and companions on exact points.
// SetUp starts the run, stops the fly and parks the companions, so a test brings in just the flies
// it wants hurt. Hazards enter through place, which also holds them, and revive and
// reviveCompanion undo an injury so that one test can go through several cases.
struct HazardsTest : FlyWorld {
    std::vector<engine::RefPtr<CBarrier>> held;

    void TearDown() override
    {
        // The held hazards are released while the level and the engine still exist, before the
        // base takes them down.
        held.clear();
        FlyWorld::TearDown();
    }

    void SetUp() override
    {
        // The order matters: the run must exist before its fly can be stopped, and its companions
        // before they can be parked.
        FlyWorld::SetUp();
        startRun(kEmptyMap);
        // A still map keeps the places the tests set.
        hero->setSpeed(0);
        parkCompanions();
    }

    // The screen point as a whole-point map position.
    engine::Vec2 at(float sx, float sy) const
    {
        // The conversion uses the map's present offset, so the result fits the screen point for as
        // long as the map does not scroll.
        engine::Vec2 p = map()->convertToNodeSpace(engine::Vec2(sx, sy));
        return engine::Vec2(std::round(p.x), std::round(p.y));
    }
    // Companions stand still far from every hazard, not taking part, unless a test brings one in.
    void parkCompanions()
    {
        // The companions line up near the left edge at heights 40, 100, 160 and so on, while the
        // tests put their hazards at x 300 or further right, or off screen.
        float y = 40;
        for (auto& c : layer()->getHeroAroundInScreen()) {
            c->setPosition(at(40, y));
            c->setIsCanCalUpdateSelf(false);
            y += 60;
        }
    }
    CHeroAround* companion(std::size_t i) const { return layer()->getHeroAroundInScreen().at(i).get(); }
    // Companion `i` at `p`, taking part when asked.
    CHeroAround* bring(std::size_t i, engine::Vec2 p, bool acting = true) const
    {
        CHeroAround* c = companion(i);
        c->setIsCanCalUpdateSelf(acting);
        c->setPosition(p);
        return c;
    }
    // Puts a hazard on the map the way the game layer does.
    template <class T> T* place(T* barrier, engine::Vec2 p, int order)
    {
        EXPECT_NE(barrier, nullptr);
        // The check above just records the failure, so a failed creation has to be passed on as
        // null here instead of being used.
        if (!barrier) return nullptr;
        // Held here so a test may still look at a hazard that has left the level.
        held.emplace_back(barrier);
        barrier->setPosition(p);
        map()->addChild(barrier, order);
        layer()->getBarriersInScreen().emplace_back(barrier);
        return barrier;
    }
    CBarrierWater* water(const char* name, engine::Vec2 p) { return place(CBarrierWater::create(name), p, 10000); }
    CBarrierSteam* steam(engine::Vec2 p) { return place(CBarrierSteam::create("penqi"), p, 10000); }
    CBarrierDrip* drip(engine::Vec2 p) { return place(CBarrierDrip::create("yudi"), p, 888888); }
    CBarrierRosin* rosin(engine::Vec2 p) { return place(CBarrierRosin::create("songzhiqiu"), p, 888888); }

    static void countTask(int event) { tasktest::trackInFirstSlot(event); }
    static int taskCount() { return tasktest::firstSlotCount(); }
    // Plays until `done` holds; false when it never does within `frames`.
    bool playUntil(const std::function<bool()>& done, int frames = 600)
    {
        // The condition is tested before each step and once more after the last, so something that
        // becomes true in the final frame still counts.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            harness.step(1);
        }
        return done();
    }
    static std::string movementOf(engine::Armature* a) { return a->getAnimation()->getCurrentMovementID(); }
    // Plays a falling hazard until its impact has started, holding `fly` on it all the while.
    bool untilImpact(CBarrier* b, CHero* fly = nullptr)
    {
        // The fly is moved before each step because a flying fly or a falling hazard may shift
        // between frames. Without a fly, this simply waits for the impact movement.
        return playUntil([b, fly] {
            if (fly) fly->setPosition(b->getPosition());
            return movementOf(b) == "Animation2";
        });
    }
    // The player's fly back to plain, still flight after a test case has hurt it.
    void revive()
    {
        // Running actions are stopped first, so that nothing left from the injury can overwrite
        // the values set after it. The speed goes back to 0 at the end, or the map would scroll
        // and spoil the next case's positions.
        hero->stopAllActions();
        hero->setStatus(STATUS_FLY);
        hero->setIsOperate(true);
        hero->setSpeed(0);
    }
    // A companion back to plain flight after a test case has hurt it.
    static void reviveCompanion(CHeroAround* c)
    {
        // Besides the status, the flight movement has to be played again, because a death or stun
        // leaves its own movement on the companion.
        c->stopAllActions();
        c->setStatus(STATUS_FLY);
        c->setIsOperate(true);
        c->getAnimation()->play("cy1cmfly");
    }
};

// ---- Sewage and exhaust ----

// Each static hazard kind, made on screen at `p`.
struct StaticKind {
    // The first letter also selects the cast in the killing test, so a further kind beginning with
    // s would be taken for sewage.
    const char* name;
    std::function<CBarrier*(HazardsTest&, engine::Vec2)> make;
    // The task event that a death on this hazard must count.
    int task;
};

const StaticKind kStaticKinds[] = {
    {"sewage", [](HazardsTest& t, engine::Vec2 p) -> CBarrier* { return t.water("luoshui", p); }, 7},
    {"exhaust", [](HazardsTest& t, engine::Vec2 p) -> CBarrier* { return t.steam(p); }, 6},
};

TEST_F(HazardsTest, StaticHazardsSetUpFullSizeLoopingWithTheirOwnHitRectangles)
{
    CBarrierWater* w = water("luoshui", at(300, 240));
    CBarrierSteam* s = steam(at(600, 240));
    EXPECT_FLOAT_EQ(w->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(s->getScale(), 1.0f);
    EXPECT_EQ(movementOf(w), "Animation1");
    EXPECT_EQ(movementOf(s), "penqi");
    EXPECT_EQ(effectsPlayed("music/penshui.ogg"), 1) << "a sewage piece sounds once when made";
    EXPECT_EQ(effectsPlayed("music/penqi.ogg"), 0) << "an exhaust jet is silent when made";
    EXPECT_TRUE(w->getIsOperate());
    EXPECT_TRUE(w->getplaySound());
    // An unknown or null name gives a null result, not a half-built hazard.
    EXPECT_EQ(CBarrierWater::create("no-such-armature"), nullptr);
    EXPECT_EQ(CBarrierSteam::create("no-such-armature"), nullptr);
    EXPECT_EQ(CBarrierWater::create(nullptr), nullptr);

    // The hit rectangle is the drawn box shrunk about its centre: 0.6 x 1 for sewage, 0.5 x 0.5 for exhaust.
    struct Case {
        engine::Rect hit;
        engine::Rect box;
        float w, h;
    } cases[] = {{w->getAtlasRect(), w->boundingBox(), 0.6f, 1.0f}, {s->getAtlasRect(), s->boundingBox(), 0.5f, 0.5f}};
    // The equal centres show that the shrinking is symmetrical. Comparing sizes alone would let a
    // shifted rectangle pass.
    for (const Case& c : cases) {
        EXPECT_NEAR(c.hit.size.width, c.box.size.width * c.w, 0.01f);
        EXPECT_NEAR(c.hit.size.height, c.box.size.height * c.h, 0.01f);
        EXPECT_NEAR(c.hit.getMidX(), c.box.getMidX(), 0.01f);
        EXPECT_NEAR(c.hit.getMidY(), c.box.getMidY(), 0.01f);
    }
}

TEST_F(HazardsTest, StaticHazardsKillThePlayersFlyAndCountTheirTask)
{
    for (const StaticKind& k : kStaticKinds) {
        SCOPED_TRACE(k.name);
        // The slot starts counting anew for each kind, which is why 1 is expected both times.
        countTask(k.task);
        CBarrier* b = k.make(*this, at(400, 240));
        // Beside the hit rectangle the fly is safe.
        engine::Rect hit = k.name[0] == 's' ? static_cast<CBarrierWater*>(b)->getAtlasRect()
                                            : static_cast<CBarrierSteam*>(b)->getAtlasRect();
        // The fly stands a whole width of its own past the right edge, so the two rectangles
        // cannot meet.
        hero->setPosition(hit.getMaxX() + hero->getAtlasRect().size.width, hit.getMidY());
        harness.step(3);
        EXPECT_EQ(hero->getStatus(), STATUS_FLY);
        hero->setPosition(b->getPosition());
        harness.step(1);
        EXPECT_EQ(hero->getStatus(), STATUS_DIE);
        EXPECT_EQ(movementOf(hero.get()), "cy1cmdeath1");
        EXPECT_EQ(taskCount(), 1) << "counted once although tested twice a frame";
        // The fly stays on the hazard for five more frames, so a repeated kill would show up in
        // the count.
        harness.step(5);
        EXPECT_EQ(taskCount(), 1);
        b->removeSelf();
        // Back to life for the next kind.
        hero->setStatus(STATUS_FLY);
        hero->setIsOperate(true);
    }
}

TEST_F(HazardsTest, InvisibleOrDashingFlyAndCompanionsPassThroughUnharmed)
{
    ASSERT_GE(layer()->getHeroAroundInScreen().size(), 1u);
    for (const StaticKind& k : kStaticKinds) {
        for (EStatus safe : {STATUS_SUPER_HIDDEN, STATUS_SUPER_ALL}) {
            SCOPED_TRACE(std::string(k.name) + " status " + std::to_string(safe));
            CBarrier* b = k.make(*this, at(400, 240));
            // The status is set before the fly is moved onto the hazard, so there is no frame in
            // which a plain fly touches it.
            hero->setStatus(safe);
            hero->setPosition(b->getPosition());
            // The companion is acting and on the same spot, so it is spared because of the
            // player's status and not because of its own flags.
            CHeroAround* c = bring(0, b->getPosition());
            harness.step(4);
            EXPECT_EQ(hero->getStatus(), safe);
            EXPECT_NE(c->getStatus(), STATUS_DIE) << "companions are spared in the same updates";
            // Once the fly is plain again the companion on the hazard dies.
            hero->setStatus(STATUS_FLY);
            // The fly is moved off before the next frame, or it would be killed now that its
            // status is plain again.
            hero->setPosition(at(100, 400));
            harness.step(1);
            EXPECT_EQ(c->getStatus(), STATUS_DIE);
            EXPECT_EQ(hero->getStatus(), STATUS_FLY);
            b->removeSelf();
            // The next round uses the same companion, so it has to be alive and parked again.
            reviveCompanion(c);
            parkCompanions();
        }
    }
}

TEST_F(HazardsTest, CompanionsDieOnlyWhenActingAndNotAlreadyLost)
{
    ASSERT_GE(layer()->getHeroAroundInScreen().size(), 2u);
    hero->setPosition(at(100, 420));
    CBarrierWater* w = water("luoshui", at(400, 240));
    // Two reasons for being spared are tried side by side on one hazard: this companion does not
    // act, and the other acts but is already caught.
    CHeroAround* idle = bring(0, w->getPosition(), false);
    CHeroAround* caught = bring(1, w->getPosition());
    caught->setStatus(STATUS_CATCHED);
    harness.step(3);
    EXPECT_NE(idle->getStatus(), STATUS_DIE) << "a companion not running its update is left alone";
    EXPECT_EQ(caught->getStatus(), STATUS_CATCHED) << "a caught companion is not killed again";
    // Nothing but the flag changes here, so the death in the next frame shows that the flag alone
    // had protected it.
    idle->setIsCanCalUpdateSelf(true);
    harness.step(1);
    EXPECT_EQ(idle->getStatus(), STATUS_DIE);
    EXPECT_EQ(movementOf(idle), "cy1cmdeath1");
}

TEST_F(HazardsTest, AFlyOnTwoDeadlyPiecesIsKilledOnce)
{
    countTask(7);
    ASSERT_GE(layer()->getHeroAroundInScreen().size(), 1u);
    CBarrierWater* a = water("luoshui", at(400, 240));
    // The second piece lies on the same point, so both reach the fly in the same frame and one of
    // them has to find it already dead.
    water("luoshui2", at(400, 240));
    hero->setPosition(a->getPosition());
    harness.step(1);
    EXPECT_EQ(hero->getStatus(), STATUS_DIE);
    EXPECT_EQ(taskCount(), 1);
    // The death movement runs on, not restarted by the second piece or later updates.
    harness.step(3);
    // A restarted movement would fall back to an early frame, so a higher frame number three steps
    // later shows that it ran on.
    float frame = hero->getAnimation()->getCurrentFrame();
    harness.step(3);
    EXPECT_GT(hero->getAnimation()->getCurrentFrame(), frame);
    EXPECT_EQ(taskCount(), 1);
}

TEST_F(HazardsTest, TheBigFormDiesItsOwnWayOnExhaustButNotInSewage)
{
    // The same big form is killed by each hazard in turn. Exhaust has a death movement for that
    // form, whereas sewage plays the ordinary one.
    struct Case {
        const char* kind;
        bool exhaust;
        const char* death;
    } cases[] = {{"exhaust", true, "cy1cmdadeach1"}, {"sewage", false, "cy1cmdeath1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
        // The flag is set together with starting the change, and the wait of 1.2 s lets the change
        // finish. The big flight movement is then required before the fly is put on the hazard.
        flags.isBianShen = true;
        hero->setPropHeroMain(flags);
        hero->bianshenAction();
        harness.stepSeconds(1.2f);
        ASSERT_EQ(movementOf(hero.get()), "cy1cmdafly");
        hero->setPosition(at(400, 240));
        // Both branches need one common pointer type, hence the cast on the first.
        CBarrier* b = c.exhaust ? static_cast<CBarrier*>(steam(at(400, 240))) : water("luoshui", at(400, 240));
        harness.step(1);
        EXPECT_EQ(hero->getStatus(), STATUS_DIE);
        EXPECT_EQ(movementOf(hero.get()), c.death);
        b->removeSelf();
        // The fly is returned to its normal form before its status is reset, so the second case
        // can change it again from the start.
        hero->changeStatusFromBianShenToFly(0);
        hero->setStatus(STATUS_FLY);
        hero->setIsOperate(true);
    }
}

TEST_F(HazardsTest, LoopsRestartAndSoundOnlyOnScreen)
{
    struct Case {
        const char* what;
        std::function<CBarrier*(HazardsTest&)> make;
        const char* sound;
        bool heard;
    } cases[] = {
        {"sewage on screen", [](HazardsTest& t) -> CBarrier* { return t.water("luoshui", t.at(400, 400)); },
         "music/penshui.ogg", true},
        {"exhaust on screen", [](HazardsTest& t) -> CBarrier* { return t.steam(t.at(400, 400)); }, "music/penqi.ogg",
         true},
        {"sewage off screen", [](HazardsTest& t) -> CBarrier* { return t.water("luoshui", t.at(1400, 400)); },
         "music/penshui.ogg", false},
        {"exhaust off screen", [](HazardsTest& t) -> CBarrier* { return t.steam(t.at(-600, 400)); }, "music/penqi.ogg",
         false},
        {"silent sewage piece", [](HazardsTest& t) -> CBarrier* {
             CBarrierWater* w = t.water("luoshui2", t.at(400, 400));
             w->setplaySound(false);
             return w;
         }, "music/penshui.ogg", false},
    };
    // The fly waits in the lower left corner, away from the hazards at height 400, so no kill
    // disturbs the loops.
    hero->setPosition(at(100, 60));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBarrier* b = c.make(*this);
        // Sewage sounds once when made, so the record is cleared after creation and what is
        // counted comes from the loop.
        engine::AudioEngine::getInstance()->clearRecorded();
        // Three passes of the loop, whatever its length.
        int passes = 0;
        // Starting at -1 keeps the first frame from looking like a restart.
        int last = -1;
        for (int i = 0; i < 1800 && passes < 3; ++i) {
            harness.step(1);
            int frame = static_cast<int>(b->getAnimation()->getCurrentFrame());
            // Within a pass the frame number does not fall, so a drop marks the start of the next
            // pass. For example, 39 followed by 0 counts as one.
            if (frame < last) ++passes;
            last = frame;
        }
        EXPECT_EQ(passes, 3) << "the loop starts over after each pass";
        EXPECT_FALSE(b->getAnimation()->isComplete());
        if (c.heard) EXPECT_GE(effectsPlayed(c.sound), 2);
        else EXPECT_EQ(effectsPlayed(c.sound), 0);
        b->removeSelf();
    }
}

TEST_F(HazardsTest, ThePipeMouthFromTheMapIsHarmlessAndSilent)
{
    // A pipe standing on screen in an otherwise empty level.
    std::string file = harness.writableDir() + "pipe_hazard.tmx";
    {
        // The inner block closes the stream, so the whole map is on disk before the level reads
        // it.
        std::ofstream out(file);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"200\" "
               "height=\"12\" tilewidth=\"40\" tileheight=\"40\" infinite=\"0\">\n"
               " <objectgroup id=\"1\" name=\"ps\">\n"
               "  <object id=\"1\" x=\"400\" y=\"-100\"><point/></object>\n"
               " </objectgroup>\n"
               "</map>\n";
    }
    // This run replaces the one from SetUp, so the fly has to be stopped and the companions parked
    // once more.
    startRun(file);
    hero->setSpeed(0);
    parkCompanions();
    // Pieces may still be waiting or already be in the screen list, so both lists are searched to
    // find the three that one map object makes.
    std::vector<CBarrierWater*> pieces;
    for (auto& b : layer()->getAllBarriers())
        if (auto* w = dynamic_cast<CBarrierWater*>(b.get())) pieces.push_back(w);
    for (auto& b : layer()->getBarriersInScreen())
        if (auto* w = dynamic_cast<CBarrierWater*>(b.get())) pieces.push_back(w);
    ASSERT_EQ(pieces.size(), 3u);
    CBarrierWater* mouth = nullptr;
    for (CBarrierWater* w : pieces) {
        // The mouth is recognised by its operate flag, which is off from the start, whereas the
        // streams have it on.
        if (!w->getIsOperate()) {
            EXPECT_EQ(mouth, nullptr) << "only the mouth is scenery";
            mouth = w;
        } else if (w->getParent()) {
            // The streams go far away so only the mouth is near the fly.
            w->setPosition(at(-2000, -2000));
        }
    }
    ASSERT_NE(mouth, nullptr);
    ASSERT_NE(mouth->getParent(), nullptr);
    EXPECT_FALSE(mouth->getplaySound());
    // The streams may have sounded already, so the record is cleared before the silence is
    // measured.
    engine::AudioEngine::getInstance()->clearRecorded();
    hero->setPosition(mouth->getPosition());
    // The fly has to overlap the mouth for certain, or surviving the next four seconds would prove
    // nothing.
    ASSERT_TRUE(mouth->isContanitRect(hero->getAtlasRect()));
    harness.stepSeconds(4);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
    EXPECT_EQ(effectsPlayed("music/penshui.ogg"), 0);
    EXPECT_NE(mouth->getParent(), nullptr);
}

// ---- Drips and rosin ----

// Each falling hazard kind, made at `p`.
struct FallingKind {
    // Used for the failure trace. Unlike the static kinds, these have no task number, as their
    // tests do not look at the task count.
    const char* name;
    std::function<CBarrier*(HazardsTest&, engine::Vec2)> make;
};

const FallingKind kFallingKinds[] = {
    {"drip", [](HazardsTest& t, engine::Vec2 p) -> CBarrier* { return t.drip(p); }},
    {"rosin", [](HazardsTest& t, engine::Vec2 p) -> CBarrier* { return t.rosin(p); }},
};

TEST_F(HazardsTest, FallingHazardsHitOnlyDuringTheImpact)
{
    for (const FallingKind& k : kFallingKinds) {
        SCOPED_TRACE(k.name);
        engine::AudioEngine::getInstance()->clearRecorded();
        hero->setPosition(at(400, 240));
        CBarrier* b = k.make(*this, hero->getPosition());
        EXPECT_EQ(effectsPlayed("music/drop.ogg"), 1);
        EXPECT_EQ(b->getAnimation()->getCurrentMovementIndex(), 0);
        // All through the fall the fly sits on the hazard untouched.
        int fallFrames = 0;
        // The fly is set on the hazard again each frame and the overlap is required, so going
        // unhurt during the fall is not a matter of distance.
        for (; fallFrames < 600; ++fallFrames) {
            hero->setPosition(b->getPosition());
            ASSERT_TRUE(b->isContanitRect(hero->getAtlasRect()));
            harness.step(1);
            // The step that starts the impact may already hit.
            if (movementOf(b) == "Animation2") break;
            ASSERT_EQ(hero->getStatus(), STATUS_FLY) << "hit during the fall, frame " << fallFrames;
            ASSERT_TRUE(b->getIsOperate());
        }
        EXPECT_GT(fallFrames, 10) << "the fall takes a while";
        ASSERT_EQ(movementOf(b), "Animation2");
        // The hit may come in the step that starts the impact or in the next one, so one more step
        // covers both cases.
        harness.step(1);
        // A spent hazard stops operating, hides and remembers its fly. Being out of operation is
        // what keeps it from hitting a second time.
        EXPECT_FALSE(b->getIsOperate());
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(b->getEatedBarrier(), hero.get());
        EXPECT_NE(hero->getStatus(), STATUS_FLY);
        if (b->getParent()) b->removeSelf();
        // The stun or the stuck movement is given time to play out before the fly is revived for
        // the next kind.
        harness.stepSeconds(2.5f);
        revive();
    }
    EXPECT_EQ(CBarrierDrip::create("no-such-armature"), nullptr);
    EXPECT_EQ(CBarrierRosin::create(nullptr), nullptr);
}

TEST_F(HazardsTest, ADripTakesExactlyFiftyStaminaAndStunsForASecond)
{
    setLefe(120);
    // No drain, so any later loss would be a second hit.
    StructDef::SHERO property = hero->getProperty();
    property.keepPower = 0;
    hero->setProperty(property);
    // The size is noted before the hit, as the stun changes it and there would be nothing left to
    // compare with.
    float scale = hero->getScale();
    hero->setPosition(at(400, 240));
    CBarrierDrip* d = drip(hero->getPosition());
    ASSERT_TRUE(untilImpact(d, hero.get()));
    harness.step(1);
    EXPECT_FLOAT_EQ(lefe(), 70);
    EXPECT_EQ(hero->getStatus(), STATUS_DIZINESS);
    EXPECT_EQ(movementOf(hero.get()), "cy1cmyun");
    EXPECT_FALSE(hero->getIsOperate());
    // The waits add up to 0.5, 0.9 and 1.1 s, so the fly is seen shrinking, still stunned just
    // before the second is over, and free just after it.
    harness.stepSeconds(0.5f);
    EXPECT_LT(hero->getScale(), scale) << "the fly shrinks while stunned";
    harness.stepSeconds(0.4f);
    EXPECT_EQ(hero->getStatus(), STATUS_DIZINESS) << "still stunned inside the second";
    harness.stepSeconds(0.2f);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
    EXPECT_TRUE(hero->getIsOperate());
    EXPECT_EQ(hero->getAnimation()->getCurrentMovementIndex(), 0);
    // Held on the spot to the drip's end: still one hit.
    playUntil([&] {
        hero->setPosition(d->getPosition());
        return d->getParent() == nullptr;
    });
    EXPECT_FLOAT_EQ(lefe(), 70) << "only one hit from one drip";
    EXPECT_EQ(d->getParent(), nullptr) << "the drip leaves when its animation ends";
}

TEST_F(HazardsTest, ADripThatEmptiesTheStaminaEndsTheRunAndLeavesTheDeadFlyAlone)
{
    // 30 - 50 falls below zero, and that is what ends the run here, with reason 4.
    setLefe(30);
    hero->setPosition(at(400, 240));
    ASSERT_TRUE(untilImpact(drip(hero->getPosition()), hero.get()));
    harness.step(1);
    EXPECT_LE(lefe(), 0);
    // 0 means that no end has been reported yet, so polling waits for any other value.
    ASSERT_TRUE(playUntil([this] { return gameScene()->getOverReason() != 0; }, 180));
    EXPECT_EQ(gameScene()->getOverReason(), 4);
    // The stun's end must not wake a fly the run has already lost.
    hero->setStatus(STATUS_DIE);
    std::string movement = movementOf(hero.get());
    // The wait runs past the one-second stun, so its end has come by the time status and movement
    // are compared.
    harness.stepSeconds(1.5f);
    EXPECT_EQ(hero->getStatus(), STATUS_DIE);
    EXPECT_EQ(movementOf(hero.get()), movement);
}

TEST_F(HazardsTest, AnUntouchableFlyIsNotHitAndKeepsItsPowerThroughTheStunsEnd)
{
    for (EStatus safe : {STATUS_SUPER_HIDDEN, STATUS_SUPER_ALL}) {
        SCOPED_TRACE(safe);
        setLefe(120);
        hero->setStatus(safe);
        hero->setPosition(at(400, 240));
        CBarrierDrip* d = drip(hero->getPosition());
        ASSERT_TRUE(untilImpact(d, hero.get()));
        harness.step(2);
        // The drip is still operating, so an untouchable fly does not use up its one hit.
        EXPECT_TRUE(d->getIsOperate());
        EXPECT_FLOAT_EQ(lefe(), 120);
        EXPECT_EQ(hero->getStatus(), safe);
        if (d->getParent()) d->removeSelf();
        hero->setStatus(STATUS_FLY);
    }
    // Hit while plain, then untouchable during the shrink: the call-back leaves the fly's state alone.
    hero->setPosition(at(400, 240));
    ASSERT_TRUE(untilImpact(drip(hero->getPosition()), hero.get()));
    harness.step(1);
    ASSERT_EQ(hero->getStatus(), STATUS_DIZINESS);
    hero->setStatus(STATUS_SUPER_HIDDEN);
    harness.stepSeconds(1.2f);
    EXPECT_EQ(hero->getStatus(), STATUS_SUPER_HIDDEN);
    // Ending the stun would have switched this back on, as it does for a plain fly, so the off
    // value shows that the whole step was passed over.
    EXPECT_FALSE(hero->getIsOperate()) << "the stun's end was skipped";
}

TEST_F(HazardsTest, EachFallingHazardHitsOneFlyThePlayersFirst)
{
    ASSERT_GE(layer()->getHeroAroundInScreen().size(), 2u);
    for (const FallingKind& k : kFallingKinds) {
        SCOPED_TRACE(k.name);
        // Player's fly and a companion on the same hazard: only the player's fly.
        setLefe(200);
        engine::Vec2 p = at(400, 240);
        hero->setPosition(p);
        CHeroAround* c0 = bring(0, p);
        CBarrier* b = k.make(*this, p);
        ASSERT_TRUE(untilImpact(b, hero.get()));
        // The companion acts and may have flown off during the fall, so it is put back on the
        // hazard for the frames in which hits count.
        c0->setPosition(p);
        harness.step(3);
        EXPECT_EQ(b->getEatedBarrier(), hero.get());
        // Either ordinary status will do, since the point is that the companion was neither
        // stunned nor glued.
        EXPECT_TRUE(c0->getStatus() == STATUS_FLY || c0->getStatus() == STATUS_EAT) << c0->getStatus();
        harness.stepSeconds(3);
        if (b->getParent()) b->removeSelf();
        revive();
        parkCompanions();
    }
}

TEST_F(HazardsTest, WithoutThePlayersFlyTheFirstCompanionInTheListIsHit)
{
    ASSERT_GE(layer()->getHeroAroundInScreen().size(), 2u);
    for (const FallingKind& k : kFallingKinds) {
        SCOPED_TRACE(k.name);
        engine::Vec2 p = at(400, 240);
        hero->setPosition(at(100, 420));
        CHeroAround* first = bring(0, p, false); // not acting: a falling hazard does not ask
        CHeroAround* second = bring(1, p);
        CBarrier* b = k.make(*this, p);
        // The first companion is the one held on the hazard until the impact, while the second is
        // put there once and then left to itself.
        ASSERT_TRUE(untilImpact(b, first));
        harness.step(3);
        EXPECT_EQ(b->getEatedBarrier(), first);
        EXPECT_TRUE(second->getStatus() != STATUS_DIZINESS && second->getStatus() != STATUS_CATCHED);
        harness.stepSeconds(3);
        if (b->getParent()) b->removeSelf();
        parkCompanions();
        // The companions are used again for the next kind, so whatever the hit left on them is
        // cleared from the whole list.
        for (auto& c : layer()->getHeroAroundInScreen()) reviveCompanion(c.get());
    }
}

TEST_F(HazardsTest, AStunnedCompanionCanBeHitByAnotherDrip)
{
    ASSERT_GE(layer()->getHeroAroundInScreen().size(), 1u);
    hero->setPosition(at(100, 420));
    engine::Vec2 p = at(400, 240);
    CHeroAround* c = bring(0, p, false);
    // The player's stamina is noted before the hit, so a cost charged to the wrong fly would show
    // up.
    float lefeBefore = lefe();
    CBarrierDrip* first = drip(p);
    ASSERT_TRUE(untilImpact(first, c));
    harness.step(1);
    ASSERT_EQ(first->getEatedBarrier(), c);
    EXPECT_EQ(c->getStatus(), STATUS_DIZINESS);
    EXPECT_FLOAT_EQ(lefe(), lefeBefore) << "a companion's hit costs the player nothing";
    // The same companion is put back under a second drip, which must take it as its target
    // although it has been hit before.
    c->setPosition(p);
    CBarrierDrip* second = drip(p);
    ASSERT_TRUE(untilImpact(second, c));
    harness.step(1);
    EXPECT_EQ(second->getEatedBarrier(), c);
}

TEST_F(HazardsTest, TheStunsEndRestoresSpecialLevelSpeed)
{
    CGameManager::getInstance()->setIsSpecailLevel(true);
    CGameManager::getInstance()->setSpecialLevelSpeed(1.5f);
    hero->setPosition(at(400, 240));
    ASSERT_TRUE(untilImpact(drip(hero->getPosition()), hero.get()));
    harness.step(1);
    // The speed is set to 0 after the hit, so the 1.5 * 120 = 180 read later can have come from
    // nothing but the stun's end.
    hero->setSpeed(0);
    harness.stepSeconds(1.1f);
    EXPECT_FLOAT_EQ(hero->getSpeed(), 1.5f * 120);
}

TEST_F(HazardsTest, RosinGluesThePlayersFlyAndEndsTheRunWithReasonSevenAfterTheStuckMovement)
{
    hero->setPosition(at(400, 240));
    CBarrierRosin* r = rosin(hero->getPosition());
    ASSERT_TRUE(untilImpact(r, hero.get()));
    harness.step(1);
    EXPECT_EQ(hero->getStatus(), STATUS_CATCHED);
    EXPECT_FALSE(hero->getIsOperate());
    EXPECT_EQ(movementOf(hero.get()), "cy1cmdeath3");
    EXPECT_EQ(gameScene()->getOverReason(), 0) << "not before the stuck movement ends";
    // The stuck movement must play to its end first, and two more frames then give the run time to
    // report reason 7.
    ASSERT_TRUE(playUntil([this] { return hero->getAnimation()->isComplete(); }));
    harness.step(2);
    EXPECT_EQ(gameScene()->getOverReason(), 7);
    harness.step(10);
    EXPECT_EQ(gameScene()->getOverCount(), 1) << "the run ends once";
    EXPECT_EQ(r->getParent(), nullptr);
    // The ball has let go of the fly by the time it leaves, so no link to it remains.
    EXPECT_EQ(r->getEatedBarrier(), nullptr);
}

TEST_F(HazardsTest, RosinGluesACompanionThatThenLeavesTheLevel)
{
    ASSERT_GE(layer()->getHeroAroundInScreen().size(), 1u);
    hero->setPosition(at(100, 420));
    engine::Vec2 p = at(400, 240);
    // The companion leaves both the map and the list, so this reference keeps it readable for the
    // checks after that.
    engine::RefPtr<CHeroAround> c(bring(0, p));
    CBarrierRosin* r = rosin(p);
    ASSERT_TRUE(untilImpact(r, c.get()));
    harness.step(1);
    EXPECT_EQ(c->getStatus(), STATUS_CATCHED);
    EXPECT_EQ(movementOf(c.get()), "cyfsdeath3");
    EXPECT_FALSE(c->getIsOperate());
    ASSERT_TRUE(playUntil([&] { return c->getParent() == nullptr; }));
    // Leaving the map is not enough: the companion must also be gone from the list that the
    // hazards search.
    for (auto& other : layer()->getHeroAroundInScreen()) EXPECT_NE(other.get(), c.get());
    EXPECT_EQ(r->getParent(), nullptr);
    EXPECT_EQ(gameScene()->getOverReason(), 0) << "losing a companion does not end the run";
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
}

TEST_F(HazardsTest, ARosinBallThatHitNothingStaysOnItsLastFrame)
{
    // The fly is kept away from both hazards, so neither finds a target. Five seconds is longer
    // than either animation, which sets the ball that stays beside the drip that leaves.
    hero->setPosition(at(100, 420));
    CBarrierRosin* r = rosin(at(400, 240));
    CBarrierDrip* d = drip(at(600, 240));
    harness.stepSeconds(5);
    EXPECT_TRUE(r->getAnimation()->isComplete());
    EXPECT_NE(r->getParent(), nullptr);
    // Having hit nothing, the ball is still operating on its last frame.
    EXPECT_TRUE(r->getIsOperate());
    EXPECT_EQ(d->getParent(), nullptr) << "a drip leaves once its animation ends, hit or not";
}

} // namespace
