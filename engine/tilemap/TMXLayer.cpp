// Tile layer drawing, culled to the screen and batched per tileset.
#include "engine/tilemap/TMXLayer.h"

#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Draws one layer of a tile map from a copy of its parsed description. Initialisation checks the
// id grid, retains the tileset textures and works out how far large tiles stick out of their
// cells. Each draw asks visibleTileRange which cells are on screen, then goes over that range once
// per tileset and sends one triangle batch for each tileset that has tiles there. The lookups by
// coordinate read the same grid, whose row 0 is at the top, while drawing positions run up from
// the bottom.
TMXLayer* TMXLayer::create(const TMXLayerInfo& layer, const TMXMapInfo& map, const std::vector<Texture2D*>& textures)
{
    auto* l = new TMXLayer();
    if (!l->initWithInfo(layer, map, textures)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

TMXLayer::~TMXLayer()
{
    // Balances the retain in initWithInfo; tilesets without a texture hold null.
    for (Tileset& t : m_tilesets) {
        if (t.texture) t.texture->release();
    }
}

bool TMXLayer::initWithInfo(const TMXLayerInfo& layer, const TMXMapInfo& map, const std::vector<Texture2D*>& textures)
{
    // rawAt and draw index gids by row * width + column and rely on this match. The product is
    // taken in size_t so that it cannot overflow int. Nothing is retained yet, so create can
    // simply delete the layer.
    if (layer.gids.size() != static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height)) return false;
    m_info = layer;
    m_tileSize = map.tileSize;
    for (std::size_t i = 0; i < map.tilesets.size(); ++i) {
        Tileset t;
        t.info = map.tilesets[i];
        t.texture = i < textures.size() ? textures[i] : nullptr;
        if (t.texture) {
            t.texture->retain();
            if (t.info.columns <= 0) {
                // The last column has no spacing after it, so one spacing is added back before
                // dividing. For 16-pixel tiles with margin 1 and spacing 1, a 69-pixel image gives
                // (69 - 2 + 1) / 17 = 4 columns.
                float across = (static_cast<float>(t.texture->getPixelsWide()) - 2.0f * static_cast<float>(t.info.margin) +
                                static_cast<float>(t.info.spacing)) /
                               (t.info.tileSize.width + static_cast<float>(t.info.spacing));
                t.info.columns = std::max(0, static_cast<int>(across));
            }
        }
        // The maximum over all tilesets is kept, because the visible range is worked out once for
        // the whole layer. A 64-wide tile on 32-wide cells adds ceil(2) - 1 = 1 column.
        m_overhangColumns =
            std::max(m_overhangColumns, static_cast<int>(std::ceil(t.info.tileSize.width / m_tileSize.width)) - 1 +
                                            static_cast<int>(std::ceil(std::fabs(t.info.tileOffset.x) / m_tileSize.width)));
        m_overhangRows =
            std::max(m_overhangRows, static_cast<int>(std::ceil(t.info.tileSize.height / m_tileSize.height)) - 1 +
                                         static_cast<int>(std::ceil(std::fabs(t.info.tileOffset.y) / m_tileSize.height)));
        m_tilesets.push_back(t);
    }
    setName(layer.name);
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Size(static_cast<float>(layer.width) * m_tileSize.width,
                        static_cast<float>(layer.height) * m_tileSize.height));
    setPosition(layer.offset);
    setVisible(layer.visible);
    // The clamp keeps the rounded product in 0–255, so the cast cannot wrap; an opacity of 0.5
    // gives lround(127.5) = 128.
    setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(layer.opacity, 0.0f, 1.0f) * 255)));
    return true;
}

std::string TMXLayer::propertyNamed(const std::string& name) const
{
    auto it = m_info.properties.find(name);
    return it == m_info.properties.end() ? std::string() : it->second;
}

// The id with its flip flags, as stored. Fractions are cut off, so (2.7, 1.2) reads column 2, row
// 1; anything outside the layer reads as 0, an empty cell.
std::uint32_t TMXLayer::rawAt(const Vec2& c) const
{
    if (c.x < 0 || c.y < 0 || c.x >= static_cast<float>(m_info.width) || c.y >= static_cast<float>(m_info.height)) {
        return 0;
    }
    auto x = static_cast<std::size_t>(c.x), y = static_cast<std::size_t>(c.y);
    return m_info.gids[y * static_cast<std::size_t>(m_info.width) + x];
}

std::uint32_t TMXLayer::tileGIDAt(const Vec2& c) const { return rawAt(c) & ~kTileFlagsMask; }

std::uint32_t TMXLayer::tileFlagsAt(const Vec2& c) const { return rawAt(c) & kTileFlagsMask; }

// Turns the row count over: in a layer 10 tiles high with 32-point cells, row 0 sits at y = 288
// and row 9 at y = 0. Coordinates outside the layer are not clamped.
Vec2 TMXLayer::positionAt(const Vec2& c) const
{
    return Vec2(std::floor(c.x) * m_tileSize.width,
                (static_cast<float>(m_info.height) - 1 - std::floor(c.y)) * m_tileSize.height);
}

