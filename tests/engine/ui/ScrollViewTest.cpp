// Scroll views: dragging within the ends, springing back, taking drags over from rows, layout.
#include "tests/engine/ui/UiTestSupport.h"

#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"

namespace {

using namespace engine::ui;
using engine::Size;
using engine::Vec2;
using engine::Rect;
using uitest::UiTest;

// Drives a scroll view with scripted fingers and reads back where its inner area ends up. Each
// test starts from the view that SetUp builds, sends touches through the harness or calls the
// list's own scroll methods, then checks the area's position. Scroll callbacks land in one shared
// vector, which saw() searches. A finger's move shifts the area at once, while flings,
// spring-backs and timed scrolls need frames, so a test has to step the harness before it checks
// where they end.
struct ScrollViewTest : UiTest {
    UILayer* layer = nullptr;
    ScrollView* list = nullptr;
    std::vector<ScrollEvent> scrollEvents;

    // A 300 × 100 view at (100, 100) on a 300 × 400 area: the area's y runs from −300 (top in
    // view) to 0 (bottom in view).
    void SetUp() override
    {
        UiTest::SetUp();
        layer = addLayer();
        list = ScrollView::create();
        list->setSize(Size(300, 100));
        list->setPosition(100, 100);
        list->setInnerContainerSize(Size(300, 400));
        list->setScrollCallback([this](ScrollView*, ScrollEvent e) { scrollEvents.push_back(e); });
        layer->addWidget(list);
    }
    float innerY() const { return list->getInnerContainer()->getPositionY(); }
    // Sets no position: the row lands where the list's layout type puts it, so callers choose the
    // layout first. The list holds the panel, and the caller's plain pointer is good only while
    // the row exists.
    Panel* row(float height)
    {
        Panel* p = Panel::create();
        p->setSize(Size(300, height));
        list->addChild(p);
        return p;
    }
    /// A drag that rests before lifting, so nothing is flung.
    void dragAndHold(const Vec2& from, const Vec2& to, int frames)
    {
        harness.touchDown(from);
        harness.step();
        for (int i = 1; i <= frames; ++i) {
            // Even steps whose last fraction is exactly 1, so the finger ends on the target: y 150
            // to 180 in 5 frames goes 156, 162, 168, 174, 180.
            harness.touchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            harness.step();
        }
        // Still frames let the finger's speed die away. Lifting straight after the last move would
        // fling the area on from the position the callers check.
        harness.step(10);
        harness.touchUp(to);
        harness.step();
    }
    // Tells whether the event came at any time since SetUp. The vector is not cleared between the
    // steps of a test, so this shows neither order nor count.
    bool saw(ScrollEvent e) const { return std::find(scrollEvents.begin(), scrollEvents.end(), e) != scrollEvents.end(); }
};

TEST_F(ScrollViewTest, DraggingMovesTheAreaAndStopsAtTheEnds)
{
    ASSERT_EQ(innerY(), -300) << "starts at the top";
    // The area's y follows the finger one to one from −300 and is held at the ends: 30 gives −270,
    // −50 would give −350 and stays at −300, 299 stops one short at −1, and 600 would give 300 and
    // stays at 0.
    struct Case {
        float dy;
        float want;
    };
    // Each drag starts from the top.
    const std::vector<Case> cases = {{30, -270}, {-50, -300}, {299, -1}, {600, 0}};
    for (const Case& c : cases) {
        list->jumpToTop();
        dragAndHold(Vec2(250, 150), Vec2(250, 150 + c.dy), 5);
        EXPECT_FLOAT_EQ(innerY(), c.want) << "drag by " << c.dy;
        EXPECT_GE(innerY(), -300);
        EXPECT_LE(innerY(), 0);
    }
    EXPECT_TRUE(saw(ScrollEvent::Scrolling));
    EXPECT_TRUE(saw(ScrollEvent::ScrollToBottom));
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getPositionX(), 0) << "a vertical list never moves sideways";
}

