#pragma once
// The power scheme that the test's own powrprof.dll stands in for, kept in a
// file beside the DLL (kStateFile) so that the test sets it up and reads it
// back, and a program started again finds what the one before it left.

#include <windows.h>

inline constexpr wchar_t kStateFile[] = L"powrprof-state.bin";

struct FakeScheme {
    DWORD modernStandby;  // what GetPwrCapabilities reports as AoAc
    // The one value (kValue* + 1) whose writes are refused with ERROR_ACCESS_DENIED, 0 for none.
    DWORD refusedWrite;
    // In GUID_VIDEO_SUBGROUP of the one scheme there is.
    DWORD values[4];
};
inline constexpr int kDisplayAc = 0, kDisplayDc = 1, kLockAc = 2, kLockDc = 3;
// A program started with this variable set to n in its environment waits n ms
// after each value it writes, as a busy power service keeps it waiting.
inline constexpr wchar_t kWriteDelayVariable[] = L"FAKE_POWRPROF_WRITE_MS";
