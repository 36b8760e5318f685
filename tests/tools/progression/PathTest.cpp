// The simulated player meets the levels in unlock order and starts each game at a chapter's start.
#include "tools/progression/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using progression::chapterStart;
using progression::levelOrder;

std::string name(const progression::Stop& s) { return s.difficulty + "-" + std::to_string(s.level); }

TEST(Path, LevelsComeInUnlockOrder)
{
    auto all = levelOrder(false);
    // Easy has ten levels, 0 to 9, and normal and hard nine each: 10 + 9 + 9 = 28. So normal
    // begins at index 10 and hard at 10 + 9 = 19.
    ASSERT_EQ(all.size(), 28u);
    EXPECT_EQ(name(all.front()), "easy-0");
    EXPECT_EQ(name(all[9]), "easy-9");
    EXPECT_EQ(name(all[10]), "normal-1") << "normal has no tutorial";
    EXPECT_EQ(name(all[19]), "hard-1");
    EXPECT_EQ(name(all.back()), "hard-9");
    EXPECT_EQ(levelOrder(true).size(), 10u);
}

TEST(Path, ALostGameStartsAgainAtItsChaptersFirstLevel)
{
    const auto stops = levelOrder(false);
    // The cases cover both sides of each chapter border: level 4 goes back to 1, while 5 starts a
    // chapter and stays. The tutorial is a chapter of its own, so easy-0 does not move.
    struct Case {
        const char* lostAt;
        const char* startsAt;
    } cases[] = {
        {"easy-0", "easy-0"},   {"easy-3", "easy-1"},   {"easy-4", "easy-1"},     {"easy-5", "easy-5"},
        {"easy-9", "easy-5"},   {"normal-1", "normal-1"}, {"normal-4", "normal-1"}, {"normal-8", "normal-5"},
        {"hard-2", "hard-1"},   {"hard-9", "hard-5"},
    };
    for (const Case& c : cases) {
        std::size_t at = 0;
        while (at < stops.size() && name(stops[at]) != c.lostAt) ++at;
        // A misspelt name would run off the list, so this stops before stops is indexed out of
        // range.
        ASSERT_LT(at, stops.size()) << c.lostAt;
        EXPECT_EQ(name(stops[chapterStart(stops, at)]), c.startsAt) << c.lostAt;
    }
    EXPECT_EQ(chapterStart(stops, stops.size()), stops.size()) << "past the end stays there";
}

} // namespace
