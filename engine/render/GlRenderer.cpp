// The GL ES 2 drawing back-end.
#include "engine/render/GlRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/SurfaceImage.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Highest index a 16-bit index buffer (all ES 2 promises) can reach, plus one.
constexpr std::size_t kMaxBatchVertices = 65536;

// Draws textured triangles through GL into a window, an offscreen framebuffer or a context kept
// current by the host. Each create function fills a Context and runs setUpGl; a frame then starts
// at beginFrame, drawTriangles gathers vertices in memory, and sendBatch passes them to GL when
// the texture, blend mode, clip or target changes or the batch is full. Whatever alters GL state
// or reads pixels must therefore send the pending batch first. Colours are premultiplied
// throughout. A whole output can also be kept in a texture between beginPicture and endPicture and
// shown again by drawPicture.
const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec4 a_color;
attribute vec2 a_uv;
attribute vec4 a_bounds;
uniform vec2 u_screen;
varying vec4 v_color;
varying vec2 v_uv;
varying vec4 v_bounds;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    v_bounds = a_bounds;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Sampling stays half a texel inside the quad's own picture, so linear filtering never reaches
// the neighbouring frame of a sheet or tileset.
const char* kFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
uniform sampler2D u_tex;
varying vec4 v_color;
varying vec2 v_uv;
varying vec4 v_bounds;
void main() {
    gl_FragColor = texture2D(u_tex, clamp(v_uv, v_bounds.xy, v_bounds.zw)) * v_color;
}
)";

// For batches whose quads each show a whole texture: the edge clamp does that, and the per-pixel
// clamp and its four extra varyings are most of a software GL's cost for a sprite.
const char* kOpenFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D u_tex;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

// Returns the shader's name, or 0 after logging up to 511 characters of GL's message; a failed
// shader is deleted here, so linkProgram frees only the ones that compiled.
GLuint compile(GLenum type, const char* source)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        log("renderer: GL shader does not compile: %s", info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The shared vertex shader with `fragment`, its attributes at fixed places; 0 when it fails.
GLuint linkProgram(const char* fragment)
{
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Places take effect only at the next link, so they are bound before glLinkProgram. Both
    // programs get the same ones, which lets the single vertex layout made in setUpGl serve
    // either.
    glBindAttribLocation(p, 0, "a_pos");
    glBindAttribLocation(p, 1, "a_color");
    glBindAttribLocation(p, 2, "a_uv");
    glBindAttribLocation(p, 3, "a_bounds");
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        log("renderer: GL program does not link");
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Scales c by a/255 with rounding to nearest: 201 at alpha 128 gives 25855 / 255 = 101, where
// plain division would give 100. At alpha 255 the colour is unchanged.
std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }

} // namespace

// Ties one texture to its GL copy. The texture holds it as its backend handle, destroyUpload
// deletes it, and m_uploads only lists it. A name of 0 means the copy was lost with its context
// and textureFor has to make it again.
struct GlRenderer::Upload {
    GlRenderer* owner;
    Texture2D* texture;
    GLuint name;
};

// Where the pixels go: a window's SDL GL context, or a framebuffer of a surfaceless EGL context.
struct GlRenderer::Context {
    SDL_Window* window = nullptr;
    SDL_GLContext sdl = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext egl = EGL_NO_CONTEXT;
    int width = 0;
    int height = 0;
    // Remains 0 for a window or an external context, so binding it there selects the default
    // framebuffer.
    GLuint fbo = 0;
    GLuint colour = 0;
    bool external = false;  // a context someone else keeps current

    // Needed before GL calls, because several renderers may each have their own context. An
    // external context is taken as current already; SDL signals success with 0, EGL with EGL_TRUE.
    bool makeCurrent()
    {
        if (external) return true;
        if (window) return SDL_GL_MakeCurrent(window, sdl) == 0;
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl) == EGL_TRUE;
    }
    bool createEgl()
    {
        const EGLint attribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        egl = eglCreateContext(display, config, EGL_NO_CONTEXT, attribs);
        if (egl == EGL_NO_CONTEXT) {
            log("renderer: cannot create an EGL context (0x%x)", eglGetError());
            return false;
        }
        return makeCurrent();
    }
    // The framebuffer offscreen drawing goes into; the default one for a window.
    bool createFramebuffer()
    {
        if (window || external) return true;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log("renderer: a %dx%d GL framebuffer is incomplete", width, height);
            return false;
        }
        return true;
    }
    void destroyEgl()
    {
        if (egl == EGL_NO_CONTEXT) return;
        // A context that is still current is not destroyed until released, so it is let go first.
        // The framebuffer and its texture die with it, hence the zeros.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, egl);
        egl = EGL_NO_CONTEXT;
        fbo = colour = 0;
    }
    ~Context()
    {
        if (sdl) SDL_GL_DeleteContext(sdl);
        // The display is the process's one surfaceless display, shared by every offscreen renderer:
        // it is left initialised (terminating it would unload the driver under the others).
        if (display != EGL_NO_DISPLAY) destroyEgl();
    }
};

