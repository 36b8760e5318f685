// The recorded-input reader of headless runs.
#include "platform/desktop/InputScript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace engine {
namespace {

using Kind = InputEvent::Kind;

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
    };
    for (const auto& c : bad) {
        std::istringstream in(c.text);
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_FALSE(readInputScript(in, events, error)) << c.text;
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(InputScriptTest, AFileThatCannotBeOpenedIsAnError)
{
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(readInputScriptFile("/nonexistent/input.txt", events, error));
    EXPECT_NE(error.find("/nonexistent/input.txt"), std::string::npos) << error;
}

} // namespace
} // namespace engine
