// The SDL2 drawing back-end.
#include "engine/render/SdlRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/SurfaceImage.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <array>
#include <cmath>

namespace engine {

struct SdlRenderer::Upload {
    SdlRenderer* owner;
    Texture2D* texture;
    SDL_Texture* sdl;
};

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window)
{
    if (!window) return nullptr;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        log("renderer: cannot create a window renderer: %s", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(r, nullptr));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        log("renderer: bad offscreen size %dx%d", width, height);
        return nullptr;
    }
    // ARGB8888 is the format SDL's software blitters are fastest on.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) {
        log("renderer: cannot create a %dx%d surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    if (!r) {
        log("renderer: cannot create a software renderer: %s", SDL_GetError());
        SDL_FreeSurface(target);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(r, target));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target) : m_renderer(renderer), m_target(target)
{
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    const bool known = SDL_GetRendererInfo(m_renderer, &info) == 0;
    m_software = target != nullptr || (known && (info.flags & SDL_RENDERER_SOFTWARE) != 0);
    m_flippedTargets = !m_software && known && info.name && std::strncmp(info.name, "opengl", 6) == 0;
    updateOutputSize();
}

SdlRenderer::~SdlRenderer()
{
    // Give every uploaded copy back before the SDL renderer that owns them goes.
    auto uploads = m_uploads;
    for (Upload* u : uploads) u->texture->setBackendHandle(nullptr, nullptr, nullptr);
    dropPicture();
    SDL_DestroyRenderer(m_renderer);
    if (m_target) SDL_FreeSurface(m_target);
}

void SdlRenderer::destroyUpload(void* p)
{
    auto* u = static_cast<Upload*>(p);
    SDL_DestroyTexture(u->sdl);
    auto& list = u->owner->m_uploads;
    list.erase(std::remove(list.begin(), list.end(), u), list.end());
    if (u->owner->m_batchTexture == u->texture) {
        // Its pending triangles cannot be drawn any more.
        u->owner->m_vertices.clear();
        u->owner->m_indices.clear();
        u->owner->m_batchTexture = nullptr;
    }
    delete u;
}

void SdlRenderer::updateOutputSize()
{
    if (m_target) {
        m_width = m_target->w;
        m_height = m_target->h;
    } else {
        SDL_GetRendererOutputSize(m_renderer, &m_width, &m_height);
    }
    float visibleHeight = Director::getInstance()->getVisibleSize().height;
    m_scale = visibleHeight > 0 ? static_cast<float>(m_height) / visibleHeight : 1.0f;
}

void SdlRenderer::beginFrame(const Color4B& clear)
{
    m_vertices.clear();
    m_indices.clear();
    m_batchTexture = nullptr;
    m_blend = m_batchBlend = BlendMode::Alpha;
    m_clips.clear();
    m_batches = 0;
    m_clear = clear;
    if (m_kept.drawing()) {
        // A picture left open by the last frame is unfinished: it shows nothing.
        SDL_SetRenderTarget(m_renderer, nullptr);
        m_mirrorY = false;
        m_kept.abandon();
    }
    updateOutputSize();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(m_renderer);
}

bool SdlRenderer::beginPicture(std::uint64_t stamp)
{
    if (m_kept.drawing() || stamp == 0) return false;
    sendBatch();
    if (m_picture && !m_kept.fits(m_width, m_height)) dropPicture();
    if (!m_picture) {
        // The output's own format, so blending into the picture rounds as it would on the output.
        Uint32 format = m_target ? m_target->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        m_picture = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, m_width, m_height);
        if (!m_picture) return false;
        SDL_SetTextureBlendMode(m_picture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(m_picture, SDL_ScaleModeNearest);
        m_kept.made(m_width, m_height);
    }
    if (SDL_SetRenderTarget(m_renderer, m_picture) != 0) {
        dropPicture();
        return false;
    }
    m_mirrorY = m_flippedTargets;
    m_kept.begin(stamp, m_clips);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, m_clear.r, m_clear.g, m_clear.b, m_clear.a);
    SDL_RenderClear(m_renderer);
    return true;
}

