// The language table: reading it, looking texts up with their spaces and second meanings, and language pictures.
#include "engine/platform/Localization.h"
#include "engine/platform/FileUtils.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

using engine::FileUtils;
using engine::Localization;

struct LocalizationTest : ::testing::Test {
    void TearDown() override
    {
        // Both objects are shared by the whole process, so the language and the search paths are
        // put back for the tests that follow.
        Localization::getInstance().setLanguage("zh", {});
        FileUtils::getInstance().setSearchPaths(m_saved);
    }
    engine::Harness m_h;
    // Initialised after m_h, so these are the paths in force once the harness has been set up.
    std::vector<std::string> m_saved = FileUtils::getInstance().getSearchPaths();
};

TEST_F(LocalizationTest, ATableIsAnObjectOfTextsAndAnythingElseIsRefusedWithItsReason)
{
    std::map<std::string, std::string> table;
    std::string error;
    // The number under "_about" is tolerated and the entry left out of the table, whereas a number
    // under an ordinary text is refused below.
    ASSERT_TRUE(Localization::parseTable(R"({"_about": 1, "暂停": "Paused", "确定": "OK"})", table, error)) << error;
    EXPECT_EQ(table, (std::map<std::string, std::string>{{"暂停", "Paused"}, {"确定", "OK"}}));

    const struct {
        const char* json;
        const char* reason;
    } refused[] = {
        {"[\"暂停\"]", "not an object"},  {"{\"暂停\": 3}", "not a string"},
        {"{\"暂停\": \"\"}", "is empty"}, // it would show a blank
        {"{\"暂停\": ", "not JSON"},      {"", "not JSON"},
    };
    for (const auto& r : refused) {
        // Starts with one entry, so a parser that cleared the table before finding the fault would
        // be caught.
        std::map<std::string, std::string> kept{{"x", "y"}};
        EXPECT_FALSE(Localization::parseTable(r.json, kept, error)) << r.json;
        EXPECT_NE(error.find(r.reason), std::string::npos) << r.json << ": " << error;
        EXPECT_EQ(kept.size(), 1u) << "a refused table leaves the old one";
    }
}

TEST_F(LocalizationTest, TextsAreLookedUpWithTheirSpacesKeptAndFallBackToTheBaseText)
{
    Localization& l = Localization::getInstance();
    // The part after the bar is an id that separates meanings of the same text; "第" alone is the
    // entry used when an id has none of its own.
    l.setLanguage("en", {{"金币不足", "Not enough coins"}, {"第|level", "Level"}, {"第", "No."}});
    const struct {
        const char* base;
        const char* shown;
    } cases[] = {
        {"金币不足", "Not enough coins"},
        {"金币不足 ", "Not enough coins "},
        {" 金币不足  ", " Not enough coins  "},
        {"宝石不足 ", "宝石不足 "}, // no entry: the Chinese text, never a blank
        {"第|level", "Level"},
        {"第|chapter", "No."}, // a second meaning without its entry falls back to the text's own
        {" 第|level ", " Level "},
        {" 第|chapter ", " No. "},
        {"", ""},
        {"  ", "  "},
    };
    // For " 第|chapter " the outer spaces are set aside, "第|chapter" is not found, "第" gives "No.",
    // and the spaces go back on: " No. ".
    for (const auto& c : cases) EXPECT_EQ(l.text(c.base), c.shown) << '"' << c.base << '"';
    // The trailing space is ignored here as well, so this agrees with what text() finds.
    EXPECT_TRUE(l.hasText("金币不足 "));
    EXPECT_FALSE(l.hasText("宝石不足"));

    // The base language shows its texts as written, ids dropped.
    l.setLanguage("zh", {});
    EXPECT_EQ(l.text("金币不足 "), "金币不足 ");
    EXPECT_EQ(l.text("第|chapter"), "第");
    EXPECT_EQ(l.text("第|chapter "), "第 ");
}

TEST_F(LocalizationTest, APictureHasItsLanguagesVariantWhenTheFolderHoldsOne)
{
    const std::string dir = m_h.writableDir() + "assets";
    // mkdir() creates one level at a time, so each parent is listed before its children; the empty
    // string is the assets folder itself.
    for (const char* d : {"", "/en", "/en/ui", "/ui"}) ::mkdir((dir + d).c_str(), 0755);
    // Only the title has an English variant; the plain picture has to fall back to its base path.
    for (const char* f : {"/ui/title.png", "/en/ui/title.png", "/ui/plain.png"}) std::ofstream(dir + f) << "x";
    FileUtils::getInstance().setSearchPaths({dir});
    Localization& l = Localization::getInstance();

    l.setLanguage("en", {{"暂停", "Paused"}});
    const unsigned generation = l.generation();
    EXPECT_EQ(l.asset("ui/title.png"), "en/ui/title.png");
    EXPECT_EQ(l.asset("ui/plain.png"), "ui/plain.png");
    EXPECT_EQ(l.asset("ui/missing.png"), "ui/missing.png");
    // An absolute path is returned unchanged, without looking for a variant.
    EXPECT_EQ(l.asset("/abs/ui/title.png"), "/abs/ui/title.png");

    l.setLanguage("zh", {});
    // The number rises with a language change, so a holder of an older one can tell that its texts
    // and pictures are out of date.
    EXPECT_GT(l.generation(), generation);
    EXPECT_EQ(l.asset("ui/title.png"), "ui/title.png");
    // A language added later is looked for afresh, not answered from what was found before.
    ::unlink((dir + "/en/ui/title.png").c_str());
    // The English variant was found earlier and has since been deleted, so a remembered result
    // would name a file that no longer exists.
    l.setLanguage("en", {});
    EXPECT_EQ(l.asset("ui/title.png"), "ui/title.png");
}

} // namespace
