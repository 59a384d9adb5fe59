// The count of switch-offs again that stops a flicker loop.

#include "monitor/StayOffRule.h"

#include <gtest/gtest.h>

namespace {

TEST(StayOffRuleTest, AtMostFiveSwitchOffsInAnySixtySeconds)
{
    CSwitchOffBudget budget;
    // Five at 1000000 to 1004000 ms use up the budget.
    for (std::uint64_t second = 0; second < 5; ++second)
        EXPECT_TRUE(budget.Spend(1000000 + second * 1000)) << second;
    EXPECT_FALSE(budget.Spend(1000000 + 59999)) << "a sixth within the minute";
    EXPECT_TRUE(budget.Spend(1000000 + 60000)) << "the first is a minute old";
    EXPECT_FALSE(budget.Spend(1000000 + 60500)) << "the second is not";
    // The second, spent at 1001000, is now exactly 60000 ms old and makes room. The refusals at
    // 59999 and 60500 must not have been counted, or there would be no room here.
    EXPECT_TRUE(budget.Spend(1000000 + 61000));

    budget.Clear();
    // Five at one and the same time count as five.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(budget.Spend(2000000));
    EXPECT_FALSE(budget.Spend(2000000));
}

}  // namespace
