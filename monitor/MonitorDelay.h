#pragma once
// The extra delay of the monitor-off action (window-free).

#include <cstdint>

// The delay in seconds limited to 0..100; a profile edited by hand may hold
// any number, and a negative one must never become a huge wait.
int ClampDelaySeconds(int seconds);

// The wait in milliseconds for a delay in seconds: ClampDelaySeconds(seconds) * 1000.
std::uint32_t DelayMilliseconds(int seconds);
