// Reading UI files: the tree and its properties, typed lookup, and broken files.
#include "tests/engine/ui/UiTestSupport.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"

#include <functional>

namespace {

using namespace engine::ui;
using engine::Size;
using engine::Vec2;
using uitest::UiTest;

// Reads dialog.json afresh before each test built on this fixture and hands the tree to the test
// as `root`. Those tests check the tree's shape, the properties of its widgets, typed lookup and
// lookup through a layer. The remaining tests use UiTest directly and mostly read JSON text
// through widgetFromString. Either way of reading returns null for a file it rejects and leaves
// the reason in UIReader::lastError(). Missing pictures and sheets do not stop a read: they only
// reach the log, which the base fixture collects in logLines.
struct UIReaderTest : UiTest {
    Widget* root = nullptr;
    void SetUp() override
    {
        // The base set-up must run first: it puts the data folder at the front of the search
        // paths, so the bare name dialog.json is found, and it installs the log sink, so lines
        // written during the read are captured.
        UiTest::SetUp();
        root = UIReader::widgetFromFile("dialog.json");
        // A fatal failure in SetUp keeps the test body from running, so the tests use `root`
        // without checking it again.
        ASSERT_NE(root, nullptr) << UIReader::lastError();
    }
};

TEST_F(UIReaderTest, ReadsTheWholeTreeWithEveryPictureFound)
{
    EXPECT_EQ(root->getName(), "Panel_root");
    EXPECT_STREQ(root->getTypeName(), "panel");
    EXPECT_EQ(root->getContentSize(), Size(800, 480));
    // Missing pictures are logged rather than failing the read, so an empty log is what shows that
    // they were all found. The message after << is evaluated only when the check fails, that is
    // when there is a line, so front() is not called on an empty vector.
    EXPECT_TRUE(logLines.empty()) << logLines.front();

    // Nested several levels down, and inside the scroll view's area.
    auto* exit = findWidget<Button>(root, "Button_exit");
    // ASSERT rather than EXPECT, because the lines after it dereference the pointer.
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->getTag(), 7);
    EXPECT_EQ(exit->getParent()->getName(), "ImageView_beijing");
    auto* buy = findWidget<Button>(root, "Button_buy");
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->getTag(), 1) << "depth-first in file order finds the first row's button";
    EXPECT_EQ(buy->getContentSize(), Size(32, 32)) << "a sheet frame's size";
    // Two widgets are named Button_buy, tagged 1 and 2. A search by name from the root stops at
    // the first, so the second is reached by its tag.
    EXPECT_EQ(root->findByTag(2)->getName(), "Button_buy");
}

TEST_F(UIReaderTest, PropertiesOfEveryKind)
{
    auto* bg = findWidget<ImageView>(root, "ImageView_beijing");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getContentSize(), Size(400, 300)) << "an explicit size wins over the picture's";
    EXPECT_EQ(bg->getPosition(), Vec2(400, 240));
    EXPECT_EQ(bg->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(bg->isScale9Enabled());

    auto* text = findWidget<Label>(root, "Label_xinxi");
    ASSERT_NE(text, nullptr);
    // The trailing space belongs to the text: the reader must not trim strings.
    EXPECT_EQ(text->getStringValue(), "金币不足 ");
    EXPECT_EQ(text->getFontSize(), 24);
    EXPECT_EQ(text->getTextHorizontalAlignment(), engine::TextAlignment::Center);
    EXPECT_EQ(text->getContentSize(), Size(300, 40));
    EXPECT_EQ(text->getColor(), engine::Color3B(80, 40, 0));

    auto* digits = findWidget<LabelAtlas>(root, "LabelAtlas_num");
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getStringValue(), "1234");
    // The size follows the string: four digits in cells of 8 by 12 make 4 × 8 = 32 across and 12
    // high.
    EXPECT_EQ(digits->getContentSize(), Size(32, 12));

    auto* bar = findWidget<LoadingBar>(root, "LoadingBar_48");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 60);
    EXPECT_EQ(bar->getDirection(), LoadingBarDirection::Right);
    EXPECT_EQ(bar->getContentSize(), Size(100, 20));

    auto* slider = findWidget<Slider>(root, "Slider_74");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getPercent(), 30);
    EXPECT_TRUE(slider->isTouchEnabled());

    auto* exit = findWidget<Button>(root, "Button_exit");
    EXPECT_EQ(exit->getContentSize(), Size(40, 30));
    // 1.1 has no exact binary form, so the comparison allows for rounding.
    EXPECT_FLOAT_EQ(exit->getPressedZoom(), 1.1f);
    EXPECT_EQ(exit->getTitleText(), "关");
    EXPECT_EQ(exit->getTitleColor(), engine::Color3B(255, 255, 0));
    EXPECT_EQ(exit->getPressedPicture().name, "green.png");
    EXPECT_TRUE(exit->isTouchEnabled());

    auto* box = findWidget<CheckBox>(root, "CheckBox_sound");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->getSelectedState());

    auto* field = findWidget<TextField>(root, "TextField_num");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getMaxLength(), 6);
    EXPECT_EQ(field->getPlaceHolder(), "数量");
    // With nothing typed yet, the field shows its placeholder.
    EXPECT_EQ(field->getDisplayedText(), "数量");
    EXPECT_EQ(field->getContentSize(), Size(120, 30));

    auto* list = findWidget<ScrollView>(root, "ScrollView_list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getZOrder(), 2);
    EXPECT_EQ(list->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 160));
    EXPECT_TRUE(list->isBounceEnabled());
    EXPECT_TRUE(list->isClippingEnabled());
    // With y pointing up, the area's top is in view when its offset is the view's height less the
    // area's. The area is 160 high and the offset -60, which goes with a view 100 high.
    EXPECT_EQ(list->getInnerContainer()->getPositionY(), -60) << "starts showing the area's top";
    // Stacked from the top in file order.
    const auto& rows = list->getInnerContainer()->getChildren();
    ASSERT_EQ(rows.size(), 2u);
    // Two rows share the 160 of height, 80 each: the first sits at 160 - 80 = 80 and the second at
    // 0.
    EXPECT_EQ(rows[0]->getPosition(), Vec2(0, 80));
    EXPECT_EQ(rows[1]->getPosition(), Vec2(0, 0));
    // Searching from the row confines the lookup to its subtree, so this finds the second button
    // by the name that from the root gives the first. The children come as plain nodes, hence the
    // cast.
    EXPECT_EQ(static_cast<Widget*>(rows[1])->findByName("Button_buy")->getTag(), 2);
}

