// Nested clips narrowed to whole pixels.
#include "engine/render/ClipRect.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Converts a y-up rectangle to top-left pixel edges and cuts it to the outer clip. Edges are
// rounded, not sizes, so two rectangles sharing an edge leave no gap.
ClipRect clipInside(const Rect& screenRect, float scale, int outputHeight, const ClipRect& outer)
{
    int x0 = static_cast<int>(std::floor(screenRect.getMinX() * scale + 0.5f));
    int x1 = static_cast<int>(std::floor(screenRect.getMaxX() * scale + 0.5f));
    int y0 = static_cast<int>(std::floor(outputHeight - screenRect.getMaxY() * scale + 0.5f));
    int y1 = static_cast<int>(std::floor(outputHeight - screenRect.getMinY() * scale + 0.5f));
    int ix0 = std::max(x0, outer.x), iy0 = std::max(y0, outer.y);
    int ix1 = std::min(x1, outer.x + outer.w), iy1 = std::min(y1, outer.y + outer.h);
    // Rectangles that do not meet would give negative sizes, so these become 0.
    return ClipRect{ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

} // namespace engine
