// The turned-back view of turned levels.
#include "platform/desktop/TurnedView.h"

#include <algorithm>

namespace engine {

AffineTransform turnedScreen(const Size& visible)
{
    if (visible.width <= 0 || visible.height <= 0) return AffineTransform::identity();
    // The frame's width becomes the output's height; its left edge the top.
    const float s = visible.height / visible.width;
    const float barX = (visible.width - visible.height * s) / 2;
    AffineTransform t;
    t.a = 0;
    t.b = -s;
    t.c = s;
    t.d = 0;
    t.tx = barX;
    t.ty = s * visible.width;
    return t;
}

bool outputToFrame(const AffineTransform& screen, const Size& visible, const Vec2& output, Vec2& frame)
{
    Vec2 p = screen.inverted().apply(output);
    // A little slack for rounding at the picture's own edges.
    const float slack = 0.01f;
    bool inside = p.x >= -slack && p.y >= -slack && p.x <= visible.width + slack && p.y <= visible.height + slack;
    frame = Vec2(std::clamp(p.x, 0.0f, visible.width), std::clamp(p.y, 0.0f, visible.height));
    return inside;
}

} // namespace engine
