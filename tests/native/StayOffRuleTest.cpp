// A nudge against a real move at the radius's edge, and the count of
// switch-offs again that stops a flicker loop.

#include "monitor/StayOffRule.h"

#include <gtest/gtest.h>

namespace {

TEST(StayOffRuleTest, TheNudgeRadiusIs32PixelsScaledWithTheDpi)
{
    const struct {
        unsigned dpi;
        int radius;
    } cases[] = {{96, 32}, {120, 40}, {144, 48}, {192, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(NudgeRadius(c.dpi), c.radius);
        EXPECT_TRUE(WithinNudge(c.radius, 0, c.dpi));
        EXPECT_TRUE(WithinNudge(0, -c.radius, c.dpi));
        EXPECT_FALSE(WithinNudge(c.radius + 1, 0, c.dpi));
        EXPECT_FALSE(WithinNudge(0, -c.radius - 1, c.dpi));
    }
    // A distance, not a square: the corner of the square is beyond it.
    EXPECT_TRUE(WithinNudge(22, 23, 96));
    EXPECT_FALSE(WithinNudge(23, 23, 96));
    EXPECT_FALSE(WithinNudge(-2000000000L, 2000000000L, 96)) << "no overflow far away";
}

TEST(StayOffRuleTest, AtMostFiveSwitchOffsInAnySixtySeconds)
{
    CSwitchOffBudget budget;
    for (std::uint64_t second = 0; second < 5; ++second)
        EXPECT_TRUE(budget.Spend(1000000 + second * 1000)) << second;
    EXPECT_FALSE(budget.Spend(1000000 + 59999)) << "a sixth within the minute";
    EXPECT_TRUE(budget.Spend(1000000 + 60000)) << "the first is a minute old";
    EXPECT_FALSE(budget.Spend(1000000 + 60500)) << "the second is not";
    EXPECT_TRUE(budget.Spend(1000000 + 61000));

    budget.Clear();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(budget.Spend(2000000));
    EXPECT_FALSE(budget.Spend(2000000));
}

}  // namespace
