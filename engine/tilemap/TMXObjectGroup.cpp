// Object group lookups.
#include "engine/tilemap/TMXObjectGroup.h"

#include <utility>

namespace engine {

// Holds one parsed object group and searches its properties and objects by name.
TMXObjectGroup::TMXObjectGroup(TMXObjectGroupInfo info) : m_info(std::move(info)) {}

std::string TMXObjectGroup::propertyNamed(const std::string& name) const
{
    auto it = m_info.properties.find(name);
    return it == m_info.properties.end() ? std::string() : it->second;
}

// The pointer leads into the group's own list, so changing that list through getObjects can
// invalidate it.
const ValueMap* TMXObjectGroup::objectNamed(const std::string& name) const
{
    for (const ValueMap& o : m_info.objects) {
        auto it = o.find("name");
        if (it != o.end() && it->second == name) return &o;
    }
    return nullptr;
}

} // namespace engine
