// SDL_ttf and fontconfig opened by name when the first font is needed. This program does not
// link either library, so what it sees is what the game sees.
#include "engine/text/FontApi.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/Label.h"

#include "engine/render/SdlRenderer.h"
#include "engine/testing/Harness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

// Checks how the text library entry points are bound at run time and what labels do without them.
// mapped() asks whether a library is already in the process: RTLD_NOLOAD makes dlopen return a
// handle only for a loaded one, and dlclose gives back the reference this takes. The tests go from
// the shared table, through load() with lists of names that fail or serve, to FontLibrary and
// Label with the table taken away. Libraries and the shared table belong to the whole process, so
// tests can affect one another.
bool mapped(const std::string& name)
{
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

TEST(FontApi, NeitherLibraryIsMappedBeforeTheFirstFont)
{
    const std::string ttf = FontApi::defaultTtfNames().front(), fc = FontApi::defaultFontconfigNames().front();
    // A library opened by an earlier test is still mapped, and then the state before the first
    // font can no longer be observed.
    if (mapped(ttf) || mapped(fc)) GTEST_SKIP() << "an earlier test in this process asked for a font";
    FontFace face;
    ASSERT_TRUE(FontLibrary::getInstance().resolve("Arial", face));
    EXPECT_TRUE(mapped(fc)) << "resolving a family opens fontconfig";
    // The order matters: resolving needs fontconfig alone, so SDL_ttf is checked only after a font
    // of a given size has been opened.
    ASSERT_NE(FontLibrary::getInstance().font("Arial", 20), nullptr);
    EXPECT_TRUE(mapped(ttf)) << "opening a font opens SDL_ttf";
}

TEST(FontApi, TheSystemsLibrariesLoadWithEveryEntryPoint)
{
    std::string error;
    const FontApi* api = FontApi::shared(&error);
    ASSERT_NE(api, nullptr) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(FontApi::shared(), api) << "one copy for the process";
    // Pairs each name with whether its pointer is set, so a failure names the missing entry point
    // and the rest are still checked.
    const std::pair<const char*, bool> entries[] = {
        {"TTF_Init", api->ttf_init},
        {"TTF_WasInit", api->ttf_was_init},
        {"TTF_Quit", api->ttf_quit},
        {"TTF_OpenFontIndex", api->ttf_open_font_index},
        {"TTF_CloseFont", api->ttf_close_font},
        {"TTF_SizeUTF8", api->ttf_size_utf8},
        {"TTF_SetFontWrappedAlign", api->ttf_set_font_wrapped_align},
        {"TTF_RenderUTF8_Blended_Wrapped", api->ttf_render_utf8_blended_wrapped},
        {"FcInit", api->fc_init},
        {"FcFini", api->fc_fini},
        {"FcPatternCreate", api->fc_pattern_create},
        {"FcPatternDestroy", api->fc_pattern_destroy},
        {"FcPatternAddString", api->fc_pattern_add_string},
        {"FcPatternGetString", api->fc_pattern_get_string},
        {"FcPatternGetInteger", api->fc_pattern_get_integer},
        {"FcConfigSubstitute", api->fc_config_substitute},
        {"FcDefaultSubstitute", api->fc_default_substitute},
        {"FcFontMatch", api->fc_font_match},
    };
    for (const auto& [name, bound] : entries) EXPECT_TRUE(bound) << name;

    // Calls through the table reach the real libraries.
    FcPattern* pattern = api->fc_pattern_create();
    ASSERT_NE(pattern, nullptr);
    EXPECT_TRUE(api->fc_pattern_add_string(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Arial")));
    // Fontconfig returns a pointer into the pattern, not a copy, so the comparison has to come
    // before the pattern is destroyed.
    FcChar8* family = nullptr;
    ASSERT_EQ(api->fc_pattern_get_string(pattern, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), "Arial");
    api->fc_pattern_destroy(pattern);
    // TTF_Init returns 0 on success and counts its calls. The count may already be above one here,
    // hence the greater-than check, and ttf_quit() undoes just this one call.
    ASSERT_EQ(api->ttf_init(), 0);
    EXPECT_GT(api->ttf_was_init(), 0);
    api->ttf_quit();
}

TEST(FontApi, NamesThatCannotServeAreAllReportedAndNothingIsBound)
{
    const std::vector<std::string> ttf = FontApi::defaultTtfNames(), fc = FontApi::defaultFontconfigNames();
    // The first two lists are the names to try for each library, and `said` holds fragments that
    // must all occur in the error. Fragments are used because the loader's own wording may vary
    // between systems.
    const struct {
        std::vector<std::string> ttf, fc;
        std::vector<std::string> said;
    } cases[] = {
        {{}, fc, {"SDL_ttf: no library named"}},
        {{"libno-such-ttf.so.9"}, fc, {"SDL_ttf: libno-such-ttf.so.9: "}},
        // Libraries that open but are not the ones wanted.
        {{"libz.so.1"}, fc, {"SDL_ttf: libz.so.1 lacks TTF_Init"}},
        {fc, fc, {"lacks TTF_Init", "TTF_RenderUTF8_Blended_Wrapped"}},
        {{"libno-such-ttf.so.9", "libz.so.1"}, fc, {"libno-such-ttf.so.9: ", "; libz.so.1 lacks"}},
        // SDL_ttf opens, fontconfig does not: text needs both, so neither half is kept.
        {ttf, {}, {"fontconfig: no library named"}},
        {ttf, {"libno-such-fontconfig.so.9", "libz.so.1"},
         {"fontconfig: libno-such-fontconfig.so.9: ", "; libz.so.1 lacks FcInit"}},
        {ttf, ttf, {"fontconfig: ", "lacks FcInit", "FcFontMatch"}},
    };
    for (const auto& c : cases) {
        FontApi api;
        std::string error;
        // With {"libno-such-ttf.so.9", "libz.so.1"} the first name fails to open and the second
        // opens but lacks TTF_Init, so the error carries both reasons, joined by "; ".
        EXPECT_FALSE(api.load(c.ttf, c.fc, error));
        for (const std::string& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << error;
        // Two pointers from each half are checked. In the cases where SDL_ttf itself serves, they
        // show that its half is cleared again when fontconfig fails.
        EXPECT_EQ(api.ttf_init, nullptr) << error;
        EXPECT_EQ(api.ttf_render_utf8_blended_wrapped, nullptr) << error;
        EXPECT_EQ(api.fc_init, nullptr) << error;
        EXPECT_EQ(api.fc_font_match, nullptr) << error;
    }
}

TEST(FontApi, TheFirstNameThatServesIsTaken)
{
    // Names that cannot serve go ahead of the real ones, so load() has to pass over a file that
    // does not open and a library without the entry points.
    std::vector<std::string> ttf = {"libno-such-ttf.so.9", "libz.so.1"}, fc = {"libno-such-fontconfig.so.9"};
    for (const std::string& n : FontApi::defaultTtfNames()) ttf.push_back(n);
    for (const std::string& n : FontApi::defaultFontconfigNames()) fc.push_back(n);
    FontApi api;
    // Starts with old text to show that success clears the error instead of leaving it.
    std::string error = "left from before";
    ASSERT_TRUE(api.load(ttf, fc, error)) << error;
    EXPECT_NE(api.ttf_open_font_index, nullptr);
    EXPECT_NE(api.fc_font_match, nullptr);
    EXPECT_EQ(error, "") << "the names tried first are no failure once one serves";
}

TEST(FontApi, WithoutTheLibrariesLabelsAreEmptyAndTheGameGoesOn)
{
    Harness h{Size(400, 240)};
    auto r = SdlRenderer::createOffscreen(400, 240);
    ASSERT_TRUE(r);
    FontLibrary& fonts = FontLibrary::getInstance();
    // Stands for a system without the libraries. FontLibrary is a shared instance, so the real
    // table has to be put back at the end.
    fonts.useApi(nullptr);
    FontFace face;
    EXPECT_FALSE(fonts.resolve("Arial", face));
    EXPECT_EQ(fonts.font("Arial", 20), nullptr);

    const struct {
        const char* text;
        Size box;
    } cases[] = {
        {"行动力不足", Size()},
        {"Not enough stamina to fly", Size(120, 60)},
        {"", Size()},
    };
    for (const auto& c : cases) {
        Label* l = Label::create(c.text, "Arial", 24, c.box, TextAlignment::Center);
        ASSERT_TRUE(l) << c.text;
        // The text measures zero, but the label keeps the size of its box: 120 x 60 for the second
        // case, and zero where no box was given.
        EXPECT_EQ(l->getTextSize(), Size()) << c.text;
        EXPECT_EQ(l->getContentSize(), c.box) << "a fixed box keeps its place in the layout";
        EXPECT_FALSE(l->isClipped()) << c.text;
        r->beginFrame(Color4B(0, 0, 0, 255));
        l->visit(*r, AffineTransform::identity(), 255);
        r->flush();
        // Samples every third pixel in both directions against the black background, where any red
        // would mean that something was drawn.
        for (int y = 0; y < r->getPixelHeight(); y += 3)
            for (int x = 0; x < r->getPixelWidth(); x += 3) ASSERT_EQ(r->readPixel(x, y).r, 0) << c.text;
    }

    // Once the libraries are there again, text shows.
    fonts.useApi(FontApi::shared());
    // The same family and size were asked for above while nothing could be opened, so that failure
    // must not be remembered.
    Label* l = Label::create("行动力不足", "Arial", 24);
    ASSERT_TRUE(l);
    EXPECT_GT(l->getTextSize().width, 0);
}

} // namespace
} // namespace engine
