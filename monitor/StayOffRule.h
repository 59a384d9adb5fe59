#pragma once
// How often StayOff may answer a wake (window-free).

#include <cstdint>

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
