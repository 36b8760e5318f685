// Sliders: the percent follows a drag along the track and each change is reported.
#include "tests/engine/ui/UiTestSupport.h"

#include "engine/ui/Slider.h"

namespace {

using namespace engine::ui;
using engine::Size;
using engine::Vec2;
using uitest::UiTest;

struct SliderTest : UiTest {
    Slider* slider = nullptr;
    std::vector<int> reported;

    // A 200-point track from x 300 to 500 at y 240, thumb 40 × 30.
    void SetUp() override
    {
        UiTest::SetUp();
        slider = Slider::create();
        slider->loadBarTexture("blue.png");
        slider->loadThumbTextures("red.png", "green.png");
        slider->setSize(Size(200, 20));
        slider->setPosition(400, 240);
        slider->setPercentChangedCallback([this](Slider* s, SliderEvent) { reported.push_back(s->getPercent()); });
        addLayer()->addWidget(slider);
    }
};

TEST_F(SliderTest, DraggingSetsThePercentFromTheFinger)
{
    struct Case {
        float fromX, toX;
        int want;
    };
    const std::vector<Case> cases = {
        {300, 450, 75},  // from the thumb at 0 to three quarters of the track
        {450, 700, 100}, // past the end: the thumb holds at the end
        {500, 200, 0},
        {360, 360, 30},  // a tap on the track jumps there
    };
    for (const Case& c : cases) {
        reported.clear();
        harness.drag(Vec2(c.fromX, 240), Vec2(c.toX, 255), 5);
        EXPECT_EQ(slider->getPercent(), c.want) << c.fromX << " to " << c.toX;
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), c.want);
    }
}

TEST_F(SliderTest, TheThumbCanBeGrabbedWhereItOverhangsTheTrack)
{
    slider->setPercent(100);
    reported.clear();
    // The thumb is 30 high on a 20-high track: y 252 is on the thumb only.
    harness.drag(Vec2(505, 252), Vec2(400, 252), 4);
    EXPECT_EQ(slider->getPercent(), 50);
    harness.drag(Vec2(400, 275), Vec2(300, 275), 4);  // above both: nothing
    EXPECT_EQ(slider->getPercent(), 50);
}

TEST_F(SliderTest, SettingThePercentClampsAndReportsNothing)
{
    slider->setPercent(130);
    EXPECT_EQ(slider->getPercent(), 100);
    slider->setPercent(-4);
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_TRUE(reported.empty());
}

} // namespace
