#pragma once
// What tells a nudge from a person while the display is dark or covered
// (window-free): the one rule StayOff's watch and the covers both go by.

// How far the pointer may end up from where it was when the display went dark
// and still be a nudge: 32 pixels at 96 DPI, scaled with the system's DPI.
int NudgeRadius(unsigned dpi);
// Whether a pointer moved by dx, dy from there is still within the nudge radius.
bool WithinNudge(long dx, long dy, unsigned dpi);

// A monitor's area in virtual-screen pixels, right and bottom outside it.
struct ScreenBox {
    long left = 0, top = 0, right = 0, bottom = 0;
};

// One input event, as the rule reads it.
struct WatchedInput {
    bool mouse = false;        // a mouse's, not a keyboard's
    unsigned buttons = 0;      // a mouse event's RI_MOUSE_* flags: its buttons and wheels
    bool pointerOnly = false;  // a mouse event with no button and no wheel
    bool absolute = false;     // its position is absolute (a tablet), not a move
    long dx = 0, dy = 0;       // a relative move's own numbers, in the mouse's counts
};

// Anything but a plain move is a person. A move is one when the cursor has left
// the nudge radius around the anchor, or when the hand goes on pushing where
// the cursor cannot follow: the mouse's counts on an axis add up only while the
// cursor sits at an edge of the screens on that axis (a push into a corner),
// either way, so that jitter there cancels out. Elsewhere the counts say
// nothing the cursor does not, and they are not pixels: on a fine mouse a
// drift of a millimetre is dozens of them.
class CNudgeRule {
public:
    static constexpr int kMaxMonitors = 16;

    // Where the pointer is as the display goes dark, and the monitors' areas
    // (those beyond kMaxMonitors ignored); the sum starts again too.
    void Anchor(long x, long y, unsigned dpi, const ScreenBox* monitors = nullptr, int count = 0);
    // At each switch-off again: the moves before it have been answered.
    void RestartSum() { m_sumX = m_sumY = 0; }
    bool IsPerson(const WatchedInput& input, long cursorX, long cursorY);

private:
    // Whether the point lies on no monitor.
    bool OffScreen(long x, long y) const;

    long m_anchorX = 0, m_anchorY = 0;
    unsigned m_dpi = 96;
    long m_sumX = 0, m_sumY = 0;
    ScreenBox m_monitors[kMaxMonitors];
    int m_monitorCount = 0;
};
