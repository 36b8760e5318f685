// The texture cache and its loader thread.
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Localization.h"
#include "engine/render/ImageFile.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

namespace {

struct AsyncJob {
    std::string key;
    std::string fullPath;
    std::function<void(Texture2D*)> done;
    SDL_Surface* surface = nullptr;
    std::string error;
};

// The state behind the cache; one loader thread serves every asynchronous request in order.
struct CacheState {
    // Keyed by the name after localization, so two language variants of one picture are separate
    // entries.
    std::map<std::string, Texture2D*> textures;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<AsyncJob> todo;
    std::deque<AsyncJob> finished;
    std::condition_variable decoded;  // signalled whenever the loader finishes a job
    std::size_t decoding = 0;         // jobs handed to the loader and not yet finished
    std::size_t pending = 0;          // game thread only
    bool held = false;                // game thread only
    std::thread loader;
    bool stopping = false;

    // The loader must be joined before `finished` is emptied: it may still be decoding, and it
    // adds that last surface to the queue before it sees the stop flag. Surfaces waiting here have
    // no texture to free them.
    ~CacheState()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (loader.joinable()) loader.join();
        for (auto& job : finished) {
            if (job.surface) SDL_FreeSurface(job.surface);
        }
        // Textures are left to the process's end: their renderers may already be gone.
    }

    void run()
    {
        for (;;) {
            AsyncJob job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping || !todo.empty(); });
                if (stopping) {
                    // SDL keeps per-thread error text it only frees for threads of its own.
                    SDL_TLSCleanup();
                    return;
                }
                job = std::move(todo.front());
                todo.pop_front();
            }
            // Decoding runs without the lock, so the game thread can queue requests and collect
            // results meanwhile.
            if (!job.fullPath.empty()) job.surface = readImageFile(job.fullPath, job.error);
            {
                std::lock_guard<std::mutex> lock(mutex);
                finished.push_back(std::move(job));
                --decoding;
            }
            decoded.notify_all();
        }
    }
};

CacheState& state()
{
    static CacheState s;
    return s;
}

} // namespace

TextureCache* TextureCache::getInstance()
{
    // The initializer runs once, so the hooks are registered once however often the instance is
    // asked for.
    static TextureCache* cache = [] {
        auto* c = new TextureCache();
        Director* d = Director::getInstance();
        d->addFrameHook([c] {
            if (!state().held) c->processAsyncCompletions();
        });
        d->addPurgeHook([c] {
            // Frames hold textures, so they go first.
            SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
            c->removeUnusedTextures();
        });
        return c;
    }();
    return cache;
}

// Returns a texture the cache owns; a caller that keeps it must retain it, or removeUnusedTextures
// may free it. Failures are not remembered, so the next call for the same name tries the file
// again.
Texture2D* TextureCache::addImage(const std::string& requested)
{
    // Pictures with words have a variant per language; the cache keeps each under its own name.
    const std::string path = Localization::getInstance().asset(requested);
    auto& s = state();
    auto it = s.textures.find(path);
    if (it != s.textures.end()) return it->second;
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    if (full.empty()) {
        log("textures: no image \"%s\"", path.c_str());
        return nullptr;
    }
    std::string error;
    SDL_Surface* surface = readImageFile(full, error);
    if (!surface) {
        log("textures: cannot read \"%s\": %s", path.c_str(), error.c_str());
        return nullptr;
    }
    Texture2D* t = Texture2D::createWithSurface(surface, path);
    // This is the cache's own reference; the one from createWithSurface is autoreleased and goes
    // when the pool drains.
    t->retain();
    s.textures[path] = t;
    return t;
}

void TextureCache::addImageAsync(const std::string& requested, std::function<void(Texture2D*)> done)
{
    const std::string path = Localization::getInstance().asset(requested);
    auto& s = state();
    AsyncJob job;
    job.key = path;
    job.done = std::move(done);
    // Counts every request until its answer is delivered, including those that skip the loader,
    // whereas `decoding` covers only jobs queued for it.
    ++s.pending;
    if (s.textures.count(path)) {
        // Already here: still answer on a later frame, like every other request.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.finished.push_back(std::move(job));
        return;
    }
    // The path is resolved here, on the calling thread, so the loader gets a ready file name.
    job.fullPath = FileUtils::getInstance().fullPathForFilename(path);
    if (job.fullPath.empty()) {
        job.error = "no such file";
        std::lock_guard<std::mutex> lock(s.mutex);
        s.finished.push_back(std::move(job));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The thread starts with the first request that needs decoding and then serves all later
        // ones.
        if (!s.loader.joinable()) s.loader = std::thread([&s] { s.run(); });
        s.todo.push_back(std::move(job));
        ++s.decoding;
    }
    s.wake.notify_one();
}