// Apart from the last two, the names looked up for null do exist in the tree. Related kinds do not
// stand in for each other: a scroll view is not found as a panel, an atlas label is not a label, a
// slider is not a loading bar.
TEST_F(UIReaderTest, TypedLookupOfTheWrongTypeOrAMissingNameIsNull)
{
    EXPECT_EQ(findWidget<ImageView>(root, "Label_xinxi"), nullptr);
    EXPECT_EQ(findWidget<Label>(root, "ImageView_beijing"), nullptr);
    EXPECT_EQ(findWidget<CheckBox>(root, "Button_exit"), nullptr);
    EXPECT_EQ(findWidget<Panel>(root, "ScrollView_list"), nullptr);
    EXPECT_EQ(findWidget<LabelAtlas>(root, "Label_shuliang"), nullptr);
    EXPECT_EQ(findWidget<LoadingBar>(root, "Slider_74"), nullptr);
    EXPECT_EQ(findWidget<Button>(root, "Button_nothere"), nullptr);
    // An empty name is not a wildcard and does not match a widget that was given no name.
    EXPECT_EQ(findWidgetByName(root, ""), nullptr);
    // The right type is found, so the nulls above are about the type.
    EXPECT_NE(findWidget<Label>(root, "Label_xinxi"), nullptr);
    EXPECT_NE(findWidget<ScrollView>(root, "ScrollView_list"), nullptr);
}

TEST_F(UIReaderTest, ATreeInAUILayerIsFoundThroughTheLayer)
{
    UILayer* layer = addLayer();
    layer->addWidget(root);
    // Compares pointers: the layer holds the tree itself, not a copy, and its search picks the
    // same widget as a search from the root.
    EXPECT_EQ(layer->getWidgetByName("Label_shuliang"), findWidgetByName(root, "Label_shuliang"));
    EXPECT_EQ(layer->getWidgetByTag(7)->getName(), "Button_exit");
    EXPECT_EQ(layer->getWidgetByName("Panel_nothere"), nullptr);
}

// Wraps a root widget in the smallest valid file, so that a fault in a case can only come from the
// root. The argument is pasted in as it stands and must be JSON text.
std::string withRoot(const std::string& rootJson)
{
    return R"({"designSize": [800, 480], "root": )" + rootJson + "}";
}

