// Looks texts up in the language's table and pictures in the language's folder.
#include "engine/platform/Localization.h"

#include "engine/platform/FileUtils.h"

#include <json/json.h>

#include <memory>

namespace engine {

namespace {

// Translates base-language texts through a table and picks per-language asset files. setLanguage
// installs a table, such as one filled by parseTable, and resets what depended on the old
// language. Lookups go from the exact text to looser forms and end at the base text itself.
// Nothing here locks, so switching and looking up must not overlap across threads.
constexpr const char* kBaseLanguage = "zh";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

Localization& Localization::getInstance()
{
    static Localization instance;
    return instance;
}

void Localization::setLanguage(const std::string& language, std::map<std::string, std::string> table)
{
    m_language = language.empty() ? kBaseLanguage : language;
    m_table = std::move(table);
    // The cached answers belong to the previous language's folder.
    m_pictures.clear();
    ++m_generation;
}

bool Localization::parseTable(const std::string& json, std::map<std::string, std::string>& table, std::string& error)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string why;
    // The reader can throw as well as return false, for instance on nesting that is too deep.
    try {
        if (!reader->parse(json.data(), json.data() + json.size(), &root, &why)) {
            error = "not JSON: " + why;
            return false;
        }
    } catch (const Json::Exception& e) {
        error = std::string("not JSON: ") + e.what();
        return false;
    }
    if (!root.isObject()) {
        error = "not an object of texts";
        return false;
    }
    // Filled aside, so a bad entry leaves the caller's table untouched.
    std::map<std::string, std::string> out;
    for (const std::string& key : root.getMemberNames()) {
        // Skipped before the type check, so a note may hold any JSON value.
        if (!key.empty() && key[0] == '_') continue;
        const Json::Value& v = root[key];
        if (!v.isString()) {
            error = "the entry for \"" + key + "\" is not a string";
            return false;
        }
        // An empty translation would show nothing: keep the base text instead.
        if (v.asString().empty()) {
            error = "the entry for \"" + key + "\" is empty";
            return false;
        }
        out[key] = v.asString();
    }
    table = std::move(out);
    return true;
}

const std::string* Localization::find(const std::string& core) const
{
    auto it = m_table.find(core);
    return it == m_table.end() ? nullptr : &it->second;
}

std::string Localization::text(const std::string& base) const
{
    // The exact form goes first, so an entry with its own outer spaces wins over the trimmed one.
    if (!m_table.empty())
        if (const std::string* exact = find(base)) return *exact;
    std::size_t begin = 0, end = base.size();
    while (begin < end && isSpace(base[begin])) ++begin;
    while (end > begin && isSpace(base[end - 1])) --end;
    std::string core = base.substr(begin, end - begin);
    const std::string* shown = m_table.empty() ? nullptr : find(core);
    // "text|id": a second meaning of the same text; without its own entry it is the text itself.
    const std::size_t bar = core.find('|');
    if (!shown && bar != std::string::npos) {
        core.resize(bar);
        if (!m_table.empty()) shown = find(core);
    }
    // Puts the original outer spaces back. With only "Open" mapped to "Ouvrir", " Open|door "
    // trims to "Open|door", misses, is cut to "Open" and gives " Ouvrir ".
    return base.substr(0, begin) + (shown ? *shown : core) + base.substr(end);
}

bool Localization::hasText(const std::string& base) const
{
    std::size_t begin = 0, end = base.size();
    while (begin < end && isSpace(base[begin])) ++begin;
    while (end > begin && isSpace(base[end - 1])) --end;
    // Does not try the part before '|', unlike text().
    return find(base) || find(base.substr(begin, end - begin));
}

std::string Localization::asset(const std::string& name) const
{
    if (m_language == kBaseLanguage || name.empty() || name[0] == '/') return name;
    std::string localized = m_language + "/" + name;
    auto it = m_pictures.find(name);
    // The file system is asked once per name; misses are cached too.
    if (it == m_pictures.end()) it = m_pictures.emplace(name, FileUtils::getInstance().isFileExist(localized)).first;
    return it->second ? localized : name;
}

} // namespace engine
