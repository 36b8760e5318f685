// Check boxes: a tap on the box flips it and reports the new state.
#include "tests/engine/ui/UiTestSupport.h"

#include "engine/ui/CheckBox.h"

namespace {

using namespace engine::ui;
using engine::Vec2;
using uitest::UiTest;

TEST_F(UiTest, ATapFlipsACheckBoxAndAReleaseElsewhereDoesNot)
{
    CheckBox* box = CheckBox::create();
    box->loadTextures("grey.png", "", "", "green.png", "");
    box->setPosition(200, 200);
    std::vector<CheckBoxEvent> events;
    box->setSelectedCallback([&](CheckBox*, CheckBoxEvent e) { events.push_back(e); });
    addLayer()->addWidget(box);

    harness.tap(Vec2(200, 200));
    EXPECT_TRUE(box->getSelectedState());
    harness.tap(Vec2(210, 205));
    EXPECT_FALSE(box->getSelectedState());
    harness.drag(Vec2(200, 200), Vec2(400, 400), 3);
    EXPECT_FALSE(box->getSelectedState());
    box->setEnabled(false);
    harness.tap(Vec2(200, 200));
    EXPECT_FALSE(box->getSelectedState());
    box->setSelectedState(true);  // set by code: not reported
    EXPECT_EQ(events, (std::vector<CheckBoxEvent>{CheckBoxEvent::Selected, CheckBoxEvent::Unselected}));
}

} // namespace
