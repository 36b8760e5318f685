// The drawing back-end over SDL2's renderer: batched triangles into a window or an offscreen surface.
#pragma once

#include "engine/render/ClipRect.h"
#include "engine/render/KeptPicture.h"
#include "engine/scene/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Vertex;

namespace engine {

/// Draws design points (y up) into SDL pixels (y down), scaled so the visible height fills the
/// output. Triangles are collected per texture and blend mode and sent in one SDL_RenderGeometry.
class SdlRenderer : public Renderer {
public:
    /// Draws into a window's renderer (accelerated when available, software otherwise); null on failure.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    /// Draws into a new RGBA surface of `width` × `height` pixels; needs no display or video init.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// Starts a frame: clears to `clear`, resets the clip and takes the scale from the output size
    /// and the director's visible height.
    void beginFrame(const Color4B& clear = Color4B(0, 0, 0, 255));
    /// Sends what is batched; pixels of an offscreen renderer are readable afterwards.
    void flush();
    /// Flushes and shows the frame (windows only).
    void present();

    void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void pushClip(const Rect& screenRect) override;
    void popClip() override;
    /// Blend mode of the triangles drawn from now on.
    void setBlendMode(BlendMode mode) override;
    /// The kept picture is a target texture of the output's format, copied without blending.
    bool beginPicture(std::uint64_t stamp) override;
    void endPicture() override;
    bool drawPicture(std::uint64_t stamp) override;
    void dropPicture() override;
    bool hasPicture() const override { return m_picture != nullptr; }

    /// Output size in pixels.
    int getPixelWidth() const { return m_width; }
    int getPixelHeight() const { return m_height; }
    /// Pixels per design point of the current frame.
    float getScale() const { return m_scale; }
    /// The colour of one output pixel (origin top-left) after a flush; transparent black outside.
    Color4B readPixel(int x, int y);
    /// A copy of the output as an RGBA surface (caller frees it); null on failure.
    SDL_Surface* readSurface();
    /// Saves the output: ".jpg"/".jpeg" as JPEG, anything else as PNG. False when it fails.
    bool saveImage(const std::string& path);
    /// Triangle batches sent to SDL since the last beginFrame.
    int getBatchCount() const { return m_batches; }
    /// The SDL renderer drawn through (not owned by callers).
    SDL_Renderer* getSdlRenderer() const { return m_renderer; }
    /// The SDL copy of `texture` for this renderer, uploaded on first use; null when it cannot be.
    SDL_Texture* textureFor(Texture2D* texture);
    /// Follows a window resize (windows only).
    void updateOutputSize();

private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target);
    struct Upload;
    static void destroyUpload(void* upload);
    void applyClip();
    void sendBatch();

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_target = nullptr;  // offscreen only
    int m_width = 0;
    int m_height = 0;
    float m_scale = 1;
    Texture2D* m_batchTexture = nullptr;
    BlendMode m_blend = BlendMode::Alpha;
    BlendMode m_batchBlend = BlendMode::Alpha;
    bool m_software = false;
    std::vector<SDL_Vertex> m_scratch;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    std::vector<Upload*> m_uploads;
    std::vector<ClipRect> m_clips;
    int m_batches = 0;
    Color4B m_clear{0, 0, 0, 255};
    SDL_Texture* m_picture = nullptr;
    KeptPicture m_kept;
    // SDL's GL back-ends draw into a target texture upside down against the window, which turns
    // the rounding of edges that fall on pixel centres the other way: such pictures are drawn
    // mirrored (so GL rasterises them as it does the window) and copied back flipped.
    bool m_flippedTargets = false;
    bool m_mirrorY = false;
};

} // namespace engine
