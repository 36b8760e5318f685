// Font resolution and the opened-font cache.
#include "engine/text/FontLibrary.h"

#include "engine/base/Log.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <utility>

namespace engine {

namespace {

struct FontState {
    std::map<std::string, FontFace> faces;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    bool fontconfigStarted = false;

    // Closing at exit keeps leak checkers quiet about fonts that lived as long as the process.
    ~FontState()
    {
        for (auto& [key, f] : fonts) TTF_CloseFont(f);
        if (TTF_WasInit()) TTF_Quit();
        if (fontconfigStarted) FcFini();
    }
};

FontState& fontState()
{
    static FontState s;
    return s;
}

bool match(const std::string& family, FontFace& out)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Without a language fontconfig answers Latin-only fonts for common Western names.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return false;
    FcChar8* file = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        out.file = reinterpret_cast<const char*>(file);
        out.index = index;
    }
    FcPatternDestroy(found);
    return ok;
}

} // namespace

FontLibrary& FontLibrary::getInstance()
{
    static FontLibrary library;
    return library;
}

bool FontLibrary::resolve(const std::string& family, FontFace& out)
{
    auto& s = fontState();
    auto it = s.faces.find(family);
    if (it != s.faces.end()) {
        out = it->second;
        return true;
    }
    if (!s.fontconfigStarted) {
        if (!FcInit()) {
            log("fonts: fontconfig does not start");
            return false;
        }
        s.fontconfigStarted = true;
    }
    if (!match(family.empty() ? "sans-serif" : family, out) && !match("sans-serif", out)) {
        log("fonts: nothing installed matches \"%s\"", family.c_str());
        return false;
    }
    s.faces[family] = out;
    return true;
}

TTF_Font* FontLibrary::font(const std::string& family, int pixelSize)
{
    if (pixelSize <= 0) return nullptr;
    auto& s = fontState();
    auto key = std::make_pair(family, pixelSize);
    auto it = s.fonts.find(key);
    if (it != s.fonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("fonts: SDL_ttf does not start: %s", TTF_GetError());
        return nullptr;
    }
    FontFace face;
    if (!resolve(family, face)) return nullptr;
    TTF_Font* f = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
    if (!f) {
        log("fonts: cannot open \"%s\" face %d: %s", face.file.c_str(), face.index, TTF_GetError());
        return nullptr;
    }
    s.fonts[key] = f;
    return f;
}

void FontLibrary::clear()
{
    auto& s = fontState();
    for (auto& [key, f] : s.fonts) TTF_CloseFont(f);
    s.fonts.clear();
}

} // namespace engine
