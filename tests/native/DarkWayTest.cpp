/*
 * Runs a table of settings through ChooseDarkWay and checks which way of darkening the screen
 * comes out. The answer depends on the one DarkChoice passed in, so each row stands alone.
 */
#include "monitor/DarkWay.h"

#include <gtest/gtest.h>

namespace {

struct DarkWayCase {
    const char* name;
    DarkChoice choice;
    DarkWay expected;
};

TEST(DarkWayTest, OneChoiceFromBlankAwakeTheStandbyAndTheLockScreen)
{
    // Blank 1 or 2 comes first, unless the lock screen is up. Blank 2 needs a second monitor to
    // cover, so with one or none counted it becomes CoverAll. Otherwise Awake and Modern Standby
    // together give DisplayTimeout, and either one alone gives SwitchOff, as do other values of
    // Blank.
    const DarkWayCase cases[] = {
        {"nothing chosen", {0, false, false, false, 1}, DarkWay::SwitchOff},
        {"Awake on a PC that sleeps as before", {0, true, false, false, 2}, DarkWay::SwitchOff},
        {"Modern Standby without Awake", {0, false, true, false, 1}, DarkWay::SwitchOff},
        {"Awake on Modern Standby", {0, true, true, false, 1}, DarkWay::DisplayTimeout},
        {"Awake on Modern Standby, at the lock screen", {0, true, true, true, 1}, DarkWay::DisplayTimeout},
        {"Blank 1", {1, true, true, false, 3}, DarkWay::CoverAll},
        {"Blank 2, two monitors", {2, false, false, false, 2}, DarkWay::CoverOthers},
        {"Blank 2, one monitor", {2, false, false, false, 1}, DarkWay::CoverAll},
        {"Blank 2, no monitor counted", {2, false, false, false, 0}, DarkWay::CoverAll},
        {"Blank 1 at the lock screen", {1, false, false, true, 1}, DarkWay::SwitchOff},
        {"Blank 2 at the lock screen, Awake on Modern Standby", {2, true, true, true, 2}, DarkWay::DisplayTimeout},
        {"Blank of another value", {3, false, false, false, 2}, DarkWay::SwitchOff},
        {"Blank negative", {-1, true, true, false, 2}, DarkWay::DisplayTimeout},
    };
    for (const DarkWayCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseDarkWay(c.choice), c.expected);
    }
}

}  // namespace
