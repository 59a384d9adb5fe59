#pragma once
// After how long without input Windows locks the session, and how much of that
// is left (window-free).

#include <cstdint>

// What decides whether Windows locks an idle session.
struct IdleLockSettings {
    bool screenSaverActive = false;
    bool screenSaverSecure = false;  // it ends at the lock screen
    std::uint32_t screenSaverSecs = 0;
    std::uint32_t inactivityLimitSecs = 0;  // the machine's policy; 0 for none
};

// Longer times count as this, the policy's own maximum (166.65 hours): far
// within the 49.7 days after which ticks wrap.
inline constexpr std::uint32_t kMaxIdleLockSecs = 599940;

// The time without input after which the session locks, in ms: the shorter of
// the screen saver's, when it is active and secure, and the machine's limit;
// 0 when neither locks it.
std::uint32_t IdleLockLimitMs(const IdleLockSettings& settings);

// What is left of limitMs at now since the last input, in ms; 0 once it has
// passed. Ticks are GetTickCount's and wrap: compared as a difference, and an
// input read as later than now counts as now.
std::uint32_t IdleLockWaitMs(std::uint32_t limitMs, std::uint32_t lastInput, std::uint32_t now);