// Tries ES 2 and then desktop GL 2.1. The Context does not own the window, only the SDL GL context
// made for it, so the window has to outlive the renderer.
std::unique_ptr<GlRenderer> GlRenderer::createForWindow(SDL_Window* window)
{
    if (!window) return nullptr;
    auto ctx = std::make_unique<Context>();
    ctx->window = window;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    ctx->sdl = SDL_GL_CreateContext(window);
    if (!ctx->sdl) {
        // Desktop GL 2.1 runs the same shaders (their precision lines are for ES only).
        std::string esError = SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        ctx->sdl = SDL_GL_CreateContext(window);
        if (!ctx->sdl) {
            log("renderer: no GL ES 2 context (%s) nor GL 2.1 (%s)", esError.c_str(), SDL_GetError());
            return nullptr;
        }
    }
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    std::unique_ptr<GlRenderer> r(new GlRenderer(std::move(ctx)));
    if (!r->setUpGl()) return nullptr;
    return r;
}

std::unique_ptr<GlRenderer> GlRenderer::createOffscreen(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        log("renderer: bad offscreen size %dx%d", width, height);
        return nullptr;
    }
    auto ctx = std::make_unique<Context>();
    ctx->width = width;
    ctx->height = height;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) ctx->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (ctx->display == EGL_NO_DISPLAY) {
        log("renderer: no surfaceless EGL display");
        return nullptr;
    }
    if (!eglInitialize(ctx->display, nullptr, nullptr)) {
        log("renderer: cannot initialise EGL (0x%x)", eglGetError());
        ctx->display = EGL_NO_DISPLAY;
        return nullptr;
    }
    // eglCreateContext makes a context for the API bound here, so this has to come before
    // createEgl.
    eglBindAPI(EGL_OPENGL_ES_API);
    // EGL asks for window support unless told otherwise; a surface type of 0 drops that demand,
    // since drawing goes to a framebuffer object and no EGL surface exists.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(ctx->display, configAttribs, &ctx->config, 1, &count) || count < 1) {
        log("renderer: no EGL config for GL ES 2");
        return nullptr;
    }
    if (!ctx->createEgl()) return nullptr;
    std::unique_ptr<GlRenderer> r(new GlRenderer(std::move(ctx)));
    if (!r->setUpGl()) return nullptr;
    return r;
}

// The caller's context must be current on this thread during this call and later ones, because
// makeCurrent does nothing for an external context. If none is current, setUpGl notices by the
// null version string.
std::unique_ptr<GlRenderer> GlRenderer::createForCurrentContext(int width, int height)
{
    if (width <= 0 || height <= 0) {
        log("renderer: bad surface size %dx%d", width, height);
        return nullptr;
    }
    auto ctx = std::make_unique<Context>();
    ctx->external = true;
    ctx->width = width;
    ctx->height = height;
    std::unique_ptr<GlRenderer> r(new GlRenderer(std::move(ctx)));
    if (!r->setUpGl()) return nullptr;
    return r;
}

void GlRenderer::setSurfaceSize(int width, int height)
{
    // A window's size comes from SDL and an offscreen framebuffer is allocated once at its size,
    // so only an external surface may be resized here.
    if (!m_context->external || width <= 0 || height <= 0) return;
    m_context->width = width;
    m_context->height = height;
    updateOutputSize();
}

GlRenderer::GlRenderer(std::unique_ptr<Context> context) : m_context(std::move(context)) {}

