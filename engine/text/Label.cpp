// Text labels rendered by SDL_ttf at screen resolution.
#include "engine/text/Label.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/text/FontApi.h"
#include "engine/text/FontLibrary.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

// Shows text by rendering it into a texture that the Sprite base then draws. The setters ignore an
// unchanged value and otherwise call rebuild() at once, so changing three properties renders three
// times. Sizes kept in the label are in points, while surfaces and font sizes are in texels; the
// director's content scale converts between them. draw() compares that scale with the one last
// rendered at, so text follows a change of window size when it is next drawn.
Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                     TextAlignment align)
{
    auto* l = new Label();
    if (l->initWithString(text, fontName, fontSize, dimensions, align)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

// Bad input is replaced, not refused: a font size that is not positive and finite becomes 20, a
// negative dimension 0. A missing font does not fail either; the label then has no texture.
bool Label::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextAlignment align)
{
    if (!Sprite::init()) return false;
    m_text = text;
    m_fontName = fontName;
    m_fontSize = fontSize > 0 && std::isfinite(fontSize) ? fontSize : 20;
    m_dimensions = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    m_align = align;
    rebuild();
    return true;
}

void Label::setString(const std::string& text)
{
    if (text == m_text) return;
    m_text = text;
    rebuild();
}

void Label::setFontSize(float size)
{
    // `!(size > 0)` also catches NaN. A bad size leaves the current one in place, unlike in
    // initWithString().
    if (size == m_fontSize || !(size > 0) || !std::isfinite(size)) return;
    m_fontSize = size;
    rebuild();
}

void Label::setFontName(const std::string& name)
{
    if (name == m_fontName) return;
    m_fontName = name;
    rebuild();
}

void Label::setDimensions(const Size& d)
{
    if (d == m_dimensions) return;
    m_dimensions = d;
    rebuild();
}

void Label::setHorizontalAlignment(TextAlignment a)
{
    if (a == m_align) return;
    m_align = a;
    rebuild();
}

namespace {

bool hasWordWiderThan(const FontApi& api, const std::string& text, TTF_Font* font, int pixels)
{
    // Wrapping breaks a Latin word that does not fit in the middle; a Chinese text breaks
    // between any two signs, so only runs of plain ASCII letters count as words here.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        // The test is for ASCII bytes, so digits and punctuation count as well, and one non-ASCII
        // byte exempts the whole run.
        bool latin = !word.empty() &&
                     std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        int w = 0, h = 0;
        if (latin && api.ttf_size_utf8(font, word.c_str(), &w, &h) == 0 && w > pixels) return true;
        // May pass the end by one, which the loop condition allows for: in "ab cd" the words start
        // at 0 and 3, then start is 6.
        start = end + 1;
    }
    return false;
}

} // namespace

// m_wordBroken is needed because a word split by wrapping can leave the text no wider than the
// box. With a box 40 high, text of 40.4 passes and 41 counts as clipped.
bool Label::isClipped() const
{
    // Half a point of slack: the box and the text are both rounded to whole texels.
    return m_wordBroken || (m_dimensions.width > 0 && m_textSize.width > m_dimensions.width + 0.5f) ||
           (m_dimensions.height > 0 && m_textSize.height > m_dimensions.height + 0.5f);
}

void Label::rebuild()
{
    ++m_renderCount;
    // Render at the window's resolution so text stays sharp when the scene is scaled up.
    float scale = Director::getInstance()->getContentScale();
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    m_renderedScale = scale;
    // The old texture goes first, so the early returns below leave no outdated text showing.
    setTexture(nullptr);
    m_texelsPerPoint = scale;
    // 20 points at scale 1.5 asks for a 30 pixel font. A product below 0.5 rounds to 0, for which
    // font() returns null.
    TTF_Font* font = FontLibrary::getInstance().font(m_fontName, static_cast<int>(std::lround(m_fontSize * scale)));
    Size box = m_dimensions;
    SDL_Surface* text = nullptr;
    // A font only comes back once the font libraries are open, so `api` is set whenever it is.
    const FontApi* api = font ? FontLibrary::getInstance().api() : nullptr;
    if (api && !m_text.empty()) {
        SDL_Color white{255, 255, 255, 255};
        // A wrap length of 0 makes SDL_ttf break lines only at newlines.
        int wrap = box.width > 0 ? static_cast<int>(std::lround(box.width * scale)) : 0;
        api->ttf_set_font_wrapped_align(font, m_align == TextAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                              : m_align == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                                : TTF_WRAPPED_ALIGN_LEFT);
        text = api->ttf_render_utf8_blended_wrapped(font, m_text.c_str(), white, static_cast<Uint32>(wrap));
        // TTF_GetError is a macro for SDL_GetError.
        if (!text) log("labels: cannot render \"%s\": %s", m_text.c_str(), SDL_GetError());
    }
    // If the conversion fails `text` becomes null and is handled below like text that could not be
    // rendered.
    if (text && text->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(text);
        text = rgba;
    }
    m_textSize = text ? Size(static_cast<float>(text->w) / scale, static_cast<float>(text->h) / scale) : Size();
    m_wordBroken =
        text && box.width > 0 && hasWordWiderThan(*api, m_text, font, static_cast<int>(std::lround(box.width * scale)));
    // Without text the label still takes the size of its box, or zero when it has none.
    if (!text) {
        setContentSize(box);
        return;
    }
    SDL_Surface* canvas = text;
    if (box.width > 0 || box.height > 0) {
        // A fixed box: place the text at the top, aligned across the box, clipped to it.
        int cw = box.width > 0 ? static_cast<int>(std::lround(box.width * scale)) : text->w;
        int ch = box.height > 0 ? static_cast<int>(std::lround(box.height * scale)) : text->h;
        // A very small box can round to 0 texels, so each side is at least 1.
        canvas = SDL_CreateRGBSurfaceWithFormat(0, std::max(cw, 1), std::max(ch, 1), 32, SDL_PIXELFORMAT_RGBA32);
        if (canvas) {
            SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
            // x is negative when the text is wider than the box: 120 texels centred in 100 gives
            // -10, and the blit cuts 10 off each side.
            int x = m_align == TextAlignment::Center  ? (cw - text->w) / 2
                    : m_align == TextAlignment::Right ? cw - text->w
                                                      : 0;
            SDL_Rect dst{x, 0, text->w, text->h};
            SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(text, nullptr, canvas, &dst);
        }
        SDL_FreeSurface(text);
        if (!canvas) return;
        // A side left at zero takes the text's size: 72 texels of height at scale 1.5 become 48
        // points.
        if (box.width <= 0) box.width = static_cast<float>(cw) / scale;
        if (box.height <= 0) box.height = static_cast<float>(ch) / scale;
    } else {
        box = Size(static_cast<float>(text->w) / scale, static_cast<float>(text->h) / scale);
    }
    Texture2D* t = Texture2D::createWithSurface(canvas, "label:" + m_text);
    setTexture(t);
    m_texelsPerPoint = scale;
    setContentSize(box);
}

void Label::draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity)
{
    float scale = Director::getInstance()->getContentScale();
    // A scale of zero must not get through: rebuild() would record 1 for it, and the difference
    // would render the text again on every draw.
    if (scale > 0 && std::fabs(scale - m_renderedScale) > 1e-3f) rebuild();
    Sprite::draw(renderer, world, opacity);
}

} // namespace engine