void SdlRenderer::endPicture()
{
    if (!m_kept.drawing()) return;
    sendBatch();
    SDL_SetRenderTarget(m_renderer, nullptr);
    m_mirrorY = false;
    m_kept.end(m_clips);
    applyClip();
    ++m_stats.picturesMade;
}

bool SdlRenderer::drawPicture(std::uint64_t stamp)
{
    if (!m_picture || !m_kept.shows(stamp, m_width, m_height)) return false;
    sendBatch();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    bool ok = m_flippedTargets
                  ? SDL_RenderCopyEx(m_renderer, m_picture, nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL) == 0
                  : SDL_RenderCopy(m_renderer, m_picture, nullptr, nullptr) == 0;
    applyClip();
    if (ok) ++m_stats.picturesShown;
    return ok;
}

void SdlRenderer::dropPicture()
{
    if (!m_picture) return;
    if (m_kept.drawing()) {
        SDL_SetRenderTarget(m_renderer, nullptr);
        m_mirrorY = false;
    }
    m_kept.forget(m_clips);
    SDL_DestroyTexture(m_picture);
    m_picture = nullptr;
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture)
{
    if (!texture || !texture->getSurface()) return nullptr;
    if (void* h = texture->getBackendHandle(this)) return static_cast<Upload*>(h)->sdl;
    SDL_Texture* sdl = SDL_CreateTextureFromSurface(m_renderer, texture->getSurface());
    if (!sdl) {
        log("renderer: cannot upload \"%s\": %s", texture->getKey().c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
    auto* u = new Upload{this, texture, sdl};
    m_uploads.push_back(u);
    texture->setBackendHandle(this, u, &SdlRenderer::destroyUpload);
    return sdl;
}

void SdlRenderer::setBlendMode(BlendMode mode) { m_blend = mode; }

namespace {

// SDL's software renderer reads two triangles sharing an edge whose corners form an exact upright
// rectangle as a plain rectangle copy, and that copy only follows texture coordinates that run along
// the same axes with at most one of them reversed. Other quads must reach it as loose triangles.
bool quadCopiesRight(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Vertex& d)
{
    auto upright = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        return p.position.x == q.position.x || p.position.y == q.position.y;
    };
    bool ab = upright(a, b), bc = upright(b, c), cd = upright(c, d), da = upright(d, a);
    if (!ab && !bc && !cd && !da) return true;  // tilted: always drawn as triangles
    // Partly upright: SDL's test looks at only some corners and may still take it for a rectangle.
    if (!(ab && bc && cd && da)) return false;
    auto alongAxes = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        bool dx = p.position.x != q.position.x, dy = p.position.y != q.position.y;
        bool du = p.tex_coord.x != q.tex_coord.x, dv = p.tex_coord.y != q.tex_coord.y;
        return dx == du && dy == dv;
    };
    if (!alongAxes(a, b) || !alongAxes(b, c)) return false;
    // One flip copies right, both at once (a half turn) come out flipped one way only.
    bool mirroredX = (c.position.x - a.position.x) * (c.tex_coord.x - a.tex_coord.x) < 0;
    bool mirroredY = (c.position.y - a.position.y) * (c.tex_coord.y - a.tex_coord.y) < 0;
    return !(mirroredX && mirroredY);
}

// SDL only sees the rectangle when the second triangle holds its top-left and bottom-right
// corners, so upright quads are reordered to share that diagonal; others keep their order.
std::array<int, 4> cornersForCopy(const std::vector<SDL_Vertex>& v, int a, int b, int c, int d)
{
    std::array<int, 4> q{a, b, c, d};
    auto at = [&](int i) { return v[static_cast<std::size_t>(i)].position; };
    int tl = -1, br = -1;
    for (int i = 0; i < 4; ++i) {
        bool isTl = true, isBr = true;
        for (int j = 0; j < 4; ++j) {
            if (at(q[j]).x < at(q[i]).x || at(q[j]).y < at(q[i]).y) isTl = false;
            if (at(q[j]).x > at(q[i]).x || at(q[j]).y > at(q[i]).y) isBr = false;
        }
        if (isTl && tl < 0) tl = i;
        if (isBr && br < 0) br = i;
    }
    if (tl < 0 || br < 0 || tl == br) return q;  // tilted or degenerate
    std::array<int, 4> out{q[tl], -1, q[br], -1};
    for (int i = 0, k = 1; i < 4; ++i) {
        if (i == tl || i == br) continue;
        out[k] = q[i];
        k = 3;
    }
    return out;
}

} // namespace

