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