TEST_F(UiTest, BrokenFilesAreRejectedWithAMessageNamingTheFault)
{
    // `message` is only a fragment of the expected complaint, so the wording around it may change
    // without breaking the case.
    struct Case {
        std::string json;
        std::string message;
    };
    // Builds the nesting from the inside out: one panel wrapped 80 times gives 81 levels, more
    // than the reader accepts.
    const std::string deep = [] {
        std::string s = R"({"type": "panel"})";
        for (int i = 0; i < 80; ++i) s = R"({"type": "panel", "children": [)" + s + "]}";
        return s;
    }();
    // Runs from faults of the file as a whole, through properties common to widgets, to those of
    // single kinds. Paths in messages count from zero, so the 7 in second place is
    // root.children[1]. Asset names that are absolute or climb with "..", even in the middle, are
    // refused for pictures, atlases and sheets alike. A new check in the reader belongs here with
    // a case of its own.
    const std::vector<Case> cases = {
        {"{\"designSize\": [800, 480], \"root\": ", "not JSON"},
        {"[1, 2]", "JSON object"},
        {R"({"root": {"type": "panel"}})", "'designSize' is required"},
        {R"({"designSize": [800, -1], "root": {"type": "panel"}})", "designSize"},
        {R"({"designSize": [800, 480]})", "'root' is required"},
        {R"({"version": 2, "designSize": [800, 480], "root": {"type": "panel"}})", "version 1"},
        {R"({"designSize": [800, 480], "sheets": "a.plist", "root": {"type": "panel"}})", "sheets"},
        {withRoot(R"({"type": "spinner"})"), "unknown widget type 'spinner'"},
        {withRoot(R"({"name": "Panel_1"})"), "'type' is required"},
        {withRoot(R"({"type": 3})"), "'type' must be a string"},
        {withRoot(R"({"type": "panel", "position": [1, "2"]})"), "root: 'position'"},
        {withRoot(R"({"type": "panel", "size": [10, -5]})"), "'size' must not be negative"},
        {withRoot(R"({"type": "panel", "tag": 1.5})"), "'tag' must be an integer"},
        {withRoot(R"({"type": "panel", "opacity": 300})"), "'opacity'"},
        {withRoot(R"({"type": "panel", "color": [255, 0, 256]})"), "'color'"},
        {withRoot(R"({"type": "panel", "visible": "yes"})"), "'visible' must be true or false"},
        {withRoot(R"({"type": "panel", "children": {"type": "panel"}})"), "'children' must be an array"},
        {withRoot(R"({"type": "panel", "children": [{"type": "panel"}, 7]})"), "root.children[1]: a widget must be an object"},
        {withRoot(R"({"type": "panel", "children": [{"type": "panel", "children": [{"type": "dial"}]}]})"),
         "root.children[0].children[0]: unknown widget type 'dial'"},
        {withRoot(R"({"type": "image", "picture": {"url": "a.png"}})"), "'picture' must be"},
        {withRoot(R"({"type": "image", "scale9": [1, 2, 3]})"), "'scale9'"},
        {withRoot(R"({"type": "image", "picture": "/etc/passwd"})"), "relative asset name"},
        {withRoot(R"({"type": "button", "normal": {"file": "ui/../../secret.png"}})"), "relative asset name"},
        {withRoot(R"({"type": "atlaslabel", "atlas": "../digits.png", "cellWidth": 8, "cellHeight": 12})"),
         "relative asset name"},
        {R"({"designSize": [800, 480], "sheets": ["/dev/zero"], "root": {"type": "panel"}})", "relative asset name"},
        {withRoot(R"({"type": "label", "alignment": "middle"})"), "'alignment'"},
        {withRoot(R"({"type": "label", "fontSize": 0})"), "'fontSize'"},
        {withRoot(R"({"type": "textfield", "fontSize": 5000})"), "'fontSize'"},
        {withRoot(R"({"type": "label", "area": [100000, 20]})"), "'area'"},
        {withRoot(R"({"type": "atlaslabel", "string": "1"})"), "'atlas' is required"},
        {withRoot(R"({"type": "atlaslabel", "atlas": "digits.png", "cellWidth": 0, "cellHeight": 12})"),
         "must be 1 to 4096"},
        {withRoot(R"({"type": "progressbar", "direction": "up"})"), "'direction' must be left or right"},
        {withRoot(R"({"type": "progressbar", "percent": "50"})"), "'percent' must be an integer"},
        {withRoot(R"({"type": "scrollview", "direction": "diagonal"})"), "'direction' must be vertical"},
        {withRoot(R"({"type": "scrollview", "layout": "grid"})"), "'layout'"},
        {withRoot(R"({"type": "textfield", "maxLength": -1})"), "'maxLength'"},
        {withRoot(R"({"type": "button", "pressedZoom": 0})"), "'pressedZoom'"},
        {withRoot(R"({"type": "button", "title": "OK"})"), "'title' must be an object"},
        {withRoot(deep), "nested too deeply"},
    };
    for (const Case& c : cases) {
        // Without this, a line logged for an earlier case would satisfy the logged() check of this
        // one, as they all use the name broken.json.
        logLines.clear();
        Widget* w = UIReader::widgetFromString(c.json, "broken.json");
        EXPECT_EQ(w, nullptr) << c.json;
        EXPECT_NE(UIReader::lastError().find(c.message), std::string::npos)
            << "message: " << UIReader::lastError() << "\nwanted: " << c.message;
        // The name is the second argument of widgetFromString. It serves only to label messages
        // here, since the text is already in hand.
        EXPECT_TRUE(logged("ui: broken.json: ")) << c.json;
    }
    // A file that cannot be read fails in the same way as a broken one: null, and a log line with
    // its name.
    EXPECT_EQ(UIReader::widgetFromFile("no_such_ui.json"), nullptr);
    EXPECT_TRUE(logged("no_such_ui.json: cannot be read"));
    // A good read clears the last complaint.
    EXPECT_NE(UIReader::widgetFromString(withRoot(R"({"type": "panel"})"), "good.json"), nullptr);
    EXPECT_EQ(UIReader::lastError(), "");
}

