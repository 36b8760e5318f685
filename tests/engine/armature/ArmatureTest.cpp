// Armatures on stage: registration, playback through the harness, events, bones and drawing.
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Bone.h"
#include "engine/base/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

namespace engine {
namespace {

// Plays a small two-bone fixture on a running scene and checks what comes out: movement events,
// bone poses, pixels and the state of the data cache. Each test starts with the fixture's files
// registered and an empty scene; onStage() then adds an armature whose events are collected in a
// list. Time moves through harness.step(), where one step advances a movement of this fixture by
// one frame. The expected values rest on its two movements: "flap" has 10 frames and loops, "fall"
// has 30 and plays once.
const std::string kDir = ARMATURE_TEST_DATA;

// A movement event as the callback reports it, without the armature, so that whole sequences can
// be compared as vectors.
struct Event {
    MovementEventType type;
    std::string movement;
    bool operator==(const Event& o) const { return type == o.type && movement == o.movement; }
};

// Lets GoogleTest print a mismatched list as "start:fall" and the like instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Event& e)
{
    // Indexed by the enumerator's value, so the order must stay Start, Complete, LoopComplete.
    const char* names[] = {"start", "complete", "loop-complete"};
    return os << names[static_cast<int>(e.type)] << ":" << e.movement;
}

// These three helpers build the expected events, so that a list in a test reads in the order of
// firing.
Event start(const char* m) { return {MovementEventType::Start, m}; }
Event complete(const char* m) { return {MovementEventType::Complete, m}; }
Event loopComplete(const char* m) { return {MovementEventType::LoopComplete, m}; }

// Registers the fixture's files before each test and empties the caches after it, so no test sees
// what another one loaded.
class ArmatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration skips files it already knows, so leftovers from elsewhere in the process
        // are dropped first and the files are really read.
        ArmatureDataManager::getInstance()->removeAll();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, which could do nothing
        // useful without the data.
        ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(
            kDir + "tinyfly0.png", kDir + "tinyfly0.plist", kDir + "tinyfly.ExportJson"));
        scene = Scene::create();
        harness.runScene(scene);
    }
    // The caches live for the process; empty them so each case registers afresh and leak checks stay quiet.
    void TearDown() override
    {
        ArmatureDataManager::getInstance()->removeAll();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
    }

    // A fresh armature on stage whose events land in `events`.
    Armature* onStage()
    {
        Armature* a = Armature::create("tinyfly");
        EXPECT_NE(a, nullptr);
        scene->addChild(a);
        // Set before the caller can play anything, so the Start event is caught too.
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& m) { events.push_back({type, m}); });
        return a;
    }

    Harness harness;
    Scene* scene = nullptr;
    // Grows over the whole test, across several play() calls, unless the test clears it.
    std::vector<Event> events;
};

TEST_F(ArmatureTest, UnknownNamesGiveNull)
{
    EXPECT_EQ(Armature::create("nosuchfly"), nullptr);
    // A file that cannot be read makes registration return false.
    EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo(kDir + "missing.ExportJson"));
}

TEST_F(ArmatureTest, ContentSizeComesFromTheBoundsAndTheAnchorIsCentred)
{
    Armature* a = onStage();
    // The width and height of the file's bounds, which are (-20, -15, 40, 30).
    EXPECT_EQ(a->getContentSize(), Size(40, 30));
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The armature origin sits at the bounds' offset from the content corner.
    EXPECT_EQ(a->armatureToNodeTransform().apply(Vec2(0, 0)), Vec2(20, 15));
    a->getAnimation()->play("fall");
    // By frame 20 the body has dropped and turned, yet the size must stay that of the bounds: it
    // does not follow the pose.
    harness.step(20);
    EXPECT_EQ(a->getContentSize(), Size(40, 30));
    a->setPosition(100, 100);
    // With a centred anchor the box starts at 100 - 40 / 2 = 80 and 100 - 30 / 2 = 85.
    EXPECT_EQ(a->boundingBox(), Rect(80, 85, 40, 30));
}

TEST_F(ArmatureTest, OneShotMovementStartsThenCompletesOnItsLastFrame)
{
    Armature* a = onStage();
    ArmatureAnimation* anim = a->getAnimation();
    ASSERT_TRUE(anim->play("fall"));
    EXPECT_EQ(anim->getCurrentMovementID(), "fall");
    EXPECT_TRUE(events.empty()) << "events come from the update, never from play()";
    EXPECT_FALSE(anim->isComplete());

    // One frame short of the 30, to pin down that completion comes on the last frame and not
    // before.
    harness.step(29);
    EXPECT_EQ(events, (std::vector<Event>{start("fall")}));
    EXPECT_FALSE(anim->isComplete());
    harness.step(1);
    EXPECT_EQ(events, (std::vector<Event>{start("fall"), complete("fall")}));
    EXPECT_TRUE(anim->isComplete());
    // The name of the finished movement remains available; completing does not clear it.
    EXPECT_EQ(anim->getCurrentMovementID(), "fall");
    // The last pose stays and nothing more is reported.
    harness.step(30);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FLOAT_EQ(a->getBone("body")->getPose().y, -40);
}