TEST_F(ScrollViewTest, WithBounceADragPullsPastTheEndAndTheAreaSpringsBack)
{
    list->setBounceEnabled(true);
    list->jumpToBottom();
    harness.touchDown(Vec2(250, 150));
    harness.touchMove(Vec2(250, 250));
    EXPECT_GT(innerY(), 0) << "pulled past the bottom";
    // The finger moved 100 points, so half its pace is 50, and half of the 100-high view is 50 as
    // well: one bound covers both limits.
    EXPECT_LE(innerY(), 50) << "at half the finger's pace, at most half a view";
    harness.touchUp(Vec2(250, 250));
    // No frame has run since the lift, so the touch's end itself must start the spring-back.
    EXPECT_TRUE(list->isAutoScrolling());
    harness.stepSeconds(ScrollView::kBounceBackTime + 0.1f);
    EXPECT_FLOAT_EQ(innerY(), 0);
    EXPECT_FALSE(list->isAutoScrolling());
    EXPECT_TRUE(saw(ScrollEvent::BounceBottom));

    // A tap on a row while the area springs back must not leave it stuck past the end.
    list->setLayoutType(LayoutType::Horizontal);
    Button* wide = Button::create("red.png");
    // As large as the whole area, so the drag and the tap below begin on the button and not on the
    // bare list.
    wide->setSize(Size(300, 400));
    list->addChild(wide);
    harness.drag(Vec2(250, 150), Vec2(250, 250), 4);
    // Two frames are enough to start the spring-back but not to finish it; the assertion that
    // follows makes sure the tap really interrupts it.
    harness.step(2);
    ASSERT_GT(innerY(), 0);
    harness.tap(Vec2(250, 150));
    harness.stepSeconds(ScrollView::kBounceBackTime + 0.1f);
    EXPECT_FLOAT_EQ(innerY(), 0);
}

TEST_F(ScrollViewTest, AQuickSwipeFlingsTheAreaOnUntilItSlowsToAStop)
{
    struct Case {
        bool bounce;
        float dy;
    };
    for (const Case& c : {Case{false, 60}, Case{true, 60}, Case{false, 200}, Case{true, 200}}) {
        list->setBounceEnabled(c.bounce);
        list->jumpToTop();
        // The finger may leave the view, which ends at y 200: the longer swipe lifts at 310 and
        // still counts.
        harness.drag(Vec2(250, 110), Vec2(250, 110 + c.dy), 4);  // let go while moving
        const float released = innerY();
        EXPECT_TRUE(list->isAutoScrolling());
        // Three seconds must cover the whole fling and, with bounce on, the return from past the
        // end.
        harness.stepSeconds(3);
        EXPECT_FALSE(list->isAutoScrolling());
        EXPECT_GT(innerY(), released) << "carried on the way it was going";
        EXPECT_GE(innerY(), -300);
        EXPECT_LE(innerY(), 0) << "at rest within the ends, bounce " << c.bounce;
        // The hard swipe has already brought the area to about −100 when it lifts, so what is left
        // of the fling must reach 0. Where the 60-point swipe comes to rest is left open.
        if (c.dy == 200) {
            EXPECT_FLOAT_EQ(innerY(), 0) << "a hard swipe runs to the end";
        }
    }
    // A touch catches a flung area where it is.
    list->jumpToTop();
    harness.drag(Vec2(250, 110), Vec2(250, 170), 4);
    harness.step(3);
    harness.touchDown(Vec2(250, 150));
    // Read after the finger lands, so the 20 frames that follow must not move the area at all,
    // though the fling had time left to run.
    const float caught = innerY();
    harness.step(20);
    EXPECT_FLOAT_EQ(innerY(), caught);
    harness.touchUp(Vec2(250, 150));
}

