// The few operations the plain records carry.
#include "Classes/Data/StructDef.h"

namespace StructDef {

bool Circle::containsPoint(const engine::Vec2& p) const
{
    // Squared distances: no square root per barrier per frame.
    float dx = p.x - center.x;
    float dy = p.y - center.y;
    return radius >= 0 && dx * dx + dy * dy <= radius * radius;
}

bool Circle::intersectsCircle(const Circle& other) const
{
    float dx = other.center.x - center.x;
    float dy = other.center.y - center.y;
    float reach = radius + other.radius;
    return radius >= 0 && other.radius >= 0 && dx * dx + dy * dy <= reach * reach;
}

std::int32_t STASK::kindOf(std::int32_t flag) { return flag & 15; }

bool STASK::isCollected(std::int32_t flag) { return (flag & kCollectedBit) != 0; }

} // namespace StructDef
