/*
 * Checks the clamp of a delay to 0 to 100 seconds and the wait built on it, one second longer and
 * in milliseconds: 101 is clamped to 100 and waits (100 + 1) * 1000 = 101000.
 */
#include "monitor/MonitorDelay.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

struct DelayCase {
    int seconds;
    int clamped;
    std::uint32_t waitMs;
};

TEST(MonitorDelayTest, ClampAndTheWholeWait)
{
    const DelayCase cases[] = {
        {0, 0, 1000},        {1, 1, 2000},   {50, 50, 51000}, {100, 100, 101000},
        {101, 100, 101000},  {-1, 0, 1000},  {-5, 0, 1000},   {INT_MIN, 0, 1000},
        {INT_MAX, 100, 101000},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ClampDelaySeconds(c.seconds), c.clamped);
        // Gets the raw seconds, so the clamp must come before the arithmetic: INT_MAX would
        // overflow otherwise.
        EXPECT_EQ(MonitorOffWaitMs(c.seconds), c.waitMs);
    }
}

} // namespace