GlRenderer::~GlRenderer()
{
    m_context->makeCurrent();
    // Clearing a handle can run destroyUpload, which erases from m_uploads, so the loop walks a
    // copy. It comes first, while the context still exists to delete the textures from.
    auto uploads = m_uploads;
    for (Upload* u : uploads) u->texture->setBackendHandle(nullptr, nullptr, nullptr);
    if (m_program) glDeleteProgram(m_program);
    if (m_openProgram) glDeleteProgram(m_openProgram);
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_ibo) glDeleteBuffers(1, &m_ibo);
    if (m_white) glDeleteTextures(1, &m_white);
    dropPicture();
    if (m_context->fbo) glDeleteFramebuffers(1, &m_context->fbo);
    if (m_context->colour) glDeleteTextures(1, &m_context->colour);
}

// Builds the programs, buffers and white texture, both for a new renderer and after
// contextRecreated has zeroed the old names. The buffers and vertex layout stay bound afterwards,
// and sendBatch and drawPicture count on that.
bool GlRenderer::setUpGl()
{
    if (!m_context->makeCurrent() || !m_context->createFramebuffer()) return false;
    if (!glGetString(GL_VERSION)) {
        log("renderer: no GL context is current");
        return false;
    }
    m_program = linkProgram(kFragmentShader);
    m_openProgram = linkProgram(kOpenFragmentShader);
    if (!m_program || !m_openProgram) return false;
    // The order matters: m_program comes last and so is left in use, which is what m_usedProgram
    // records below.
    for (GLuint p : {m_openProgram, m_program}) {
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "u_tex"), 0);
    }
    m_locScreen = glGetUniformLocation(m_program, "u_screen");
    m_locScreenOpen = glGetUniformLocation(m_openProgram, "u_screen");
    m_usedProgram = m_program;
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    const auto stride = static_cast<GLsizei>(sizeof(GlVertex));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GlVertex, r)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, u)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, u0)));
    // Untextured batches sample this one white texel, so the shader's multiplication leaves their
    // colour as it is.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    updateOutputSize();
    return glGetError() == GL_NO_ERROR;
}

// Call it once the new context is current. Deleting the old names could hit new objects that
// happen to have the same numbers, so they are zeroed; the Upload records remain, and textureFor
// refills each when it is next drawn.
void GlRenderer::contextRecreated()
{
    // The old names died with their context: forget them without deleting.
    for (Upload* u : m_uploads) u->name = 0;
    m_program = m_openProgram = m_usedProgram = m_vbo = m_ibo = m_white = 0;
    m_batchClamped = false;
    m_context->fbo = m_context->colour = 0;
    m_pictureFbo = m_pictureTexture = 0;
    m_kept.abandon();
    m_kept.forget(m_clips);
    m_vertices.clear();
    m_indices.clear();
    m_batchTexture = nullptr;
    if (!setUpGl()) log("renderer: cannot set GL up again after a lost context");
}

bool GlRenderer::recreateOffscreenContext()
{
    if (m_context->window) return false;
    m_context->destroyEgl();
    if (!m_context->createEgl()) return false;
    contextRecreated();
    return m_program != 0;
}

std::string GlRenderer::describe() const
{
    m_context->makeCurrent();
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VERSION) + " on " + str(GL_RENDERER);
}

// Called through the texture's backend handle with the Upload it was given. The GL texture is
// deleted only while its name is non-zero, because a zero name belongs to a context already gone.
void GlRenderer::destroyUpload(void* p)
{
    auto* u = static_cast<Upload*>(p);
    GlRenderer* owner = u->owner;
    if (u->name && owner->m_context->makeCurrent()) glDeleteTextures(1, &u->name);
    auto& list = owner->m_uploads;
    list.erase(std::remove(list.begin(), list.end(), u), list.end());
    if (owner->m_batchTexture == u->texture) {
        // Its pending triangles cannot be drawn any more.
        owner->m_vertices.clear();
        owner->m_indices.clear();
        owner->m_batchTexture = nullptr;
        owner->m_batchClamped = false;
    }
    delete u;
}

void GlRenderer::updateOutputSize()
{
    if (m_context->window) {
        SDL_GL_GetDrawableSize(m_context->window, &m_width, &m_height);
    } else {
        m_width = m_context->width;
        m_height = m_context->height;
    }
    // The scale comes from height alone and serves both axes: 1080 output rows over a visible
    // height of 720 give 1.5 pixels per point.
    float visibleHeight = Director::getInstance()->getVisibleSize().height;
    m_scale = visibleHeight > 0 ? static_cast<float>(m_height) / visibleHeight : 1.0f;
}

