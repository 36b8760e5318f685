// The visible rectangle under the fixed-height design for wide and squarer windows.
#include "Classes/View/VisibleRect.h"

#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

void expectPoint(const engine::Vec2& p, float x, float y)
{
    // The margin of 0.01 lets the expected widths be written rounded, as 853.333 is for
    // 853.3333...
    EXPECT_NEAR(p.x, x, 0.01f);
    EXPECT_NEAR(p.y, y, 0.01f);
}

TEST(VisibleRect, FollowsTheWindowAspectWithTheHeightFixed)
{
    const struct {
        const char* name;
        engine::Size frame;
        // In design units: the fixed height of 480 times the window's aspect, so 480 * 1280 / 720
        // = 853.333 and 480 * 1024 / 768 = 640.
        float width;
    } cases[] = {
        {"16:9", engine::Size(1280, 720), 853.333f},
        {"4:3", engine::Size(1024, 768), 640.0f},
        {"16:9 again after another window", engine::Size(1920, 1080), 853.333f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The harness lives for one pass of the loop, so the last case runs after a 4:3 window has
        // come and gone; a width of 640 carried over from it would fail here.
        engine::Harness harness(c.frame);
        engine::Rect r = VisibleRect::getVisibleRect();
        EXPECT_NEAR(r.origin.x, 0.0f, 0.01f);
        EXPECT_NEAR(r.origin.y, 0.0f, 0.01f);
        EXPECT_NEAR(r.size.width, c.width, 0.01f);
        EXPECT_NEAR(r.size.height, 480.0f, 0.01f);
        expectPoint(VisibleRect::center(), c.width / 2, 240);
        expectPoint(VisibleRect::left(), 0, 240);
        expectPoint(VisibleRect::right(), c.width, 240);
        expectPoint(VisibleRect::top(), c.width / 2, 480);
        expectPoint(VisibleRect::bottom(), c.width / 2, 0);
        expectPoint(VisibleRect::leftTop(), 0, 480);
        expectPoint(VisibleRect::rightTop(), c.width, 480);
        expectPoint(VisibleRect::leftBottom(), 0, 0);
        expectPoint(VisibleRect::rightBottom(), c.width, 0);
    }
}

} // namespace
