// Turned levels shown turned back: where the frame is drawn and where the window's clicks land, both views.
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/UILayer.h"
#include "engine/input/Touch.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/KeySteering.h"
#include "platform/desktop/TurnedView.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// 1280 × 768 output pixels: 800 × 480 design points, the frame as wide as the output.
const Size kVisible(800, 480);

TEST(TurnedViewTest, TheFrameIsTurnedAQuarterClockwiseIntoAPillarbox)
{
    AffineTransform t = turnedScreen(kVisible);
    const float s = 480.0f / 800.0f, bar = (800 - 480 * s) / 2;  // 288 points wide, bars of 256
    const struct {
        Vec2 frame, output;
    } corners[] = {
        {Vec2(0, 0), Vec2(bar, 480)},              // the frame's bottom-left: the picture's top-left
        {Vec2(0, 480), Vec2(bar + 288, 480)},      // its top-left: the picture's top-right
        {Vec2(800, 0), Vec2(bar, 0)},              // its bottom-right: the picture's bottom-left
        {Vec2(400, 240), Vec2(400, 240)},          // the middle stays in the middle
    };
    for (const auto& c : corners) {
        Vec2 out = t.apply(c.frame);
        EXPECT_NEAR(out.x, c.output.x, 0.01f) << c.frame.x << "," << c.frame.y;
        EXPECT_NEAR(out.y, c.output.y, 0.01f) << c.frame.x << "," << c.frame.y;
        Vec2 back;
        EXPECT_TRUE(outputToFrame(t, kVisible, out, back));
        EXPECT_NEAR(back.x, c.frame.x, 0.01f);
        EXPECT_NEAR(back.y, c.frame.y, 0.01f);
    }
    // The bars hold nothing; a point there is clamped to the nearest edge of the frame.
    Vec2 frame;
    EXPECT_FALSE(outputToFrame(t, kVisible, Vec2(100, 240), frame));
    EXPECT_NEAR(frame.y, 0, 0.01f);
    EXPECT_FALSE(outputToFrame(t, kVisible, Vec2(700, 240), frame));
    EXPECT_NEAR(frame.y, 480, 0.01f);
    // Today's view: everything maps to itself.
    EXPECT_TRUE(outputToFrame(AffineTransform::identity(), kVisible, Vec2(100, 240), frame));
    EXPECT_NEAR(frame.x, 100, 0.01f);
    EXPECT_EQ(turnedScreen(Size(0, 0)).a, 1) << "no frame: nothing to turn";
}

// Drawn through the turned transform, a red patch of the frame shows where the transform says.
TEST(TurnedViewTest, TheSceneIsDrawnWhereTheTransformPutsIt)
{
    Harness h;
    Scene* scene = Scene::create();
    LayerColor* patch = LayerColor::create(Color4B(255, 0, 0, 255), 40, 40);
    patch->setPosition(Vec2(130, 360));  // 130–170 × 360–400
    scene->addChild(patch);
    h.runScene(scene);
    auto renderer = SdlRenderer::createOffscreen(800, 480);
    ASSERT_TRUE(renderer);
    auto red = [&](Vec2 output) {
        Color4B c = renderer->readPixel(static_cast<int>(output.x), static_cast<int>(480 - output.y));
        return c.r > 200 && c.g < 50 && c.b < 50;
    };
    for (bool turned : {false, true}) {
        AffineTransform t = turned ? turnedScreen(kVisible) : AffineTransform::identity();
        Director::getInstance()->setScreenTransform(t);
        renderer->beginFrame(Color4B(0, 0, 0, 255));
        Director::getInstance()->drawScene(*renderer);
        renderer->flush();
        EXPECT_TRUE(red(t.apply(Vec2(150, 380)))) << turned;
        EXPECT_EQ(red(Vec2(150, 380)), !turned) << "turned, the frame's own place shows something else";
    }
    Director::getInstance()->setScreenTransform(AffineTransform::identity());
}

void push(SDL_Event e) { SDL_PushEvent(&e); }

// Under everything: counts the touches nothing else took.
class Catcher : public Layer {
public:
    static Catcher* create(int* count)
    {
        auto* c = createAutoreleased<Catcher>();
        c->m_count = count;
        c->setTouchPriority(10);
        c->setTouchEnabled(true);
        return c;
    }
    bool ccTouchBegan(Touch* t) override
    {
        ++*m_count;
        last = t->getLocation();
        return true;
    }
    void ccTouchMoved(Touch* t) override { last = t->getLocation(); }
    Vec2 last;

private:
    int* m_count = nullptr;
};

