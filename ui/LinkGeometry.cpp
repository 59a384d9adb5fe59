/*
 * Works out, from numbers alone, the rectangle a link's control takes so that it fits its text.
 */
#include "ui/LinkGeometry.h"

bool operator==(const LinkRect& a, const LinkRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool operator!=(const LinkRect& a, const LinkRect& b)
{
    return !(a == b);
}

LinkRect FitRectToText(LinkRect r, long cx, long cy, unsigned long style)
{
    // C++ integer division truncates toward zero, as the rule asks.
    if (style & kStaticCenterImage) {
        // A height of 20 with cy = 13 gives d = 3 and leaves 14; a text taller than the control
        // makes d negative, so the rectangle grows.
        const long d = (r.bottom - r.top - cy) / 2;
        r.top += d;
        r.bottom -= d;
    } else {
        r.bottom = r.top + cy;
    }

    if (style & kStaticCenter) {
        const long d = (r.right - r.left - cx) / 2;
        r.left += d;
        r.right -= d;
    } else if (style & kStaticRight) {
        r.left = r.right - cx;
    } else {
        r.right = r.left + cx;
    }
    return r;
}
