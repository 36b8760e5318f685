// Labels drawn from a grid of character cells.
#include "engine/text/Label.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Renderer.h"

#include <vector>

namespace engine {

// Turns a string into one textured quad per character, taking each picture from an image cut into
// equal cells that run left to right, then down. create builds and initialises the label and hands
// it over autoreleased, or deletes it and returns null. initWithString checks and stores the cell
// size, first character and texture before calling setString, which derives the content size from
// them. draw rebuilds the geometry from that state on every call.
LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& imageFile, int cellWidth, int cellHeight,
                               char startChar)
{
    auto* l = new LabelAtlas();
    if (l->initWithString(text, imageFile, cellWidth, cellHeight, startChar)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& imageFile, int cellWidth, int cellHeight,
                                char startChar)
{
    if (!init()) return false;
    // draw divides by both sizes, so zero must be stopped here.
    if (cellWidth <= 0 || cellHeight <= 0) {
        log("labels: atlas \"%s\" has a bad cell size %dx%d", imageFile.c_str(), cellWidth, cellHeight);
        return false;
    }
    Texture2D* t = TextureCache::getInstance()->addImage(imageFile);
    if (!t) return false;
    if (t->getPixelsWide() < cellWidth || t->getPixelsHigh() < cellHeight) {
        log("labels: atlas \"%s\" is smaller than one %dx%d cell", imageFile.c_str(), cellWidth, cellHeight);
        return false;
    }
    // The new texture is retained before the old one is released, so initialising again with the
    // same image cannot drop its last reference in between.
    t->retain();
    if (m_texture) m_texture->release();
    m_texture = t;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_startChar = startChar;
    setString(text);
    return true;
}

LabelAtlas::~LabelAtlas()
{
    if (m_texture) m_texture->release();
}

void LabelAtlas::setString(const std::string& text)
{
    m_text = text;
    // Every byte takes one cell width, including bytes that draw skips.
    setContentSize(Size(static_cast<float>(m_cellWidth * static_cast<int>(m_text.size())),
                        static_cast<float>(m_cellHeight)));
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity)
{
    if (!m_texture || m_text.empty()) return;
    int cols = m_texture->getPixelsWide() / m_cellWidth;
    int cells = cols * (m_texture->getPixelsHigh() / m_cellHeight);
    float tw = static_cast<float>(m_texture->getPixelsWide()), th = static_cast<float>(m_texture->getPixelsHigh());
    float cw = static_cast<float>(m_cellWidth), ch = static_cast<float>(m_cellHeight);
    Color4B color(m_color.r, m_color.g, m_color.b, opacity);
    std::vector<Vertex> verts;
    std::vector<int> indices;
    verts.reserve(m_text.size() * 4);
    indices.reserve(m_text.size() * 6);
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        // Going through unsigned char keeps bytes from 128 up positive where char is signed. With
        // '0' as start character, '7' gives cell 7.
        int cell = static_cast<unsigned char>(m_text[i]) - static_cast<unsigned char>(m_startChar);
        if (cell < 0 || cell >= cells) continue;  // not in the atlas: leave a gap
        // With 32 x 32 cells in a 128 x 64 image, cell 7 is column 3 of row 1, so u0 = 0.75 and v0
        // = 0.5.
        float u0 = static_cast<float>(cell % cols) * cw / tw, v0 = static_cast<float>(cell / cols) * ch / th;
        float u1 = u0 + cw / tw, v1 = v0 + ch / th;
        // The position comes from i and not from the quads made so far, which is what keeps the
        // gap for a skipped character.
        float x0 = static_cast<float>(i) * cw, x1 = x0 + cw;
        int base = static_cast<int>(verts.size());
        verts.push_back({world.apply(Vec2(x0, 0)), color, {u0, v1}});
        verts.push_back({world.apply(Vec2(x1, 0)), color, {u1, v1}});
        verts.push_back({world.apply(Vec2(x1, ch)), color, {u1, v0}});
        verts.push_back({world.apply(Vec2(x0, ch)), color, {u0, v0}});
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    if (indices.empty()) return;
    renderer.drawTriangles(m_texture, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
}

} // namespace engine
