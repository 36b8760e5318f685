// Chooses, stores and applies the language; the texts themselves live in assets/lang/.
#include "Classes/Data/Language.h"

#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Localization.h"

#include <cctype>
#include <map>

// Settles which of two languages the texts appear in, keeping the choice in the settings store and
// the active table in the engine's Localization. Both start and choose store a known code and then
// pass it to apply. Chinese text is itself the lookup key, so Chinese needs no table and serves as
// the fallback. The two locale readers only suggest a code, which start uses when neither a forced
// nor a stored one is valid.
bool Language::isKnown(const std::string& code)
{
    return code == kChinese || code == kEnglish;
}

// The first non-empty variable decides alone: with LC_ALL "C" and LANG "zh_CN.UTF-8" the result is
// empty, because LANG is not reached.
std::string Language::fromLocale(const char* lcAll, const char* lcMessages, const char* lang)
{
    for (const char* v : {lcAll, lcMessages, lang}) {
        if (!v || !*v) continue;
        std::string locale(v);
        if (locale.compare(0, 2, "zh") == 0) return kChinese;
        if (locale == "C" || locale.compare(0, 2, "C.") == 0 || locale == "POSIX") return "";
        return kEnglish;
    }
    return "";
}

std::string Language::fromLanguageTag(const std::string& tag)
{
    std::string primary = tag.substr(0, tag.find_first_of("-_"));
    // tolower is undefined for negative values other than EOF, hence the unsigned char cast.
    // "ZH_cn" is cut to "ZH" and becomes "zh".
    for (char& c : primary) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (primary.empty() || primary == "und") return "";
    return primary == "zh" ? kChinese : kEnglish;
}

std::string Language::stored()
{
    std::string code = UtilTools::getStringForKey(SettingsKeys::kLanguage);
    // An unknown stored value reads as no choice, so start picks again and overwrites it.
    return isKnown(code) ? code : "";
}

std::string Language::start(const std::string& forced, const std::string& localeGuess)
{
    std::string code = isKnown(forced) ? forced : stored();
    if (code.empty()) code = isKnown(localeGuess) ? localeGuess : kChinese;
    if (UtilTools::getStringForKey(SettingsKeys::kLanguage) != code)
        UtilTools::setStringForKey(SettingsKeys::kLanguage, code);
    apply(code);
    // This can be Chinese although "en" was stored, when the table failed to load; the setting
    // stays, so a later start tries English again.
    return current();
}

bool Language::choose(const std::string& code)
{
    if (!isKnown(code)) return false;
    UtilTools::setStringForKey(SettingsKeys::kLanguage, code);
    apply(code);
    return true;
}

std::string Language::text(const std::string& chinese)
{
    return engine::Localization::getInstance().text(chinese);
}

std::string Language::other(const std::string& code)
{
    return code == kEnglish ? kChinese : kEnglish;
}

const char* Language::nameOf(const std::string& code)
{
    return code == kEnglish ? "English" : "中文";
}

std::string Language::current()
{
    return engine::Localization::getInstance().language();
}

std::string Language::tableFile(const std::string& code)
{
    return "lang/" + code + ".json";
}

bool Language::apply(const std::string& code)
{
    engine::Localization& texts = engine::Localization::getInstance();
    if (code == kChinese) {
        texts.setLanguage(kChinese, {});
        return true;
    }
    std::map<std::string, std::string> table;
    // Stays the logged reason when there is no data, since parseTable is then not called.
    std::string error = "missing";
    auto data = engine::FileUtils::getInstance().getFileData(tableFile(code));
    if (!data || !engine::Localization::parseTable(*data, table, error)) {
        engine::log("language: %s: %s; the texts stay Chinese", tableFile(code).c_str(), error.c_str());
        // The pictures follow the texts, so a screen never mixes the two.
        texts.setLanguage(kChinese, {});
        return false;
    }
    texts.setLanguage(code, std::move(table));
    return true;
}
