/*
 * Picks one time limit from the settings, then works out what remains of it from two tick counts.
 */
#include "monitor/IdleLockRule.h"

namespace {
std::uint32_t Bounded(std::uint32_t secs)
{
    return secs < kMaxIdleLockSecs ? secs : kMaxIdleLockSecs;
}
}  // namespace

std::uint32_t IdleLockLimitMs(const IdleLockSettings& settings)
{
    std::uint32_t secs = Bounded(settings.inactivityLimitSecs);
    const std::uint32_t saverSecs = Bounded(settings.screenSaverSecs);
    if (settings.screenSaverActive && settings.screenSaverSecure && saverSecs != 0 && (secs == 0 || saverSecs < secs))
        secs = saverSecs;
    // At most 599940 * 1000 = 599940000, which fits in 32 bits.
    return secs * 1000;
}

std::uint32_t IdleLockWaitMs(std::uint32_t limitMs, std::uint32_t lastInput, std::uint32_t now)
{
    // Correct across the wrap: now 100 and lastInput 0xFFFFFF9C give 200 ms idle.
    const auto idle = static_cast<std::int32_t>(now - lastInput);
    if (idle <= 0)
        return limitMs;
    return static_cast<std::uint32_t>(idle) < limitMs ? limitMs - static_cast<std::uint32_t>(idle) : 0;
}
