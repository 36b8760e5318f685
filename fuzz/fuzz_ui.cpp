// Fuzzes the UI file reader: any bytes give a widget tree or null with a message, never a crash,
// and whatever a file built is freed again.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/UIReader.h"
#include "engine/ui/Widget.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The font library keeps its fonts open for the whole process, by design.
extern "C" const char* __lsan_default_suppressions() { return "leak:TTF_OpenFont\nleak:libharfbuzz\nleak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        // The process-wide objects come into being once, before anything is counted.
        engine::Director::getInstance();
        engine::SpriteFrameCache::getInstance();
        engine::TextureCache::getInstance();
        return true;
    }();
    (void)quiet;
    const std::int64_t before = engine::Ref::liveCount();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (engine::ui::Widget* root = engine::ui::UIReader::widgetFromString(text, "fuzz.json")) {
        // What the game does next with a tree: clone rows and look widgets up.
        engine::ui::Widget* copy = root->clone();
        if (copy) {
            engine::ui::findWidgetByName(copy, "Button_exit");
            copy->findByTag(0);
        }
    } else if (engine::ui::UIReader::lastError().empty()) {
        __builtin_trap();  // a rejected file always says why
    }
    engine::AutoreleasePool::current().drain();
    // Pictures a file loaded would otherwise stay cached for the whole run.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    if (engine::Ref::liveCount() != before) __builtin_trap();  // a widget or picture outlived its tree
    return 0;
}
