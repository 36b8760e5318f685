// Touch dispatch into widget trees: button events, priorities and swallowing, what is hit.
#include "tests/engine/ui/UiTestSupport.h"

#include "engine/input/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"

#include <functional>

namespace {

using namespace engine::ui;
using engine::Size;
using engine::Vec2;
using uitest::UiTest;
using Events = std::vector<TouchEventType>;

// Sends touches into widget trees and compares the recorded events with exact lists, for which
// these four constants are short names. SetUp puts one listening button on a UI layer, and most
// tests change what surrounds it: other layers, parents, overlapping widgets or handlers. Catcher
// stands in for whatever lies beneath or in front, and its count tells whether a touch got that
// far. A lower priority number is asked first, and at equal priority the layer drawn later is.
constexpr auto B = TouchEventType::Began;
constexpr auto M = TouchEventType::Moved;
constexpr auto E = TouchEventType::Ended;
constexpr auto C = TouchEventType::Cancelled;

/// A full-screen layer that claims every touch and counts them (what lies under a UI).
class Catcher : public engine::Layer {
public:
    // The new object is handed to the autorelease pool, so the caller does not own it and must add
    // it to the scene to keep it past the frame.
    static Catcher* create(int priority, bool swallow)
    {
        auto* c = new Catcher();
        c->init();
        c->setTouchPriority(priority);
        c->setSwallowsTouches(swallow);
        c->setTouchEnabled(true);
        c->autorelease();
        return c;
    }
    bool ccTouchBegan(engine::Touch*) override
    {
        // Counts only touches that get this far; one swallowed by a layer asked earlier leaves it
        // unchanged. Returning true claims the touch.
        ++began;
        return true;
    }
    int began = 0;
};

struct UILayerTest : UiTest {
    UILayer* layer = nullptr;
    Button* button = nullptr;
    Events events;

