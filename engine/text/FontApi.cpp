// Opening SDL_ttf and fontconfig by name and finding their entry points.
#include "engine/text/FontApi.h"

#include "engine/base/Log.h"
#include "engine/platform/LateLibrary.h"

namespace engine {

std::vector<std::string> FontApi::defaultTtfNames()
{
    // The development package's own library first, then the names other systems use.
    return {FLYFEAST_SDL2_TTF_SONAME, "libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"};
}

std::vector<std::string> FontApi::defaultFontconfigNames()
{
    return {FLYFEAST_FONTCONFIG_SONAME, "libfontconfig.so.1", "libfontconfig.so"};
}

bool FontApi::load(const std::vector<std::string>& ttfNames, const std::vector<std::string>& fontconfigNames,
                   std::string& error)
{
    // Bound into a copy, so a failure leaves this table empty; each name tried rebinds every
    // slot, so nothing needs undoing between names.
    FontApi api;
    std::string why;
    bool ttf = openFirstLibrary(
        ttfNames,
        [&api](LibraryBinder& b) {
            b.bind("TTF_Init", api.ttf_init);
            b.bind("TTF_WasInit", api.ttf_was_init);
            b.bind("TTF_Quit", api.ttf_quit);
            b.bind("TTF_OpenFontIndex", api.ttf_open_font_index);
            b.bind("TTF_CloseFont", api.ttf_close_font);
            b.bind("TTF_SizeUTF8", api.ttf_size_utf8);
            b.bind("TTF_SetFontWrappedAlign", api.ttf_set_font_wrapped_align);
            b.bind("TTF_RenderUTF8_Blended_Wrapped", api.ttf_render_utf8_blended_wrapped);
        },
        [] {}, why);
    if (!ttf) {
        error = "SDL_ttf: " + why;
        return false;
    }
    bool fc = openFirstLibrary(
        fontconfigNames,
        [&api](LibraryBinder& b) {
            b.bind("FcInit", api.fc_init);
            b.bind("FcFini", api.fc_fini);
            b.bind("FcPatternCreate", api.fc_pattern_create);
            b.bind("FcPatternDestroy", api.fc_pattern_destroy);
            b.bind("FcPatternAddString", api.fc_pattern_add_string);
            b.bind("FcPatternGetString", api.fc_pattern_get_string);
            b.bind("FcPatternGetInteger", api.fc_pattern_get_integer);
            b.bind("FcConfigSubstitute", api.fc_config_substitute);
            b.bind("FcDefaultSubstitute", api.fc_default_substitute);
            b.bind("FcFontMatch", api.fc_font_match);
        },
        [] {}, why);
    if (!fc) {
        // Text needs both; SDL_ttf alone cannot find a font to open.
        error = "fontconfig: " + why;
        return false;
    }
    *this = api;
    error.clear();
    return true;
}

const FontApi* FontApi::shared(std::string* error)
{
    return loadOnce<FontApi>(
        [](FontApi& api, std::string& why) { return api.load(defaultTtfNames(), defaultFontconfigNames(), why); },
        [](const std::string& why) {
            log("fonts: SDL_ttf and fontconfig cannot be loaded (%s); text will not be drawn", why.c_str());
        },
        error);
}

} // namespace engine
