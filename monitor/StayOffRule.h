#pragma once
// What tells a nudge from a person once the display is off, and how often a
// wake may be answered (window-free).

#include <cstdint>


// How far the pointer may end up from where it was when the display went off
// and still be a nudge: 32 pixels at 96 DPI, scaled with the system's DPI.
int NudgeRadius(unsigned dpi);
// Whether a pointer moved by dx, dy from there is still within the nudge radius.
bool WithinNudge(long dx, long dy, unsigned dpi);

// One input event of the watch, as the rule reads it.
struct WatchedInput {
    bool pointerOnly = false;  // a mouse event with no button and no wheel
    bool absolute = false;     // its position is absolute (a tablet), not a move
    long dx = 0, dy = 0;       // a relative move's own numbers
};

// Tells a nudge from a person while the display is dark. Anything but a plain
// move is a person. A move is one when the cursor has left the nudge radius
// around the anchor, or when the relative moves since the sum last restarted add
// up to beyond it: jitter cancels out in that sum, while a push into a corner,
// which moves no cursor, does not.
class CNudgeRule {
public:
    // Where the pointer is as the display goes dark; the sum starts again too.
    void Anchor(long x, long y, unsigned dpi);
    // At each switch-off again: the moves before it have been answered.
    void RestartSum() { m_sumX = m_sumY = 0; }
    bool IsPerson(const WatchedInput& input, long cursorX, long cursorY);

private:
    long m_anchorX = 0, m_anchorY = 0;
    unsigned m_dpi = 96;
    long long m_sumX = 0, m_sumY = 0;
};

// At most kMaxSwitchOffs wakes answered in any kSpanMs: more would be the
// display flickering on and off in a loop.
class CSwitchOffBudget {
public:
    static constexpr int kMaxSwitchOffs = 5;
    static constexpr std::uint64_t kSpanMs = 60000;

    // Whether one more may be made at now; if so, it is counted.
    bool Spend(std::uint64_t now);
    void Clear() { m_count = 0; }

private:
    // The times of those within the span, oldest first.
    std::uint64_t m_spent[kMaxSwitchOffs] = {};
    int m_count = 0;
};