    void SetUp() override
    {
        UiTest::SetUp();
        layer = addLayer();
        button = Button::create("red.png", "green.png", "grey.png");
        button->setPosition(100, 100);  // 40 × 30, centred: x 80–120, y 85–115
        listen(button, events);
        layer->addWidget(button);
    }
    // The listener holds the vector by reference, so the vector must outlive every event the
    // widget can still send.
    static void listen(Widget* w, Events& into)
    {
        w->addTouchEventListener([&into](Widget*, TouchEventType t) { into.push_back(t); });
    }
};

TEST_F(UILayerTest, ButtonEventsFollowTheFinger)
{
    struct Gesture {
        const char* what;
        std::function<void(engine::Harness&)> play;
        Events want;
    };
    // What counts at the lift is where the finger is: (200, 100) is off the button and gives
    // Cancelled, (110, 110) is on it and gives Ended, even after a trip outside. Moves are
    // reported off the button too. A touch that begins at x 130, ten points past the edge, never
    // belongs to the button even when it slides onto it.
    const std::vector<Gesture> gestures = {
        {"tap", [](engine::Harness& h) { h.tap(Vec2(100, 100)); }, {B, E}},
        {"released outside",
         [](engine::Harness& h) {
             h.touchDown(Vec2(100, 100));
             h.touchMove(Vec2(200, 100));
             h.touchUp(Vec2(200, 100));
         },
         {B, M, C}},
        {"out and back in",
         [](engine::Harness& h) {
             h.touchDown(Vec2(90, 90));
             h.touchMove(Vec2(300, 300));
             h.touchMove(Vec2(110, 110));
             h.touchUp(Vec2(110, 110));
         },
         {B, M, M, E}},
        {"taken away", [](engine::Harness& h) {
             h.touchDown(Vec2(100, 100));
             h.touchCancel(Vec2(100, 100));
         },
         {B, C}},
        {"begins beside it", [](engine::Harness& h) { h.drag(Vec2(130, 100), Vec2(100, 100), 3); }, {}},
    };
    for (const Gesture& g : gestures) {
        events.clear();
        g.play(harness);
        EXPECT_EQ(events, g.want) << g.what;
        // However a gesture ends, the pressed look must not stay behind.
        EXPECT_FALSE(button->isHighlighted()) << g.what;
    }
}

TEST_F(UILayerTest, PressedWhileTheFingerIsOnIt)
{
    harness.touchDown(Vec2(100, 100));
    EXPECT_TRUE(button->isHighlighted());
    harness.touchMove(Vec2(200, 100));
    // The touch still belongs to the button here; only the pressed look goes, and it returns when
    // the finger does.
    EXPECT_FALSE(button->isHighlighted());
    harness.touchMove(Vec2(101, 101));
    EXPECT_TRUE(button->isHighlighted());
    harness.touchUp(Vec2(101, 101));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(UILayerTest, ASwallowingLayerThatGoesFirstHidesTheButton)
{
    Catcher* dialog = Catcher::create(-1, true);
    scene->addChild(dialog, -5);  // drawn under the UI, but its priority goes first
    harness.tap(Vec2(100, 100));
    EXPECT_TRUE(events.empty());
    // Shows that the touch did arrive and was taken by the catcher, not lost on the way.
    EXPECT_EQ(dialog->began, 1);
}

TEST_F(UILayerTest, AtEqualPriorityTheOneDrawnOnTopWins)
{
    // A dialog over the screen claims everything at priority 0; its own UI, drawn on it, still works.
    Catcher* dialog = Catcher::create(0, true);
    scene->addChild(dialog, 10);
    UILayer* dialogUi = UILayer::create();
    Button* ok = Button::create("red.png");
    ok->setPosition(300, 300);
    Events okEvents;
    listen(ok, okEvents);
    dialogUi->addWidget(ok);
    // As a child of the dialog its UI is drawn after the dialog itself, which is what puts it
    // first at the same priority.
    dialog->addChild(dialogUi);

    harness.tap(Vec2(300, 300));
    EXPECT_EQ(okEvents, (Events{B, E}));
    EXPECT_EQ(dialog->began, 0);
    harness.tap(Vec2(100, 100));  // the screen's button lies under the dialog
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(dialog->began, 1);
}

TEST_F(UILayerTest, TouchesOffEveryWidgetGoOnToWhatLiesBeneath)
{
    // Priority 10 is asked after the UI layer, so it hears only what the UI leaves.
    Catcher* below = Catcher::create(10, true);
    scene->addChild(below, -1);
    harness.tap(Vec2(500, 400));
    EXPECT_EQ(below->began, 1);
    harness.tap(Vec2(100, 100));
    // Still 1: the button's layer swallowed this tap.
    EXPECT_EQ(below->began, 1);
    EXPECT_EQ(events, (Events{B, E}));
}

TEST_F(UILayerTest, DisabledHiddenOrUntouchableWidgetsAreNotHit)
{
    Catcher* below = Catcher::create(10, true);
    scene->addChild(below, -1);
    Panel* parent = Panel::create();
    // Covers the whole stage from its origin, so the button keeps its place at (100, 100). Taps
    // still pass through to the catcher, so a plain panel takes no touch itself.
    parent->setSize(Size(800, 480));
    // Held across the move, because leaving the old parent drops that parent's reference and could
    // destroy the button before the panel takes it.
    button->retain();
    button->removeFromParent();
    parent->addChild(button);
    button->release();
    layer->addWidget(parent);

    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const std::vector<Case> cases = {
        {"disabled", [&] { button->setEnabled(false); }},
        {"invisible", [&] { button->setVisible(false); }},
        {"touch off", [&] { button->setTouchEnabled(false); }},
        {"parent disabled", [&] { parent->setEnabled(false); }},
        {"parent invisible", [&] { parent->setVisible(false); }},
        {"layer invisible", [&] { layer->setVisible(false); }},
    };
    for (const Case& c : cases) {
        c.spoil();
        events.clear();
        int before = below->began;
        harness.tap(Vec2(100, 100));
        EXPECT_TRUE(events.empty()) << c.what;
        EXPECT_EQ(below->began, before + 1) << c.what << ": the touch goes on beneath";
        // Turns every switch back on, whichever one the case used, so no case leaks into the next.
        // The second tap then proves that the button works again.
        button->setEnabled(true);
        button->setVisible(true);
        button->setTouchEnabled(true);
        parent->setEnabled(true);
        parent->setVisible(true);
        layer->setVisible(true);
        events.clear();
        harness.tap(Vec2(100, 100));
        EXPECT_EQ(events, (Events{B, E})) << c.what << ": restored";
    }
    // Not bright only changes the look.
    button->setBright(false);
    events.clear();
    harness.tap(Vec2(100, 100));
    EXPECT_EQ(events, (Events{B, E}));
}

TEST_F(UILayerTest, TheTopmostOfOverlappingWidgetsGetsTheTouch)
{
    Button* over = Button::create("green.png");
    over->setPosition(110, 100);
    Events overEvents;
    listen(over, overEvents);
    layer->addWidget(over);
    // (105, 100) lies on both buttons; the one added later is drawn on top and takes the touch
    // alone.
    harness.tap(Vec2(105, 100));
    EXPECT_EQ(overEvents, (Events{B, E}));
    EXPECT_TRUE(events.empty());

    button->setZOrder(5);  // now drawn over the other
    overEvents.clear();
    harness.tap(Vec2(105, 100));
    EXPECT_EQ(events, (Events{B, E}));
    EXPECT_TRUE(overEvents.empty());

    // An image that takes no touches lets them through to the button under it.
    ImageView* cover = ImageView::create("blue.png");
    cover->setPosition(100, 100);
    layer->addWidget(cover);
    events.clear();
    harness.tap(Vec2(100, 100));
    EXPECT_EQ(events, (Events{B, E}));
}

TEST_F(UILayerTest, AHandlerMayRemoveItsWidgetOrTurnItsTouchesOff)
{
    // Takes the place of the listener from SetUp. Both write into events, so if both were called,
    // Began would appear twice.
    button->addTouchEventListener([&](Widget* w, TouchEventType t) {
        events.push_back(t);
        // Removing the widget inside its own handler ends its part in the touch: neither the move,
        // the lift nor a Cancelled follows.
        if (t == B) w->removeFromParent();
    });
    harness.touchDown(Vec2(100, 100));
    harness.touchMove(Vec2(101, 100));
    harness.touchUp(Vec2(101, 100));
    EXPECT_EQ(events, (Events{B})) << "a widget taken out of the tree hears no more";

    // The dialogs' handlers switch touches off during their work and back on after.
    Button* other = Button::create("red.png");
    other->setPosition(300, 300);
    Events otherEvents;
    other->addTouchEventListener([&](Widget* w, TouchEventType t) {
        // Off and on again within one call must not lose the touch in progress, so the Ended still
        // arrives.
        w->setTouchEnabled(false);
        otherEvents.push_back(t);
        w->setTouchEnabled(true);
    });
    layer->addWidget(other);
    harness.tap(Vec2(300, 300));
    EXPECT_EQ(otherEvents, (Events{B, E}));
}

TEST_F(UILayerTest, ARotatedTreeIsHitWhereItIsDrawn)
{
    // Turned levels draw their panels rotated by −90°.
    Panel* panel = Panel::create();
    panel->setSize(Size(200, 100));
    panel->setPosition(400, 240);
    panel->setRotation(-90);
    Button* inside = Button::create("red.png");
    inside->setPosition(180, 50);  // near the panel's right end, which turns upwards
    Events insideEvents;
    listen(inside, insideEvents);
    panel->addChild(inside);
    layer->addWidget(panel);
    Vec2 p = uitest::centreOf(inside);
    // The button's (180, 50) in the panel turns a quarter to the left and becomes (−50, 180).
    // Added to the panel's corner at (400, 240), that is (350, 420).
    EXPECT_NEAR(p.x, 350, 0.01);
    EXPECT_NEAR(p.y, 420, 0.01);
    harness.tap(p);
    EXPECT_EQ(insideEvents, (Events{B, E}));
}

TEST_F(UILayerTest, LeavingTheStageCancelsATouchInProgress)
{
    harness.touchDown(Vec2(100, 100));
    // Keeps the layer and its button alive after the scene lets go, so the lift can be sent while
    // both still exist. The release at the end balances it.
    layer->retain();
    layer->removeFromParent();
    // Cancelled comes from the removal itself, with no frame in between, and the later lift adds
    // nothing.
    EXPECT_EQ(events, (Events{B, C}));
    harness.touchUp(Vec2(100, 100));
    EXPECT_EQ(events, (Events{B, C}));
    layer->release();
}

} // namespace
