// Widget lookup by name and type, click handlers, and one-direction lists.
#include "Classes/Menus/MyScrollView.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine::ui;

const char* const kFile = VIEW_TEST_DATA "/lists.json";

/// A screen with click and scroll handlers, as the game's screens have.
struct Screen : engine::Ref {
    void onClick(Widget* sender, TouchEventType type)
    {
        // A tap goes through more than one touch phase; recording just the end gives one entry a
        // tap, which the size check on clicked relies on.
        if (type == TouchEventType::Ended) clicked.push_back(sender->getName());
    }
    void onScroll(ScrollView*, ScrollEvent) { ++scrolled; }
    std::vector<std::string> clicked;
    int scrolled = 0;
};

struct WidgetHelperTest : ::testing::Test {
    engine::Harness harness;
    engine::Scene* scene = nullptr;
    UILayer* group = nullptr;
    engine::RefPtr<Screen> screen{new Screen()};
    void SetUp() override
    {
        // Gives up the reference that came with new, so that the RefPtr is left as the one owner
        // and the screen goes with the fixture.
        screen->release();
        scene = engine::Scene::create();
        harness.runScene(scene);
        group = CWidgetHelper::LoadUIFromJson(kFile);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use group
        // without checking it.
        ASSERT_NE(group, nullptr);
        scene->addChild(group);
    }
};

TEST_F(WidgetHelperTest, LookupsReturnTheWidgetOnlyForItsOwnType)
{
    // These two finds show that both names are in the file, so the nulls below for the same names
    // come from the wrong type and not from a missing widget.
    EXPECT_NE(CWidgetHelper::LoadLabel(group, "Label_title"), nullptr);
    EXPECT_NE(CWidgetHelper::LoadImageview(screen.get(), group, "ImageView_icon"), nullptr);
    EXPECT_EQ(CWidgetHelper::LoadLabel(group, "ImageView_icon"), nullptr);
    EXPECT_EQ(CWidgetHelper::LoadPanel(screen.get(), group, "Label_title"), nullptr);
    EXPECT_EQ(CWidgetHelper::LoadLabelAtlas(group, "Label_title"), nullptr);
    EXPECT_EQ(CWidgetHelper::LoadLoadingBar(group, "Panel_ok"), nullptr);
    EXPECT_NE(CWidgetHelper::LoadScrollView(screen.get(), group, "ScrollView_paihang"), nullptr);
}

TEST_F(WidgetHelperTest, HandlerIsRegisteredOnlyOnAWidgetThatExists)
{
    EXPECT_EQ(CWidgetHelper::LoadWidget(screen.get(), group, "Button_missing", toucheventselector(Screen::onClick)),
              nullptr);
    Widget* ok = CWidgetHelper::LoadWidget(screen.get(), group, "Panel_ok", toucheventselector(Screen::onClick));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isTouchEnabled());
    // The point has to fall on Panel_ok as lists.json places it; moving the panel there means
    // moving the tap.
    harness.tap(engine::Vec2(600, 40));
    EXPECT_EQ(screen->clicked, (std::vector<std::string>{"Panel_ok"}));
    harness.tap(engine::Vec2(5, 5));  // nothing there
    EXPECT_EQ(screen->clicked.size(), 1u);
}

TEST_F(WidgetHelperTest, UnreadableFileGivesAnEmptyGroup)
{
    UILayer* empty = CWidgetHelper::LoadUIFromJson(VIEW_TEST_DATA "/no-such-file.json");
    ASSERT_NE(empty, nullptr);
    // The group is a real object with nothing in it, so a lookup gives null just as for an unknown
    // name.
    EXPECT_EQ(CWidgetHelper::LoadLabel(empty, "Label_title"), nullptr);
}

TEST_F(WidgetHelperTest, ListsSizeTheirAreaToTheirItems)
{
    ScrollView* vertical = CWidgetHelper::LoadScrollView(screen.get(), group, "ScrollView_paihang");
    // The second argument picks the direction: with 0 the item heights add up, with 1 the widths.
    MyScrollView* rows = MyScrollView::create(vertical, 0);
    for (int i = 0; i < 3; ++i) {
        Widget* row = Widget::create();
        row->setContentSize(engine::Size(300, 100));
        rows->additem(row);
    }
    // Three rows of 100 add up to 300 along the list, while across it the width stays 300 and does
    // not grow to 900.
    EXPECT_EQ(vertical->getInnerContainerSize().height, 300);
    EXPECT_EQ(vertical->getInnerContainerSize().width, 300);

    ScrollView* horizontal = CWidgetHelper::LoadScrollView(screen.get(), group, "ScrollView_shop");
    MyScrollView* cards = MyScrollView::create(horizontal, 1);
    Widget* card = Widget::create();
    card->setContentSize(engine::Size(400, 120));
    cards->additem(card);
    // A side smaller than the view counts as the view's.
    EXPECT_EQ(horizontal->getInnerContainerSize().width, 500);
    Widget* second = Widget::create();
    second->setContentSize(engine::Size(400, 120));
    cards->additem(second);
    // 2 * 400 = 800 is now wider than the view's 500, so the sum counts.
    EXPECT_EQ(horizontal->getInnerContainerSize().width, 800);
    EXPECT_EQ(horizontal->getDirection(), ScrollDirection::Horizontal);
    EXPECT_TRUE(horizontal->isBounceEnabled());
}

TEST_F(WidgetHelperTest, ListLivesAsLongAsItsScrollView)
{
    // Taken after SetUp, so the fixture's objects are in both counts.
    auto before = engine::Ref::liveCount();
    {
        engine::RefPtr<ScrollView> view(ScrollView::create());
        MyScrollView* list = MyScrollView::create(view.get(), 0);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getScrollView(), view.get());
        // Empties the pool while the view still lives, so that from here on the end of the scope
        // has to free view and list together.
        engine::AutoreleasePool::current().drain();
    }
    // Lets go of anything the teardown itself put in the pool before counting.
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

} // namespace
