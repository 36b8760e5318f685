// One object group of a map: its properties and its objects as dictionaries of strings.
#pragma once

#include "engine/base/Ref.h"
#include "engine/tilemap/TMXMapInfo.h"

#include <string>
#include <vector>

namespace engine {

/// An object group, owned by its map. Objects are in y-up map points (see TMXReader).
class TMXObjectGroup : public Ref {
public:
    /// A new group (one reference, owned by the caller) holding `info`.
    explicit TMXObjectGroup(TMXObjectGroupInfo info);

    const std::string& getGroupName() const { return m_info.name; }
    const ValueMap& getProperties() const { return m_info.properties; }
    /// The property's value, or "" when it has none.
    std::string propertyNamed(const std::string& name) const;
    /// The objects in map order; the game may empty the list once it has read them.
    std::vector<ValueMap>& getObjects() { return m_info.objects; }
    const std::vector<ValueMap>& getObjects() const { return m_info.objects; }
    /// The first object whose "name" is `name`, or null.
    const ValueMap* objectNamed(const std::string& name) const;

private:
    TMXObjectGroupInfo m_info;
};

} // namespace engine
