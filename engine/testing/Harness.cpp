// The fixed-step test harness.
#include "engine/testing/Harness.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

#include <chrono>
#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

namespace engine {

namespace {
// Runs scenes without a host by standing in for it: frames, touches and keys go straight into the
// director singleton. Most helpers end by stepping a frame, while the bare touch and key calls
// dispatch at once and leave the stepping to the caller. The director, texture cache, settings,
// clock and random script are shared by the process, so two harnesses must not be alive together:
// destroying one resets the state under the other.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }
} // namespace

Harness::Harness(Size framePixels, std::time_t now)
{
    Director* d = Director::getInstance();
    d->reset();
    d->setFrameSize(framePixels.width, framePixels.height);
    d->setDesignResolutionSize(800, 480, ResolutionPolicy::FixedHeight);
    d->setAnimationInterval(1.0 / 60);
    // mkdtemp() writes the chosen name over the X's, so this must be a writable array. If it
    // fails, m_dir stays empty and the destructor deletes nothing.
    char tmpl[] = "/tmp/flyfeast-test-XXXXXX";
    if (char* dir = ::mkdtemp(tmpl)) m_dir = std::string(dir) + "/";
    FileUtils::getInstance().setWritablePath(m_dir);
    SettingsStore::getInstance().reload();
    Clock::setFake(now);
    Random::clearScript();
    TextureCache::getInstance()->holdAsyncCompletions(false);
}

Harness::~Harness()
{
    Director::getInstance()->reset();
    // Loads still on their way answer now, to scenes already gone, rather than inside the next
    // case; whatever their answers set going is torn down again.
    if (!drainAsyncLoads()) log("harness: background loads still unanswered after 30 s");
    holdAsyncLoads(false);
    Director::getInstance()->reset();
    // Emptied before the purge, because objects waiting in the pool may still hold textures the
    // purge would then have to keep.
    AutoreleasePool::current().drain();
    // Textures, sheet frames and animations nobody holds any more go too, so each case starts
    // from cold caches and the leak checker sees only real leaks.
    Director::getInstance()->purgeCachedData();
    AutoreleasePool::current().drain();
    Random::clearScript();
    Clock::useReal();
    // FTW_DEPTH visits a folder after its contents, so remove() finds it empty; FTW_PHYS does not
    // follow symbolic links out of the folder.
    if (!m_dir.empty() && std::getenv("FLYFEAST_KEEP_TEST_DIRS") == nullptr) {
        ::nftw(m_dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    SettingsStore::getInstance().reload();
}

void Harness::runScene(Scene* scene)
{
    Director* d = Director::getInstance();
    if (d->getRunningScene()) d->replaceScene(scene);
    else d->runWithScene(scene);
    step(1);
}

void Harness::step(int frames)
{
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(kFrame, m_renderer);
}

void Harness::stepSeconds(float seconds)
{
    // Rounds to the nearest frame: 0.04 s is 2.4 frames and steps 2, 0.045 s is 2.7 and steps 3.
    int frames = static_cast<int>(seconds / kFrame + 0.5f);
    step(frames < 1 ? 1 : frames);
}

void Harness::touchDown(const Vec2& p, int id) { Director::getInstance()->dispatchTouch(TouchPhase::Began, id, p); }
void Harness::touchMove(const Vec2& p, int id) { Director::getInstance()->dispatchTouch(TouchPhase::Moved, id, p); }
void Harness::touchUp(const Vec2& p, int id) { Director::getInstance()->dispatchTouch(TouchPhase::Ended, id, p); }
void Harness::touchCancel(const Vec2& p, int id)
{
    Director::getInstance()->dispatchTouch(TouchPhase::Cancelled, id, p);
}

void Harness::tap(const Vec2& p, int id)
{
    touchDown(p, id);
    step(1);
    touchUp(p, id);
    step(1);
}

void Harness::drag(const Vec2& from, const Vec2& to, int frames, int id)
{
    touchDown(from, id);
    step(1);
    for (int i = 1; i <= frames; ++i) {
        // With 4 frames t is 0.25, 0.5, 0.75 and 1, so the last move already lands on `to`. With 0
        // frames no move is sent.
        float t = static_cast<float>(i) / static_cast<float>(frames);
        touchMove(from + (to - from) * t, id);
        step(1);
    }
    touchUp(to, id);
    step(1);
}

void Harness::pressBack() { Director::getInstance()->dispatchKey(KeypadKey::Back); }
void Harness::pressMenu() { Director::getInstance()->dispatchKey(KeypadKey::Menu); }
void Harness::holdAsyncLoads(bool hold) { TextureCache::getInstance()->holdAsyncCompletions(hold); }

bool Harness::drainAsyncLoads(long timeoutMs)
{
    TextureCache* cache = TextureCache::getInstance();
    // One deadline covers the whole loop, so loads requested by completions share the same
    // timeout.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (cache->pendingAsyncLoads() > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Less than a full millisecond left counts as 0 and gives up.
        if (left.count() <= 0 || !cache->waitForAsyncDecodes(left.count())) return false;
        cache->processAsyncCompletions();
    }
    return true;
}

void Harness::setClock(std::time_t t) { Clock::setFake(t); }
void Harness::advanceClock(long seconds) { Clock::advance(seconds); }

} // namespace engine