TEST_F(ArmatureTest, LoopingMovementReportsEachPassAndNeverCompletes)
{
    Armature* a = onStage();
    ASSERT_TRUE(a->getAnimation()->play("flap"));
    // Passes end at frames 10, 20 and 30, which gives three loop events, and 35 - 30 leaves the
    // movement at frame 5 of its fourth pass.
    harness.step(35);
    EXPECT_EQ(events, (std::vector<Event>{start("flap"), loopComplete("flap"), loopComplete("flap"),
                                          loopComplete("flap")}));
    EXPECT_FALSE(a->getAnimation()->isComplete());
    // Compared with a tolerance because the position is built up from many small float time steps.
    EXPECT_NEAR(a->getAnimation()->getCurrentFrame(), 5, 1e-3);
}

TEST_F(ArmatureTest, PlayCanOverrideTheFilesLoopFlag)
{
    Armature* a = onStage();
    // The second argument overrides the file: 0 plays once and 1 loops. Left out, as in the tests
    // above, the file's own flag decides.
    ASSERT_TRUE(a->getAnimation()->play("flap", 0));
    // Two steps more than the 10 frames, so a second pass would have begun if the movement still
    // looped.
    harness.step(12);
    EXPECT_EQ(events, (std::vector<Event>{start("flap"), complete("flap")}));
    EXPECT_TRUE(a->getAnimation()->isComplete());

    events.clear();
    // The opposite case: "fall" plays once by its file, but here its end at frame 30 is a loop
    // event.
    ASSERT_TRUE(a->getAnimation()->play("fall", 1));
    harness.step(30);
    EXPECT_EQ(events, (std::vector<Event>{start("fall"), loopComplete("fall")}));
}

TEST_F(ArmatureTest, PlaysByIndexInFileOrder)
{
    Armature* a = onStage();
    ArmatureAnimation* anim = a->getAnimation();
    EXPECT_EQ(anim->getMovementCount(), 2);
    ASSERT_TRUE(anim->playByIndex(1));
    EXPECT_EQ(anim->getCurrentMovementID(), "fall");
    EXPECT_EQ(anim->getCurrentMovementIndex(), 1);
    ASSERT_TRUE(anim->playByIndex(0));
    EXPECT_EQ(anim->getCurrentMovementID(), "flap");
    // Bad requests change nothing.
    EXPECT_FALSE(anim->playByIndex(2));
    EXPECT_FALSE(anim->playByIndex(-1));
    EXPECT_FALSE(anim->play("nope"));
    // After the refused calls "flap" is still current, so a request is checked before any playing
    // state is touched.
    EXPECT_EQ(anim->getCurrentMovementID(), "flap");
    EXPECT_FALSE(anim->isComplete());
}

TEST_F(ArmatureTest, ListPlayRunsItsMovementsInTurn)
{
    Armature* a = onStage();
    ArmatureAnimation* anim = a->getAnimation();
    // "flap" loops in the file, but a list plays each movement once.
    ASSERT_TRUE(anim->playWithNames({"fall", "flap"}));
    // The end of "fall" and the start of "flap" are reported in the same update, so no frame is
    // lost between entries.
    harness.step(30);
    EXPECT_EQ(events, (std::vector<Event>{start("fall"), complete("fall"), start("flap")}));
    EXPECT_EQ(anim->getCurrentMovementID(), "flap");
    EXPECT_FALSE(anim->isComplete());
    harness.step(10);
    EXPECT_EQ(events.back(), complete("flap"));
    EXPECT_TRUE(anim->isComplete());
    harness.step(20);
    EXPECT_EQ(events.size(), 4u);

    // One unknown entry refuses the whole list, even though "flap" alone could be played. An empty
    // list is refused as well.
    EXPECT_FALSE(anim->playWithNames({"flap", "nope"}));
    EXPECT_FALSE(anim->playWithIndexes({}));
    EXPECT_FALSE(anim->playWithIndexes({0, 7}));
}

