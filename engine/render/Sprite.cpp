// Sprites: a texture rectangle as two triangles.
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Turns a rectangle of a texture into a tinted quad for the renderer. The creators funnel into
// makeSprite, which runs one init method and gives back an autoreleased sprite or null. Choosing
// what to show, by init, frame or texture, ends in setTextureRect, which records the region and
// sizes the node. On draw, getQuad derives the four corners from that state, and draw moves them
// into world space and submits two triangles. The sprite holds its own references on its texture
// and its frame, and its destructor gives them back.
template <class Init>
Sprite* makeSprite(Init init)
{
    auto* s = new Sprite();
    if (init(s)) {
        s->autorelease();
        return s;
    }
    // Not yet autoreleased at this point, so a sprite whose init failed is deleted directly.
    delete s;
    return nullptr;
}

} // namespace

Sprite* Sprite::create(const std::string& file)
{
    return makeSprite([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect)
{
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return nullptr;
    return makeSprite([&](Sprite* s) { return s->initWithTexture(t, rect); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        log("sprites: no frame \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame) return nullptr;
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    if (!texture) return nullptr;
    Size size = texture->getContentSize();
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture, Rect(0, 0, size.width, size.height)); });
}

Sprite* Sprite::create()
{
    return makeSprite([](Sprite* s) { return s->init(); });
}

bool Sprite::init()
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file)
{
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    Size size = t->getContentSize();
    return initWithTexture(t, Rect(0, 0, size.width, size.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    if (!init()) return false;
    if (!texture) return false;
    // Retain comes before release because the new texture may be the one already held, and
    // releasing first could destroy it.
    texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    m_offset = Vec2();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame || !init()) return false;
    setDisplayFrame(frame);
    return true;
}

Sprite::~Sprite()
{
    if (m_texture) m_texture->release();
    if (m_frame) m_frame->release();
}

void Sprite::setDisplayFrame(SpriteFrame* frame)
{
    if (!frame) return;
    // Same order as for textures: showing the current frame again must not drop its last reference
    // midway.
    frame->retain();
    if (m_frame) m_frame->release();
    m_frame = frame;
    Texture2D* t = frame->getTexture();
    // The sprite's own texture reference keeps m_texture valid even if releasing the old frame
    // destroyed that frame. Frames of one sheet share a texture and skip the swap.
    if (t != m_texture) {
        if (t) t->retain();
        if (m_texture) m_texture->release();
        m_texture = t;
    }
    m_offset = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::setDisplayFrameWithName(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        log("sprites: no frame \"%s\"", name.c_str());
        return false;
    }
    setDisplayFrame(frame);
    return true;
}

SpriteFrame* Sprite::displayFrame() const { return m_frame; }

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const
{
    if (!frame) return false;
    // A different frame object also counts as displayed when it shows the same region of the same
    // texture; offset and untrimmed size are not compared.
    return frame == m_frame ||
           (frame->getTexture() == m_texture && frame->getRect() == m_rect && frame->isRotated() == m_rotated);
}

void Sprite::setTexture(Texture2D* texture)
{
    if (texture == m_texture) return;
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    // A whole texture belongs to no frame, so displayFrame returns null from here on.
    if (m_frame) {
        m_frame->release();
        m_frame = nullptr;
    }
    m_offset = Vec2();
    Size size = texture ? texture->getContentSize() : Size();
    setTextureRect(Rect(0, 0, size.width, size.height), false, size);
}

// Leaves m_offset alone, so callers set the offset themselves. The rect's size is that of the
// upright image, even when `rotated` is true.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    m_rect = rect;
    m_rotated = rotated;
    setContentSize(untrimmedSize);
}

bool Sprite::getQuad(Vertex out[4], const Color4B& color) const
{
    if (!m_texture || m_texture->getPixelsWide() <= 0 || m_texture->getPixelsHigh() <= 0) return false;
    // Converts texels to content points: at 2 texels per point, a 200-texel width draws 100 points
    // wide.
    float k = m_texelsPerPoint > 0 ? m_texelsPerPoint : 1;
    float w = m_rect.size.width, h = m_rect.size.height;  // texels
    if (w <= 0 || h <= 0) return false;
    float W = m_contentSize.width, H = m_contentSize.height;
    float pw = w / k, ph = h / k;
    // Centres the trimmed art in the untrimmed frame, then shifts it by the offset. A 60x40 piece
    // of a 100x80 frame with offset (5, -10) starts at x 20 + 5 = 25 and y 20 - 10 = 10.
    float x0 = (W - pw) / 2 + m_offset.x, y0 = (H - ph) / 2 + m_offset.y;
    Vec2 pos[4] = {{x0, y0}, {x0 + pw, y0}, {x0 + pw, y0 + ph}, {x0, y0 + ph}};
    float tw = static_cast<float>(m_texture->getPixelsWide()), th = static_cast<float>(m_texture->getPixelsHigh());
    float rx = m_rect.origin.x, ry = m_rect.origin.y;
    Vec2 tex[4];
    if (!m_rotated) {
        // Positions run y up but texels run y down, so the bottom corners take the larger texture
        // y.
        tex[0] = {rx, ry + h};
        tex[1] = {rx + w, ry + h};
        tex[2] = {rx + w, ry};
        tex[3] = {rx, ry};
    } else {
        // Stored turned clockwise: the image's top row runs down the stored region's right column.
        tex[0] = {rx, ry};
        // The stored region is h wide and w tall. A 60x40 image at (10, 20) fills x 10 to 50 and y
        // 20 to 80, with its top-left corner at (50, 20) and its top-right at (50, 80).
        tex[1] = {rx, ry + w};
        tex[2] = {rx + h, ry + w};
        tex[3] = {rx + h, ry};
    }
    for (int i = 0; i < 4; ++i) {
        Vec2 p = pos[i];
        // Flips mirror the whole untrimmed frame, so trimmed art keeps its place in it.
        if (m_flipX) p.x = W - p.x;
        // Only positions move, while each corner keeps its texture coordinate. With H 80, edges at
        // 10 and 50 go to 70 and 30.
        if (m_flipY) p.y = H - p.y;
        out[i].position = p;
        out[i].color = color;
        out[i].texCoord = Vec2(tex[i].x / tw, tex[i].y / th);
    }
    return true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity)
{
    Vertex v[4];
    if (!getQuad(v, Color4B(m_color.r, m_color.g, m_color.b, opacity))) return;
    for (auto& vertex : v) vertex.position = world.apply(vertex.position);
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    if (m_additive) renderer.setBlendMode(BlendMode::Additive);
    renderer.drawTriangles(m_texture, v, 4, indices, 6);
    // The blend mode stays set in the renderer, so without this whatever is drawn next would be
    // additive too.
    if (m_additive) renderer.setBlendMode(BlendMode::Alpha);
}

} // namespace engine
