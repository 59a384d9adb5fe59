// Stands in for a program that must or must not be started: each start leaves
// "<its own path>.ran" holding the command line it got, then it ends.

#include "platform/Handles.h"

#include <windows.h>

#include <cwchar>
#include <iterator>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    constexpr wchar_t kWriting[] = L".tmp";
    constexpr wchar_t kRecord[] = L".ran";
    wchar_t self[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length + std::size(kRecord) > MAX_PATH)
        return 1;
    // Both names fit: the suffixes are of one length.
    static_assert(std::size(kWriting) == std::size(kRecord));
    wchar_t writing[MAX_PATH] = {};
    wchar_t record[MAX_PATH] = {};
    std::wcscat(std::wcscpy(writing, self), kWriting);
    std::wcscat(std::wcscpy(record, self), kRecord);

    // Written aside and then renamed, so a reader never sees half of it.
    {
        const HANDLE opened =
            ::CreateFileW(writing, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE)
            return 1;
        const UniqueKernelHandle file(opened);
        const wchar_t* commandLine = ::GetCommandLineW();
        const DWORD size = static_cast<DWORD>(std::wcslen(commandLine) * sizeof(wchar_t));
        DWORD written = 0;
        if (!::WriteFile(file.get(), commandLine, size, &written, nullptr) || written != size)
            return 1;
    }
    return ::MoveFileExW(writing, record, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
