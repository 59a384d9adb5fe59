#include "platform/SystemLibrary.h"

#include "platform/Services.h"

#include <cwchar>

void SearchDllsInSystemFolderOnly(ISystemServices& services)
{
    // Windows 7 has it only with its update (KB2533623), hence looked for.
    const auto setDefault =
        LoadedFunction<decltype(::SetDefaultDllDirectories)>(L"kernel32.dll", "SetDefaultDllDirectories");
    if (setDefault) {
        if (!setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32))
            services.TraceFailure("SetDefaultDllDirectories", ::GetLastError());
    } else if (!::SetDllDirectoryW(L"")) {
        services.TraceFailure("SetDllDirectoryW", ::GetLastError());
    }
}

FARPROC CSystemLibrary::Address(const char* name)
{
    if (!m_module) {
        wchar_t path[MAX_PATH];
        // The folder's length; 0 on failure, and the room it needs when that is more than given.
        const UINT folder = ::GetSystemDirectoryW(path, MAX_PATH);
        const size_t fileName = std::wcslen(m_fileName);
        if (folder == 0)
            return nullptr;
        if (folder + 1 + fileName >= MAX_PATH) {
            ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return nullptr;
        }
        path[folder] = L'\\';
        std::wmemcpy(path + folder + 1, m_fileName, fileName + 1);
        // What the DLL itself imports is looked for beside it first, in the system folder.
        m_module.reset(::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (!m_module)
            return nullptr;
    }
    return ::GetProcAddress(m_module.get(), name);
}