// Keys mean directions on the screen: turned back, right on the screen is up in the frame.
TEST(TurnedViewTest, SteeringKeysFollowTheScreenNotTheFrame)
{
    Harness h;
    int touches = 0;
    Scene* scene = Scene::create();
    Catcher* catcher = Catcher::create(&touches);
    scene->addChild(catcher);
    h.runScene(scene);
    KeySteering steering;
    steering.locateFly = [](Vec2& at) {
        at = Vec2(400, 200);
        return true;
    };
    const struct {
        bool turned;
        int key;
        Vec2 moved;  // in the frame, after 0.1 s at 600 points a second
    } cases[] = {
        {false, SDLK_RIGHT, Vec2(60, 0)}, {true, SDLK_RIGHT, Vec2(0, 60)},
        {true, SDLK_UP, Vec2(-60, 0)},    {true, SDLK_s, Vec2(60, 0)},
    };
    for (const auto& c : cases) {
        Director::getInstance()->setScreenTransform(c.turned ? turnedScreen(kVisible) : AffineTransform::identity());
        steering.key(c.key, true);
        steering.step(0.1f);
        EXPECT_NEAR(catcher->last.x - 400, c.moved.x, 0.01f) << c.key << " " << c.turned;
        EXPECT_NEAR(catcher->last.y - 200, c.moved.y, 0.01f) << c.key << " " << c.turned;
        steering.key(c.key, false);
        steering.step(0.1f);
    }
    Director::getInstance()->setScreenTransform(AffineTransform::identity());
}

SDL_Event mouse(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The finger's point where a button is drawn, found in the drawn picture, pressed in a real
// (dummy-driver) window: it lands on the button in both views, and a click on a bar reaches nothing.
TEST(TurnedViewTest, AClickWhereAButtonIsDrawnPressesItInBothViews)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned back" : "as it is");
        Harness h;
        int presses = 0, stray = 0;
        Vec2 drawnAt;
        DesktopHost::setFirstSceneFactory([&](const DesktopOptions&) -> Scene* {
            Scene* scene = Scene::create();
            ui::UILayer* layer = ui::UILayer::create();
            ui::Button* b = ui::Button::create("scence/mainscene/jia.png");
            b->setPosition(Vec2(150, 380));  // off the middle, so a wrong turn misses it
            b->addTouchEventListener([&](ui::Widget*, ui::TouchEventType type) {
                if (type == ui::TouchEventType::Ended) ++presses;
            });
            layer->addWidget(b);
            scene->addChild(layer);
            scene->addChild(Catcher::create(&stray));
            scene->scheduleOnce("find", [&, b](float) {
                // Where the button's middle is drawn now, in window pixels (y down).
                Director* d = Director::getInstance();
                Vec2 out = d->getScreenTransform().apply(b->convertToWorldSpaceAR(Vec2()));
                float k = d->getContentScale();
                drawnAt = Vec2(out.x * k, d->getFrameSize().height - out.y * k);
                push(mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(drawnAt.x), static_cast<int>(drawnAt.y)));
                push(mouse(SDL_MOUSEBUTTONUP, static_cast<int>(drawnAt.x), static_cast<int>(drawnAt.y)));
                // The left bar of the turned view; the frame's far left otherwise.
                push(mouse(SDL_MOUSEBUTTONDOWN, 20, 300));
                push(mouse(SDL_MOUSEBUTTONUP, 20, 300));
            }, 0.05f);
            scene->scheduleOnce("quit", [](float) { Director::getInstance()->end(); }, 0.2f);
            return scene;
        });
        DesktopOptions options;
        options.width = 1280;
        options.height = 768;
        options.glRenderer = false;
        options.dataDir = h.writableDir();
        {
            DesktopHost host(options);
            host.turnedLevelShowing = [&] { return turned; };
            ASSERT_EQ(host.run(), 0);
        }
        DesktopHost::setFirstSceneFactory(nullptr);
        EXPECT_EQ(presses, 1) << "clicked at " << drawnAt.x << "," << drawnAt.y;
        EXPECT_EQ(stray, turned ? 0 : 1) << "a click on a bar reaches nothing";
        if (turned) {
            // Turned back, (150, 380) is drawn near the picture's top right, not where it lies in the frame.
            EXPECT_GT(drawnAt.x, 640);
            EXPECT_LT(drawnAt.y, 300);
        }
        Director::getInstance()->setScreenTransform(AffineTransform::identity());
    }
}

// The same host with turned levels shown as they are: the option keeps today's view.
TEST(TurnedViewTest, TheSidewaysOptionKeepsTodaysView)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Harness h;
    bool wasTurned = true;
    DesktopHost::setFirstSceneFactory([&](const DesktopOptions&) -> Scene* {
        Scene* scene = Scene::create();
        scene->scheduleOnce("look", [&](float) {
            wasTurned = Director::getInstance()->getScreenTransform().a != 1;
            Director::getInstance()->end();
        }, 0.05f);
        return scene;
    });
    DesktopOptions options;
    options.glRenderer = false;
    options.turnedUpright = false;
    options.dataDir = h.writableDir();
    {
        DesktopHost host(options);
        host.turnedLevelShowing = [] { return true; };
        ASSERT_EQ(host.run(), 0);
    }
    DesktopHost::setFirstSceneFactory(nullptr);
    EXPECT_FALSE(wasTurned);
}

} // namespace
} // namespace engine