void TextureCache::processAsyncCompletions()
{
    auto& s = state();
    // The finished jobs are swapped out so that call-backs run without the lock. A call-back may
    // then call addImageAsync, which takes the same mutex; an answer it queues at once lands in
    // `finished` and waits for the next call.
    std::deque<AsyncJob> ready;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.finished.empty()) return;
        ready.swap(s.finished);
    }
    for (auto& job : ready) {
        // Lowered before the call-back, which therefore no longer sees its own request as pending.
        --s.pending;
        Texture2D* t = nullptr;
        // Looked up again because the name may have been loaded since the request, by addImage or
        // by an earlier job for the same picture. All callers then share one texture.
        auto it = s.textures.find(job.key);
        if (it != s.textures.end()) {
            t = it->second;
            if (job.surface) SDL_FreeSurface(job.surface);  // loaded twice; keep the first
        } else if (job.surface) {
            t = Texture2D::createWithSurface(job.surface, job.key);
            t->retain();
            s.textures[job.key] = t;
        } else {
            log("textures: cannot read \"%s\": %s", job.key.c_str(), job.error.c_str());
        }
        if (job.done) job.done(t);
    }
}

std::size_t TextureCache::pendingAsyncLoads() const { return state().pending; }

void TextureCache::holdAsyncCompletions(bool hold) { state().held = hold; }

bool TextureCache::areAsyncCompletionsHeld() const { return state().held; }

// Sleeps until the decoding count is 0, giving up the mutex while it waits so the loader can file
// its results. Call-backs stay undelivered, so pendingAsyncLoads does not change.
bool TextureCache::waitForAsyncDecodes(long timeoutMs)
{
    auto& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    return s.decoded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return s.decoding == 0; });
}

Texture2D* TextureCache::textureForKey(const std::string& requested) const
{
    auto& s = state();
    auto it = s.textures.find(Localization::getInstance().asset(requested));
    return it == s.textures.end() ? nullptr : it->second;
}

std::size_t TextureCache::getTextureCount() const { return state().textures.size(); }

void TextureCache::removeUnusedTextures()
{
    auto& s = state();
    for (auto it = s.textures.begin(); it != s.textures.end();) {
        // A count of 1 means that only the cache's reference is left, so the release frees the
        // texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = s.textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives up the cache's reference only: a texture still held elsewhere lives on, and the next
// addImage for that name decodes a second copy.
void TextureCache::removeTextureForKey(const std::string& requested)
{
    auto& s = state();
    auto it = s.textures.find(Localization::getInstance().asset(requested));
    if (it == s.textures.end()) return;
    it->second->release();
    s.textures.erase(it);
}

void TextureCache::removeAllTextures()
{
    auto& s = state();
    for (auto& [key, t] : s.textures) t->release();
    s.textures.clear();
}

void TextureCache::reloadAllTextures()
{
    // The pixels stay in memory; dropping the uploaded copies makes the next draw upload again.
    for (auto& [key, t] : state().textures) t->setBackendHandle(nullptr, nullptr, nullptr);
}

std::string TextureCache::getCachedTextureInfo() const
{
    auto& s = state();
    std::string out;
    unsigned long long total = 0;
    char line[512];
    for (auto& [key, t] : s.textures) {
        // Four bytes per pixel, for the decoded size only: a 512x256 texture counts 524288 bytes,
        // shown as 0.50 MB in the total. The 4ull makes the product 64-bit, so large sizes do not
        // overflow.
        unsigned long long bytes = 4ull * static_cast<unsigned>(t->getPixelsWide()) *
                                   static_cast<unsigned>(t->getPixelsHigh());
        total += bytes;
        std::snprintf(line, sizeof line, "\"%s\" %dx%d refs=%u %llu bytes\n", key.c_str(), t->getPixelsWide(),
                      t->getPixelsHigh(), t->getReferenceCount(), bytes);
        out += line;
    }
    std::snprintf(line, sizeof line, "%zu textures, %llu bytes (%.2f MB) in total", s.textures.size(), total,
                  static_cast<double>(total) / (1024.0 * 1024.0));
    out += line;
    return out;
}

void TextureCache::dumpCachedTextureInfo() const
{
    std::string info = getCachedTextureInfo();
    std::size_t start = 0;
    // Logs one line per call. The total has no newline after it, so there `end` becomes the text's
    // size and `start` moves one past it, which ends the loop.
    while (start <= info.size()) {
        std::size_t end = info.find('\n', start);
        if (end == std::string::npos) end = info.size();
        log("%s", info.substr(start, end - start).c_str());
        start = end + 1;
    }
}

} // namespace engine
