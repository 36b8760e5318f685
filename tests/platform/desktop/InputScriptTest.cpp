// The recorded-input reader of headless runs.
#include "platform/desktop/InputScript.h"

#include "platform/desktop/KeyControls.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <sstream>

namespace engine {
namespace {

using Kind = InputEvent::Kind;

// The text mixes what a hand-edited script may hold: full-line and trailing comments, an empty
// line, extra spaces, a Windows line ending, a negative coordinate and several events on one
// frame. None of these may cost an event or shift its values.
TEST(InputScriptTest, ReadsEveryEventAndSkipsCommentsAndBlankLines)
{
    std::istringstream in("# a drag and the keys\n"
                          "\n"
                          "0 down 400 240\n"
                          "  3   move  410.5 -12   # past the bottom edge\n"
                          "3 up 410.5 -12\r\n"
                          "120 back\n"
                          "120 menu\n"
                          "121 tap Button_fuhuo_ok  # the revive offer's button\n"
                          "121 wait Button_back\n");
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(readInputScript(in, events, error)) << error;
    ASSERT_EQ(events.size(), 7u);
    const struct {
        int frame;
        Kind kind;
        float x, y;
        const char* widget;
        int line;
    } want[] = {{0, Kind::Down, 400, 240, "", 3},
                {3, Kind::Move, 410.5f, -12, "", 4},
                {3, Kind::Up, 410.5f, -12, "", 5},
                {120, Kind::Back, 0, 0, "", 6},
                {120, Kind::Menu, 0, 0, "", 7},
                {121, Kind::Tap, 0, 0, "Button_fuhuo_ok", 8},
                {121, Kind::Wait, 0, 0, "Button_back", 9}};
    // The size check above stops the test unless there are 7 events, as many as the rows of want,
    // so the index fits both.
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].frame, want[i].frame) << i;
        EXPECT_EQ(events[i].kind, want[i].kind) << i;
        EXPECT_EQ(events[i].widget, want[i].widget) << i;
        EXPECT_EQ(events[i].line, want[i].line) << i;
        EXPECT_FLOAT_EQ(events[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(events[i].y, want[i].y) << i;
    }
}

TEST(InputScriptTest, RejectsMalformedLinesNamingTheLine)
{
    const struct {
        const char* text;
        const char* where;
    } bad[] = {
        {"0 down 1 2\nten down 1 2\n", "line 2:"},
        {"-1 back\n", "line 1:"},
        {"# ok\n5 tap 1 2\n", "line 2:"},
        {"5 tap\n", "line 1:"},
        {"5 wait\n", "line 1:"},
        {"5 wait Button_a Button_b\n", "line 1:"},
        {"5 wiggle\n", "line 1:"},
        {"5 down 1\n", "line 1:"},
        {"5 down 1 2 3\n", "line 1:"},
        {"5 move x 2\n", "line 1:"},
        {"5 up 1 nan\n", "line 1:"},
        {"5 back now\n", "line 1:"},
        {"5\n", "line 1:"},
        {"9 down 1 2\n\n3 up 1 2\n", "line 3:"},
        {"99999999999999999999 back\n", "line 1:"},
        {"5 keydown\n", "line 1:"},
        {"5 keydown enter\n", "line 1:"},
        {"5 keyup left right\n", "line 1:"},
        {"5 paddown x\n", "line 1:"},
        {"5 stick 0.5\n", "line 1:"},
        {"5 stick 1.5 0\n", "line 1:"},
    };
    for (const auto& c : bad) {
        // A new stream, list and error for each row keep one failure from showing up in the next.
        std::istringstream in(c.text);
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_FALSE(readInputScript(in, events, error)) << c.text;
        // Searching backwards from position 0 can match only at the very start, so the result is 0
        // when the message begins with the prefix and npos otherwise.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(InputScriptTest, ReadsKeysPadButtonsAndTheStick)
{
    std::istringstream in("10 keydown right\n11 keyup right\n12 keydown shift+tab\n13 keydown return\n"
                          "20 paddown a\n21 padup start\n22 stick -1 0.25\n");
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(readInputScript(in, events, error)) << error;
    ASSERT_EQ(events.size(), 7u);
    using Pad = KeyControls::PadButton;
    // One code field serves two sets of numbers, SDL keycodes for keys and PadButton values for
    // the pad, so it means something only together with kind. The "shift+" prefix ends up in the
    // shift flag, leaving plain SDLK_TAB as the code.
    const struct {
        Kind kind;
        int code;
        bool shift;
    } want[] = {{Kind::KeyDown, SDLK_RIGHT, false}, {Kind::KeyUp, SDLK_RIGHT, false},
                {Kind::KeyDown, SDLK_TAB, true},    {Kind::KeyDown, SDLK_RETURN, false},
                {Kind::PadDown, static_cast<int>(Pad::A), false}, {Kind::PadUp, static_cast<int>(Pad::Start), false},
                {Kind::Stick, 0, false}};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, want[i].kind) << i;
        EXPECT_EQ(events[i].code, want[i].code) << i;
        EXPECT_EQ(events[i].shift, want[i].shift) << i;
    }
    // The stick's two values arrive in x and y with their signs kept; -1 is still within range.
    EXPECT_FLOAT_EQ(events[6].x, -1);
    EXPECT_FLOAT_EQ(events[6].y, 0.25f);
}

TEST(InputScriptTest, AFileThatCannotBeOpenedIsAnError)
{
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(readInputScriptFile("/nonexistent/input.txt", events, error));
    // No line was read, so the message has to name the path instead.
    EXPECT_NE(error.find("/nonexistent/input.txt"), std::string::npos) << error;
}

} // namespace
} // namespace engine