TEST_F(ScrollViewTest, ADragThatStartsOnARowButtonScrollsAndCancelsTheButton)
{
    list->setLayoutType(LayoutType::Vertical);
    Panel* first = row(100);
    Button* buy = Button::create("red.png");
    buy->setPosition(250, 50);
    first->addChild(buy);
    std::vector<TouchEventType> events;
    buy->addTouchEventListener([&](Widget*, TouchEventType t) { events.push_back(t); });
    // The view's y 100, the area's −300, the row's 300 and the button's 50 add up to y 150; x is
    // 100 + 250 = 350.
    Vec2 onBuy = uitest::centreOf(buy);
    ASSERT_TRUE(Rect(100, 100, 300, 100).containsPoint(onBuy)) << "the first row shows at the top";

    // A small wobble is still a tap.
    harness.touchDown(onBuy);
    // Two points short of the threshold, so the list must not take the touch over and the button
    // still gets its Ended.
    harness.touchMove(onBuy + Vec2(0, ScrollView::kDragThreshold - 2));
    harness.touchUp(onBuy + Vec2(0, ScrollView::kDragThreshold - 2));
    EXPECT_EQ(events, (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Moved,
                                                   TouchEventType::Ended}));
    EXPECT_FLOAT_EQ(innerY(), -300);

    events.clear();
    dragAndHold(onBuy, onBuy + Vec2(0, 60), 6);
    // front() and back() below need at least one element. The number of Moved events is left open,
    // as it depends on when the list takes over.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), TouchEventType::Began);
    EXPECT_EQ(events.back(), TouchEventType::Cancelled);
    EXPECT_EQ(std::count(events.begin(), events.end(), TouchEventType::Ended), 0);
    EXPECT_FLOAT_EQ(innerY(), -240) << "the area followed the whole drag";
}

TEST_F(ScrollViewTest, OnlyTheFirstFingerScrolls)
{
    harness.touchDown(Vec2(200, 150), 0);
    harness.touchMove(Vec2(200, 170), 0);
    harness.touchDown(Vec2(300, 120), 1);
    harness.touchMove(Vec2(300, 190), 1);  // a second finger moving further
    // The first finger moved 20, from 150 to 170, so −300 becomes −280. The second finger's 70
    // points must add nothing.
    EXPECT_FLOAT_EQ(innerY(), -280);
    harness.touchMove(Vec2(200, 180), 0);
    EXPECT_FLOAT_EQ(innerY(), -270);
    harness.touchUp(Vec2(300, 190), 1);
    harness.touchMove(Vec2(200, 190), 0);
    EXPECT_FLOAT_EQ(innerY(), -260) << "the first finger still steers after the second lifts";
    harness.step(10);
    harness.touchUp(Vec2(200, 190), 0);
}

TEST_F(ScrollViewTest, AListStillScrollsAfterARowVanishedUnderTheFinger)
{
    list->setLayoutType(LayoutType::Vertical);
    Panel* first = row(100);
    Button* buy = Button::create("red.png");
    buy->setPosition(250, 50);
    first->addChild(buy);
    // The game rebuilds its list from a row's handler.
    buy->addTouchEventListener([&](Widget*, TouchEventType t) {
        // Destroys the touched button and its row in the middle of the touch, so neither pointer
        // may be used after the drag begins.
        if (t == TouchEventType::Began) list->getInnerContainer()->removeAllChildrenWithCleanup(true);
    });
    // Worked out before the drag, while the button is still in the tree.
    const Vec2 onBuy = uitest::centreOf(buy);
    dragAndHold(onBuy, onBuy + Vec2(0, 40), 4);
    EXPECT_FLOAT_EQ(innerY(), -300) << "the touch went with the row";
    // A fresh touch on the now empty area must scroll: −300 + 40 = −260. A list still waiting for
    // the lost touch to end would ignore it.
    dragAndHold(Vec2(250, 150), Vec2(250, 190), 4);
    EXPECT_FLOAT_EQ(innerY(), -260);
}

TEST_F(ScrollViewTest, RowsScrolledOutOfViewCannotBeTouched)
{
    list->setLayoutType(LayoutType::Vertical);
    Panel* first = row(100);
    row(100);
    Button* buy = Button::create("red.png");
    buy->setPosition(250, 50);
    first->addChild(buy);
    int touches = 0;
    buy->addTouchEventListener([&](Widget*, TouchEventType) { ++touches; });
    list->jumpToBottom();  // the first row is now above the view
    // With the area at 0 the button's centre is at 100 + 300 + 50 = 450, far above the view's top
    // at 200. It still has a place on the stage, so only the view's box keeps the touch from it.
    Vec2 p = uitest::centreOf(buy);
    EXPECT_GT(p.y, 200);
    EXPECT_EQ(layer->widgetAt(p), nullptr);
    harness.tap(p);
    EXPECT_EQ(touches, 0);
}

