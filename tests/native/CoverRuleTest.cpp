// The monitor "Blank" leaves lit, and the end of a click on the covers.

#include "monitor/CoverRule.h"

#include <gtest/gtest.h>

namespace {

// Left, top, right and bottom of three monitors side by side, with shared edges at x = 0 and x =
// 1920 and tops at different heights. Their place in kThree is the index the functions return.
const ScreenBox kLeft{-1280, -200, 0, 824}, kMiddle{0, 0, 1920, 1080}, kRight{1920, -300, 3000, 1620};
const ScreenBox kThree[] = {kLeft, kMiddle, kRight};

TEST(CoverRuleTest, AWindowIsOnTheMonitorItOverlapsMostAndAPointOnTheOneItLiesOn)
{
    // The larger share wins: {-900, 100, 100, 400} has 900 columns on the left monitor and 100 on
    // the middle one. The empty area gives -1 although its corner lies on a monitor.
    const struct {
        const char* name;
        ScreenBox area;
        int monitor;
    } cases[] = {
        {"inside the middle one", {100, 100, 500, 400}, 1},
        {"mostly on the left one", {-900, 100, 100, 400}, 0},
        {"mostly on the right one", {1800, 100, 2200, 400}, 2},
        {"maximised on the right one, its frame beyond", {1912, -308, 3008, 1628}, 2},
        {"off every monitor", {-5000, -5000, -4000, -4000}, -1},
        {"empty", {100, 100, 100, 100}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MonitorOfArea(kThree, 3, c.area), c.monitor);
    }
    EXPECT_EQ(MonitorAt(kThree, 3, 0, 0), 1);
    // A shared edge belongs to the monitor that begins there, so x = 0 is on the middle one and x
    // = -1 on the left one.
    EXPECT_EQ(MonitorAt(kThree, 3, -1, 0), 0);
    EXPECT_EQ(MonitorAt(kThree, 3, 1920, 1500), 2);
    EXPECT_EQ(MonitorAt(kThree, 3, 1919, 1080), -1) << "right and bottom lie outside";
    EXPECT_EQ(MonitorAt(kThree, 0, 0, 0), -1);
    EXPECT_TRUE(Overlap(kLeft, ScreenBox{-10, 800, 10, 900}));
    EXPECT_FALSE(Overlap(kLeft, kMiddle)) << "side by side";
}

TEST(CoverRuleTest, AClickEndsWhenEveryButtonPressedSinceTheCoversIsUp)
{
    // Each press has its own bit and its release the next higher one; one event may carry several.
    constexpr unsigned kLeftDown = 0x1, kLeftUp = 0x2, kRightDown = 0x4, kRightUp = 0x8, kX2Down = 0x100,
                       kX2Up = 0x200, kWheel = 0x400, kHWheel = 0x800;
    const struct {
        const char* name;
        std::vector<unsigned> events;
        bool released;  // after the last
    } cases[] = {
        {"a left click", {kLeftDown, kLeftUp}, true},
        {"a left button held", {kLeftDown}, false},
        {"a right click, with a left one inside it", {kRightDown, kLeftDown, kLeftUp}, false},
        {"both up", {kRightDown, kLeftDown, kLeftUp, kRightUp}, true},
        {"down and up in one event", {kX2Down | kX2Up}, true},
        {"the release of a press before the covers", {kLeftUp}, false},
        {"then a click", {kLeftUp, kRightDown, kRightUp}, true},
        {"a move", {0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule remembers pressed buttons from call to call, so each case needs a fresh one and
        // its events in order. After right down, left down, left up the right button is still
        // held, and only its release gives true. A release whose press was not seen ends nothing.
        CClickRule clicks;
        bool released = false;
        for (const unsigned flags : c.events)
            released = clicks.Released(flags);
        EXPECT_EQ(released, c.released);
    }
    EXPECT_TRUE(CClickRule::IsWheel(kWheel));
    EXPECT_TRUE(CClickRule::IsWheel(kHWheel));
    EXPECT_FALSE(CClickRule::IsWheel(kLeftDown | kRightUp));
}

}  // namespace