TEST_F(ArmatureTest, LoopingListStartsOver)
{
    Armature* a = onStage();
    ASSERT_TRUE(a->getAnimation()->playWithIndexes({0, 1}, true));
    // The list takes 10 + 30 = 40 frames, and one more step is into its second round. Looping
    // applies to the list: its entries still report Complete and not LoopComplete.
    harness.step(41);
    EXPECT_EQ(events, (std::vector<Event>{start("flap"), complete("flap"), start("fall"), complete("fall"),
                                          start("flap")}));
    EXPECT_FALSE(a->getAnimation()->isComplete());
}

TEST_F(ArmatureTest, BonesCarryTheTweenedPose)
{
    Armature* a = onStage();
    Bone* wing = a->getBone("wing");
    Bone* body = a->getBone("body");
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(a->getBone("leg"), nullptr);
    // The bones form the tree described by the parent names in the file.
    EXPECT_EQ(wing->getParent(), body);

    a->getAnimation()->play("flap");
    // play() applies frame 0 itself. No step has run yet, though the events do wait for the
    // update.
    EXPECT_FLOAT_EQ(wing->getPose().rotation, -30) << "the first pose shows at once";
    harness.step(3);
    // Three fifths of the way from -30 to 30: -30 + 60 * 3 / 5 = 6.
    EXPECT_NEAR(wing->getPose().rotation, 6, 1e-3);
    harness.step(2);
    EXPECT_NEAR(wing->getPose().rotation, 30, 1e-3);

    // Switches movement in mid-play; the new one starts from its own frame 0 and not from frame 5.
    a->getAnimation()->play("fall");
    harness.step(15);
    EXPECT_NEAR(body->getPose().y, -20, 1e-3);
    EXPECT_NEAR(body->getPose().rotation, 45, 1e-3);
    EXPECT_NEAR(body->getPose().opacity, 127.5f, 1e-2);
    // Frame 15 is where the wing's second keyframe takes its picture away, though its pose is
    // still computed below.
    EXPECT_EQ(wing->getDisplayFrameName(), "");
    EXPECT_EQ(body->getDisplayFrameName(), "tinyfly_body.png");
    // The wing rides on the body: its origin follows the body's transform.
    Vec2 wingOrigin = wing->armatureTransform().apply(Vec2(0, 0));
    // The wing sits at (0, 6) on the body. Turned by 45 degrees, with positive rotation clockwise,
    // that offset becomes about (4.24, 4.24), and the body's y of -20 is added to give (4.24,
    // -15.76).
    EXPECT_NEAR(wingOrigin.x, 6 * std::sin(45 * 3.14159265f / 180), 1e-3);
    EXPECT_NEAR(wingOrigin.y, -20 + 6 * std::cos(45 * 3.14159265f / 180), 1e-3);
    // Runs from 0 to 1, unlike the pose's 0 to 255, and takes in the parent's opacity: 127.5 / 255
    // = 0.5.
    EXPECT_NEAR(wing->armatureOpacity(), 0.5f, 1e-2);
}

TEST_F(ArmatureTest, TimeStandsStillWhenPausedOrOffStage)
{
    Armature* a = onStage();
    ArmatureAnimation* anim = a->getAnimation();
    anim->play("fall");
    harness.step(5);
    anim->pause();
    harness.step(10);
    EXPECT_NEAR(anim->getCurrentFrame(), 5, 1e-3);
    anim->resume();
    harness.step(5);
    EXPECT_NEAR(anim->getCurrentFrame(), 10, 1e-3);

    // Pausing the director stops the animation without touching the armature's own pause state, so
    // resuming the director is enough to go on.
    Director::getInstance()->pause();
    harness.step(10);
    EXPECT_NEAR(anim->getCurrentFrame(), 10, 1e-3);
    Director::getInstance()->resume();

    // Keeps the armature alive while it has no parent; the scene holds it again after addChild(),
    // so the extra reference is given back then.
    a->retain();
    a->removeFromParentAndCleanup(false);
    harness.step(10);
    EXPECT_NEAR(anim->getCurrentFrame(), 10, 1e-3);
    scene->addChild(a);
    a->release();
    // Goes on from frame 10 to 15: the steps taken off stage are neither counted nor caught up.
    harness.step(5);
    EXPECT_NEAR(anim->getCurrentFrame(), 15, 1e-3);

    Armature* offStage = Armature::create("tinyfly");
    // Nothing else holds an armature without a parent while the harness steps, so the test keeps a
    // reference until the end.
    offStage->retain();
    offStage->getAnimation()->play("fall");
    harness.step(10);
    // It was never on stage, so its time has not moved at all and an exact comparison is fine.
    EXPECT_EQ(offStage->getAnimation()->getCurrentFrame(), 0);
    offStage->release();
}

