// Font resolution and the opened-font cache.
#include "engine/text/FontLibrary.h"

#include "engine/base/Log.h"
#include "engine/text/FontApi.h"

#include <SDL.h>

#include <map>
#include <utility>

namespace engine {

namespace {

// Turns a family name and a pixel size into an opened font in two cached steps: resolve() asks
// fontconfig for a file and face index, and font() opens that face through SDL_ttf. The caches
// live in one process-wide FontState, which FontLibrary reaches through fontState(). They are used
// without a lock, so calls must come from one thread at a time. Returned fonts belong to the
// cache: callers must not close them, nor use them after clear() or useApi().
struct FontState {
    std::map<std::string, FontFace> faces;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    const FontApi* api = nullptr;
    // Tells "not asked yet" from "asked and unavailable", since `api` is null in both cases.
    bool apiChosen = false;
    // Set once the libraries are open and started: a start that never draws a text has nothing
    // to close at exit, and must not open the libraries just to close them.
    const FontApi* ttf = nullptr;
    const FontApi* fontconfig = nullptr;

    // Closing at exit keeps leak checkers quiet about fonts that lived as long as the process.
    ~FontState()
    {
        if (ttf) {
            // Fonts are closed before TTF_Quit, which shuts down the FreeType library they depend
            // on.
            for (auto& [key, f] : fonts) ttf->ttf_close_font(f);
            if (ttf->ttf_was_init()) ttf->ttf_quit();
        }
        if (fontconfig) fontconfig->fc_fini();
    }
};

FontState& fontState()
{
    static FontState s;
    return s;
}

bool match(const FontApi& api, const std::string& family, FontFace& out)
{
    FcPattern* pattern = api.fc_pattern_create();
    if (!pattern) return false;
    api.fc_pattern_add_string(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Without a language fontconfig answers Latin-only fonts for common Western names.
    api.fc_pattern_add_string(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // FcFontMatch expects both substitutions first: the configuration's rules, then defaults for
    // whatever is still unset.
    api.fc_config_substitute(nullptr, pattern, FcMatchPattern);
    api.fc_default_substitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = api.fc_font_match(nullptr, pattern, &result);
    api.fc_pattern_destroy(pattern);
    if (!found) return false;
    FcChar8* file = nullptr;
    int index = 0;
    bool ok = api.fc_pattern_get_string(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        api.fc_pattern_get_integer(found, FC_INDEX, 0, &index);
        // The string belongs to `found`, so it is copied before that pattern is destroyed.
        out.file = reinterpret_cast<const char*>(file);
        out.index = index;
    }
    api.fc_pattern_destroy(found);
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
    const FontApi* api = this->api();
    if (!api) return false;
    if (!s.fontconfig) {
        if (!api->fc_init()) {
            log("fonts: fontconfig does not start");
            return false;
        }
        s.fontconfig = api;
    }
    if (!match(*api, family.empty() ? "sans-serif" : family, out) && !match(*api, "sans-serif", out)) {
        log("fonts: nothing installed matches \"%s\"", family.c_str());
        return false;
    }
    // Stored under the requested name even when sans-serif stood in. Failures are not stored, so
    // the next call searches again.
    s.faces[family] = out;
    return true;
}

TTF_Font* FontLibrary::font(const std::string& family, int pixelSize)
{
    // A size that rounded down to 0 ends here, without a log line.
    if (pixelSize <= 0) return nullptr;
    auto& s = fontState();
    auto key = std::make_pair(family, pixelSize);
    auto it = s.fonts.find(key);
    if (it != s.fonts.end()) return it->second;
    const FontApi* api = this->api();
    if (!api) return nullptr;
    if (!s.ttf) {
        // TTF_GetError is a macro for SDL_GetError.
        if (!api->ttf_was_init() && api->ttf_init() != 0) {
            log("fonts: SDL_ttf does not start: %s", SDL_GetError());
            return nullptr;
        }
        s.ttf = api;
    }
    FontFace face;
    if (!resolve(family, face)) return nullptr;
    TTF_Font* f = api->ttf_open_font_index(face.file.c_str(), pixelSize, face.index);
    if (!f) {
        log("fonts: cannot open \"%s\" face %d: %s", face.file.c_str(), face.index, SDL_GetError());
        return nullptr;
    }
    s.fonts[key] = f;
    return f;
}

void FontLibrary::clear()
{
    auto& s = fontState();
    // While s.ttf is still null no font has been opened, so the loop has nothing to visit.
    for (auto& [key, f] : s.fonts) s.ttf->ttf_close_font(f);
    s.fonts.clear();
}

const FontApi* FontLibrary::api()
{
    auto& s = fontState();
    if (!s.apiChosen) {
        s.api = FontApi::shared();
        s.apiChosen = true;
    }
    return s.api;
}

// Only the pointer is kept, so the table must outlive its use here, which can last until FontState
// is destroyed at exit.
void FontLibrary::useApi(const FontApi* api)
{
    clear();
    auto& s = fontState();
    s.faces.clear();
    s.api = api;
    // Set for null too, so api() does not go on to load the shared copy.
    s.apiChosen = true;
}

} // namespace engine
