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

WatchedInput Move(long dx, long dy, bool absolute = false)
{
    WatchedInput input;
    input.pointerOnly = true;
    input.absolute = absolute;
    input.dx = dx;
    input.dy = dy;
    return input;
}

TEST(StayOffRuleTest, AMoveIsAPersonWhenTheCursorOrTheSumOfTheMovesLeavesTheRadius)
{
    CNudgeRule rule;
    rule.Anchor(0, 0, 96);
    EXPECT_TRUE(rule.IsPerson(WatchedInput{}, 0, 0)) << "a key, a button or a wheel";

    // A pointer in the corner: the cursor stays at (0,0) while the hand pushes on.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(rule.IsPerson(Move(-5, 0), 0, 0)) << i;
    EXPECT_TRUE(rule.IsPerson(Move(-5, 0), 0, 0)) << "35 px to the left in all";

    // Jitter of one pixel either way for a minute cancels out.
    rule.Anchor(500, 400, 96);
    for (int i = 0; i < 6000; ++i)
        ASSERT_FALSE(rule.IsPerson(Move(i % 2 ? 1 : -1, i % 2 ? -1 : 1), 500, 400)) << i;

    // The cursor alone still tells, whatever the moves said (acceleration).
    EXPECT_TRUE(rule.IsPerson(Move(1, 0), 533, 400));
    // A tablet's positions are not moves: only the cursor counts.
    rule.Anchor(500, 400, 96);
    EXPECT_FALSE(rule.IsPerson(Move(60000, 60000, true), 510, 410));
    EXPECT_TRUE(rule.IsPerson(Move(60000, 60000, true), 540, 400));

    // A switch-off again starts the sum afresh; a new anchor too.
    rule.Anchor(0, 0, 144);
    EXPECT_FALSE(rule.IsPerson(Move(40, 0), 0, 0));
    rule.RestartSum();
    EXPECT_FALSE(rule.IsPerson(Move(40, 0), 0, 0)) << "80 px in all, but 40 since the restart, within 48";
    EXPECT_TRUE(rule.IsPerson(Move(9, 0), 0, 0));
    // Far values neither overflow nor wrap back within the radius.
    rule.Anchor(0, 0, 96);
    EXPECT_TRUE(rule.IsPerson(Move(2147483647L, 0), 0, 0));
    EXPECT_TRUE(rule.IsPerson(Move(0, 0), -2147483647L, 2147483647L));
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
