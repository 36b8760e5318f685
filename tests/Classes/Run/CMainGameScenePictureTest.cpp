// A stopped run under its dialogs, drawn from one picture, on the real levels and assets: the frames
// look exactly as drawn live, the picture is made once, and a resumed run is drawn live again.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "Classes/Run/CMainGameScene.h"
#include "Classes/Run/CUILayer.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/UILayer.h"

#include <SDL.h>
#include "tests/Classes/Run/RunTeardown.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Vec2;

struct CMainGameScenePictureTest : ::testing::Test {
    engine::Harness harness{engine::Size(960, 540)};
    CGameManager* gm = CGameManager::getInstance();
    std::unique_ptr<engine::SdlRenderer> shown = engine::SdlRenderer::createOffscreen(960, 540);
    std::unique_ptr<engine::SdlRenderer> live = engine::SdlRenderer::createOffscreen(960, 540);

    void SetUp() override
    {
        runtest::readyForAnEasyRun();
        CLevelLoadingScene::setMapFileOverride("");
    }

    void TearDown() override
    {
        runtest::leaveForAnEmptyScene(harness);
        runtest::dropLevelCaches();
    }

    /// Starts a level (or a challenge) as the level dialog does and steps until the fly can be steered.
    bool play(int level, bool challenge = false)
    {
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "roles/hero/cy1cmstandby0.png", "roles/hero/cy1cmstandby0.plist", "roles/hero/cy1cmstandby.ExportJson");
        CHeroMain* fly = CHeroMain::create("cy1cmstandby");
        if (!fly) return false;
        gm->setHeroMain(fly);
        gm->setIsChanllengeLevel(challenge);
        gm->setNowChanllengeLevel(challenge ? level : 0);
        CDataTools::AlterHeroPropertyLefe();
        UtilTools::setIntegerForKey("nl", challenge ? 0 : level);
        fly->initHeroProperty();
        harness.runScene(CLevelLoadingScene::scene(challenge ? level : 1));
        for (int i = 0; i < 60 * 30; ++i) {
            engine::TextureCache::getInstance()->processAsyncCompletions();
            CGameLayer* world = gm->getGameLayer();
            if (gm->getMainGameScene() && world && world->getIsGameStart() && gm->getHeroMain()->getIsOperate())
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            harness.step(1);
        }
        harness.stepSeconds(2.0f);  // a world with barriers and a score worth keeping in the picture
        return gm->getMainGameScene() && gm->getGameLayer()->getIsGameStart();
    }

    CModalDialog* dialogOnScene(EModalType kind) const
    {
        CMainGameScene* game = gm->getMainGameScene();
        if (!game) return nullptr;
        for (engine::Node* child : game->getChildren()) {
            auto* d = dynamic_cast<CModalDialog*>(child);
            if (d && d->getModelType() == kind && d->isRunning()) return d;
        }
        return nullptr;
    }

    void tap(engine::ui::Widget* w)
    {
        ASSERT_NE(w, nullptr);
        engine::Size s = w->getContentSize();
        engine::Vec2 anchor = w->getAnchorPoint();
        harness.tap(w->convertToWorldSpace(Vec2(s.width * anchor.x, s.height * anchor.y)));
        harness.step(1);
    }

    static std::vector<std::uint8_t> pixels(engine::SdlRenderer& r)
    {
        std::vector<std::uint8_t> out;
        SDL_Surface* s = r.readSurface();
        if (!s) return out;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
            out.insert(out.end(), row, row + 4 * s->w);
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
        return out;
    }

    /// One frame of the game drawn as the host draws it, and the same frame drawn all live (the whole
    /// scene walked, as before pictures); how many of the frames differed.
    int framesUnlikeLive(int frames)
    {
        int unlike = 0;
        engine::Director* d = engine::Director::getInstance();
        for (int i = 0; i < frames; ++i) {
            shown->beginFrame();
            d->mainLoop(engine::Harness::kFrame, shown.get());
            shown->flush();
            live->beginFrame();
            d->getRunningScene()->visit(*live, engine::AffineTransform::identity(), 255);
            live->flush();
            std::vector<std::uint8_t> a = pixels(*shown), b = pixels(*live);
            if (a.empty() || a != b) ++unlike;
        }
        return unlike;
    }
};

