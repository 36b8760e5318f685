// The language texts and pictures are shown in: a text table per language and the picture folder beside it.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace engine {

/// Translates the game's own texts (written in its base language) and picks the language's
/// variant of pictures with words. The base language needs no table; another language's table
/// maps base texts to its own, and a text it lacks is shown as it is, never blank.
class Localization {
public:
    /// The process-wide instance.
    static Localization& getInstance();

    /// The language in use ("zh" is the base language).
    const std::string& language() const { return m_language; }
    /// Switches to `language` with its table (base text → translation); the base language
    /// takes an empty table. Pictures are looked for under "<language>/" from then on.
    void setLanguage(const std::string& language, std::map<std::string, std::string> table);
    /// Reads a table file's bytes: a JSON object of base texts to strings; keys starting with
    /// '_' are notes. False, with the reason in `error`, for anything else.
    static bool parseTable(const std::string& json, std::map<std::string, std::string>& table, std::string& error);

    /// The text in the current language. Spaces around the text keep their place, so a table
    /// entry without them serves "金币不足 " as well as "金币不足". "text|id" is a second
    /// meaning of a text with its own entry; without one (and in the base language) it shows
    /// as the text before '|'.
    std::string text(const std::string& base) const;
    /// Whether the current table has an entry for `base` (spaces around it aside).
    bool hasText(const std::string& base) const;
    /// The asset name of `name` in the current language: "<language>/<name>" when that file
    /// exists (a picture with words, a UI file laid out for longer words), otherwise `name`.
    std::string asset(const std::string& name) const;
    /// Entries in the current table.
    std::size_t tableSize() const { return m_table.size(); }
    /// Counts language switches, so views built earlier can tell they are stale.
    unsigned generation() const { return m_generation; }

private:
    Localization() = default;
    const std::string* find(const std::string& core) const;
    std::string m_language = "zh";
    std::map<std::string, std::string> m_table;
    // Whether each asset asked for has a variant in the language's folder (sprites ask often).
    mutable std::map<std::string, bool> m_pictures;
    unsigned m_generation = 0;
};

} // namespace engine
