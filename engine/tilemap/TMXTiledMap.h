// A Tiled map as a node: its tile layers as child nodes, its object groups and properties.
#pragma once

#include "engine/scene/Node.h"
#include "engine/tilemap/TMXMapInfo.h"

#include <string>
#include <vector>

namespace engine {

class TMXLayer;
class TMXObjectGroup;

/// A map read from a TMX file. Its content size is the whole map in points, (0, 0) at the
/// bottom-left; each tile layer is a child (z = its place in the file); objects are in y-up
/// map points, so world objects can be its children at the positions the map gives.
class TMXTiledMap : public Node {
public:
    /// The map in `tmxFile` (an asset name or a path), autoreleased; null with a log line when
    /// the file is missing, broken or uses what the reader does not support. A tileset image
    /// that cannot be loaded is logged and its tiles are not drawn.
    static TMXTiledMap* create(const std::string& tmxFile);
    /// The same from map text; `folder` resolves tileset files and images.
    static TMXTiledMap* createWithXML(const std::string& xml, const std::string& folder);
    TMXTiledMap() = default;
    ~TMXTiledMap() override;

    /// In tiles.
    Size getMapSize() const { return Size(static_cast<float>(m_info.width), static_cast<float>(m_info.height)); }
    /// In points.
    const Size& getTileSize() const { return m_info.tileSize; }
    const ValueMap& getProperties() const { return m_info.properties; }
    /// The map property's value, or "" when it has none.
    std::string propertyNamed(const std::string& name) const;
    /// The tile layer named `name` (a child node), or null.
    TMXLayer* layerNamed(const std::string& name) const;
    /// The object group named `name` (owned by the map), or null.
    TMXObjectGroup* objectGroupNamed(const std::string& name) const;
    /// Every object group in file order.
    const std::vector<TMXObjectGroup*>& getObjectGroups() const { return m_groups; }
    /// The tilesets as read.
    const std::vector<TMXTilesetInfo>& getTilesets() const { return m_info.tilesets; }

private:
    bool initWithInfo(TMXMapInfo info, const std::string& source);

    TMXMapInfo m_info;
    std::vector<TMXLayer*> m_layers;
    std::vector<TMXObjectGroup*> m_groups;
};

} // namespace engine
