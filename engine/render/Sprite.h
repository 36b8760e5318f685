// A textured rectangle: an image file, a part of one, or a sheet frame.
#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"

#include <string>

namespace engine {

class SpriteFrame;
class Texture2D;

/// Draws a texture rectangle as two triangles with the node's full transform, tint and opacity.
/// Its content size is the frame's untrimmed size.
class Sprite : public Node {
public:
    /// From an image asset; null when it cannot be loaded.
    static Sprite* create(const std::string& file);
    /// From a part of an image asset (rect in pixels, origin top-left).
    static Sprite* create(const std::string& file, const Rect& rect);
    /// From a named sheet frame; null when no such frame is cached.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);
    /// An empty sprite that draws nothing until given a frame.
    static Sprite* create();

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    /// Shows another frame (content size follows it).
    void setDisplayFrame(SpriteFrame* frame);
    /// Shows the named sheet frame; false when it is not cached.
    bool setDisplayFrameWithName(const std::string& name);
    SpriteFrame* displayFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    /// Shows a whole texture.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    /// Shows part of the texture.
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }
    /// Adds colours instead of blending over (glows, flashes).
    void setAdditiveBlend(bool additive) { m_additive = additive; }
    bool isAdditiveBlend() const { return m_additive; }

    void draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity) override;

    /// The drawn rectangle in content space (bottom-left, bottom-right, top-right, top-left) with
    /// its texture coordinates, trimming, rotation and flips applied; false when nothing is shown.
    bool getQuad(Vertex out[4], const Color4B& color) const;

    Sprite() = default;

protected:
    Texture2D* m_texture = nullptr;
    SpriteFrame* m_frame = nullptr;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_additive = false;
    /// Texels per content point; labels render at screen resolution and set it above 1.
    float m_texelsPerPoint = 1;
};

} // namespace engine
