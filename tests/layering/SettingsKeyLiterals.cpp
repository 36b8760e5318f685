/*
 * Looks for settings keys passed as string literals by searching the C++ sources as plain text,
 * with no parsing of the language. Each file is read whole, its comments are blanked to the same
 * length, and one regular expression runs over the result, so the offset of a match still gives
 * its line. Matches from every folder go into one list, which is sorted last because directory
 * iteration has no fixed order. The list can then be turned into a printable report.
 */
#include "tests/layering/SettingsKeyLiterals.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace layering {

namespace {

bool isSource(const fs::path& p)
{
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}

// Comments become spaces (newlines kept, so lines still count); string and character literals stay.
std::string withoutComments(const std::string& text)
{
    std::string out = text;
    size_t i = 0;
    while (i < out.size()) {
        const char c = out[i];
        if (c == '"' || c == '\'') {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // literal. A newline ends it too, so the lone quote in 1'000 does not run on into the
            // next line.
            for (++i; i < out.size() && out[i] != c && out[i] != '\n'; ++i)
                if (out[i] == '\\') ++i;
            ++i;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            size_t end = out.find("*/", i + 2);
            end = end == std::string::npos ? out.size() : end + 2;
            for (; i < end; ++i)
                if (out[i] != '\n') out[i] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

} // namespace

std::vector<KeyLiteral> findKeyLiterals(const std::string& root, const std::vector<std::string>& folders)
{
    // The store's and UtilTools' getters and setters all end in "ForKey"; hasKey asks the store.
    static const std::regex call(R"(\b\w*(ForKey|hasKey)\s*\(\s*(u8)?"[^"\n]*")");
    std::vector<KeyLiteral> found;
    for (const std::string& folder : folders) {
        const fs::path top = fs::path(root) / folder;
        // A missing folder has to fail the call: an empty result would read as "no literals
        // found".
        if (!fs::is_directory(top)) throw std::runtime_error("cannot read " + top.string());
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            if (!entry.is_regular_file() || !isSource(entry.path())) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream buf;
            buf << in.rdbuf();
            const std::string text = withoutComments(buf.str());
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
                const auto at = text.begin() + it->position();
                KeyLiteral k;
                k.file = rel;
                k.line = 1 + static_cast<int>(std::count(text.begin(), at, '\n'));
                k.call = it->str();
                // The pattern's \s also matches newlines, so a match can span lines; flattening it
                // keeps describe at one line per literal.
                std::replace(k.call.begin(), k.call.end(), '\n', ' ');
                found.push_back(k);
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const KeyLiteral& a, const KeyLiteral& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return found;
}

std::string describe(const std::vector<KeyLiteral>& found)
{
    std::string out;
    for (const KeyLiteral& k : found) out += k.file + ":" + std::to_string(k.line) + ": " + k.call + "\n";
    return out;
}

} // namespace layering