void SdlRenderer::drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount)
{
    if (!vertices || vertexCount <= 0 || !indices || indexCount <= 0) return;
    ++m_stats.drawCalls;
    if (texture && !textureFor(texture)) return;
    if (texture != m_batchTexture || m_blend != m_batchBlend) {
        sendBatch();
        m_batchTexture = texture;
        m_batchBlend = m_blend;
    }
    const float h = static_cast<float>(m_height);
    auto convert = [&](const Vertex* in, SDL_Vertex* out) {
        for (int i = 0; i < vertexCount; ++i) {
            const Vertex& v = in[i];
            SDL_Vertex& o = out[i];
            o.position.x = v.position.x * m_scale;
            o.position.y = m_mirrorY ? v.position.y * m_scale : h - v.position.y * m_scale;
            o.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
            // SDL refuses a whole batch over one coordinate a rounding error put outside 0–1.
            o.tex_coord.x = std::clamp(v.texCoord.x, 0.0f, 1.0f);
            o.tex_coord.y = std::clamp(v.texCoord.y, 0.0f, 1.0f);
        }
    };
    auto valid = [&](int idx) { return idx >= 0 && idx < vertexCount; };
    if (!m_software) {
        // Straight into the batch: corners as they come, then the indices of the whole triangles.
        const std::size_t base = m_vertices.size();
        m_vertices.resize(base + static_cast<std::size_t>(vertexCount));
        convert(vertices, m_vertices.data() + base);
        const std::size_t at = m_indices.size();
        m_indices.resize(at + static_cast<std::size_t>(indexCount));
        int* out = m_indices.data() + at;
        const int first = static_cast<int>(base);
        for (int i = 0; i + 2 < indexCount; i += 3) {
            if (!valid(indices[i]) || !valid(indices[i + 1]) || !valid(indices[i + 2])) continue;
            *out++ = first + indices[i];
            *out++ = first + indices[i + 1];
            *out++ = first + indices[i + 2];
        }
        m_indices.resize(static_cast<std::size_t>(out - m_indices.data()));
        return;
    }
    m_scratch.resize(static_cast<std::size_t>(vertexCount));
    convert(vertices, m_scratch.data());
    // Software: quads that copy right keep their shared corners (the fast rectangle path);
    // every other triangle gets corners of its own so none is mistaken for half a rectangle.
    auto push = [&](int idx) {
        m_indices.push_back(static_cast<int>(m_vertices.size()));
        m_vertices.push_back(m_scratch[static_cast<std::size_t>(idx)]);
    };
    for (int i = 0; i + 2 < indexCount; i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (!valid(a) || !valid(b) || !valid(c)) continue;
        if (i + 5 < indexCount && indices[i + 3] == a && indices[i + 4] == c && valid(indices[i + 5])) {
            int d = indices[i + 5];
            const auto& s = m_scratch;
            if (quadCopiesRight(s[static_cast<std::size_t>(a)], s[static_cast<std::size_t>(b)],
                                s[static_cast<std::size_t>(c)], s[static_cast<std::size_t>(d)])) {
                int base = static_cast<int>(m_vertices.size());
                // The rectangle copy cuts the fractions off its corner and its size apart, which leaves
                // one-pixel gaps between neighbouring tiles; corners rounded alike meet exactly.
                const bool upright = s[static_cast<std::size_t>(a)].position.x == s[static_cast<std::size_t>(b)].position.x ||
                                     s[static_cast<std::size_t>(a)].position.y == s[static_cast<std::size_t>(b)].position.y;
                for (int idx : cornersForCopy(s, a, b, c, d)) {
                    SDL_Vertex v = s[static_cast<std::size_t>(idx)];
                    if (upright) {
                        v.position.x = std::round(v.position.x);
                        v.position.y = std::round(v.position.y);
                    }
                    m_vertices.push_back(v);
                }
                for (int k : {0, 1, 2, 0, 2, 3}) m_indices.push_back(base + k);
                i += 3;
                continue;
            }
        }
        push(a);
        push(b);
        push(c);
    }
}

