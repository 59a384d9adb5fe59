/*
 * Keeps the times of granted switch-offs, oldest first, and refuses another while too many lie
 * within the span.
 */
#include "monitor/StayOffRule.h"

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
    // A refused call stores nothing, so refusals do not prolong the wait.
    m_spent[m_count++] = now;
    return true;
}
