// Keyboard focus: what can be focused, how it moves, what a press does and the outline drawn round it.
#include "tests/engine/ui/UiTestSupport.h"

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"

#include <map>
#include <string>

namespace {

using namespace engine::ui;
using engine::Vec2;
using Move = FocusNavigator::Move;
using uitest::UiTest;

/// A layer that claims every touch, as a modal dialog does, and counts those that reach it.
class Modal : public engine::Layer {
public:
    static Modal* create(int priority)
    {
        auto* m = new Modal();
        m->init();
        m->setTouchPriority(priority);
        m->setSwallowsTouches(true);
        m->setTouchEnabled(true);
        m->autorelease();
        return m;
    }
    bool ccTouchBegan(engine::Touch*) override
    {
        ++began;
        return true;
    }
    bool wouldClaimTouchAt(const Vec2&) const override { return true; }
    int began = 0;
};

struct FocusNavigatorTest : UiTest {
    FocusNavigator focus;
    std::map<std::string, int> pressed;

    // A 40 × 30 button centred at (x, y) that counts the presses that end on it.
    Button* button(UILayer* layer, const std::string& name, float x, float y)
    {
        Button* b = Button::create("red.png");
        b->setName(name);
        b->setPosition(x, y);
        b->addTouchEventListener([this, name](Widget*, TouchEventType type) {
            if (type == TouchEventType::Ended) ++pressed[name];
        });
        layer->addWidget(b);
        return b;
    }
    std::vector<std::string> focusableNames() const
    {
        std::vector<std::string> names;
        for (Widget* w : FocusNavigator::focusableWidgets()) names.push_back(w->getName());
        return names;
    }
    std::string focusedName() const { return focus.focused() ? focus.focused()->getName() : "none"; }
};

using Names = std::vector<std::string>;

TEST_F(FocusNavigatorTest, OnlyWhatAFingerCouldPressIsFocusable)
{
    UILayer* hub = addLayer();
    button(hub, "start", 400, 100);
    button(hub, "settings", 700, 400);
    Button* hidden = button(hub, "hidden", 100, 400);
    hidden->setVisible(false);
    Button* disabled = button(hub, "disabled", 200, 400);
    disabled->setEnabled(false);
    button(hub, "offscreen", 1200, 200);
    Button* untouchable = button(hub, "untouchable", 300, 400);
    untouchable->setTouchEnabled(false);
    // A picture without a call-back is no button.
    ImageView* picture = ImageView::create("red.png");
    picture->setName("picture");
    picture->setTouchEnabled(true);
    picture->setPosition(Vec2(500, 300));
    hub->addWidget(picture);
    // Covered by another widget at its centre: a touch there presses the cover.
    button(hub, "covered", 600, 100);
    button(hub, "cover", 605, 100);
    EXPECT_EQ(focusableNames(), (Names{"settings", "start", "cover"}));

    // A modal dialog over the hub: its buttons alone, though the hub's are still shown.
    Modal* dialog = Modal::create(0);
    scene->addChild(dialog, 10);
    UILayer* content = UILayer::create();
    dialog->addChild(content);
    button(content, "ok", 300, 200);
    button(content, "cancel", 500, 200);
    EXPECT_EQ(focusableNames(), (Names{"ok", "cancel"}));
    // A layer of lower priority number goes first even when drawn under the dialog.
    UILayer* first = addLayer(-5);
    button(first, "urgent", 100, 100);
    EXPECT_EQ(focusableNames(), (Names{"ok", "cancel", "urgent"}));
    dialog->removeFromParentAndCleanup(true);
    first->removeFromParentAndCleanup(true);
    EXPECT_EQ(focusableNames(), (Names{"settings", "start", "cover"}));
}

// A list 100 points high over an area of 300 with a row at the top, the middle and the bottom.
TEST_F(FocusNavigatorTest, RowsScrolledOutOfTheirListAreFocusedByScrollingThemIn)
{
    UILayer* layer = addLayer();
    ScrollView* list = ScrollView::create();
    list->setSize(engine::Size(200, 100));
    list->setInnerContainerSize(engine::Size(200, 300));
    list->setPosition(Vec2(100, 100));
    list->setClippingEnabled(true);
    layer->addWidget(list);
    for (auto [name, y] : {std::pair{"top", 250.0f}, std::pair{"middle", 150.0f}, std::pair{"bottom", 50.0f}}) {
        Button* b = Button::create("red.png");
        b->setName(name);
        b->setPosition(Vec2(100, y));
        b->addTouchEventListener([this, n = std::string(name)](Widget*, TouchEventType type) {
            if (type == TouchEventType::Ended) ++pressed[n];
        });
        list->addChild(b);
    }
    list->jumpToTop();
    auto shownInList = [&](const char* name) {
        Widget* w = list->findByName(name);
        if (!w) return false;
        Vec2 c = uitest::centreOf(w);
        return !w->isClippedOut(c) && layer->widgetAt(c) == w;
    };
    ASSERT_TRUE(shownInList("top"));
    ASSERT_FALSE(shownInList("bottom"));
    EXPECT_EQ(focusableNames(), (Names{"top", "middle", "bottom"}));

    ASSERT_TRUE(focus.move(Move::Down));
    EXPECT_EQ(focusedName(), "top");
    ASSERT_TRUE(focus.move(Move::Down));
    ASSERT_TRUE(focus.move(Move::Down));
    EXPECT_EQ(focusedName(), "bottom");
    EXPECT_TRUE(shownInList("bottom")) << "the list scrolled the row in";
    EXPECT_FALSE(shownInList("top"));
    ASSERT_TRUE(focus.press());
    EXPECT_EQ(pressed["bottom"], 1);
    ASSERT_TRUE(focus.move(Move::Up));
    ASSERT_TRUE(focus.move(Move::Up));
    EXPECT_TRUE(shownInList("top"));

    // Under a dialog the list's rows are out of reach, shown or not.
    Modal* dialog = Modal::create(0);
    scene->addChild(dialog, 10);
    EXPECT_TRUE(focusableNames().empty());
}

// Six buttons in two rows of three:   a b c
//                                     d e f
TEST_F(FocusNavigatorTest, ArrowsGoToTheNearestAheadAndTabWalksInReadingOrder)
{
    UILayer* layer = addLayer();
    button(layer, "a", 200, 300);
    button(layer, "b", 400, 300);
    button(layer, "c", 600, 300);
    button(layer, "d", 200, 150);
    button(layer, "e", 420, 140);
    button(layer, "f", 600, 150);
    EXPECT_EQ(focusableNames(), (Names{"a", "b", "c", "d", "e", "f"}));

    struct Case {
        std::vector<Move> moves;
        const char* lands;
    };
    const Case cases[] = {
        {{Move::Right}, "a"},  // the first move only focuses the first
        {{Move::Right, Move::Right}, "b"},
        {{Move::Right, Move::Down}, "d"},
        {{Move::Right, Move::Right, Move::Down}, "e"},
        {{Move::Right, Move::Right, Move::Right, Move::Down}, "f"},
        {{Move::Right, Move::Down, Move::Right, Move::Right}, "f"},
        {{Move::Right, Move::Down, Move::Up}, "a"},
        {{Move::Right, Move::Left}, "a"},  // nothing further left: it stays
        {{Move::Right, Move::Up}, "a"},
        {{Move::Right, Move::Next, Move::Next, Move::Next}, "d"},
        {{Move::Right, Move::Previous}, "f"},  // wraps round
        {{Move::Right, Move::Previous, Move::Next}, "a"},
    };
    for (const Case& c : cases) {
        focus.clear();
        for (Move m : c.moves) EXPECT_TRUE(focus.move(m));
        EXPECT_EQ(focusedName(), c.lands) << "after " << c.moves.size() << " moves";
    }
}

TEST_F(FocusNavigatorTest, APressIsATouchThroughTheDispatchAndFocusFollowsTheTopDialog)
{
    UILayer* hub = addLayer();
    button(hub, "start", 400, 100);
    EXPECT_FALSE(focus.press()) << "nothing focused yet";
    ASSERT_TRUE(focus.move(Move::Next));
    EXPECT_TRUE(focus.press());
    EXPECT_EQ(pressed["start"], 1);

    // A dialog opens: the hub's button is no longer reachable, so focus moves into the dialog.
    Modal* dialog = Modal::create(0);
    scene->addChild(dialog, 10);
    UILayer* content = UILayer::create();
    dialog->addChild(content);
    button(content, "close", 600, 400);
    button(content, "ok", 400, 200);
    EXPECT_EQ(focus.refresh(), content->getWidgetByName("close"));
    ASSERT_TRUE(focus.move(Move::Down));
    EXPECT_EQ(focusedName(), "ok");
    // Held down, the button shows pressed and has not fired; lifted, it fires once.
    ASSERT_TRUE(focus.pressDown());
    EXPECT_TRUE(content->getWidgetByName("ok")->isHighlighted());
    EXPECT_EQ(pressed["ok"], 0);
    focus.pressUp();
    focus.pressUp();
    EXPECT_EQ(pressed["ok"], 1);
    EXPECT_EQ(pressed["start"], 1);
    EXPECT_EQ(dialog->began, 0) << "the dialog's widgets took the touch before the dialog";

    // The widget goes away between the down and the up: the up reaches no one and nothing breaks.
    ASSERT_TRUE(focus.pressDown());
    content->clear();
    focus.pressUp();
    EXPECT_EQ(pressed["ok"], 1);
    EXPECT_EQ(focus.refresh(), nullptr) << "the dialog claims everything and has no buttons left";
    EXPECT_FALSE(focus.move(Move::Next));
    // Nothing to focus, but a tap anywhere is taken (a page to turn): the press lands mid-screen.
    EXPECT_TRUE(focus.press());
    EXPECT_EQ(dialog->began, 1);
    dialog->removeFromParentAndCleanup(true);
    EXPECT_EQ(focus.refresh(), hub->getWidgetByName("start"));
    // With nothing at all to focus or to take a tap, a press is nothing.
    hub->removeFromParentAndCleanup(true);
    EXPECT_EQ(focus.refresh(), nullptr);
    EXPECT_FALSE(focus.press());
}

TEST_F(FocusNavigatorTest, TheOutlineIsDrawnRoundTheFocusedButtonOnlyWhenShown)
{
    UILayer* layer = addLayer();
    button(layer, "a", 400, 240);  // x 380–420, y 225–255
    button(layer, "b", 100, 100);
    int overlay = engine::Director::getInstance()->addOverlay(
        [this](engine::Renderer& r, const engine::AffineTransform& screen) { focus.drawOutline(r, screen); });
    auto render = [](engine::SdlRenderer& r) {
        r.beginFrame(engine::Color4B(0, 0, 0, 255));
        engine::Director::getInstance()->drawScene(r);
        r.flush();
    };
    auto renderer = engine::SdlRenderer::createOffscreen(800, 480);
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(focus.move(Move::Next));
    ASSERT_EQ(focusedName(), "a");
    // The yellow band lies 3 to 7 points outside the box; pixels are points here (y down).
    auto yellow = [&](int x, int y) {
        engine::Color4B c = renderer->readPixel(x, 480 - y);
        return c.r > 200 && c.g > 180 && c.b < 100;
    };
    render(*renderer);
    EXPECT_FALSE(yellow(375, 240)) << "hidden until shown";
    focus.setShown(true);
    render(*renderer);
    for (auto [x, y] : {std::pair{375, 240}, std::pair{425, 240}, std::pair{400, 220}, std::pair{400, 260}})
        EXPECT_TRUE(yellow(x, y)) << x << "," << y;
    EXPECT_FALSE(yellow(400, 240)) << "the button itself is not covered";
    EXPECT_FALSE(yellow(95, 100)) << "nor the other button";
    engine::Director::getInstance()->removeOverlay(overlay);
}

} // namespace
