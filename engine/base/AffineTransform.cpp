// Affine transform arithmetic.
#include "engine/base/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Builds, combines and inverts 2D transforms held as two columns, (a, b) and (c, d), plus a
// translation, and maps rectangles through them.
AffineTransform AffineTransform::rotationDegrees(float degrees)
{
    // Clockwise on a y-up screen is the negative mathematical angle.
    double r = -static_cast<double>(degrees) * M_PI / 180.0;
    // For 90 degrees cs is about 0 and sn is -1, so the point (1, 0) maps to (0, -1): a clockwise
    // quarter turn.
    float cs = static_cast<float>(std::cos(r));
    float sn = static_cast<float>(std::sin(r));
    return {cs, sn, -sn, cs, 0, 0};
}

AffineTransform AffineTransform::operator*(const AffineTransform& m) const
{
    // The inner translation passes through this transform's linear part before tx and ty are
    // added.
    return {a * m.a + c * m.b,       b * m.a + d * m.b,       a * m.c + c * m.d,
            b * m.c + d * m.d,       a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
}

Rect AffineTransform::apply(const Rect& r) const
{
    // All four corners are mapped, since after a rotation or a flip any of them can be the
    // outermost.
    Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                 apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::inverted() const
{
    float det = a * d - b * c;
    if (det == 0) return identity();
    float inv = 1.0f / det;
    // The translation is undone through the inverse linear part: scaling by 2 with tx = 6 gives
    // det 4, a = 0.5 and tx = -12 * 0.25 = -3.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

} // namespace engine
