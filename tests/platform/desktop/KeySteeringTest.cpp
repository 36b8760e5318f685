// The keyboard's and game pad's finger, and the remembered window, through a real (dummy-driver)
// window and the normal touch dispatch.
#include "engine/input/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/KeyControls.h"
#include "platform/desktop/KeySteering.h"
#include "engine/ui/Button.h"
#include "engine/ui/UILayer.h"
#include "platform/desktop/WindowState.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace engine {
namespace {

// Every touch and key the game hears, with where the touch was.
class Listener : public Layer {
public:
    struct Heard {
        std::string what;
        int id;
        Vec2 at;
    };
    static Listener* create(std::vector<Heard>* sink)
    {
        Listener* l = createAutoreleased<Listener>();
        if (l) l->m_sink = sink;
        return l;
    }
    bool init() override
    {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        setKeypadEnabled(true);
        return true;
    }
    bool ccTouchBegan(Touch* t) override
    {
        m_sink->push_back({"began", t->getID(), t->getLocation()});
        return true;
    }
    void ccTouchMoved(Touch* t) override { m_sink->push_back({"moved", t->getID(), t->getLocation()}); }
    void ccTouchEnded(Touch* t) override { m_sink->push_back({"ended", t->getID(), t->getLocation()}); }
    void keyBackClicked() override { m_sink->push_back({"back", -1, Vec2()}); }

private:
    std::vector<Heard>* m_sink = nullptr;
};

TEST(KeySteeringTest, HeldDirectionsDragAFingerFromTheFlyAndLiftItWhenLetGo)
{
    Harness h;
    std::vector<Listener::Heard> heard;
    Scene* scene = Scene::create();
    scene->addChild(Listener::create(&heard));
    h.runScene(scene);
    KeySteering steer;
    bool steerable = true;
    steer.locateFly = [&](Vec2& at) {
        at = Vec2(300, 200);
        return steerable;
    };
    struct Case {
        const char* name;
        std::vector<int> keys;
        Vec2 stick;  // SDL's y down
        Vec2 step;   // expected finger move in one 0.1 s step
    } cases[] = {
        {"right arrow", {SDLK_RIGHT}, Vec2(), Vec2(60, 0)},
        {"W is up", {SDLK_w}, Vec2(), Vec2(0, 60)},
        {"A and S", {SDLK_a, SDLK_s}, Vec2(), Vec2(-60 / std::sqrt(2.0f), -60 / std::sqrt(2.0f))},
        {"left and right cancel", {SDLK_LEFT, SDLK_RIGHT}, Vec2(), Vec2()},
        {"stick half right, pushed up", {}, Vec2(0.5f, -1), Vec2(30 / std::hypot(0.5f, 1.0f) * 1, 0)},
        {"stick in its dead zone", {}, Vec2(0.1f, -0.15f), Vec2()},
    };
    // The stick case: (0.5, 1) is longer than 1, so it is cut to unit length.
    cases[4].step = Vec2(60 * 0.5f / std::hypot(0.5f, 1.0f), 60 * 1 / std::hypot(0.5f, 1.0f));
    for (const Case& c : cases) {
        heard.clear();
        for (int k : c.keys) EXPECT_TRUE(steer.key(k, true));
        steer.stick(c.stick.x, c.stick.y);
        steer.step(0.1f);
        steer.step(0.1f);
        for (int k : c.keys) steer.key(k, false);
        steer.stick(0, 0);
        steer.step(0.1f);
        const bool moves = c.step.x != 0 || c.step.y != 0;
        if (!moves) {
            EXPECT_TRUE(heard.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(heard.size(), 4u) << c.name;
        EXPECT_EQ(heard[0].what, "began") << c.name;
        EXPECT_EQ(heard[0].id, KeySteering::kTouchId);
        EXPECT_NEAR(heard[0].at.x, 300, 0.01f) << c.name;
        EXPECT_NEAR(heard[0].at.y, 200, 0.01f) << c.name;
        EXPECT_EQ(heard[2].what, "moved") << c.name;
        EXPECT_NEAR(heard[2].at.x, 300 + 2 * c.step.x, 0.01f) << c.name;
        EXPECT_NEAR(heard[2].at.y, 200 + 2 * c.step.y, 0.01f) << c.name;
        EXPECT_EQ(heard[3].what, "ended") << c.name;
        EXPECT_FALSE(steer.fingerDown());
    }
    EXPECT_FALSE(steer.key(SDLK_SPACE, true));

    // The finger stays on the screen, and lifts when the fly can no longer be steered.
    heard.clear();
    steer.key(SDLK_UP, true);
    for (int i = 0; i < 20; ++i) steer.step(0.1f);
    EXPECT_NEAR(heard.back().at.y, 480, 0.01f);
    steerable = false;
    steer.step(0.1f);
    EXPECT_EQ(heard.back().what, "ended");
    EXPECT_FALSE(steer.fingerDown());
    // Focus lost: what was held is forgotten.
    steerable = true;
    steer.step(0.1f);
    EXPECT_TRUE(steer.fingerDown());
    steer.reset();
    EXPECT_FALSE(steer.fingerDown());
    heard.clear();
    steer.step(0.1f);
    EXPECT_TRUE(heard.empty());
}

// One set of keys, two meanings: while the fly can be steered the arrows drag it and the focus hides;
// otherwise they move the focus, Enter presses as a finger would, and Esc takes a held press away.
struct KeyControlsTest : ::testing::Test {
    Harness h;
    std::vector<Listener::Heard> heard;
    std::map<std::string, int> pressed;
    KeySteering steering;
    bool steerable = false;
    std::unique_ptr<KeyControls> keys;

    void SetUp() override
    {
        Scene* scene = Scene::create();
        scene->addChild(Listener::create(&heard));
        ui::UILayer* buttons = ui::UILayer::create();
        scene->addChild(buttons);
        for (auto [name, x] : {std::pair{"left", 200.0f}, std::pair{"right", 500.0f}}) {
            ui::Button* b = ui::Button::create("scence/mainscene/jia.png");
            ASSERT_NE(b, nullptr);
            b->setName(name);
            b->setPosition(x, 100);
            b->addTouchEventListener([this, n = std::string(name)](ui::Widget*, ui::TouchEventType type) {
                if (type == ui::TouchEventType::Ended) ++pressed[n];
            });
            buttons->addWidget(b);
        }
        h.runScene(scene);
        steering.locateFly = [this](Vec2& at) {
            at = Vec2(300, 300);
            return steerable;
        };
        keys = std::make_unique<KeyControls>(steering);
    }
    void tap(int key)
    {
        keys->key(key, true);
        keys->key(key, false);
        keys->step(1 / 60.0f);
    }
    std::string focused() const { return keys->focus().focused() ? keys->focus().focused()->getName() : "none"; }
};

TEST_F(KeyControlsTest, OutsidePlayKeysMoveTheFocusAndPressAsAFingerWould)
{
    tap(SDLK_RIGHT);
    EXPECT_TRUE(keys->focus().isShown());
    EXPECT_EQ(focused(), "left") << "the first key only shows the focus";
    tap(SDLK_RIGHT);
    EXPECT_EQ(focused(), "right");
    keys->key(SDLK_RETURN, true);
    EXPECT_EQ(pressed["right"], 0) << "held, not yet pressed";
    keys->key(SDLK_RETURN, false);
    EXPECT_EQ(pressed["right"], 1);
    EXPECT_TRUE(heard.empty()) << "the buttons took the presses; no drag began";

    // Held, then Esc: the press is taken away and the back key arrives.
    keys->key(SDLK_SPACE, true);
    keys->key(SDLK_ESCAPE, true);
    keys->key(SDLK_SPACE, false);
    EXPECT_EQ(pressed["right"], 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].what, "back");

    tap(SDLK_TAB);
    EXPECT_EQ(focused(), "left") << "Tab wraps round";
    keys->key(SDLK_TAB, true, true);
    EXPECT_EQ(focused(), "right") << "Shift+Tab goes back";
    // After the mouse the focus hides, and the first key only shows it again.
    keys->pointerUsed();
    EXPECT_FALSE(keys->focus().isShown());
    tap(SDLK_RETURN);
    EXPECT_EQ(pressed["right"], 1);
    EXPECT_TRUE(keys->focus().isShown());
}

TEST_F(KeyControlsTest, InPlayTheArrowsSteerAndTheFocusComesBackAfter)
{
    tap(SDLK_RIGHT);
    tap(SDLK_RIGHT);
    ASSERT_EQ(focused(), "right");
    steerable = true;
    keys->step(1 / 60.0f);
    EXPECT_FALSE(keys->focus().isShown());
    keys->key(SDLK_LEFT, true);
    keys->step(0.1f);
    keys->key(SDLK_LEFT, false);
    keys->step(0.1f);
    std::vector<std::string> order;
    for (const auto& e : heard) order.push_back(e.what);
    EXPECT_EQ(order, (std::vector<std::string>{"began", "moved", "ended"}));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().at.x, 300);
    EXPECT_EQ(focused(), "right") << "steering leaves the focus where it was";
    keys->key(SDLK_RETURN, true);
    keys->key(SDLK_RETURN, false);
    EXPECT_EQ(pressed["right"], 0) << "Enter presses nothing in play";

    // Out of play again (a dialog opened) the focus shows at once for a player on the keys.
    steerable = false;
    keys->step(1 / 60.0f);
    EXPECT_TRUE(keys->focus().isShown());
}

TEST_F(KeyControlsTest, ThePadsDpadAndStickMoveTheFocusAndAPresses)
{
    keys->padButton(KeyControls::PadButton::Right, true);
    EXPECT_EQ(focused(), "left") << "the first push only shows the focus";
    keys->stick(0.9f, 0);
    keys->stick(1, 0.1f);
    EXPECT_EQ(focused(), "right") << "one push, one move";
    keys->stick(0, 0);
    keys->stick(-0.9f, 0);
    EXPECT_EQ(focused(), "left");
    keys->padButton(KeyControls::PadButton::A, true);
    keys->padButton(KeyControls::PadButton::A, false);
    EXPECT_EQ(pressed["left"], 1);
    keys->padButton(KeyControls::PadButton::B, true);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].what, "back");
}

