// Loads images once and shares them; decoding can run on a loader thread.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

#include <functional>
#include <map>
#include <string>

namespace engine {

/// The process-wide cache of textures by asset name.
class TextureCache {
public:
    static TextureCache* getInstance();

    /// Loads (or finds) the image, in the current language's variant when it has one (see
    /// Localization::picture); null when it is missing or unreadable.
    Texture2D* addImage(const std::string& path);
    /// Decodes the image on the loader thread; `done` runs on the game thread (null on failure).
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> done);
    /// Runs completions of finished asynchronous loads; the director calls it every frame
    /// unless completions are held.
    void processAsyncCompletions();
    /// Asynchronous loads not yet completed.
    std::size_t pendingAsyncLoads() const;
    /// While held, the director's frames leave finished loads waiting (decoding goes on), so a
    /// test decides when they arrive; processAsyncCompletions() still delivers them.
    void holdAsyncCompletions(bool hold);
    bool areAsyncCompletionsHeld() const;
    /// Blocks until the loader thread has decoded every request made so far, without delivering
    /// anything; false when `timeoutMs` passes first.
    bool waitForAsyncDecodes(long timeoutMs);
    /// The cached texture for `path`, or null.
    Texture2D* textureForKey(const std::string& path) const;
    /// Textures cached.
    std::size_t getTextureCount() const;
    /// Drops textures nobody else holds.
    void removeUnusedTextures();
    /// Drops one texture from the cache.
    void removeTextureForKey(const std::string& path);
    /// Drops every texture.
    void removeAllTextures();
    /// Forgets every uploaded copy (the graphics context was lost); each texture uploads again
    /// from its pixels when next drawn.
    void reloadAllTextures();
    /// One line per cached texture (name, size, references) and a total, for the log.
    std::string getCachedTextureInfo() const;
    /// Writes getCachedTextureInfo() to the log.
    void dumpCachedTextureInfo() const;
};

} // namespace engine
