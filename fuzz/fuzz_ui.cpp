// Fuzzes the UI file reader: any bytes give a widget tree or null with a message, never a crash.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/ui/UIReader.h"
#include "engine/ui/Widget.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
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
    return 0;
}
