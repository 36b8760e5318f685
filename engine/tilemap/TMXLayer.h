// One tile layer of a map as a node: it draws only the tiles that fall on screen.
#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"
#include "engine/tilemap/TMXMapInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

/// Columns and rows of tiles, inclusive, in Tiled's numbering (row 0 at the top).
struct TileRange {
    int firstColumn = 0, lastColumn = -1;
    int firstRow = 0, lastRow = -1;
    bool empty() const { return lastColumn < firstColumn || lastRow < firstRow; }
};

/// A tile layer; its content space spans the layer in points with (0, 0) at the bottom-left.
class TMXLayer : public Node {
public:
    /// A layer showing `layer` with the map's tilesets and their textures (index for index;
    /// a null texture leaves that tileset's tiles undrawn).
    static TMXLayer* create(const TMXLayerInfo& layer, const TMXMapInfo& map, const std::vector<Texture2D*>& textures);
    TMXLayer() = default;
    ~TMXLayer() override;

    const std::string& getLayerName() const { return m_info.name; }
    /// In tiles.
    Size getLayerSize() const { return Size(static_cast<float>(m_info.width), static_cast<float>(m_info.height)); }
    /// The map's tile size in points.
    const Size& getMapTileSize() const { return m_tileSize; }
    const ValueMap& getProperties() const { return m_info.properties; }
    /// The property's value, or "" when it has none.
    std::string propertyNamed(const std::string& name) const;

    /// The tile id at a column and row (row 0 at the top), flags stripped; 0 for none or outside.
    std::uint32_t tileGIDAt(const Vec2& tileCoordinate) const;
    /// The flip flags of that tile (kTileFlipped...).
    std::uint32_t tileFlagsAt(const Vec2& tileCoordinate) const;
    /// The bottom-left of a tile's cell in the layer's content space.
    Vec2 positionAt(const Vec2& tileCoordinate) const;

    /// The tiles that can show on screen when the layer's content maps to screen points by
    /// `world`: the director's visible rectangle taken back into the layer, widened by the
    /// overhang of tiles larger than a cell, clamped to the layer.
    TileRange visibleTileRange(const AffineTransform& world) const;
    /// Tiles sent to the renderer by the last draw.
    int getTilesDrawn() const { return m_tilesDrawn; }

    void draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity) override;

private:
    std::uint32_t rawAt(const Vec2& tileCoordinate) const;
    bool initWithInfo(const TMXLayerInfo& layer, const TMXMapInfo& map, const std::vector<Texture2D*>& textures);

    struct Tileset {
        TMXTilesetInfo info;
        Texture2D* texture = nullptr;
    };
    TMXLayerInfo m_info;
    Size m_tileSize;
    std::vector<Tileset> m_tilesets;
    // Cells a tile picture may reach beyond its own, right and up.
    int m_overhangColumns = 0, m_overhangRows = 0;
    int m_tilesDrawn = 0;
    std::vector<Vertex> m_vertices;
    std::vector<int> m_indices;
};

} // namespace engine
