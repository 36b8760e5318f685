// Decoded images and the renderer-owned copies hung on them.
#include "engine/render/Texture2D.h"

#include <SDL.h>

namespace engine {

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& key)
{
    if (!surface) return nullptr;
    auto* t = new Texture2D();
    t->m_surface = surface;
    t->m_width = surface->w;
    t->m_height = surface->h;
    t->m_key = key;
    t->autorelease();
    return t;
}

Texture2D::~Texture2D()
{
    setBackendHandle(nullptr, nullptr, nullptr);
    if (m_surface) SDL_FreeSurface(m_surface);
}

void Texture2D::setBackendHandle(const void* owner, void* handle, void (*destroy)(void*))
{
    // Swap first: the destroy call-back may look at this texture's slot.
    void* old = m_backendHandle;
    void (*oldDestroy)(void*) = m_backendDestroy;
    m_backendOwner = owner;
    m_backendHandle = handle;
    m_backendDestroy = destroy;
    if (old && oldDestroy) oldDestroy(old);
}

} // namespace engine