TEST_F(UiTest, MissingPicturesLeaveTheWidgetEmptyAndAreLogged)
{
    // Covers three sources of a picture: a file by its plain name, a frame of a sheet, and the
    // atlas of a digit label. Only the button is given a size.
    Widget* root = UIReader::widgetFromString(withRoot(R"({"type": "panel", "children": [
        {"type": "image", "name": "ImageView_gone", "picture": "gone.png"},
        {"type": "button", "name": "Button_gone", "normal": {"frame": "no_such_frame.png"}, "size": [50, 20]},
        {"type": "atlaslabel", "name": "LabelAtlas_gone", "string": "42", "atlas": "gone_digits.png",
         "cellWidth": 8, "cellHeight": 12}
    ]})"), "missing.json");
    ASSERT_NE(root, nullptr) << UIReader::lastError();
    auto* image = findWidget<ImageView>(root, "ImageView_gone");
    ASSERT_NE(image, nullptr);
    // With neither a size in the file nor a picture to take one from, the widget is 0 by 0.
    EXPECT_EQ(image->getContentSize(), Size(0, 0));
    EXPECT_TRUE(logged("gone.png"));
    auto* button = findWidget<Button>(root, "Button_gone");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), Size(50, 20)) << "the file's size still makes it touchable";
    EXPECT_TRUE(logged("no_such_frame.png"));
    auto* digits = findWidget<LabelAtlas>(root, "LabelAtlas_gone");
    ASSERT_NE(digits, nullptr);
    // The label must still take and return a string when it has no atlas to draw it with.
    digits->setStringValue("77");
    EXPECT_EQ(digits->getStringValue(), "77");
    EXPECT_TRUE(logged("gone_digits.png"));
    // A picture that arrives later shows, and the size follows it.
    EXPECT_TRUE(image->loadTexture("red.png"));
    EXPECT_EQ(image->getContentSize(), Size(40, 30));
    // Registers the sheet's frames first, because the Plist load below names a frame and not a
    // file.
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(image->loadTexture("ui_up.png", TextureResType::Plist));
    // The size changes with each picture, from 0 by 0 to 40 by 30 to 32 by 32, because the file
    // set none.
    EXPECT_EQ(image->getContentSize(), Size(32, 32));
    EXPECT_EQ(image->getPicture().type, TextureResType::Plist);
}

TEST_F(UiTest, TheDocumentedExampleReads)
{
    // The format page's example is what tools copy: it must stay a valid file.
    std::optional<std::string> page = engine::FileUtils::getInstance().getFileData(FLYFEAST_UI_FORMAT_PAGE);
    ASSERT_TRUE(page);
    const std::string fence = "```json\n";
    // The search runs from the end of the page, so the complete example has to stay its last JSON
    // block.
    std::size_t start = page->rfind(fence);
    ASSERT_NE(start, std::string::npos);
    start += fence.size();
    // Takes the text between the fences. If the closing one were absent, find() would give npos
    // and substr() would run to the end of the page.
    const std::string example = page->substr(start, page->find("```", start) - start);
    Widget* root = UIReader::widgetFromString(example, "example.json");
    ASSERT_NE(root, nullptr) << UIReader::lastError();
    EXPECT_NE(findWidget<ScrollView>(root, "ScrollView_list"), nullptr);
    EXPECT_EQ(findWidget<Button>(root, "Button_exit")->getPressedPicture().type, TextureResType::Plist);
    EXPECT_EQ(findWidget<Label>(root, "Label_xinxi")->getStringValue(), "金币不足 ");
}

// Contrast with the broken files above: "sheets" of the wrong type or with a refused name rejects
// the file, while a well-formed name that leads to no file only costs a log line.
TEST_F(UiTest, AnUnreadableSheetIsLoggedAndTheFileStillReads)
{
    Widget* root = UIReader::widgetFromString(
        R"({"designSize": [800, 480], "sheets": ["no_such_sheet.plist"], "root": {"type": "panel", "name": "P"}})",
        "sheets.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logged("no_such_sheet.plist"));
}

} // namespace
