// SDL_ttf and fontconfig opened when the first font is needed, not at start: their libraries
// (freetype, harfbuzz, glib, expat...) cost every start its loading time, and many starts (the
// splash, screenshots, --help) never draw a text.
#pragma once

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

namespace engine {

/// The SDL_ttf and fontconfig entry points the text code uses. TTF_GetError and TTF_SetError are
/// macros for SDL_GetError and SDL_SetError, which live in SDL itself, so they are not here.
struct FontApi {
    // Typed from the headers' own declarations, so a table entry cannot drift from the function.
    // SDL_ttf
    decltype(&TTF_Init) ttf_init = nullptr;
    decltype(&TTF_WasInit) ttf_was_init = nullptr;
    decltype(&TTF_Quit) ttf_quit = nullptr;
    decltype(&TTF_OpenFontIndex) ttf_open_font_index = nullptr;
    decltype(&TTF_CloseFont) ttf_close_font = nullptr;
    decltype(&TTF_SizeUTF8) ttf_size_utf8 = nullptr;
    decltype(&TTF_SetFontWrappedAlign) ttf_set_font_wrapped_align = nullptr;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) ttf_render_utf8_blended_wrapped = nullptr;
    // fontconfig
    decltype(&FcInit) fc_init = nullptr;
    decltype(&FcFini) fc_fini = nullptr;
    decltype(&FcPatternCreate) fc_pattern_create = nullptr;
    decltype(&FcPatternDestroy) fc_pattern_destroy = nullptr;
    decltype(&FcPatternAddString) fc_pattern_add_string = nullptr;
    decltype(&FcPatternGetString) fc_pattern_get_string = nullptr;
    decltype(&FcPatternGetInteger) fc_pattern_get_integer = nullptr;
    decltype(&FcConfigSubstitute) fc_config_substitute = nullptr;
    decltype(&FcDefaultSubstitute) fc_default_substitute = nullptr;
    decltype(&FcFontMatch) fc_font_match = nullptr;

    /// The library names tried, in order, when none are given.
    static std::vector<std::string> defaultTtfNames();
    static std::vector<std::string> defaultFontconfigNames();
    /// Opens the first of `ttfNames` and the first of `fontconfigNames` that load and have every
    /// entry point; false with `error` saying what was tried and why it failed, and the table
    /// left as it was.
    bool load(const std::vector<std::string>& ttfNames, const std::vector<std::string>& fontconfigNames,
              std::string& error);
    /// The process's copy, loaded on the first call; null (and logged once) when either library
    /// cannot be loaded, and text then draws nothing.
    static const FontApi* shared(std::string* error = nullptr);
};

} // namespace engine
