/*
 * Clamps the delay and adds the fixed second to it.
 */
#include "monitor/MonitorDelay.h"

namespace {
constexpr std::uint32_t kLetGoMs = 1000;
constexpr std::uint32_t kMsPerSecond = 1000;
} // namespace

int ClampDelaySeconds(int seconds)
{
    if (seconds < kMinDelaySeconds)
        return kMinDelaySeconds;
    if (seconds > kMaxDelaySeconds)
        return kMaxDelaySeconds;
    return seconds;
}

std::uint32_t MonitorOffWaitMs(int delaySeconds)
{
    // Clamped before the cast, which would turn -1 into 4294967295: 5 gives 6000, 500 gives
    // 101000.
    return kLetGoMs + static_cast<std::uint32_t>(ClampDelaySeconds(delaySeconds)) * kMsPerSecond;
}
