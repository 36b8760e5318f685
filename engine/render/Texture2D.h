// A decoded image, drawable by any renderer.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <string>

struct SDL_Surface;

namespace engine {

/// An image in memory; one pixel is one design point. The renderer uploads it on first draw.
class Texture2D : public Ref {
public:
    /// Takes ownership of an RGBA surface.
    static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& key);
    ~Texture2D() override;

    /// Size in pixels.
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    /// Size in points (equal to pixels).
    Size getContentSize() const { return Size(static_cast<float>(m_width), static_cast<float>(m_height)); }
    /// The cache key (the asset name it was loaded from).
    const std::string& getKey() const { return m_key; }
    /// The decoded pixels (owned by the texture).
    SDL_Surface* getSurface() const { return m_surface; }
    /// Back-end data a renderer attaches (its uploaded copy), and the renderer that owns it.
    void* getBackendHandle(const void* owner) const { return owner == m_backendOwner ? m_backendHandle : nullptr; }
    void setBackendHandle(const void* owner, void* handle, void (*destroy)(void*));

    Texture2D() = default;

private:
    SDL_Surface* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::string m_key;
    const void* m_backendOwner = nullptr;
    void* m_backendHandle = nullptr;
    void (*m_backendDestroy)(void*) = nullptr;
};

} // namespace engine
