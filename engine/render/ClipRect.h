// Clip rectangles in output pixels, as both renderers keep them on a stack.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {

struct ClipRect {
    int x, y, w, h;  // pixels, origin top-left
};

/// The pixels a clip to `screenRect` (design points, y up, drawn at `scale` into an output
/// `outputHeight` pixels high) leaves inside `outer`; rounded to the nearest pixel edge, never
/// negative in size.
ClipRect clipInside(const Rect& screenRect, float scale, int outputHeight, const ClipRect& outer);

} // namespace engine
