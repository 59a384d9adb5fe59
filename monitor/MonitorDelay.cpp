#include "monitor/MonitorDelay.h"

namespace {
constexpr int kMinDelaySeconds = 0;
constexpr int kMaxDelaySeconds = 100;
} // namespace

int ClampDelaySeconds(int seconds)
{
    if (seconds < kMinDelaySeconds)
        return kMinDelaySeconds;
    if (seconds > kMaxDelaySeconds)
        return kMaxDelaySeconds;
    return seconds;
}

std::uint32_t DelayMilliseconds(int seconds)
{
    return static_cast<std::uint32_t>(ClampDelaySeconds(seconds)) * 1000u;
}
