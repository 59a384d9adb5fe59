#pragma once
// The timers the parts set on the main window, each with its own identifier: the
// window's WM_TIMER hands each one to its part by this number.

#include <windows.h>

inline constexpr UINT_PTR kTrayRetryTimerId = 1;
inline constexpr UINT_PTR kMonitorOffTimerId = 2;
inline constexpr UINT_PTR kKeepAwakeTimerId = 3;
inline constexpr UINT_PTR kSessionRetryTimerId = 4;
inline constexpr UINT_PTR kOffAtLockTimerId = 5;
