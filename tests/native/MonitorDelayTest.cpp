#include "monitor/MonitorDelay.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

struct DelayCase {
    int seconds;
    int clamped;
    std::uint32_t milliseconds;
};

TEST(MonitorDelayTest, ClampAndMilliseconds)
{
    const DelayCase cases[] = {
        {0, 0, 0},         {1, 1, 1000},      {50, 50, 50000},   {100, 100, 100000},
        {101, 100, 100000}, {-1, 0, 0},       {-5, 0, 0},        {INT_MIN, 0, 0},
        {INT_MAX, 100, 100000},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ClampDelaySeconds(c.seconds), c.clamped);
        EXPECT_EQ(DelayMilliseconds(c.seconds), c.milliseconds);
    }
}

} // namespace
