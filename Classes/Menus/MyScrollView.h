// A one-direction list over a UI scroll view: lays its items out in a line and sizes the area to them.
#pragma once

#include "engine/base/Ref.h"

namespace engine::ui {
class ScrollView;
class Widget;
} // namespace engine::ui

/// Direction 0 lists items top to bottom, 1 left to right.
class MyScrollView : public engine::Ref {
public:
    /// Makes the list for `scrollView`; it lives as long as the scroll view does.
    static MyScrollView* create(engine::ui::ScrollView* scrollView, int direction);
    /// Adds an item at the end and resizes the scrolling area.
    void additem(engine::ui::Widget* item);
    /// Sizes the scrolling area to the items.
    void updateSize();
    /// The wrapped scroll view (not owned).
    engine::ui::ScrollView* getScrollView() const { return m_scrollView; }

private:
    MyScrollView() = default;
    bool init(engine::ui::ScrollView* scrollView, int direction);

    engine::ui::ScrollView* m_scrollView = nullptr;
    int m_direction = 0;
};
