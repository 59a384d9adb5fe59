// When Windows would lock an idle session: the screen saver's time or the
// machine's limit, the shorter, each bounded; and the time left across the wrap
// of ticks.

#include "monitor/IdleLockRule.h"

#include <gtest/gtest.h>

namespace {

TEST(IdleLockRuleTest, ASecureScreenSaverOrTheMachinesLimitLocksAndTheShorterCounts)
{
    // A lockMs of 0 means that nothing locks, so a screen saver without a time counts as none, not
    // as locking at once. Seconds are bounded to 599940 before they become milliseconds: 4294968 *
    // 1000 would wrap in 32 bits to 704 and lock almost immediately.
    const struct {
        const char* name;
        bool active, secure;
        std::uint32_t saverSecs, limitSecs;
        std::uint32_t lockMs;
    } cases[] = {
        {"neither", false, false, 600, 0, 0},
        {"a secure screen saver", true, true, 600, 0, 600000},
        {"a screen saver that does not lock", true, false, 600, 0, 0},
        {"secure but not active", false, true, 600, 0, 0},
        {"a secure screen saver without a time", true, true, 0, 0, 0},
        {"the machine's limit", false, false, 0, 900, 900000},
        {"the limit with a screen saver that does not lock", true, false, 300, 900, 900000},
        {"both, the screen saver's shorter", true, true, 300, 900, 300000},
        {"both, the limit shorter", true, true, 900, 300, 300000},
        {"both alike", true, true, 60, 60, 60000},
        {"the longest limit", false, false, 0, 599940, 599940000},
        {"a limit beyond it", false, false, 0, 599941, 599940000},
        {"a limit far beyond it, no overflow", false, false, 0, 0xFFFFFFFF, 599940000},
        {"a screen saver's time beyond it", true, true, 0xFFFFFFFF, 0, 599940000},
        {"both beyond it", true, true, 4294968, 0xFFFFFFFF, 599940000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdleLockSettings settings;
        settings.screenSaverActive = c.active;
        settings.screenSaverSecure = c.secure;
        settings.screenSaverSecs = c.saverSecs;
        settings.inactivityLimitSecs = c.limitSecs;
        EXPECT_EQ(IdleLockLimitMs(settings), c.lockMs);
    }
}

TEST(IdleLockRuleTest, TheWaitCountsFromTheLastInputAcrossTheWrapOfTicks)
{
    // All rows use a limit of 5000. 0xFFFFFC18 is 1000 ticks before the wrap, so at 1000 the idle
    // time is 2000 and 3000 remain. Input can also be newer than now: 50000 - 50005 wraps to a
    // huge unsigned number, which must count as no idle time, or the wait would be 0 instead of
    // 5000.
    const struct {
        const char* name;
        std::uint32_t lastInput, now;
        std::uint32_t waitMs;
    } cases[] = {
        {"input just now", 50000, 50000, 5000},
        {"a second ago", 50000, 51000, 4000},
        {"the limit ago to the tick", 50000, 55000, 0},
        {"longer ago", 50000, 90000, 0},
        {"input before the wrap, now after it", 0xFFFFFC18, 1000, 3000},
        {"the limit passed across the wrap", 0xFFFFFC18, 4000, 0},
        {"input read a moment after now", 50005, 50000, 5000},
        {"input read a moment after now, across the wrap", 2, 0xFFFFFFFE, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IdleLockWaitMs(5000, c.lastInput, c.now), c.waitMs);
    }
    // One tick has passed, so the wait is the limit less 1, which shows that a limit this large
    // goes through the subtraction whole.
    EXPECT_EQ(IdleLockWaitMs(599940000, 0, 1), 599939999u) << "the longest limit";
}

}  // namespace
