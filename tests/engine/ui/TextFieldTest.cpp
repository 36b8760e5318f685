// Text fields and the text input: length limits in characters, attaching on touch, typing.
#include "tests/engine/ui/UiTestSupport.h"

#include "engine/input/TextInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextField.h"

namespace {

using namespace engine::ui;
using engine::Size;
using engine::TextInput;
using engine::Vec2;
using uitest::UiTest;

// Checks a text field both directly and through the single shared TextInput that passes typing to
// whichever field is attached. Taps go through the harness to attach and detach the field, and
// TextInput then delivers inserted text and deletions. The host hook records when entry opens
// (true) and closes (false). As TextInput outlives each test, its attachment and hook must be
// undone in TearDown, or the next test would start with them.
struct TextFieldTest : UiTest {
    UILayer* layer = nullptr;
    TextField* field = nullptr;
    std::vector<bool> hostCalls;

    void SetUp() override
    {
        UiTest::SetUp();
        TextInput::getInstance().setHostHook([this](bool on) { hostCalls.push_back(on); });
        layer = addLayer();
        field = TextField::create("名字", "Arial", 20);
        field->setSize(Size(200, 40));
        field->setPosition(400, 240);  // x 300–500, y 220–260
        layer->addWidget(field);
    }
    void TearDown() override
    {
        // Detach comes while the hook is still set and this fixture still exists, because letting
        // go may call the hook. The hook is cleared next, as it captures this and would otherwise
        // point at a dead fixture.
        TextInput::getInstance().detach();
        TextInput::getInstance().setHostHook(nullptr);
        UiTest::TearDown();
    }
};

TEST_F(TextFieldTest, TheLimitCountsCharactersNotBytes)
{
    // Strings in typed are inserted one after another. With limit 6, "ab" leaves room for four of
    // the six characters that follow, and a full field takes nothing more. The emoji is four bytes
    // but one character, so limit 2 keeps it whole. A limit of 0 means no limit.
    struct Case {
        int max;
        std::vector<std::string> typed;
        std::string want;
    };
    const std::vector<Case> cases = {
        {6, {"佚名佚名佚名佚名"}, "佚名佚名佚名"},
        {6, {"ab", "中文中文中文"}, "ab中文中文"},
        {6, {"abcdef", "g"}, "abcdef"},
        {2, {"a😀b"}, "a😀"},
        {0, {"不限长度的名字很长很长"}, "不限长度的名字很长很长"},
    };
    for (const Case& c : cases) {
        // Emptied first, so the text left by the case before does not use up the new limit.
        field->setText("");
        field->setMaxLength(c.max);
        for (const std::string& t : c.typed) field->insertText(t);
        EXPECT_EQ(field->getStringValue(), c.want) << "limit " << c.max;
        EXPECT_EQ(engine::utf8::length(field->getStringValue()), engine::utf8::length(c.want));
    }
    // setText and a lowered limit cut the same way.
    field->setMaxLength(6);
    field->setText("一二三四五六七八");
    EXPECT_EQ(field->getStringValue(), "一二三四五六");
    // Lowering the limit cuts text already in the field, from six characters to two, without
    // waiting for the next edit.
    field->setMaxLength(2);
    EXPECT_EQ(field->getStringValue(), "一二");
}

TEST_F(TextFieldTest, DeletingRemovesWholeCharactersAndThePlaceholderReturns)
{
    field->setText("a中");
    // The last character is three bytes in UTF-8; removing a single byte would leave a broken
    // sequence behind.
    field->deleteBackward();
    EXPECT_EQ(field->getStringValue(), "a");
    field->deleteBackward();
    EXPECT_EQ(field->getStringValue(), "");
    // The placeholder is only displayed. The field's value stays empty, so callers never read the
    // placeholder as typed text.
    EXPECT_EQ(field->getDisplayedText(), "名字");
    field->deleteBackward();  // nothing left: nothing happens
    EXPECT_EQ(field->getStringValue(), "");
}

TEST_F(TextFieldTest, BrokenUtf8IsDroppedNotStored)
{
    // A three-byte character cut short, a byte that UTF-8 never uses and an overlong form are
    // dropped, while the good characters around them stay. The "b" is a separate literal because a
    // hex escape takes in every hex digit after it, so "\xB8b" would be read as one escape.
    field->insertText(std::string("a\xE4\xB8") + "b" + "\xFF" + "\xC0\xAF" + "名");
    EXPECT_EQ(field->getStringValue(), "ab名");
    // The same cleaning is checked along the path real typing takes, which needs an attached
    // field.
    TextInput::getInstance().attach(field);
    TextInput::getInstance().insertText("\xED\xA0\x80" "c");  // a lone surrogate
    EXPECT_EQ(field->getStringValue(), "ab名c");
}

TEST_F(TextFieldTest, ATapAttachesAndATouchElsewhereDetaches)
{
    std::vector<TextFieldEvent> events;
    field->setTextFieldCallback([&](TextField*, TextFieldEvent e) { events.push_back(e); });
    TextInput::getInstance().insertText("x");
    EXPECT_EQ(field->getStringValue(), "") << "typing goes nowhere until a field is attached";

    harness.tap(Vec2(400, 240));
    EXPECT_TRUE(field->isAttached());
    EXPECT_EQ(TextInput::getInstance().getAttached(), field);
    EXPECT_EQ(hostCalls, (std::vector<bool>{true}));
    TextInput::getInstance().insertText("李");
    TextInput::getInstance().insertText("四");
    TextInput::getInstance().deleteBackward();
    EXPECT_EQ(field->getStringValue(), "李");

    harness.tap(Vec2(410, 250));  // on the field again: stays attached
    EXPECT_TRUE(field->isAttached());

    // A touch anywhere else, even one another layer swallows, detaches.
    Button* other = Button::create("red.png");
    other->setPosition(100, 100);
    // Goes before the field's layer and takes the touch on its button, so the field must learn of
    // the touch in some way other than normal dispatch.
    UILayer* top = addLayer(-10);
    top->addWidget(other);
    harness.tap(Vec2(100, 100));
    EXPECT_FALSE(field->isAttached());
    EXPECT_FALSE(TextInput::getInstance().isAttached());
    // One opening and one closing, although the field was tapped twice.
    EXPECT_EQ(hostCalls, (std::vector<bool>{true, false}));
    TextInput::getInstance().insertText("x");
    EXPECT_EQ(field->getStringValue(), "李");
    // The "x" typed before attaching and the one after detaching leave no event, and the second
    // tap adds no second Attach.
    EXPECT_EQ(events, (std::vector<TextFieldEvent>{TextFieldEvent::Attach, TextFieldEvent::InsertText,
                                                   TextFieldEvent::InsertText, TextFieldEvent::DeleteBackward,
                                                   TextFieldEvent::Detach}));
}

// The caret shows where typing goes: at the end of the text (before the placeholder while empty),
// blinking twice a second while attached, gone when the field lets go.
TEST_F(TextFieldTest, TheCaretBlinksAtTheEndOfTheTextWhileAttached)
{
    EXPECT_EQ(field->getCaret(), nullptr);
    harness.tap(Vec2(400, 240));
    // The pointer is kept to the end of the test: detaching hides the caret but does not destroy
    // it.
    const engine::Label* caret = field->getCaret();
    ASSERT_NE(caret, nullptr);
    EXPECT_TRUE(caret->isVisible());
    // Text sits centred in the field, so a caret before the placeholder is left of the middle and
    // one after typed text is right of it. Comparing sides avoids exact glyph widths.
    const float middle = field->getContentSize().width / 2;
    EXPECT_LT(caret->getPositionX(), middle) << "empty: before the placeholder";

    TextInput::getInstance().insertText("李四");
    EXPECT_GT(caret->getPositionX(), middle) << "after the typed text";
    const float afterTwo = caret->getPositionX();
    TextInput::getInstance().insertText("五");
    EXPECT_GT(caret->getPositionX(), afterTwo) << "it moves on with each character";

    harness.step(30);
    EXPECT_FALSE(caret->isVisible()) << "half a second on it blinks off";
    harness.step(30);
    EXPECT_TRUE(caret->isVisible()) << "and on again";

    harness.tap(Vec2(100, 100));
    ASSERT_FALSE(field->isAttached());
    EXPECT_FALSE(caret->isVisible());
    harness.step(60);
    EXPECT_FALSE(caret->isVisible()) << "no blinking once detached";
}

TEST_F(TextFieldTest, ALineBreakEndsTheEntry)
{
    field->attachWithIME();
    // The text before the break is kept, the break ends the entry, and what follows it is dropped.
    TextInput::getInstance().insertText("张三\n李四");
    EXPECT_EQ(field->getStringValue(), "张三");
    EXPECT_FALSE(field->isAttached());
}

TEST_F(TextFieldTest, MovingBetweenFieldsKeepsTheHostEntryOpen)
{
    TextField* second = TextField::create("", "Arial", 20);
    second->setSize(Size(200, 40));
    second->setPosition(400, 100);
    layer->addWidget(second);
    harness.tap(Vec2(400, 240));
    harness.tap(Vec2(400, 100));
    EXPECT_FALSE(field->isAttached());
    EXPECT_TRUE(second->isAttached());
    // The second tap lies outside the first field and so detaches it, yet the same touch attaches
    // the other one. The hook must hear nothing of this handover.
    EXPECT_EQ(hostCalls, (std::vector<bool>{true})) << "no stop and restart in between";
    TextInput::getInstance().insertText("z");
    EXPECT_EQ(second->getStringValue(), "z");
    EXPECT_EQ(field->getStringValue(), "");
}

TEST_F(TextFieldTest, AFieldThatLeavesTheStageLetsGoOfTheInput)
{
    harness.tap(Vec2(400, 240));
    ASSERT_TRUE(field->isAttached());
    field->removeFromParent();
    // After this frame the field is destroyed, so the test no longer touches its pointer and asks
    // only TextInput and the hook.
    harness.step();  // the pool lets the field go
    EXPECT_FALSE(TextInput::getInstance().isAttached());
    TextInput::getInstance().insertText("x");  // must not reach a destroyed field
    harness.tap(Vec2(100, 100));               // nor must its touch watcher
    EXPECT_EQ(hostCalls, (std::vector<bool>{true, false}));
}

TEST_F(TextFieldTest, PasswordsShowOneSymbolPerCharacter)
{
    field->setPasswordEnabled(true);
    field->setText("密码ab");
    // Two Chinese characters and two letters are eight bytes but four characters, so four symbols
    // show. The stored value is left as typed.
    EXPECT_EQ(field->getDisplayedText(), "****");
    field->setPasswordStyleText("●");
    EXPECT_EQ(field->getDisplayedText(), "●●●●");
    EXPECT_EQ(field->getStringValue(), "密码ab");
}

} // namespace