TEST(WindowStateTest, ReadsWhatItWritesAndRefusesAnythingElse)
{
    WindowState s{1024, 600, true};
    WindowState back;
    ASSERT_TRUE(parseWindowState(formatWindowState(s), back));
    EXPECT_EQ(back.width, 1024);
    EXPECT_EQ(back.height, 600);
    EXPECT_TRUE(back.fullscreen);
    WindowState plain;
    ASSERT_TRUE(parseWindowState("size 800x480\n", plain));
    EXPECT_FALSE(plain.fullscreen);
    for (const char* bad : {"", "size 800\n", "size 10x480\n", "size 800x480 extra\n", "size 99999x480\n",
                            "size 800x480\nfullscreen yes\n", "fullscreen 1\n", "colour blue\n", "size 800x480x2\n",
                            "\x01\x02\x03"}) {
        WindowState untouched{640, 360, true};
        EXPECT_FALSE(parseWindowState(bad, untouched)) << bad;
        EXPECT_EQ(untouched.width, 640) << bad;
    }
}

void push(SDL_Event e) { SDL_PushEvent(&e); }

SDL_Event keyEvent(Uint32 type, SDL_Keycode k, Uint16 mod = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event axis(Uint8 which, Sint16 value)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = which;
    e.caxis.value = value;
    return e;
}

