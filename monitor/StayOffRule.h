#pragma once
// What tells a nudge from a person once the display is off, and how often the
// display may be switched off again (window-free).

#include <cstdint>


// How far the pointer may end up from where it was when the display went off
// and still be a nudge: 32 pixels at 96 DPI, scaled with the system's DPI.
int NudgeRadius(unsigned dpi);
// Whether a pointer moved by dx, dy from there is still within the nudge radius.
bool WithinNudge(long dx, long dy, unsigned dpi);

// At most kMaxSwitchOffs switch-offs again in any kSpanMs: more would be the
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
