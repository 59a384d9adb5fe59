#include "monitor/StayOffRule.h"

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

void CNudgeRule::Anchor(long x, long y, unsigned dpi)
{
    m_anchorX = x;
    m_anchorY = y;
    m_dpi = dpi;
    RestartSum();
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

bool CNudgeRule::IsPerson(const WatchedInput& input, long cursorX, long cursorY)
{
    if (!input.pointerOnly)
        return true;
    if (!WithinNudge(Clamped(static_cast<long long>(cursorX) - m_anchorX),
                     Clamped(static_cast<long long>(cursorY) - m_anchorY), m_dpi))
        return true;
    if (input.absolute)
        return false;  // the cursor is the whole story
    m_sumX = Clamped(m_sumX + input.dx);
    m_sumY = Clamped(m_sumY + input.dy);
    return !WithinNudge(static_cast<long>(m_sumX), static_cast<long>(m_sumY), m_dpi);
}

bool CSwitchOffBudget::Spend(std::uint64_t now)
{
    int expired = 0;
    while (expired < m_count && now - m_spent[expired] >= kSpanMs)
        ++expired;
    for (int i = expired; i < m_count; ++i)
        m_spent[i - expired] = m_spent[i];
    m_count -= expired;
    if (m_count >= kMaxSwitchOffs)
        return false;
    m_spent[m_count++] = now;
    return true;
}