TEST_F(ArmatureTest, CleanedUpArmatureAnimatesAgainWhenPutBack)
{
    Armature* a = onStage();
    a->retain();
    // Unlike the removal without cleanup in the test above, this one also tears down what the node
    // has running. Putting it back must set up the updates again, or "fall" would never finish.
    a->removeFromParentAndCleanup(true);
    scene->addChild(a);
    a->release();
    a->getAnimation()->play("fall");
    harness.step(30);
    EXPECT_TRUE(a->getAnimation()->isComplete());
}

// A receiver of the member-function kind, derived from Ref as the selector form of the callback
// expects. It changes the armature from inside its own event, which the animation's update has to
// survive.
class Listener : public Ref {
public:
    void onMovement(Armature* a, MovementEventType type, const std::string& name)
    {
        // Recorded before anything is played or removed, so the list shows the order in which
        // events arrive.
        seen.push_back({type, name});
        // The comic's pattern: on each completion play the next movement from the receiver.
        if (type == MovementEventType::Complete && name == "fall") a->getAnimation()->play("flap", 0);
        if (type == MovementEventType::Complete && name == "flap") a->removeFromParent();
    }
    std::vector<Event> seen;
};

TEST_F(ArmatureTest, MemberReceiverMayPlayOnOrRemoveTheArmature)
{
    Armature* a = onStage();
    Listener listener;
    a->getAnimation()->setMovementEventCallFunc(&listener, movementEvent_selector(Listener::onMovement));
    a->getAnimation()->play("fall");
    // Five steps more than 30 + 10, so any stray event after the removal would show up in the
    // list.
    harness.step(45);
    EXPECT_EQ(listener.seen,
              (std::vector<Event>{start("fall"), complete("fall"), start("flap"), complete("flap")}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ArmatureTest, ChangeDisplayFrameReplacesABonesPicture)
{
    Armature* a = onStage();
    Bone* body = a->getBone("body");
    EXPECT_TRUE(body->changeDisplayFrame("tinyfly_wing.png"));
    EXPECT_EQ(body->getDisplayFrameName(), "tinyfly_wing.png");
    a->getAnimation()->play("flap");
    harness.step(3);
    EXPECT_EQ(body->getDisplayFrameName(), "tinyfly_wing.png") << "the animation keeps the replacement";
    // An unknown frame is refused and the earlier replacement stays in place.
    EXPECT_FALSE(body->changeDisplayFrame("no_such_frame.png"));
    EXPECT_EQ(body->getDisplayFrameName(), "tinyfly_wing.png");
    // An empty name drops the replacement, and the picture chosen by the animation shows again.
    EXPECT_TRUE(body->changeDisplayFrame(""));
    EXPECT_EQ(body->getDisplayFrameName(), "tinyfly_body.png");

    // A keyframe that hides the picture hides a replacement too.
    Bone* wing = a->getBone("wing");
    EXPECT_TRUE(wing->changeDisplayFrame("tinyfly_body.png"));
    a->getAnimation()->play("fall");
    // One frame past the keyframe at 15 that hides the wing.
    harness.step(16);
    EXPECT_EQ(wing->getDisplayFrameName(), "");
}

TEST_F(ArmatureTest, DrawsEachBonesFrameWhereItsPoseSaysAndHidesWhatIsHidden)
{
    auto renderer = SdlRenderer::createOffscreen(800, 480);
    ASSERT_NE(renderer, nullptr);
    Armature* a = onStage();
    a->setPosition(400, 240);
    a->getAnimation()->play("fall", 0);
    // Draws the scene anew on each call and reads one pixel, so a later call sees the pose of that
    // moment.
    auto pixelAt = [&](float x, float y) {
        // Cleared to opaque black, so a colour channel of 0 below means that nothing was drawn
        // there.
        renderer->beginFrame(Color4B(0, 0, 0, 255));
        Director::getInstance()->drawScene(*renderer);
        renderer->flush();
        // Stage y runs up from the bottom while pixel rows run down from the top, so a stage y of
        // 256 is row 224.
        return renderer->readPixel(static_cast<int>(x), static_cast<int>(480 - y));
    };
    // The red body is centred on the position; the blue wing stands on it from 6 points up.
    Color4B body = pixelAt(400, 240);
    // Loose limits, since the point is which picture is there and not its exact shade.
    EXPECT_GT(body.r, 200);
    EXPECT_LT(body.b, 80);
    Color4B wing = pixelAt(400, 256);
    EXPECT_GT(wing.b, 200);
    EXPECT_LT(wing.r, 80);
    // 30 points to the right of the centre, beyond the half width of 20 given by the bounds.
    Color4B outside = pixelAt(430, 240);
    EXPECT_EQ(outside.r, 0);

    // After the fall the body is 40 points lower, turned and transparent; the wing is gone.
    harness.step(30);
    // The body is now centred at 240 - 40 = 200, but its opacity has reached 0.
    EXPECT_EQ(pixelAt(400, 200).r, 0);
    EXPECT_EQ(pixelAt(400, 256).b, 0);
}

TEST_F(ArmatureTest, RegisteringTwiceIsHarmlessAndPurgeKeepsLiveData)
{
    auto* m = ArmatureDataManager::getInstance();
    auto before = m->getArmatureData("tinyfly");
    EXPECT_TRUE(m->addArmatureFileInfo(kDir + "tinyfly0.png", kDir + "tinyfly0.plist", kDir + "tinyfly.ExportJson"));
    EXPECT_EQ(m->getArmatureData("tinyfly"), before) << "nothing is read again";
    // Gives up the test's own reference; otherwise the last purge below would find the data still
    // in use.
    before.reset();

    Armature* a = onStage();
    Director::getInstance()->purgeCachedData();
    ASSERT_NE(m->getArmatureData("tinyfly"), nullptr) << "a live armature keeps its data";
    a->removeFromParent();
    // A frame passes between the removal and the purge, so that the armature is gone when unused
    // data is looked for.
    harness.step(1);
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(m->getArmatureData("tinyfly"), nullptr);
    // The purge forgets the file along with its data, so registering it again reads it afresh.
    EXPECT_FALSE(m->isRegistered(kDir + "tinyfly.ExportJson"));

    // After a purge of the frame cache too, registering again brings the pictures back.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    // Given the description alone, registration finds the sheets through the names inside the
    // file, as the sprite below shows.
    EXPECT_TRUE(m->addArmatureFileInfo(kDir + "tinyfly.ExportJson"));
    Armature* again = onStage();
    EXPECT_NE(again->getBone("body")->getSprite(), nullptr);
}

TEST_F(ArmatureTest, AsyncRegistrationCompletesOnTheGameThread)
{
    // SetUp() has already registered the same files, so everything is emptied to make the
    // background load do real work.
    ArmatureDataManager::getInstance()->removeAll();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    int calls = 0;
    bool result = false;
    std::thread::id thread;
    ArmatureDataManager::getInstance()->addArmatureFileInfoAsync(
        kDir + "tinyfly0.png", kDir + "tinyfly0.plist", kDir + "tinyfly.ExportJson", [&](bool ok) {
            ++calls;
            result = ok;
            thread = std::this_thread::get_id();
        });
    // The callback arrives during a step, so the loop has to keep stepping. The short sleeps give
    // the loader time, and the limit of 600 turns a callback that never comes into a failure
    // instead of a hang.
    for (int i = 0; i < 600 && calls == 0; ++i) {
        harness.step(1);
        if (calls == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(result);
    // The callback may touch the scene without locks because it runs on the thread that steps the
    // game.
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_NE(Armature::create("tinyfly"), nullptr);

    calls = 0;
    ArmatureDataManager::getInstance()->addArmatureFileInfoAsync(kDir + "nope.png", kDir + "nope.plist",
                                                                 kDir + "nope.ExportJson", [&](bool ok) {
                                                                     ++calls;
                                                                     result = ok;
                                                                 });
    for (int i = 0; i < 600 && calls == 0; ++i) {
        harness.step(1);
        if (calls == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(calls, 1);
    // result was still true from the first load, so false can only come from the second callback:
    // a failure is reported too, not swallowed.
    EXPECT_FALSE(result);
}

TEST_F(ArmatureTest, BrokenDescriptionIsLoggedAndNotRegistered)
{
    std::string path = harness.writableDir() + "broken.ExportJson";
    // The text breaks off inside the bone list. The temporary stream closes at the end of this
    // statement, so the file is complete on disk before it is read.
    std::ofstream(path) << R"({"format": "flyfeast-armature", "name": "broken", "bounds": [0, 0, 1, 1], "bones": [)";
    std::vector<std::string> lines;
    auto old = setLogSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo(path));
    // Restored before the fatal check below, since the sink refers to the local `lines` and must
    // not outlive it.
    setLogSink(old);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("broken.ExportJson"), std::string::npos) << lines[0];
    EXPECT_EQ(Armature::create("broken"), nullptr);
}

} // namespace
} // namespace engine
