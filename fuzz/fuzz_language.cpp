// Feeds arbitrary bytes to the language table reader: a table it accepts never turns a text blank,
// and spaces around a text keep their place.
#include "engine/platform/Localization.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::map<std::string, std::string> table;
    std::string error;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!engine::Localization::parseTable(bytes, table, error)) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    engine::Localization& l = engine::Localization::getInstance();
    l.setLanguage("en", table);
    for (const auto& [key, value] : table) {
        if (value.empty()) std::abort();
        if (key.empty()) continue; // an empty text stays empty, whatever a table says
        if (l.text(key).empty()) std::abort();
        const std::string spaced = " " + key + " ";
        if (table.count(spaced)) continue; // the table's own word on that text
        const std::string shown = l.text(spaced);
        if (shown.empty() || shown.front() != ' ' || shown.back() != ' ') std::abort();
    }
    // Texts the table lacks show as they are; an id falls back to the text before it.
    if (l.text("确定|fuzz").empty()) std::abort();
    l.setLanguage("zh", {});
    return 0;
}
