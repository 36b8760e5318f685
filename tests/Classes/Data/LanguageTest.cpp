// The language setting: the locale's say on a first start, the stored choice, --lang, and a table that cannot be read.
#include "Classes/Data/Language.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Localization.h"
#include "engine/platform/SettingsStore.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

struct LanguageTest : ::testing::Test {
    void TearDown() override
    {
        engine::FileUtils::getInstance().setSearchPaths(m_saved);
        Language::choose(Language::kChinese);
    }
    engine::Harness m_h;
    std::vector<std::string> m_saved = engine::FileUtils::getInstance().getSearchPaths();
};

TEST(LanguageFromLocale, ZhIsChineseAnyOtherLocaleEnglishAndCOrNothingHasNoSay)
{
    const struct {
        const char *all, *messages, *lang, *expected;
    } cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", "zh"},
        {nullptr, nullptr, "zh_TW", "zh"},
        {nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, "de_DE.UTF-8", "en"}, // no German: English is read more widely than Chinese
        {"", "", "fr_FR", "en"},                 // empty variables are skipped
        {"zh_CN.UTF-8", nullptr, "en_GB", "zh"}, // LC_ALL wins
        {nullptr, "en_GB.UTF-8", "zh_CN", "en"}, // then LC_MESSAGES
        {nullptr, nullptr, "C.UTF-8", ""},
        {"POSIX", nullptr, "en_US", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Language::fromLocale(c.all, c.messages, c.lang), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
}

// A phone names its language as a tag, not a POSIX locale.
TEST(LanguageFromLocale, PhoneTagsZhIsChineseAnyOtherEnglishAndUndeterminedHasNoSay)
{
    const struct {
        const char *tag, *expected;
    } cases[] = {
        {"zh-CN", "zh"}, {"zh-Hant-TW", "zh"}, {"zh", "zh"}, {"ZH-cn", "zh"},
        {"en-US", "en"}, {"de-DE", "en"}, {"fr", "en"},
        {"und", ""},     {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Language::fromLanguageTag(c.tag), c.expected) << c.tag;
}

TEST_F(LanguageTest, TheFirstStartTakesTheLocalesGuessAndLaterStartsKeepTheStoredChoice)
{
    ASSERT_EQ(Language::stored(), "");
    EXPECT_EQ(Language::start("", ""), "zh"); // nothing says otherwise
    EXPECT_EQ(Language::stored(), "zh");
    EXPECT_EQ(Language::start("", "en"), "zh") << "the locale only counts on a first start";

    UtilTools::setStringForKey(SettingsKeys::kLanguage, ""); // an unknown value counts as no choice
    EXPECT_EQ(Language::start("", "en"), "en");
    EXPECT_EQ(Language::text("暂停"), "Paused");
    EXPECT_EQ(Language::stored(), "en");

    // A command line's choice wins and is kept; an unknown one is ignored.
    EXPECT_EQ(Language::start("zh", "en"), "zh");
    EXPECT_EQ(Language::start("fr", ""), "zh");
    EXPECT_EQ(Language::text("暂停"), "暂停");

    EXPECT_TRUE(Language::choose("en"));
    EXPECT_FALSE(Language::choose("xx"));
    EXPECT_EQ(Language::current(), "en");
    EXPECT_EQ(UtilTools::getStringForKey(SettingsKeys::kLanguage), "en");
}

TEST_F(LanguageTest, ATableThatCannotBeReadLeavesTheGameInChineseWordsAndPicturesAlike)
{
    const std::string dir = m_h.writableDir() + "broken";
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((dir + "/lang").c_str(), 0755);
    std::ofstream(dir + "/lang/en.json") << "{\"暂停\": ";
    std::vector<std::string> paths = m_saved;
    paths.insert(paths.begin(), dir);
    engine::FileUtils::getInstance().setSearchPaths(paths);

    EXPECT_TRUE(Language::choose("en"));
    EXPECT_EQ(Language::current(), "zh");
    EXPECT_EQ(Language::text("暂停"), "暂停");
    EXPECT_EQ(engine::Localization::getInstance().asset("kaishichoujiang.png"), "kaishichoujiang.png");
    // The choice itself is kept: the next start with a good table shows English.
    EXPECT_EQ(Language::stored(), "en");
}

TEST_F(LanguageTest, TheShippedTableLoadsAndEveryLanguageButtonNamesItsLanguage)
{
    ASSERT_TRUE(Language::choose("en"));
    EXPECT_EQ(Language::current(), "en");
    EXPECT_GT(engine::Localization::getInstance().tableSize(), 150u);
    EXPECT_EQ(Language::text("金币不足 "), "Not enough coins ");
    EXPECT_EQ(Language::other("en"), "zh");
    EXPECT_EQ(Language::other("zh"), "en");
    EXPECT_STREQ(Language::nameOf("en"), "English");
    EXPECT_STREQ(Language::nameOf("zh"), "中文");
}

} // namespace