SDL_Event button(Uint8 which)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = which;
    return e;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keys and a recorded pad through the window's event loop: the fly is dragged, B and Start are
// the back key (the fly let go first, Esc too), F11 goes fullscreen and the next start remembers it
// with the window's size.
TEST(KeySteeringTest, TheWindowSteersWithKeysAndAPadAndRemembersFullscreen)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Harness h;
    std::vector<Listener::Heard> heard;
    DesktopHost::setFirstSceneFactory([&](const DesktopOptions&) -> Scene* {
        Scene* scene = Scene::create();
        scene->addChild(Listener::create(&heard));
        scene->scheduleOnce("keys", [](float) { push(keyEvent(SDL_KEYDOWN, SDLK_RIGHT)); }, 0.05f);
        scene->scheduleOnce("keysUp", [](float) { push(keyEvent(SDL_KEYUP, SDLK_RIGHT)); }, 0.25f);
        scene->scheduleOnce("pad", [](float) {
            push(axis(SDL_CONTROLLER_AXIS_LEFTX, 0));
            push(axis(SDL_CONTROLLER_AXIS_LEFTY, -32767));  // pushed up
        }, 0.4f);
        scene->scheduleOnce("padUp", [](float) {
            push(axis(SDL_CONTROLLER_AXIS_LEFTY, 0));
            push(button(SDL_CONTROLLER_BUTTON_B));
            push(button(SDL_CONTROLLER_BUTTON_START));
            push(button(SDL_CONTROLLER_BUTTON_A));  // nothing yet
            push(keyEvent(SDL_KEYDOWN, SDLK_F11));
        }, 0.6f);
        scene->scheduleOnce("keyAgain", [](float) { push(keyEvent(SDL_KEYDOWN, SDLK_LEFT)); }, 0.65f);
        scene->scheduleOnce("escape", [](float) {
            // Esc while the fly is still held, the key let go in the same frame.
            push(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
            push(keyEvent(SDL_KEYUP, SDLK_LEFT));
        }, 0.72f);
        scene->scheduleOnce("quit", [](float) { Director::getInstance()->end(); }, 0.8f);
        return scene;
    });
    DesktopOptions options;
    options.width = 900;
    options.height = 540;
    options.dataDir = h.writableDir();
    {
        DesktopHost host(options);
        host.steering().locateFly = [](Vec2& at) {
            at = Vec2(200, 240);
            return true;
        };
        ASSERT_EQ(host.run(), 0);
    }
    DesktopHost::setFirstSceneFactory(nullptr);
    std::vector<std::string> order;
    for (const auto& e : heard)
        if (order.empty() || order.back() != e.what) order.push_back(e.what);
    // The back key never reaches the game while the fly is still held: the finger lifts first.
    const std::vector<std::string> want = {"began", "moved", "ended", "began", "moved", "ended", "back",
                                           "began", "moved", "ended", "back"};
    EXPECT_EQ(order, want);
    ASSERT_GE(heard.size(), 8u);
    EXPECT_NEAR(heard[0].at.x, 200, 0.01f);
    // The keys dragged right about 0.2 s at 600 points a second; the stick then dragged up.
    auto firstEnd = std::find_if(heard.begin(), heard.end(), [](const auto& e) { return e.what == "ended"; });
    EXPECT_GT(firstEnd->at.x, 260);
    EXPECT_NEAR(firstEnd->at.y, 240, 0.01f);
    auto firstBack = std::find_if(heard.begin(), heard.end(), [](const auto& e) { return e.what == "back"; });
    auto lastMove = std::find_if(std::make_reverse_iterator(firstBack), heard.rend(),
                                 [](const auto& e) { return e.what == "moved"; });
    EXPECT_NEAR(lastMove->at.x, 200, 0.01f) << "the second drag starts where the fly is";
    EXPECT_GT(lastMove->at.y, 300);
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const auto& e) { return e.what == "back"; }), 3);

    WindowState kept;
    ASSERT_TRUE(parseWindowState(readAll(h.writableDir() + kWindowStateFile), kept));
    EXPECT_EQ(kept.width, 900);
    EXPECT_EQ(kept.height, 540);
    EXPECT_TRUE(kept.fullscreen);
}

} // namespace
} // namespace engine
