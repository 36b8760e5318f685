// The drawing back-end over OpenGL ES 2: the same batching as SdlRenderer, into an SDL window's GL
// context or, with no display, into a framebuffer of a surfaceless EGL context.
#pragma once

#include "engine/render/ClipRect.h"
#include "engine/render/KeptPicture.h"
#include "engine/scene/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Window;

namespace engine {

/// Draws design points (y up) into GL pixels, scaled so the visible height fills the output.
/// Triangles are collected in one vertex buffer and split only by texture and blend mode.
/// Textures are uploaded premultiplied (so linear filtering never shows the colour of fully
/// transparent texels) with clamp-to-edge sampling; upright quads get their corners rounded to
/// whole pixels, as SdlRenderer does, so neighbouring tiles meet exactly.
class GlRenderer : public Renderer {
public:
    /// Creates a GL ES 2 context for `window` (a GL 2.1 one when ES 2 is refused) and draws into it;
    /// the window must have been created with SDL_WINDOW_OPENGL. Null on failure, with the reason logged.
    static std::unique_ptr<GlRenderer> createForWindow(SDL_Window* window);
    /// Draws into the default framebuffer of the GL ES 2 context current on this thread, which
    /// someone else made and shows (the phone's GL view); `width` × `height` pixels. Null on failure.
    static std::unique_ptr<GlRenderer> createForCurrentContext(int width, int height);
    /// The current context's surface changed size (current-context renderers only).
    void setSurfaceSize(int width, int height);
    /// Draws into a `width` × `height` framebuffer of a surfaceless EGL context (no display needed).
    static std::unique_ptr<GlRenderer> createOffscreen(int width, int height);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Starts a frame: clears to `clear`, resets the clip and takes the scale from the output size.
    void beginFrame(const Color4B& clear = Color4B(0, 0, 0, 255));
    /// Sends what is batched.
    void flush();
    /// Flushes and shows the frame (windows only).
    void present();

    void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void pushClip(const Rect& screenRect) override;
    void popClip() override;
    void setBlendMode(BlendMode mode) override;
    /// The kept picture is a framebuffer texture, copied texel for texel without blending.
    bool beginPicture(std::uint64_t stamp) override;
    void endPicture() override;
    bool drawPicture(std::uint64_t stamp) override;
    void dropPicture() override;
    bool hasPicture() const override { return m_pictureTexture != 0; }

    int getPixelWidth() const { return m_width; }
    int getPixelHeight() const { return m_height; }
    float getScale() const { return m_scale; }
    /// Draw calls sent since the last beginFrame.
    int getBatchCount() const { return m_batches; }
    /// The colour of one output pixel (origin top-left) after a flush; transparent black outside.
    Color4B readPixel(int x, int y);
    /// A copy of the output as an RGBA surface, top row first (caller frees it); null on failure.
    SDL_Surface* readSurface();
    /// Saves the output: ".jpg"/".jpeg" as JPEG, anything else as PNG. False when it fails.
    bool saveImage(const std::string& path);
    /// Follows a window resize (windows only).
    void updateOutputSize();
    /// The GL context was lost and a new one is current: every GL object of the old one is gone,
    /// so the program, buffers and framebuffer are made again and textures upload again on next use.
    void contextRecreated();
    /// Offscreen only: throws the EGL context away, makes a new one and calls contextRecreated()
    /// (what a phone does to us when the app comes back from the background). False on failure.
    bool recreateOffscreenContext();
    /// "OpenGL ES 2.0 Mesa ..." and the like.
    std::string describe() const;

private:
    struct Context;
    struct Upload;
    explicit GlRenderer(std::unique_ptr<Context> context);
    static void destroyUpload(void* upload);
    bool setUpGl();
    unsigned textureFor(Texture2D* texture);
    void sendBatch();
    void applyClip();

    std::unique_ptr<Context> m_context;
    int m_width = 0;
    int m_height = 0;
    float m_scale = 1;
    unsigned m_program = 0;      // samples clamped inside each quad's frame of a sheet
    unsigned m_openProgram = 0;  // plain sampling, for batches of whole pictures
    unsigned m_usedProgram = 0;
    bool m_batchClamped = false;  // a quad of the batch shows part of its texture
    unsigned m_vbo = 0;
    unsigned m_ibo = 0;
    unsigned m_white = 0;  // 1 × 1 texture for plain-colour triangles
    int m_locScreen = -1;
    int m_locScreenOpen = -1;
    Texture2D* m_batchTexture = nullptr;
    BlendMode m_blend = BlendMode::Alpha;
    BlendMode m_batchBlend = BlendMode::Alpha;
    struct GlVertex {
        float x, y;
        std::uint8_t r, g, b, a;
        float u, v;
        float u0, v0, u1, v1;  // where sampling is clamped to
    };
    /// Puts an upright quad's corners on whole pixels and keeps its samples inside its picture;
    /// true when that picture is only part of the texture, so sampling must be clamped.
    static bool fitQuad(GlVertex* const q[4], bool textured, float tw, float th);
    std::vector<GlVertex> m_vertices;
    std::vector<std::uint16_t> m_indices;
    std::vector<Upload*> m_uploads;
    std::vector<ClipRect> m_clips;
    int m_batches = 0;
    float m_clear[4] = {0, 0, 0, 1};
    unsigned m_pictureFbo = 0;
    unsigned m_pictureTexture = 0;
    KeptPicture m_kept;
    bool makePicture();
};

} // namespace engine
