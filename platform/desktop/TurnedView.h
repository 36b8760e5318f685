// Showing a turned level the way the phone player sees it: the frame turned back a quarter and pillarboxed.
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Geometry.h"

namespace engine {

/// The screen transform that shows a frame of `visible` design points (y up) turned a quarter
/// clockwise, scaled so its width fits the output's height and centred between two bars.
AffineTransform turnedScreen(const Size& visible);

/// Where a point of the output (design points, y up) lands in the frame drawn through `screen`.
/// False for a point outside the picture (on a bar); `frame` is then the nearest frame point.
bool outputToFrame(const AffineTransform& screen, const Size& visible, const Vec2& output, Vec2& frame);

} // namespace engine
