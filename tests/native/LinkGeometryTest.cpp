/*
 * Checks how a static control's rectangle is fitted to the size of its text, with the style bits
 * deciding which edges stay. The comparison operators the table relies on have a test of their
 * own.
 */
#include "ui/LinkGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

// This stands outside the unnamed namespace so that GoogleTest finds it through the type LinkRect
// and prints the four edges when a comparison fails.
std::ostream& operator<<(std::ostream& out, const LinkRect& r)
{
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

struct FitCase {
    const char* name;
    LinkRect rect;
    long cx;
    long cy;
    unsigned long style;
    LinkRect expected;
};

TEST(LinkGeometryTest, FitRectToText)
{
    const unsigned long kLeft = 0; // SS_LEFT
    // Centring takes half the spare room, cut towards zero, off both sides. With 100 wide and text
    // 31 wide, 69 / 2 = 34 gives 44 to 76, one wider than the text; with 10 and 13, -3 / 2 = -1
    // gives 9 to 21, one narrower. SS_CENTERIMAGE does the same with top and bottom, independently
    // of the horizontal rule. Text larger than the control makes the rectangle grow beyond it.
    const FitCase cases[] = {
        {"left-aligned keeps top-left, takes cx and cy", {201, 178, 353, 194}, 120, 13, kLeft, {201, 178, 321, 191}},
        {"left-aligned text larger than the control", {10, 20, 30, 25}, 50, 13, kLeft, {10, 20, 60, 33}},
        {"other style bits do not matter", {10, 20, 110, 40}, 30, 8, 0x100 | 0x50000000, {10, 20, 40, 28}},
        {"SS_RIGHT keeps the right edge", {10, 20, 110, 40}, 30, 8, kStaticRight, {80, 20, 110, 28}},
        {"SS_RIGHT text wider than the control", {10, 20, 30, 40}, 50, 8, kStaticRight, {-20, 20, 30, 28}},
        {"SS_CENTER even difference", {10, 0, 110, 10}, 30, 10, kStaticCenter, {45, 0, 75, 10}},
        {"SS_CENTER odd difference truncates", {10, 0, 110, 10}, 31, 10, kStaticCenter, {44, 0, 76, 10}},
        {"SS_CENTER negative odd difference truncates toward zero", {10, 0, 20, 10}, 13, 10, kStaticCenter, {9, 0, 21, 10}},
        {"SS_CENTER wins over SS_RIGHT when both bits are set (SS_ICON-like 3)", {10, 0, 110, 10}, 30, 10, kStaticCenter | kStaticRight, {45, 0, 75, 10}},
        {"SS_CENTERIMAGE 13 high, text 8 high: top +2, bottom -2, height 9", {0, 100, 50, 113}, 50, 8, kStaticCenterImage, {0, 102, 50, 111}},
        {"SS_CENTERIMAGE 6 high, text 9 high: d = -1, height 8", {0, 100, 50, 106}, 50, 9, kStaticCenterImage, {0, 99, 50, 107}},
        {"SS_CENTERIMAGE even difference", {0, 100, 50, 120}, 50, 10, kStaticCenterImage, {0, 105, 50, 115}},
        {"SS_CENTERIMAGE keeps the horizontal rule", {10, 100, 110, 113}, 30, 8, kStaticCenterImage | kStaticRight, {80, 102, 110, 111}},
        {"SS_CENTERIMAGE and SS_CENTER", {10, 100, 110, 113}, 31, 8, kStaticCenterImage | kStaticCenter, {44, 102, 76, 111}},
        {"empty text", {10, 20, 110, 40}, 0, 0, kLeft, {10, 20, 10, 20}},
        {"negative coordinates", {-100, -50, -10, -30}, 20, 8, kLeft, {-100, -50, -80, -42}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitRectToText(c.rect, c.cx, c.cy, c.style), c.expected);
    }
}

TEST(LinkGeometryTest, Equality)
{
    const LinkRect a{1, 2, 3, 4};
    EXPECT_TRUE(a == (LinkRect{1, 2, 3, 4}));
    // Each of these differs from a in one edge only, so a comparison that left out an edge would
    // show up.
    for (const LinkRect& other : {LinkRect{0, 2, 3, 4}, LinkRect{1, 0, 3, 4}, LinkRect{1, 2, 0, 4}, LinkRect{1, 2, 3, 0}}) {
        SCOPED_TRACE(::testing::PrintToString(other));
        EXPECT_FALSE(a == other);
        EXPECT_TRUE(a != other);
    }
}

} // namespace
