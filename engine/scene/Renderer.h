// What nodes draw through: textured or plain triangles in screen design points, and clipping.
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

#include <cstdint>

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

/// What a renderer has done since its statistics were last reset.
struct RenderStats {
    /// drawTriangles calls.
    long drawCalls = 0;
    /// Pictures drawn into (beginPicture … endPicture).
    long picturesMade = 0;
    /// Times a kept picture was copied onto the output.
    long picturesShown = 0;
};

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

    // --- the kept picture ---------------------------------------------------------------
    // One offscreen picture of the output's size that a back-end may keep between frames, so a
    // scene that does not change (the world under a dialog) is drawn once and copied after.

    /// Sends what follows into the kept picture (made or resized to the output), cleared to this
    /// frame's clear colour; `stamp` labels what it will show. False when the back-end keeps no
    /// pictures or cannot make one: drawing then goes on into the output.
    virtual bool beginPicture(std::uint64_t) { return false; }
    /// Ends a beginPicture: drawing goes to the output again.
    virtual void endPicture() {}
    /// Copies the kept picture over the whole output when it shows `stamp` at the output's size;
    /// false (and nothing drawn) otherwise.
    virtual bool drawPicture(std::uint64_t) { return false; }
    /// Frees the kept picture, if any.
    virtual void dropPicture() {}
    /// Whether a picture is kept now.
    virtual bool hasPicture() const { return false; }

    /// Counters for tests and benchmarks.
    const RenderStats& getStats() const { return m_stats; }
    void resetStats() { m_stats = RenderStats(); }

    /// Fills the rectangle (0, 0)–size of a node's content space.
    void fillRect(const AffineTransform& world, const Size& size, const Color4B& color);

protected:
    RenderStats m_stats;
};

} // namespace engine
