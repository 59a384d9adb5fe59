/*
 * A 64-bit build knows the answer; a 32-bit one asks WOW64.
 */
#include "platform/Registry.h"

bool HasTwoRegistryViews()
{
#ifdef _WIN64
    return true;
#else
    BOOL emulated = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &emulated) && emulated;
#endif
}