// Over the pause dialog, the revive offer and the results panel the stopped world comes from one
// picture made once; the challenge result stands over a world still moving, which stays live.
// Every frame equals the frame drawn all live.
TEST_F(CMainGameScenePictureTest, DialogsOverAStoppedRunLookAsDrawnLive)
{
    ASSERT_TRUE(shown && live);
    const struct Case {
        const char* what;
        bool challenge;
        std::function<void(CMainGameScenePictureTest&)> open;
        bool kept;
    } cases[] = {
        {"pause", false,
         [](CMainGameScenePictureTest& t) { t.tap(t.gm->getUILayer()->getWidgetTree()->getWidgetByName("Button_51")); }, true},
        {"revive", false,
         [](CMainGameScenePictureTest& t) {
             t.gm->getHeroMain()->catched("", 0);
             for (int i = 0; i < 180 && !t.dialogOnScene(EMODAL_FUHUO); ++i) t.harness.step(1);
         },
         true},
        {"results", false,
         [](CMainGameScenePictureTest& t) {
             t.gm->getHeroMain()->catched("", 1);
             for (int i = 0; i < 180 && !t.dialogOnScene(EMODAL_FUHUO); ++i) t.harness.step(1);
             CModalDialog* offer = t.dialogOnScene(EMODAL_FUHUO);
             ASSERT_NE(offer, nullptr);
             t.tap(offer->getContent()->getWidgetByName("Button_fuhuo_cancle"));
             for (int i = 0; i < 60 && !t.gm->getMainGameScene()->getAccountsPanel(); ++i) t.harness.step(1);
         },
         true},
        {"challenge result", true,
         [](CMainGameScenePictureTest& t) {
             t.gm->getMainGameScene()->addOverSuccess();
             t.harness.step(1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(play(c.challenge ? 1 : 2, c.challenge)) << "the run never started";
        c.open(*this);
        if (HasFatalFailure()) return;
        shown->resetStats();
        EXPECT_EQ(framesUnlikeLive(40), 0);
        std::filesystem::create_directories(PICTURE_SHOTS);
        EXPECT_TRUE(shown->saveImage(std::string(PICTURE_SHOTS) + "/" + c.what + ".png"));
        const engine::RenderStats& stats = shown->getStats();
        EXPECT_EQ(stats.picturesMade, c.kept ? 1 : 0);
        EXPECT_EQ(stats.picturesShown, c.kept ? 40 : 0);
        runtest::leaveForAnEmptyScene(harness);
    }
}

// A finger held since before the stamina ran out goes on moving under the revive offer: the world
// kept as a picture must not move with it (if it ever did, every frame here would show the old one).
TEST_F(CMainGameScenePictureTest, AFingerHeldUnderTheReviveOfferLeavesTheKeptWorldRight)
{
    ASSERT_TRUE(shown && live);
    ASSERT_TRUE(play(2));
    CHeroMain* fly = gm->getHeroMain();
    Vec2 at = gm->getGameLayer()->getTmxMap()->convertToWorldSpace(fly->getPosition());
    harness.touchDown(at);
    StructDef::SHERO p = fly->getProperty();
    p.lefe = 0;
    fly->setProperty(p);
    for (int i = 0; i < 180 && !dialogOnScene(EMODAL_FUHUO); ++i) harness.step(1);
    ASSERT_NE(dialogOnScene(EMODAL_FUHUO), nullptr);
    framesUnlikeLive(1);
    shown->resetStats();
    const Vec2 before = fly->getPosition();
    for (int i = 1; i <= 10; ++i) {
        harness.touchMove(at + Vec2(0, static_cast<float>(-4 * i)));
        EXPECT_EQ(framesUnlikeLive(1), 0) << "move " << i;
    }
    harness.touchUp(at + Vec2(0, -40));
    EXPECT_EQ(fly->getPosition().y, before.y) << "the fly followed the finger under the offer";
    EXPECT_EQ(shown->getStats().picturesMade, 0);
    EXPECT_EQ(shown->getStats().picturesShown, 10);
}

// Closing the pause dialog draws the run live again at once and frees the picture; a pause leaves
// no object and no texture behind once it is closed.
TEST_F(CMainGameScenePictureTest, ResumingDrawsLiveAndLeavesNothingBehind)
{
    ASSERT_TRUE(shown && live);
    ASSERT_TRUE(play(3));
    engine::Director* d = engine::Director::getInstance();
    // The back key opens and closes the pause between frames, so the world does not move meanwhile.
    harness.pressBack();
    ASSERT_TRUE(d->isPaused());
    framesUnlikeLive(2);  // the dialog's textures and widgets are cached from here on
    ASSERT_TRUE(shown->hasPicture());
    harness.pressBack();
    ASSERT_FALSE(d->isPaused());
    EXPECT_EQ(framesUnlikeLive(3), 0);
    EXPECT_FALSE(shown->hasPicture()) << "the picture outlived the pause";
    EXPECT_EQ(d->getPictureFront(), nullptr);

    engine::AutoreleasePool::current().drain();
    const std::int64_t objects = engine::Ref::liveCount();
    const std::size_t textures = engine::TextureCache::getInstance()->getTextureCount();
    shown->resetStats();
    harness.pressBack();
    ASSERT_TRUE(d->isPaused());
    EXPECT_EQ(framesUnlikeLive(30), 0);
    EXPECT_EQ(shown->getStats().picturesMade, 1);
    harness.pressBack();
    // One more frame with the world held still lets the director let go of the closed dialog.
    d->pause();
    framesUnlikeLive(1);
    d->resume();
    engine::AutoreleasePool::current().drain();
    EXPECT_FALSE(shown->hasPicture());
    EXPECT_EQ(engine::Ref::liveCount(), objects);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureCount(), textures);
}

} // namespace
