// The player's language: the setting, the choice made on a first start, and the text table it loads.
#pragma once

#include <string>

/// Chooses, remembers and applies the language every text and picture with words is shown in.
class Language {
public:
    static constexpr const char* kChinese = "zh";
    static constexpr const char* kEnglish = "en";

    /// Whether `code` is a language the game ships.
    static bool isKnown(const std::string& code);
    /// The language a system locale asks for, from the variables in the order POSIX reads them
    /// (LC_ALL, then LC_MESSAGES, then LANG; null or empty ones are skipped): Chinese for a
    /// locale starting "zh", none for "C" or "POSIX" (they say nothing about the reader),
    /// English for any other. Empty when nothing is set.
    static std::string fromLocale(const char* lcAll, const char* lcMessages, const char* lang);
    /// The same for a phone's language tag ("zh-CN", "zh-Hant-TW", "en-US"): Chinese for "zh",
    /// none for an empty or undetermined ("und") tag, English for any other.
    static std::string fromLanguageTag(const std::string& tag);
    /// The stored choice; empty before one is made.
    static std::string stored();
    /// At start: the stored choice; on a first start `localeGuess` when it names a language,
    /// else Chinese, and that is stored so later starts keep it. `forced` (a command line's
    /// choice) wins and is stored too. Applies it; returns the language in use.
    static std::string start(const std::string& forced, const std::string& localeGuess);
    /// Stores `code` and applies it; false (nothing changed) for an unknown language.
    static bool choose(const std::string& code);
    /// One of the game's own texts (never a name) in the language in use; the Chinese text
    /// itself when the table has no entry for it.
    static std::string text(const std::string& chinese);
    /// The other of the two languages.
    static std::string other(const std::string& code);
    /// A language's own name for itself ("中文", "English"), shown as it is in every language.
    static const char* nameOf(const std::string& code);
    /// The language in use.
    static std::string current();
    /// The asset name of a language's text table ("lang/en.json").
    static std::string tableFile(const std::string& code);

private:
    // Loads the table and hands it to the engine; a missing or broken table is logged and
    // leaves the Chinese texts showing.
    static bool apply(const std::string& code);
};
