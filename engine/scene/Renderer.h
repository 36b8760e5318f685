// What nodes draw through: textured or plain triangles in screen design points, and clipping.
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Texture2D;

/// One corner of a triangle: where it is on screen (design points), its colour and where it
/// samples the texture (normalised, origin top-left of the image).
struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;
};

/// How drawn colours combine with what is already there.
enum class BlendMode { Alpha, Additive };

/// The drawing back-end; the render module implements it over SDL2.
class Renderer {
public:
    virtual ~Renderer() = default;
    /// Blend mode of the triangles drawn from now on (back-ends without additive blending ignore it).
    virtual void setBlendMode(BlendMode) {}
    /// Draws indexed triangles with `texture` (null: plain colour).
    virtual void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount) = 0;
    /// Restricts drawing to `screenRect` (design points) intersected with the current clip.
    virtual void pushClip(const Rect& screenRect) = 0;
    /// Restores the clip before the matching push.
    virtual void popClip() = 0;

    /// Fills the rectangle (0, 0)–size of a node's content space.
    void fillRect(const AffineTransform& world, const Size& size, const Color4B& color);
};

} // namespace engine
