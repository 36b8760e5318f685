// Settings kept as base64 text in the engine's settings store.
#include "Classes/Data/UtilTools.h"

#include "engine/platform/SettingsStore.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(UtilTools, IntegersAreStoredAsBase64OfTheirDecimalText)
{
    engine::Harness harness;
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    const struct {
        int value;
        const char* stored;
    } cases[] = {{42, "NDI="}, {0, "MA=="}, {-7, "LTc="}, {INT_MAX, "MjE0NzQ4MzY0Nw=="}, {INT_MIN, "LTIxNDc0ODM2NDg="}};
    for (const auto& c : cases) {
        UtilTools::setIntegerForKey("xmc", c.value);
        EXPECT_EQ(store.getStringForKey("xmc"), c.stored);
        EXPECT_EQ(UtilTools::getIntegerForKey("xmc"), c.value);
    }
    // Written through to disk: a fresh load sees the last value.
    store.reload();
    EXPECT_EQ(UtilTools::getIntegerForKey("xmc"), INT_MIN);
}

TEST(UtilTools, MissingOrNonNumericValuesReadAsZero)
{
    engine::Harness harness;
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    EXPECT_EQ(UtilTools::getIntegerForKey("nl"), 0);
    EXPECT_EQ(UtilTools::getStringForKey("nm"), "");
    const struct {
        const char* stored;
        int expected;
    } cases[] = {
        {"YWJj", 0},                 // "abc"
        {"", 0},
        {"NDJhYmM=", 42},            // "42abc": leading digits count
        {"OTk5OTk5OTk5OTk5", INT_MAX}, // "999999999999" is clamped
        {"1", 0},                    // a plain integer of the store is not base64 of a number
    };
    for (const auto& c : cases) {
        store.setStringForKey("sdfdfdfds", c.stored);
        EXPECT_EQ(UtilTools::getIntegerForKey("sdfdfdfds"), c.expected) << c.stored;
    }
}

TEST(UtilTools, StringsRoundTripAsBase64OfTheirBytes)
{
    engine::Harness harness;
    UtilTools::setStringForKey("nm", "佚名");
    EXPECT_EQ(engine::SettingsStore::getInstance().getStringForKey("nm"), "5L2a5ZCN");
    EXPECT_EQ(UtilTools::getStringForKey("nm"), "佚名");
    UtilTools::setStringForKey("cd", "");
    EXPECT_EQ(UtilTools::getStringForKey("cd"), "");
}

} // namespace