TileRange TMXLayer::visibleTileRange(const AffineTransform& world) const
{
    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = Director::getInstance()->getVisibleOrigin();
    Rect local = world.inverted().apply(Rect(origin, visible));
    TileRange r;
    // Clamping happens before the cast, since a double outside int range has no defined
    // conversion. The limits lie one step outside the layer, so a screen wholly to one side still
    // yields an empty range: a last column of -1 stays below first column 0.
    auto clampIndex = [](double v, int high) { return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(high))); };
    // Columns run right, rows (from the bottom here) run up; a tile reaches overhang cells beyond its own.
    int firstColumn = clampIndex(std::floor(local.getMinX() / m_tileSize.width) - m_overhangColumns, m_info.width);
    // A screen edge that lies on a cell border does not show the cell beyond it.
    const double edge = 1e-3;
    int lastColumn = clampIndex(std::floor((local.getMaxX() - edge) / m_tileSize.width), m_info.width);
    int firstUp = clampIndex(std::floor(local.getMinY() / m_tileSize.height) - m_overhangRows, m_info.height);
    int lastUp = clampIndex(std::floor((local.getMaxY() - edge) / m_tileSize.height), m_info.height);
    r.firstColumn = std::max(0, firstColumn);
    r.lastColumn = std::min(m_info.width - 1, lastColumn);
    // Counting from the bottom swaps the ends. With 10 rows, rows 2 to 5 from the bottom become
    // rows 4 to 7 from the top.
    r.firstRow = std::max(0, m_info.height - 1 - lastUp);
    r.lastRow = std::min(m_info.height - 1, m_info.height - 1 - firstUp);
    return r;
}

void TMXLayer::draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity)
{
    m_tilesDrawn = 0;
    TileRange range = visibleTileRange(world);
    if (range.empty() || opacity == 0) return;
    Color4B color(m_color.r, m_color.g, m_color.b, opacity);
    // Kept between frames so a scrolling level draws without allocating.
    std::vector<Vertex>& vertices = m_vertices;
    std::vector<int>& indices = m_indices;
    // One pass per tileset keeps each batch on a single texture. It also means that tiles of a
    // later tileset are drawn over those of an earlier one, whatever their rows.
    for (const Tileset& ts : m_tilesets) {
        if (!ts.texture || ts.info.columns <= 0) continue;
        float texW = static_cast<float>(ts.texture->getPixelsWide());
        float texH = static_cast<float>(ts.texture->getPixelsHigh());
        vertices.clear();
        indices.clear();
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int col = range.firstColumn; col <= range.lastColumn; ++col) {
                std::uint32_t raw = m_info.gids[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_info.width) +
                                                static_cast<std::size_t>(col)];
                std::uint32_t gid = raw & ~kTileFlagsMask;
                // Empty cells have gid 0 and drop out here, as first ids start at 1.
                if (gid < ts.info.firstGid) continue;
                // The owner is the tileset with the largest first id not above gid.
                if (&ts != &m_tilesets.back() && gid >= (&ts + 1)->info.firstGid) continue;
                // A tileCount of 0 means unknown; then only the picture bounds below limit the
                // ids.
                if (ts.info.tileCount > 0 && gid - ts.info.firstGid >= static_cast<std::uint32_t>(ts.info.tileCount)) {
                    continue;
                }
                Rect src = ts.info.rectForGid(gid);
                if (src.getMaxX() > texW || src.getMaxY() > texH) continue;
                // Tiled draws a tile from its cell's bottom-left corner, up and right.
                Vec2 base = positionAt(Vec2(static_cast<float>(col), static_cast<float>(row))) +
                            Vec2(ts.info.tileOffset.x, -ts.info.tileOffset.y);
                float w = src.size.width, h = src.size.height;
                Vec2 corners[4] = {base, base + Vec2(w, 0), base + Vec2(w, h), base + Vec2(0, h)};
                // Screen corner -> picture point (u right, v down): flips first, then the diagonal.
                Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
                auto first = static_cast<int>(vertices.size());
                for (int i = 0; i < 4; ++i) {
                    Vec2 t = uv[i];
                    // The order matters when flags combine. With horizontal and diagonal set, the
                    // bottom-right corner goes from (1, 1) to (0, 1) and then to (1, 0), the
                    // picture's top-right: a quarter turn clockwise.
                    if (raw & kTileFlippedHorizontally) t.x = 1 - t.x;
                    if (raw & kTileFlippedVertically) t.y = 1 - t.y;
                    if (raw & kTileFlippedDiagonally) std::swap(t.x, t.y);
                    vertices.push_back({world.apply(corners[i]), color,
                                        Vec2((src.origin.x + t.x * w) / texW, (src.origin.y + t.y * h) / texH)});
                }
                for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(first + i);
                ++m_tilesDrawn;
            }
        }
        if (!indices.empty()) {
            renderer.drawTriangles(ts.texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                   static_cast<int>(indices.size()));
        }
    }
}

} // namespace engine