// Triangles still pending from before are discarded, not drawn. The size is read again each frame,
// so a resized window takes effect here.
void GlRenderer::beginFrame(const Color4B& clear)
{
    m_context->makeCurrent();
    m_vertices.clear();
    m_indices.clear();
    m_batchTexture = nullptr;
    m_blend = m_batchBlend = BlendMode::Alpha;
    m_clips.clear();
    m_batches = 0;
    m_clear[0] = clear.r / 255.0f;
    m_clear[1] = clear.g / 255.0f;
    m_clear[2] = clear.b / 255.0f;
    m_clear[3] = clear.a / 255.0f;
    // A picture left open by the last frame is unfinished: it shows nothing.
    m_kept.abandon();
    updateOutputSize();
    glBindFramebuffer(GL_FRAMEBUFFER, m_context->fbo);
    glViewport(0, 0, m_width, m_height);
    // Uniform values belong to a program, so each needs the new size; m_program is set last and
    // stays in use.
    glUseProgram(m_openProgram);
    glUniform2f(m_locScreenOpen, static_cast<float>(m_width), static_cast<float>(m_height));
    glUseProgram(m_program);
    glUniform2f(m_locScreen, static_cast<float>(m_width), static_cast<float>(m_height));
    m_usedProgram = m_program;
    m_batchClamped = false;
    // glClear obeys the scissor, so a clip left over from the last frame would leave part of the
    // output uncleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(m_clear[0], m_clear[1], m_clear[2], m_clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool GlRenderer::makePicture()
{
    glGenTextures(1, &m_pictureTexture);
    glBindTexture(GL_TEXTURE_2D, m_pictureTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Copied one texel to one pixel: nearest sampling gives back exactly what was drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &m_pictureFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_pictureFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pictureTexture, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
    // The frame's own target is bound again before a failed picture is dropped, and m_kept learns
    // the size so that beginPicture can tell when the output has changed.
    glBindFramebuffer(GL_FRAMEBUFFER, m_context->fbo);
    m_kept.made(m_width, m_height);
    if (!ok) dropPicture();
    return ok;
}

// Redirects drawing into the kept texture until endPicture. False means nothing was redirected: a
// picture is already open, the stamp is 0, GL is not set up or the texture could not be made.
bool GlRenderer::beginPicture(std::uint64_t stamp)
{
    if (m_kept.drawing() || stamp == 0 || !m_program) return false;
    // Earlier triangles belong to the frame and must go out before the target changes.
    sendBatch();
    if (m_pictureTexture && !m_kept.fits(m_width, m_height)) dropPicture();
    if (!m_pictureTexture && !makePicture()) return false;
    m_kept.begin(stamp, m_clips);
    glBindFramebuffer(GL_FRAMEBUFFER, m_pictureFbo);
    glViewport(0, 0, m_width, m_height);
    glDisable(GL_SCISSOR_TEST);
    // The picture later replaces the output without blending, so it needs the frame's background
    // colour in it.
    glClearColor(m_clear[0], m_clear[1], m_clear[2], m_clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void GlRenderer::endPicture()
{
    if (!m_kept.drawing()) return;
    // Must come before the framebuffer switch, or the picture's last triangles would land in the
    // frame.
    sendBatch();
    glBindFramebuffer(GL_FRAMEBUFFER, m_context->fbo);
    m_kept.end(m_clips);
    applyClip();
    ++m_stats.picturesMade;
}

// Copies the kept picture over the entire output, replacing whatever was drawn before it. False
// means m_kept has none to show for this stamp and size, and the caller has to draw the content
// itself.
bool GlRenderer::drawPicture(std::uint64_t stamp)
{
    if (!m_pictureTexture || !m_kept.shows(stamp, m_width, m_height)) return false;
    sendBatch();
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    // A framebuffer's first row is the bottom one: the top of the output samples v = 1.
    const GlVertex quad[4] = {{0, 0, 255, 255, 255, 255, 0, 1, 0, 0, 1, 1},
                              {w, 0, 255, 255, 255, 255, 1, 1, 0, 0, 1, 1},
                              {w, h, 255, 255, 255, 255, 1, 0, 0, 0, 1, 1},
                              {0, h, 255, 255, 255, 255, 0, 0, 0, 0, 1, 1}};
    const std::uint16_t corners[6] = {0, 1, 2, 0, 2, 3};
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindTexture(GL_TEXTURE_2D, m_pictureTexture);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glEnable(GL_BLEND);
    applyClip();
    ++m_batches;
    ++m_stats.picturesShown;
    return true;
}

void GlRenderer::dropPicture()
{
    if (!m_pictureTexture && !m_pictureFbo) return;
    if (m_context->makeCurrent()) {
        // Deleting a bound framebuffer makes GL fall back to framebuffer 0, which is not the
        // target of an offscreen renderer.
        if (m_kept.drawing()) glBindFramebuffer(GL_FRAMEBUFFER, m_context->fbo);
        if (m_pictureFbo) glDeleteFramebuffers(1, &m_pictureFbo);
        if (m_pictureTexture) glDeleteTextures(1, &m_pictureTexture);
    }
    m_kept.forget(m_clips);
    m_pictureFbo = m_pictureTexture = 0;
}

// Returns the GL name for a texture, uploading it at first use and keeping it in an Upload. It
// gives 0 when there is no surface or when conversion, the size limit or the upload fails, and
// callers then skip the drawing.
unsigned GlRenderer::textureFor(Texture2D* texture)
{
    if (!texture || !texture->getSurface()) return 0;
    auto* u = static_cast<Upload*>(texture->getBackendHandle(this));
    if (u && u->name) return u->name;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(texture->getSurface(), SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        log("renderer: cannot convert \"%s\": %s", texture->getKey().c_str(), SDL_GetError());
        return 0;
    }
    // Premultiplied: a fully transparent texel is black and weighs nothing when filtered, so its
    // colour never bleeds into the edge of the picture beside it.
    SDL_LockSurface(rgba);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        std::uint8_t* dst = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4;
        for (int x = 0; x < rgba->w; ++x, src += 4, dst += 4) {
            std::uint8_t a = src[3];
            dst[0] = premultiply(src[0], a);
            dst[1] = premultiply(src[1], a);
            dst[2] = premultiply(src[2], a);
            dst[3] = a;
        }
    }
    int w = rgba->w, h = rgba->h;
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (w > maxSize || h > maxSize) {
        log("renderer: \"%s\" (%dx%d) is over the GL limit of %d", texture->getKey().c_str(), w, h, maxSize);
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // ES 2 demands this wrap for sizes that are not powers of two, and the open shader relies on
    // it at the picture's edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        log("renderer: cannot upload \"%s\" to GL", texture->getKey().c_str());
        glDeleteTextures(1, &name);
        return 0;
    }
    if (u) {
        u->name = name;  // uploaded again after a lost context
    } else {
        u = new Upload{this, texture, name};
        m_uploads.push_back(u);
        texture->setBackendHandle(this, u, &GlRenderer::destroyUpload);
    }
    return name;
}

void GlRenderer::setBlendMode(BlendMode mode) { m_blend = mode; }

// Adjusts a quad already in pixels: an upright one has its corners rounded, and a textured one
// gets sampling bounds. True means it shows only part of its texture, so the batch needs the
// clamping shader.
bool GlRenderer::fitQuad(GlVertex* const q[4], bool textured, float tw, float th)
{
    // Each neighbouring pair of corners must share an x or a y exactly, so a tilted quad keeps its
    // fractional corners.
    auto upright = [](const GlVertex* p, const GlVertex* r) { return p->x == r->x || p->y == r->y; };
    if (upright(q[0], q[1]) && upright(q[1], q[2]) && upright(q[2], q[3]) && upright(q[3], q[0])) {
        for (int i = 0; i < 4; ++i) {
            q[i]->x = std::round(q[i]->x);
            q[i]->y = std::round(q[i]->y);
        }
    }
    if (!textured) return false;
    float u0 = q[0]->u, u1 = q[0]->u, v0 = q[0]->v, v1 = q[0]->v;
    for (int i = 0; i < 4; ++i) {
        u0 = std::min(u0, q[i]->u);
        u1 = std::max(u1, q[i]->u);
        v0 = std::min(v0, q[i]->v);
        v1 = std::max(v1, q[i]->v);
    }
    // A frame 32 texels wide at the left of a 64-wide sheet spans u 0 to 0.5; half a texel is
    // 0.0078, so its samples stay between 0.0078 and 0.4922.
    float halfU = 0.5f / tw, halfV = 0.5f / th;
    float bu0 = u0 + halfU, bu1 = u1 - halfU, bv0 = v0 + halfV, bv1 = v1 - halfV;
    // A picture under one texel wide would get crossed bounds, so they both collapse to its
    // middle.
    if (bu0 > bu1) bu0 = bu1 = (u0 + u1) / 2;
    if (bv0 > bv1) bv0 = bv1 = (v0 + v1) / 2;
    for (int i = 0; i < 4; ++i) {
        q[i]->u0 = bu0;
        q[i]->u1 = bu1;
        q[i]->v0 = bv0;
        q[i]->v1 = bv1;
    }
    return u0 > 0 || v0 > 0 || u1 < 1 || v1 < 1;
}

// Appends one call's triangles to the batch, converted to output pixels with y pointing down.
// Triangles with an index out of range are skipped, and a call whose texture cannot be uploaded
// draws nothing.
void GlRenderer::drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount)
{
    if (!vertices || vertexCount <= 0 || !indices || indexCount <= 0) return;
    ++m_stats.drawCalls;
    if (texture && !textureFor(texture)) return;
    // A batch goes to GL with one texture and one blend mode, so a change of either closes it.
    if (texture != m_batchTexture || m_blend != m_batchBlend) {
        sendBatch();
        m_batchTexture = texture;
        m_batchBlend = m_blend;
    }
    auto count = static_cast<std::size_t>(vertexCount);
    // One call with more corners than an index buffer reaches goes as loose triangles.
    const bool shared = count <= kMaxBatchVertices;
    // With 65000 corners pending, a call of 1000 would need index 65999, beyond 16 bits, so the
    // batch goes out first and the call starts at 0.
    if (shared && m_vertices.size() + count > kMaxBatchVertices) sendBatch();
    const float h = static_cast<float>(m_height);
    const float tw = texture ? static_cast<float>(texture->getPixelsWide()) : 1.0f;
    const float th = texture ? static_cast<float>(texture->getPixelsHigh()) : 1.0f;
    auto convert = [&](const Vertex& v) {
        GlVertex out;
        out.x = v.position.x * m_scale;
        out.y = h - v.position.y * m_scale;
        std::uint8_t a = v.color.a;
        out.r = premultiply(v.color.r, a);
        out.g = premultiply(v.color.g, a);
        out.b = premultiply(v.color.b, a);
        out.a = a;
        out.u = v.texCoord.x;
        out.v = v.texCoord.y;
        out.u0 = out.v0 = 0;
        out.u1 = out.v1 = 1;
        return out;
    };
    auto valid = [&](int idx) { return idx >= 0 && idx < vertexCount; };
    // Every corner is copied per triangle, so the batch can be split between triangles. Quads are
    // not recognised on this path, so they are neither rounded nor given their own bounds.
    if (!shared) {
        for (int i = 0; i + 2 < indexCount; i += 3) {
            if (!valid(indices[i]) || !valid(indices[i + 1]) || !valid(indices[i + 2])) continue;
            if (m_vertices.size() + 3 > kMaxBatchVertices) sendBatch();
            for (int k = 0; k < 3; ++k) {
                m_indices.push_back(static_cast<std::uint16_t>(m_vertices.size()));
                m_vertices.push_back(convert(vertices[indices[i + k]]));
            }
        }
        return;
    }
    // Straight into the batch: the corners, then room for every index, trimmed to what was written.
    const std::size_t base = m_vertices.size();
    m_vertices.resize(base + count);
    // No sendBatch or resize of m_vertices may happen while out is in use, as either would
    // invalidate it; put likewise depends on m_indices keeping its size.
    GlVertex* out = m_vertices.data() + base;
    for (int i = 0; i < vertexCount; ++i) out[i] = convert(vertices[i]);
    const std::size_t at = m_indices.size();
    m_indices.resize(at + static_cast<std::size_t>(indexCount));
    std::uint16_t* put = m_indices.data() + at;
    auto index = [&](int k) { return static_cast<std::uint16_t>(base + static_cast<std::size_t>(indices[k])); };
    for (int i = 0; i + 2 < indexCount; i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (!valid(a) || !valid(b) || !valid(c)) continue;
        for (int k = 0; k < 3; ++k) *put++ = index(i + k);
        // A quad (a b c, a c d) keeps its samples inside its own picture; an upright one gets its
        // corners on whole pixels, as SdlRenderer rounds them, so neighbouring tiles meet exactly.
        if (!(i + 5 < indexCount && indices[i + 3] == a && indices[i + 4] == c && valid(indices[i + 5]))) continue;
        int d = indices[i + 5];
        for (int k = 3; k < 6; ++k) *put++ = index(i + k);
        // The second triangle is done too, so this adds to the loop's own step of 3.
        i += 3;
        GlVertex* q[4] = {&out[a], &out[b], &out[c], &out[d]};
        if (fitQuad(q, texture, tw, th)) m_batchClamped = true;
    }
    m_indices.resize(static_cast<std::size_t>(put - m_indices.data()));
}

// Draws the pending triangles, if there are any, and always leaves the batch empty. A texture that
// can no longer be supplied loses its triangles.
void GlRenderer::sendBatch()
{
    if (!m_indices.empty()) {
        GLuint name = m_batchTexture ? textureFor(m_batchTexture) : m_white;
        if (name) {
            // Source colours are premultiplied, hence GL_ONE. Additive adds the colour and leaves
            // the output's alpha alone; the other mode covers what lies beneath: half-transparent
            // red (128, 0, 0, 128) over opaque blue gives (128, 0, 127, 255).
            if (m_batchBlend == BlendMode::Additive) {
                glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            } else {
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            // One quad that needs clamping puts the whole batch on the clamping shader; the other
            // quads carry bounds of their own, so they can share it.
            GLuint program = m_batchClamped ? m_program : m_openProgram;
            if (program != m_usedProgram) {
                glUseProgram(program);
                m_usedProgram = program;
            }
            glBindTexture(GL_TEXTURE_2D, name);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(GlVertex)),
                         m_vertices.data(), GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indices.size() * sizeof(std::uint16_t)),
                         m_indices.data(), GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_SHORT, nullptr);
            ++m_batches;
        }
    }
    m_vertices.clear();
    m_indices.clear();
    m_batchClamped = false;
}

