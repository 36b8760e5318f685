// Rectangle helpers.
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

// Takes the outermost edges of both rectangles; one of zero size still counts, so joining with
// Rect() stretches the result to the origin.
Rect Rect::unionWithRect(const Rect& r) const
{
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace engine
