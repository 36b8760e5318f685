// Widget trees: depth-first lookup and deep clones that share nothing with the original.
#include "tests/engine/ui/UiTestSupport.h"

#include "engine/base/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"

#include <set>

namespace {

using namespace engine::ui;
using engine::Size;
using engine::Vec2;
using uitest::UiTest;

// Every widget of the tree in depth-first order.
void collect(const engine::Node* node, std::vector<const Widget*>& out)
{
    // `node` itself is not added, so callers who want the root put it in the list first. A parent
    // goes in before its children.
    for (engine::Node* child : node->getChildren()) {
        // Nodes that are not widgets are left out of the list but still descended into, since
        // widgets may sit below them.
        if (auto* w = dynamic_cast<const Widget*>(child)) out.push_back(w);
        collect(child, out);
    }
}

TEST_F(UiTest, LookupIsDepthFirstInDrawingOrder)
{
    Panel* root = Panel::create();
    Panel* a = Panel::create();
    Panel* b = Panel::create();
    Label* deepInA = Label::create("a");
    Label* inB = Label::create("b");
    deepInA->setName("Label_x");
    inB->setName("Label_x");
    a->setName("Panel_a");
    // The extra level puts this label deeper than the one in `b`. A breadth-first search would
    // meet inB first, so the test tells the two orders apart.
    Panel* mid = Panel::create();
    mid->addChild(deepInA);
    a->addChild(mid);
    b->addChild(inB);
    // `b` is added first but with the higher z-order, so a search in order of adding would wrongly
    // give inB. The expected path is a, mid, deepInA.
    root->addChild(b, 1);
    root->addChild(a, 0);  // drawn first, so searched first
    EXPECT_EQ(root->findByName("Label_x"), deepInA);
    EXPECT_EQ(root->findByName("Panel_a"), a);
    EXPECT_EQ(a->findByName("Panel_a"), a) << "a widget finds itself";
    EXPECT_EQ(b->findByName("Label_x"), inB);
    EXPECT_EQ(root->findByName("Label_y"), nullptr);
}

TEST_F(UiTest, ACloneHasTheSameTreeMadeOfNewObjects)
{
    Widget* original = UIReader::widgetFromFile("dialog.json");
    ASSERT_NE(original, nullptr) << UIReader::lastError();
    Widget* copy = original->clone();
    ASSERT_NE(copy, nullptr);

    // Both lists begin with their root because collect() leaves out the node it is given.
    std::vector<const Widget*> a{original}, b{copy};
    collect(original, a);
    collect(copy, b);
    // The loop pairs widgets by index, so it needs lists of equal length.
    ASSERT_EQ(a.size(), b.size());
    std::set<const Widget*> originals(a.begin(), a.end());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i]->getName());
        // Looks in the set of all the originals, so a widget shared from anywhere in the tree is
        // caught, not just one at the same index.
        EXPECT_EQ(originals.count(b[i]), 0u) << "a clone shares no widget";
        EXPECT_STREQ(a[i]->getTypeName(), b[i]->getTypeName());
        EXPECT_EQ(a[i]->getName(), b[i]->getName());
        EXPECT_EQ(a[i]->getTag(), b[i]->getTag());
        EXPECT_EQ(a[i]->getPosition(), b[i]->getPosition());
        EXPECT_EQ(a[i]->getContentSize(), b[i]->getContentSize());
        EXPECT_EQ(a[i]->getAnchorPoint(), b[i]->getAnchorPoint());
        EXPECT_EQ(a[i]->getZOrder(), b[i]->getZOrder());
        EXPECT_EQ(a[i]->getColor(), b[i]->getColor());
        EXPECT_EQ(a[i]->isTouchEnabled(), b[i]->isTouchEnabled());
    }
    // The loop compares only what every widget has. Properties of single kinds, such as the scroll
    // area, titles, pictures and the length limit, are checked on chosen widgets.
    auto* list = findWidget<ScrollView>(copy, "ScrollView_list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 160));
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 2u) << "rows live in the clone's own area";
    auto* exit = findWidget<Button>(copy, "Button_exit");
    EXPECT_EQ(exit->getNormalPicture().name, "red.png");
    EXPECT_EQ(exit->getTitleText(), "关");
    EXPECT_FLOAT_EQ(exit->getPressedZoom(), 1.1f);
    EXPECT_EQ(findWidget<TextField>(copy, "TextField_num")->getMaxLength(), 6);
}

