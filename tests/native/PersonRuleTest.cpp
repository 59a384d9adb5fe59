// A nudge against a person at the radius's edge, and the mouse's own counts,
// which tell only where the cursor cannot move.

#include "monitor/PersonRule.h"

#include <gtest/gtest.h>

namespace {

TEST(PersonRuleTest, TheNudgeRadiusIs32PixelsScaledWithTheDpi)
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

// Two monitors side by side, the right one lower.
const ScreenBox kScreens[] = {{0, 0, 1920, 1080}, {1920, 200, 3200, 1224}};

TEST(PersonRuleTest, AMoveIsAPersonWhenTheCursorLeavesTheRadius)
{
    CNudgeRule rule;
    rule.Anchor(500, 400, 96, kScreens, 2);
    EXPECT_TRUE(rule.IsPerson(WatchedInput{}, 500, 400)) << "a key, a button or a wheel";
    EXPECT_FALSE(rule.IsPerson(Move(1, 0), 532, 400));
    EXPECT_TRUE(rule.IsPerson(Move(1, 0), 533, 400)) << "whatever the counts said (acceleration)";
    // A tablet's positions are not moves: only the cursor counts.
    rule.Anchor(500, 400, 96, kScreens, 2);
    EXPECT_FALSE(rule.IsPerson(Move(60000, 60000, true), 510, 410));
    EXPECT_TRUE(rule.IsPerson(Move(60000, 60000, true), 540, 400));
    // Far values neither overflow nor wrap back within the radius.
    EXPECT_TRUE(rule.IsPerson(Move(0, 0), -2147483647L, 2147483647L));
}

TEST(PersonRuleTest, TheMouseCountsAddUpOnlyOnAnAxisWhereTheCursorIsAtAnEdge)
{
    const struct {
        const char* name;
        long x, y;        // the cursor, which does not move
        long dx, dy;      // each event's counts
        int events;
        bool person;
    } cases[] = {
        // A hand drifting a 1,600-CPI mouse a millimetre: some 63 counts, the
        // cursor within the radius.
        {"a drift in the middle of the screen", 500, 400, 9, 0, 7, false},
        {"a long drift down in the middle", 500, 400, 0, 20, 50, false},
        {"a push into the top left corner", 0, 0, -10, -10, 4, true},
        {"a push left at the left edge", 0, 400, -9, 0, 4, true},
        {"a drift along the left edge", 0, 400, 0, 9, 40, false},
        {"a push up at the top edge", 1500, 0, 0, -9, 4, true},
        {"a push right across into the next monitor", 1919, 500, 9, 0, 40, false},
        {"a push up at the lower monitor's top", 2500, 200, 0, -9, 4, true},
        {"a push right at the right edge", 3199, 700, 9, 0, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNudgeRule rule;
        rule.Anchor(c.x, c.y, 96, kScreens, 2);
        bool person = false;
        for (int i = 0; i < c.events && !person; ++i)
            person = rule.IsPerson(Move(c.dx, c.dy), c.x, c.y);
        EXPECT_EQ(person, c.person);
    }
}

TEST(PersonRuleTest, JitterAtAnEdgeCancelsOutAndARestartOrAnAnchorStartsTheSumAfresh)
{
    CNudgeRule rule;
    rule.Anchor(0, 0, 96, kScreens, 2);
    for (int i = 0; i < 6000; ++i)
        ASSERT_FALSE(rule.IsPerson(Move(i % 2 ? 1 : -1, i % 2 ? -1 : 1), 0, 0)) << i;

    rule.Anchor(0, 0, 144, kScreens, 2);
    EXPECT_FALSE(rule.IsPerson(Move(-40, 0), 0, 0));
    rule.RestartSum();
    EXPECT_FALSE(rule.IsPerson(Move(-40, 0), 0, 0)) << "80 in all, but 40 since the restart, within 48";
    EXPECT_TRUE(rule.IsPerson(Move(-9, 0), 0, 0));
    rule.Anchor(0, 0, 96, kScreens, 2);
    EXPECT_TRUE(rule.IsPerson(Move(-2147483647L, 0), 0, 0)) << "no overflow";

    // No monitors known: no edge to tell, and the cursor alone decides.
    rule.Anchor(0, 0, 96);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(rule.IsPerson(Move(-10, -10), 0, 0)) << i;
}

}  // namespace
