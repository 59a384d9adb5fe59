#pragma once
// The waits of the monitor-off action (window-free).

#include <cstdint>

// The extra delay the user may choose, in whole seconds.
inline constexpr int kMinDelaySeconds = 0;
inline constexpr int kMaxDelaySeconds = 100;

// The delay in seconds limited to the range above; a profile edited by hand may
// hold any number, and a negative one must never become a huge wait.
int ClampDelaySeconds(int seconds);

// From the press to the display going off: one second for the user to let go of
// the keys, whose release would wake the display, then the clamped delay.
std::uint32_t MonitorOffWaitMs(int delaySeconds);