TEST_F(UiTest, ChangingACloneLeavesTheOriginalAlone)
{
    Widget* original = UIReader::widgetFromFile("dialog.json");
    ASSERT_NE(original, nullptr);
    Widget* row = findWidgetByName(original, "Panel_item");
    Widget* copy = row->clone();

    // Each edit to the clone has a matching check on the original row below. The label is changed
    // first and removed last, because the removal ends lookup by its name.
    findWidget<Label>(copy, "Label_shuliang")->setText("x99");
    findWidget<Button>(copy, "Button_buy")->setTag(5);
    findWidget<Button>(copy, "Button_buy")->loadTextureNormal("green.png");
    copy->setPosition(10, 20);
    copy->setVisible(false);
    copy->addChild(Label::create("extra"));  // a widget child of the clone only
    copy->findByName("Label_shuliang")->removeFromParent();

    EXPECT_EQ(findWidget<Label>(row, "Label_shuliang")->getStringValue(), "x1");
    EXPECT_EQ(findWidget<Button>(row, "Button_buy")->getTag(), 1);
    // The clone's button now uses a picture file, while the original must still point at its sheet
    // frame.
    EXPECT_EQ(findWidget<Button>(row, "Button_buy")->getNormalPicture().type, TextureResType::Plist);
    EXPECT_EQ(row->getPosition(), Vec2(0, 80));
    EXPECT_TRUE(row->isVisible());
    std::vector<const Widget*> rowWidgets;
    collect(row, rowWidgets);
    // collect() leaves out the row itself, so the two are its label and its button.
    EXPECT_EQ(rowWidgets.size(), 2u) << "the original neither gained the clone's label nor lost its own";
    EXPECT_NE(row->findByName("Label_shuliang"), nullptr);

    // Touch call-backs belong to the original only.
    auto* buy = findWidget<Button>(row, "Button_buy");
    buy->addTouchEventListener([](Widget*, TouchEventType) {});
    // The clone is made after the listener is added, so a missing listener shows that cloning does
    // not copy it.
    EXPECT_FALSE(findWidget<Button>(row->clone(), "Button_buy")->hasTouchEventListener());
}

TEST_F(UiTest, ACloneKeepsStateAndSetSizes)
{
    Button* b = Button::create("red.png", "green.png", "grey.png");
    // The size differs from red.png's 40 by 30, so a clone that measured itself by its picture
    // would be noticed.
    b->setSize(Size(80, 50));
    b->setBright(false);
    b->setEnabled(false);
    b->setOpacity(128);
    b->setRotation(-90);
    b->setScaleX(2);
    auto* c = static_cast<Button*>(b->clone());
    EXPECT_EQ(c->getContentSize(), Size(80, 50)) << "a set size is not replaced by the picture's";
    EXPECT_FALSE(c->isBright());
    EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(c->getOpacity(), 128);
    EXPECT_EQ(c->getRotation(), -90);
    EXPECT_EQ(c->getScaleX(), 2);
    EXPECT_EQ(c->getDisabledPicture().name, "grey.png");

    ImageView* i = ImageView::create("red.png");
    auto* ic = static_cast<ImageView*>(i->clone());
    // Loading into the clone checks two things: it still takes its size from the picture, and the
    // original keeps its own picture and size.
    ic->loadTexture("blue.png");
    EXPECT_EQ(ic->getContentSize(), Size(100, 20)) << "a picture-sized clone follows its new picture";
    EXPECT_EQ(i->getContentSize(), Size(40, 30));
    EXPECT_EQ(i->getPicture().name, "red.png");
}

TEST_F(UiTest, DroppedTreesAndTheirClonesFreeEveryObject)
{
    // The first read fills the picture caches, which keep their textures and frames.
    ASSERT_NE(UIReader::widgetFromFile("dialog.json"), nullptr);
    // A step is run before each of the two counts, so both are taken at the same point, after the
    // frame's work is done.
    harness.step();
    const std::int64_t before = engine::Ref::liveCount();
    {
        UILayer* layer = addLayer();
        Widget* root = UIReader::widgetFromFile("dialog.json");
        ASSERT_NE(root, nullptr);
        layer->addWidget(root);
        layer->addWidget(root->clone());
        auto* exit = findWidget<Button>(root, "Button_exit");
        exit->setPressedZoom(1.2f);
        // green.png is already cached, since the first read used it as this button's pressed
        // picture, so loading it again adds no lasting object to the count.
        exit->loadTextureNormal("green.png");
        // The tap and the drag exercise the press zoom and the scrolling, so objects made for
        // touches are covered by the count as well.
        harness.tap(uitest::centreOf(exit));
        harness.drag(Vec2(300, 150), Vec2(300, 190), 5);  // over the list
        // Both trees hang on this layer, so taking it out of the scene must let go of the original
        // and the clone together.
        layer->removeFromParent();
    }
    harness.step();
    // Equality catches both directions: a higher count means something was kept, a lower one that
    // something was released which existed before the block.
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

} // namespace
