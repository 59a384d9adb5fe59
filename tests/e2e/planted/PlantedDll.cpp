// A DLL of the test's own, planted beside a copy of the program under the name
// of a system DLL. Whatever loads it, its DllMain leaves a mark beside it: an
// empty file of its own name with ".ran" added. It exports nothing, so a
// program that imports the real DLL's functions fails when it calls them.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    constexpr wchar_t kSuffix[] = L".ran";
    wchar_t path[MAX_PATH + sizeof kSuffix / sizeof kSuffix[0]];
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return TRUE;
    ::lstrcpynW(path + length, kSuffix, sizeof kSuffix / sizeof kSuffix[0]);
    const HANDLE mark =
        ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark != INVALID_HANDLE_VALUE)
        ::CloseHandle(mark);
    return TRUE;
}
