// The visible rectangle of the screen in design points and its edge points, for placing things on screen.
#pragma once

#include "engine/base/Geometry.h"

/// Taken from the director on first use and kept; taken again only when the window's size changes.
class VisibleRect {
public:
    /// Origin and size of the visible area.
    static engine::Rect getVisibleRect();

    /// Middle of the left edge.
    static engine::Vec2 left();
    /// Middle of the right edge.
    static engine::Vec2 right();
    /// Middle of the top edge.
    static engine::Vec2 top();
    /// Middle of the bottom edge.
    static engine::Vec2 bottom();
    /// Centre of the visible area.
    static engine::Vec2 center();
    /// The four corners.
    static engine::Vec2 leftTop();
    static engine::Vec2 rightTop();
    static engine::Vec2 leftBottom();
    static engine::Vec2 rightBottom();

private:
    static void lazyInit();

    static engine::Rect sm_visibleRect;
    static engine::Size sm_frameSize;
    static bool sm_bTaken;
};
