// The test's own powrprof.dll, put in the system folder in place of Windows'
// own (the program loads it from there alone) and made native for the program
// under test: it reports a Modern Standby PC, answers for one scheme whose
// video values it keeps in the state file beside it, and says each call in the
// debug output, which Wine's relay trace shows beside the program's own calls
// ("powrprof: PowerWriteACValueIndex 2 1": the value's index, then the value).
// Its writes are slow in a program whose environment says so (kWriteDelayVariable).

#include "FakeScheme.h"

#include <cstdio>

namespace {

constexpr GUID kScheme = {0x381b4222, 0xf694, 0x41f0, {0x96, 0x85, 0xff, 0x5b, 0xb2, 0x60, 0xdf, 0x2e}};
constexpr GUID kVideoSubgroup = {0x7516b95f, 0xf776, 0x4464, {0x8c, 0x53, 0x06, 0x16, 0x7f, 0x40, 0xcc, 0x99}};
constexpr GUID kDisplayTimeout = {0x3c0bc021, 0xc8a8, 0x4e07, {0xa9, 0x73, 0x6b, 0x14, 0xcb, 0xcb, 0x2b, 0x7e}};
constexpr GUID kLockTimeout = {0x8ec4b3a5, 0x6868, 0x48c2, {0xbe, 0x75, 0x4f, 0x30, 0x44, 0xbe, 0x88, 0xa7}};

HMODULE g_module;

void StatePath(wchar_t* path, DWORD size)
{
    const DWORD length = ::GetModuleFileNameW(g_module, path, size);
    DWORD slash = 0;
    for (DWORD i = 0; i < length; ++i)
        if (path[i] == L'\\')
            slash = i + 1;
    lstrcpynW(path + slash, kStateFile, static_cast<int>(size - slash));
}

bool Load(FakeScheme& scheme)
{
    wchar_t path[MAX_PATH];
    StatePath(path, MAX_PATH);
    const HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD read = 0;
    const bool whole = ::ReadFile(file, &scheme, sizeof scheme, &read, nullptr) && read == sizeof scheme;
    ::CloseHandle(file);
    return whole;
}

void Save(const FakeScheme& scheme)
{
    wchar_t path[MAX_PATH];
    StatePath(path, MAX_PATH);
    const HANDLE file = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, &scheme, sizeof scheme, &written, nullptr);
    ::FlushFileBuffers(file);
    ::CloseHandle(file);
}

void Say(const char* call, int index = -1, DWORD value = 0)
{
    char line[96];
    if (index < 0)
        std::snprintf(line, sizeof line, "powrprof: %s", call);
    else
        std::snprintf(line, sizeof line, "powrprof: %s %d %lu", call, index, static_cast<unsigned long>(value));
    wchar_t wide[96];
    int i = 0;
    for (; line[i] && i < 95; ++i)
        wide[i] = static_cast<wchar_t>(line[i]);
    wide[i] = L'\0';
    ::OutputDebugStringW(wide);
}

// The index of a video value of the scheme, or -1.
int IndexOf(const GUID* scheme, const GUID* subgroup, const GUID* setting, bool ac)
{
    if (!scheme || !subgroup || !setting || !IsEqualGUID(*scheme, kScheme) || !IsEqualGUID(*subgroup, kVideoSubgroup))
        return -1;
    if (IsEqualGUID(*setting, kDisplayTimeout))
        return ac ? kDisplayAc : kDisplayDc;
    if (IsEqualGUID(*setting, kLockTimeout))
        return ac ? kLockAc : kLockDc;
    return -1;
}

DWORD Read(const char* call, const GUID* scheme, const GUID* subgroup, const GUID* setting, bool ac, DWORD* value)
{
    FakeScheme state{};
    const int index = IndexOf(scheme, subgroup, setting, ac);
    if (index < 0 || !value || !Load(state)) {
        Say(call);
        return ERROR_FILE_NOT_FOUND;
    }
    *value = state.values[index];
    Say(call, index, *value);
    return ERROR_SUCCESS;
}

// What kWriteDelayVariable says, 0 without it.
DWORD WriteDelayMs()
{
    wchar_t digits[8];
    // Too long a value leaves the buffer unfilled, and is no delay of these tests.
    const DWORD length = ::GetEnvironmentVariableW(kWriteDelayVariable, digits, 8);
    DWORD ms = 0;
    for (DWORD i = 0; i < length && length < 8 && digits[i] >= L'0' && digits[i] <= L'9'; ++i)
        ms = ms * 10 + static_cast<DWORD>(digits[i] - L'0');
    return ms;
}

DWORD Write(const char* call, const GUID* scheme, const GUID* subgroup, const GUID* setting, bool ac, DWORD value)
{
    FakeScheme state{};
    const int index = IndexOf(scheme, subgroup, setting, ac);
    Say(call, index, value);
    if (index < 0 || !Load(state))
        return ERROR_FILE_NOT_FOUND;
    if (state.refusedWrite == static_cast<DWORD>(index) + 1)
        return ERROR_ACCESS_DENIED;
    state.values[index] = value;
    Save(state);
    ::Sleep(WriteDelayMs());
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}

__declspec(dllexport) BOOLEAN WINAPI GetPwrCapabilities(SYSTEM_POWER_CAPABILITIES* capabilities)
{
    FakeScheme state{};
    Load(state);
    Say("GetPwrCapabilities");
    if (!capabilities)
        return FALSE;
    *capabilities = {};
    capabilities->spare2[2] = state.modernStandby != 0;  // AoAc
    return TRUE;
}

__declspec(dllexport) DWORD WINAPI PowerGetActiveScheme(HKEY, GUID** scheme)
{
    Say("PowerGetActiveScheme");
    if (!scheme)
        return ERROR_INVALID_PARAMETER;
    *scheme = static_cast<GUID*>(::LocalAlloc(LMEM_FIXED, sizeof(GUID)));
    if (!*scheme)
        return ERROR_NOT_ENOUGH_MEMORY;
    **scheme = kScheme;
    return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI PowerSetActiveScheme(HKEY, const GUID* scheme)
{
    Say("PowerSetActiveScheme");
    return scheme && IsEqualGUID(*scheme, kScheme) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

__declspec(dllexport) DWORD WINAPI PowerReadACValueIndex(HKEY, const GUID* scheme, const GUID* subgroup,
                                                         const GUID* setting, DWORD* value)
{
    return Read("PowerReadACValueIndex", scheme, subgroup, setting, true, value);
}

__declspec(dllexport) DWORD WINAPI PowerReadDCValueIndex(HKEY, const GUID* scheme, const GUID* subgroup,
                                                         const GUID* setting, DWORD* value)
{
    return Read("PowerReadDCValueIndex", scheme, subgroup, setting, false, value);
}

__declspec(dllexport) DWORD WINAPI PowerWriteACValueIndex(HKEY, const GUID* scheme, const GUID* subgroup,
                                                          const GUID* setting, DWORD value)
{
    return Write("PowerWriteACValueIndex", scheme, subgroup, setting, true, value);
}

__declspec(dllexport) DWORD WINAPI PowerWriteDCValueIndex(HKEY, const GUID* scheme, const GUID* subgroup,
                                                          const GUID* setting, DWORD value)
{
    return Write("PowerWriteDCValueIndex", scheme, subgroup, setting, false, value);
}

}  // extern "C"
