// 2D affine transforms: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {

/// A 2D affine transform in the column-vector convention.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    /// The identity.
    static AffineTransform identity() { return {}; }
    /// A translation.
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    /// A scale about the origin.
    static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    /// A rotation by `degrees`, positive clockwise on a y-up screen.
    static AffineTransform rotationDegrees(float degrees);

    /// Applies `this` after `inner`: (this ∘ inner)(p) = this(inner(p)).
    AffineTransform operator*(const AffineTransform& inner) const;
    /// Maps a point.
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// Maps a direction (no translation).
    Vec2 applyVector(const Vec2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// The axis-aligned box around the mapped rectangle.
    Rect apply(const Rect& r) const;
    /// The inverse; the identity for a singular transform.
    AffineTransform inverted() const;
};

} // namespace engine
