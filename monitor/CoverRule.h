#pragma once
// Which monitor "Blank" leaves lit, and when a click on the covers is over
// (window-free).

#include "monitor/PersonRule.h"

// Whether the two areas share a pixel.
bool Overlap(const ScreenBox& a, const ScreenBox& b);
// The monitor the area overlaps most, as Windows places a window; -1 for none.
int MonitorOfArea(const ScreenBox* monitors, int count, const ScreenBox& area);
// The monitor the point lies on; -1 for none.
int MonitorAt(const ScreenBox* monitors, int count, long x, long y);

// The mouse's buttons while covered, from its raw events' flags (RI_MOUSE_*):
// a click lifts the covers at its release, so that nothing beneath sees the
// button go up; a release of a button pressed before they came is no click.
class CClickRule {
public:
    // Whether the event is a wheel's, which is a person at once.
    static bool IsWheel(unsigned flags) { return (flags & 0xC00u) != 0; }
    // True once every button pressed since the covers came is up again.
    bool Released(unsigned flags);
    void Reset() { m_down = 0; }

private:
    unsigned m_down = 0;  // RI_MOUSE_*_DOWN bits of the buttons held
};