TEST_F(ScrollViewTest, HorizontalListsMoveSideways)
{
    list->setDirection(ScrollDirection::Horizontal);
    // 900 wide in a 300-wide view lets x run from 0 down to −600. The drags of −200, −300 and −250
    // give −200, −500 and then −750, held at −600. The 20 points of upward drift in the first one
    // are ignored.
    list->setInnerContainerSize(Size(900, 100));
    list->jumpToLeft();
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getPositionX(), 0);
    dragAndHold(Vec2(300, 150), Vec2(100, 170), 4);
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getPositionX(), -200);
    EXPECT_FLOAT_EQ(innerY(), 0);
    dragAndHold(Vec2(300, 150), Vec2(0, 150), 4);
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getPositionX(), -500);
    dragAndHold(Vec2(300, 150), Vec2(50, 150), 4);
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getPositionX(), -600) << "the right end";
    EXPECT_TRUE(saw(ScrollEvent::ScrollToRight));
    EXPECT_FLOAT_EQ(list->getScrolledPercentHorizontal(), 100);
}

TEST_F(ScrollViewTest, ScrollingToPlacesOverTimeAndAtOnce)
{
    list->scrollToBottom(0.5f);
    // Halfway through the time only "somewhere between the ends" is checked, which leaves the
    // speed curve free. The next 0.3 s pass the 0.5 s mark.
    harness.stepSeconds(0.25f);
    EXPECT_GT(innerY(), -300);
    EXPECT_LT(innerY(), 0);
    harness.stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(innerY(), 0);
    EXPECT_TRUE(saw(ScrollEvent::ScrollToBottom));

    // Percent counts from the top: 0 is −300 and 100 is 0, so 50 is −150.
    list->jumpToPercentVertical(50);
    EXPECT_FLOAT_EQ(innerY(), -150);
    EXPECT_FLOAT_EQ(list->getScrolledPercentVertical(), 50);
    list->jumpToPercentVertical(250);
    EXPECT_FLOAT_EQ(innerY(), 0) << "percent is clamped";
    list->jumpToTop();
    EXPECT_FLOAT_EQ(innerY(), -300);
    // A touch stops scrolling under way.
    list->scrollToBottom(1.0f);
    harness.step(2);
    harness.touchDown(Vec2(250, 150));
    float held = innerY();
    harness.step(30);
    EXPECT_FLOAT_EQ(innerY(), held);
    harness.touchUp(Vec2(250, 150));
}

TEST_F(ScrollViewTest, LinearLayoutsStackRowsAndTheAreaKeepsItsTop)
{
    list->setLayoutType(LayoutType::Vertical);
    Panel* a = row(100);
    Panel* b = row(150);
    // Positions count up from the area's bottom: 400 − 100 = 300 for the first row, then 300 − 150
    // = 150 for the second.
    EXPECT_EQ(a->getPosition(), Vec2(0, 300));
    EXPECT_EQ(b->getPosition(), Vec2(0, 150));
    // A list sizes its area to its rows: the rows move up with the area's top.
    list->setInnerContainerSize(Size(300, 250));
    EXPECT_EQ(a->getPosition(), Vec2(0, 150));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    // The view's height less the area's, 100 − 250, is the y that keeps the tops level.
    EXPECT_FLOAT_EQ(innerY(), -150) << "still showing the top";
    // An area smaller than the view is the view's size.
    list->setInnerContainerSize(Size(100, 20));
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 100));
    EXPECT_FLOAT_EQ(innerY(), 0);

    list->setLayoutType(LayoutType::Horizontal);
    list->setInnerContainerSize(Size(600, 100));
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
    // The second row is 150 high in a 100-high area, so lining up the tops puts its bottom at 100
    // − 150 = −50.
    EXPECT_EQ(b->getPosition(), Vec2(300, -50)) << "tops aligned";
}

} // namespace
