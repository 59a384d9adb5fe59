#include "monitor/PersonRule.h"

int NudgeRadius(unsigned dpi)
{
    // Rounded to the nearest pixel: 48 at 144 DPI (150 %), 40 at 120.
    return static_cast<int>((32u * dpi + 48u) / 96u);
}

bool WithinNudge(long dx, long dy, unsigned dpi)
{
    const long long radius = NudgeRadius(dpi);
    return static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy <= radius * radius;
}

namespace {
// A sum held to a long, far beyond any radius, so it can neither overflow nor
// come back from beyond it.
long Clamped(long long value)
{
    constexpr long long kLimit = 1L << 30;
    return static_cast<long>(value < -kLimit ? -kLimit : value > kLimit ? kLimit : value);
}
}  // namespace

void CNudgeRule::Anchor(long x, long y, unsigned dpi, const ScreenBox* monitors, int count)
{
    m_anchorX = x;
    m_anchorY = y;
    m_dpi = dpi;
    m_monitorCount = 0;
    for (int i = 0; i < count && i < kMaxMonitors; ++i)
        m_monitors[m_monitorCount++] = monitors[i];
    RestartSum();
}

bool CNudgeRule::OffScreen(long x, long y) const
{
    for (int i = 0; i < m_monitorCount; ++i) {
        const ScreenBox& box = m_monitors[i];
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
            return false;
    }
    // With no monitors known there is no edge to tell: the cursor alone decides.
    return m_monitorCount > 0;
}

bool CNudgeRule::IsPerson(const WatchedInput& input, long cursorX, long cursorY)
{
    if (!input.pointerOnly)
        return true;
    if (!WithinNudge(Clamped(static_cast<long long>(cursorX) - m_anchorX),
                     Clamped(static_cast<long long>(cursorY) - m_anchorY), m_dpi))
        return true;
    if (input.absolute)
        return false;  // the cursor is the whole story
    if (OffScreen(cursorX - 1, cursorY) || OffScreen(cursorX + 1, cursorY))
        m_sumX = Clamped(static_cast<long long>(m_sumX) + input.dx);
    if (OffScreen(cursorX, cursorY - 1) || OffScreen(cursorX, cursorY + 1))
        m_sumY = Clamped(static_cast<long long>(m_sumY) + input.dy);
    return !WithinNudge(m_sumX, m_sumY, m_dpi);
}
