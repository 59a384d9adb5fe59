#pragma once
// The registry's views on this Windows.

#include <windows.h>

// Whether the machine-wide keys have a 32-bit view beside the 64-bit one, as on
// 64-bit Windows. On 32-bit Windows the view flags are ignored and name one key.
bool HasTwoRegistryViews();
