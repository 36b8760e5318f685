// Frame hooks: order, and changes made by a hook while the hooks run.
#include "engine/base/FrameHooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::FrameHooks;

// Registers small hooks, walks the list with runAll and checks which of them ran and in what
// order. The list is static and shared by all the tests, and the hooks capture local variables by
// reference, so each test must have its hooks removed before it returns. Counts are therefore
// compared with the count taken at the start.
TEST(FrameHooks, RunInTheOrderTheyWereAddedOncePerWalk)
{
    std::string seen;
    int a = FrameHooks::add([&] { seen += 'a'; });
    int b = FrameHooks::add([&] { seen += 'b'; });
    int c = FrameHooks::add([&] { seen += 'c'; });
    FrameHooks::runAll();
    FrameHooks::remove(b);
    FrameHooks::runAll();
    EXPECT_EQ(seen, "abcac");
    FrameHooks::remove(a);
    FrameHooks::remove(c);
    FrameHooks::runAll();
    EXPECT_EQ(seen, "abcac");
}

TEST(FrameHooks, AHookRemovedByAnEarlierOneIsNotCalledInTheSameWalk)
{
    std::size_t before = FrameHooks::count();
    int later = 0;
    int laterId = 0;
    // laterId is captured by reference because the second hook gets its id only on the next line;
    // the walk starts after that.
    int first = FrameHooks::add([&] { FrameHooks::remove(laterId); });
    laterId = FrameHooks::add([&] { ++later; });
    FrameHooks::runAll();
    EXPECT_EQ(later, 0);
    FrameHooks::remove(first);
    EXPECT_EQ(FrameHooks::count(), before);
}

TEST(FrameHooks, AHookAddedDuringAWalkWaitsForTheNextOne)
{
    std::size_t before = FrameHooks::count();
    int added = 0, addedAndRemoved = 0;
    int addedId = 0, selfId = 0;
    // The hook removes itself, so it adds the counting hook just once. One hook out and one in
    // leaves before + 1 after the first walk, and the next two walks bring added to 2.
    selfId = FrameHooks::add([&] {
        FrameHooks::remove(selfId);
        addedId = FrameHooks::add([&] { ++added; });
        int gone = FrameHooks::add([&] { ++addedAndRemoved; });
        FrameHooks::remove(gone);
        FrameHooks::remove(12345678);  // unknown ids are ignored, also during a walk
    });
    FrameHooks::runAll();
    EXPECT_EQ(added, 0);
    EXPECT_EQ(FrameHooks::count(), before + 1);
    FrameHooks::runAll();
    FrameHooks::runAll();
    EXPECT_EQ(added, 2);
    EXPECT_EQ(addedAndRemoved, 0);
    FrameHooks::remove(addedId);
    EXPECT_EQ(FrameHooks::count(), before);
}

} // namespace
