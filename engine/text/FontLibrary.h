// Fonts by family name: resolved through fontconfig for Chinese and Latin text, opened once per size.
#pragma once

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct FontApi;

/// A font file and the face inside it (collections such as .ttc hold several).
struct FontFace {
    std::string file;
    int index = 0;
};

/// The process-wide set of opened fonts.
class FontLibrary {
public:
    static FontLibrary& getInstance();

    /// The installed font fontconfig picks for `family` when the text is Chinese; falls back to
    /// any sans-serif face covering Chinese. False when fontconfig finds nothing at all.
    bool resolve(const std::string& family, FontFace& out);
    /// The opened font for `family` at `pixelSize`, cached; null (with a log line) when none opens.
    TTF_Font* font(const std::string& family, int pixelSize);
    /// Closes every cached font.
    void clear();

    /// The font libraries' entry points: the process's copy, opened on the first call (so at the
    /// first font asked for); null when they cannot be opened, and then no font opens.
    const FontApi* api();
    /// Goes through `api` from now on, null standing for libraries that cannot be opened; the
    /// fonts and faces found so far are forgotten.
    void useApi(const FontApi* api);

private:
    FontLibrary() = default;
};

} // namespace engine
