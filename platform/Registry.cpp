#include "platform/Registry.h"

#include "platform/Handles.h"

LONG ReadRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name, void* data,
                       DWORD& size)
{
    UniqueKey key;
    LONG status = ::RegOpenKeyExW(root, keyPath, 0, KEY_QUERY_VALUE | view, put(key));
    if (status == ERROR_SUCCESS)
        status = ::RegQueryValueExW(key.get(), name, nullptr, nullptr, static_cast<BYTE*>(data), &size);
    return status;
}

bool HasTwoRegistryViews()
{
#ifdef _WIN64
    return true;
#else
    BOOL emulated = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &emulated) && emulated;
#endif
}