void GlRenderer::flush()
{
    sendBatch();
    glFlush();
}

void GlRenderer::present()
{
    sendBatch();
    if (m_context->window) SDL_GL_SwapWindow(m_context->window);
}

void GlRenderer::applyClip()
{
    if (m_clips.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // On 100 output rows, a clip at y 10 that is 20 high has its lower edge at 100 - 10 - 20 = 70.
    const ClipRect& c = m_clips.back();
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom; an empty rectangle draws nothing, as it should.
    glScissor(c.x, m_height - c.y - c.h, c.w, c.h);
}

void GlRenderer::pushClip(const Rect& screenRect)
{
    // The scissor applies when GL draws, so pending triangles go out under the old clip.
    sendBatch();
    ClipRect outer = m_clips.empty() ? ClipRect{0, 0, m_width, m_height} : m_clips.back();
    m_clips.push_back(clipInside(screenRect, m_scale, m_height, outer));
    applyClip();
}

void GlRenderer::popClip()
{
    sendBatch();
    // A pop with no clip left changes nothing, and the entire output stays open.
    if (!m_clips.empty()) m_clips.pop_back();
    applyClip();
}

// Takes x and y from the top left, so y 0 on 100 rows reads GL row 99. Points outside give
// transparent black.
Color4B GlRenderer::readPixel(int x, int y)
{
    flush();
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color4B(0, 0, 0, 0);
    std::uint8_t p[4] = {};
    glReadPixels(x, m_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Color4B(p[0], p[1], p[2], p[3]);
}

// Returns a new surface with the top row first, or null on failure; the caller frees it, as
// saveImage does.
SDL_Surface* GlRenderer::readSurface()
{
    flush();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    // GL's first row is the bottom one.
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    for (int y = 0; y < m_height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                    rows.data() + static_cast<std::size_t>(m_height - 1 - y) * rowBytes, rowBytes);
    }
    return s;
}

bool GlRenderer::saveImage(const std::string& path)
{
    SDL_Surface* s = readSurface();
    if (!s) {
        log("renderer: cannot read GL pixels");
        return false;
    }
    const bool ok = saveSurfaceImage(s, path);
    SDL_FreeSurface(s);
    return ok;
}

} // namespace engine
