#pragma once
// Reading the registry outside the profile: the start-up entries and their switches.

#include <windows.h>

// Reads the value of root\keyPath, in the registry view given (0, KEY_WOW64_32KEY
// or KEY_WOW64_64KEY), into data, which holds size bytes; size then holds the
// bytes read. data may be null to learn only whether the value is there. Nothing
// in data is to be used unless it returns ERROR_SUCCESS: a longer value fails with
// ERROR_MORE_DATA, a missing one with ERROR_FILE_NOT_FOUND.
LONG ReadRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name, void* data,
                       DWORD& size);

// Whether the machine-wide keys have a 32-bit view beside the 64-bit one, as on
// 64-bit Windows. On 32-bit Windows the view flags are ignored and name one key.
bool HasTwoRegistryViews();