void SdlRenderer::flush()
{
    sendBatch();
    SDL_RenderFlush(m_renderer);
}

void SdlRenderer::sendBatch()
{
    if (!m_indices.empty()) {
        SDL_BlendMode mode = m_batchBlend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        SDL_Texture* sdl = nullptr;
        if (m_batchTexture) {
            sdl = textureFor(m_batchTexture);
            if (sdl) SDL_SetTextureBlendMode(sdl, mode);
        } else {
            SDL_SetRenderDrawBlendMode(m_renderer, mode);
        }
        if (!m_batchTexture || sdl) {
            SDL_RenderGeometry(m_renderer, sdl, m_vertices.data(), static_cast<int>(m_vertices.size()),
                               m_indices.data(), static_cast<int>(m_indices.size()));
            ++m_batches;
        }
    }
    m_vertices.clear();
    m_indices.clear();
}

void SdlRenderer::present()
{
    flush();
    SDL_RenderPresent(m_renderer);
}

void SdlRenderer::applyClip()
{
    if (m_clips.empty()) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const ClipRect& c = m_clips.back();
    SDL_Rect r{c.x, m_mirrorY ? m_height - c.y - c.h : c.y, c.w, c.h};
    if (r.w <= 0 || r.h <= 0) {
        // SDL treats an empty rectangle as "no clip"; clip to one pixel off the output instead.
        r = SDL_Rect{-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(m_renderer, &r);
}

void SdlRenderer::pushClip(const Rect& screenRect)
{
    sendBatch();
    ClipRect outer = m_clips.empty() ? ClipRect{0, 0, m_width, m_height} : m_clips.back();
    m_clips.push_back(clipInside(screenRect, m_scale, m_height, outer));
    applyClip();
}

void SdlRenderer::popClip()
{
    sendBatch();
    if (!m_clips.empty()) m_clips.pop_back();
    applyClip();
}

Color4B SdlRenderer::readPixel(int x, int y)
{
    flush();
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color4B(0, 0, 0, 0);
    Uint32 pixel = 0;
    if (m_target) {
        SDL_LockSurface(m_target);
        pixel = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m_target->pixels) + y * m_target->pitch +
                                                  x * 4);
        SDL_UnlockSurface(m_target);
    } else {
        SDL_Rect r{x, y, 1, 1};
        if (SDL_RenderReadPixels(m_renderer, &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0) return Color4B(0, 0, 0, 0);
    }
    return Color4B(static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                   static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 24));
}

SDL_Surface* SdlRenderer::readSurface()
{
    flush();
    if (m_target) return SDL_ConvertSurfaceFormat(m_target, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool SdlRenderer::saveImage(const std::string& path)
{
    flush();
    // The offscreen target is saved where it is; a window's pixels are read in the renderer's own
    // layout, which the writer takes without a conversion pass.
    // A frame cleared opaque is opaque: SDL's blending rounds some alphas to 253 or 254, which
    // would make a screenshot show through in places.
    const Alpha alpha = m_clear.a == 255 ? Alpha::Opaque : Alpha::AsStored;
    if (m_target) return saveSurfaceImage(m_target, path, alpha);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s || SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
        log("renderer: cannot read pixels: %s", SDL_GetError());
        if (s) SDL_FreeSurface(s);
        return false;
    }
    const bool ok = saveSurfaceImage(s, path, alpha);
    SDL_FreeSurface(s);
    return ok;
}

} // namespace engine
