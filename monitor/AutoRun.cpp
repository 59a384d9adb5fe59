#include "monitor/AutoRun.h"

#include "monitor/AutoRunCommand.h"
#include "platform/Registry.h"
#include "platform/WindowInfo.h"

#include <iterator>
#include <string>
#include <utility>

// Where an entry may be: the machine key's two views, and the user's key.
struct EntryPlace {
    bool machine;
    REGSAM view;
    HKEY Root() const { return machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
};

namespace {
constexpr EntryPlace kEntryPlaces[] = {{true, KEY_WOW64_64KEY}, {true, KEY_WOW64_32KEY}, {false, 0}};

// A 32-bit program on 64-bit Windows writes the machine-wide key's 32-bit view, a
// 64-bit one the 64-bit view; an entry may be in either. (32-bit Windows has one
// view and ignores these.) The user's Run key is the same in both views.
constexpr REGSAM kMachineViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
#ifdef _WIN64
constexpr REGSAM kOtherMachineView = KEY_WOW64_32KEY;
#else
constexpr REGSAM kOtherMachineView = KEY_WOW64_64KEY;
#endif

// Explorer keeps the Startup apps switches beside the Run key, all in the 64-bit
// view: CurrentVersion\Explorer\StartupApproved\Run, and "Run32" for the machine
// key's 32-bit view.
constexpr REGSAM kRecordView = KEY_WOW64_64KEY;

std::wstring RecordKeyPath(HKEY root, REGSAM view)
{
    std::wstring path(kRunKeyPath, std::size(kRunKeyPath) - 4);  // up to "CurrentVersion\"
    path += L"Explorer\\StartupApproved\\Run";
    if (root == HKEY_LOCAL_MACHINE && view == KEY_WOW64_32KEY && HasTwoRegistryViews())
        path += L"32";
    return path;
}
}  // namespace

bool GetModulePath(std::wstring& path)
{
    std::wstring found = ModuleFilePath(::GetModuleHandleW(nullptr));
    if (found.empty())
        return false;
    path = std::move(found);
    return true;
}

CAutoRun::CAutoRun(const CAppContext& app)
    : m_app(app)
{
}

bool CAutoRun::Enable(HWND owner, std::wstring programPath) const
{
    if (programPath.empty())
        GetModulePath(programPath);
    const auto command = BuildAutoRunCommand(programPath);
    const EntryPlace* entry = command ? WriteEntry(*command) : nullptr;
    bool starts = entry != nullptr;
    if (starts) {
        // A switch that stays off elsewhere starts nothing; one that keeps the entry
        // itself off leaves the user without the start the box promises.
        for (const EntryPlace& place : kEntryPlaces) {
            if (!EnableRecord(place.Root(), place.view) && &place == entry)
                starts = false;
        }
    }
    if (!starts)
        m_app.ShowMessage(owner, L"Failed to set at startup", MB_OK);
    return starts;
}

const EntryPlace* CAutoRun::WriteEntry(const std::wstring& command) const
{
    ISystemServices& services = m_app.Services();
    const LONG machine = services.WriteRunValue(HKEY_LOCAL_MACHINE, kRunKeyPath, kAutoRunValueName, command);
    if (machine == ERROR_SUCCESS) {
        if (HasTwoRegistryViews())
            Remove(HKEY_LOCAL_MACHINE, kOtherMachineView, kRunKeyPath, "Run value removal");
        Remove(HKEY_CURRENT_USER, 0, kRunKeyPath, "Run value removal");
        return &kEntryPlaces[kOtherMachineView == KEY_WOW64_64KEY ? 1 : 0];  // the program's own view
    }
    // The machine-wide key needs rights a normal user lacks.
    services.TraceFailure("Run value of the machine", static_cast<DWORD>(machine));
    // An elevated run may have left an entry there that starts this very program:
    // it is the one entry, as long as Windows lets it start.
    for (const EntryPlace& place : kEntryPlaces) {
        if (place.machine && MachineEntryStarts(place.view, command) && EnableRecord(HKEY_LOCAL_MACHINE, place.view)) {
            Remove(HKEY_CURRENT_USER, 0, kRunKeyPath, "Run value removal");
            return &place;
        }
    }
    // The user's own Run key starts the program just as well for that user.
    const LONG user = services.WriteRunValue(HKEY_CURRENT_USER, kRunKeyPath, kAutoRunValueName, command);
    if (user == ERROR_SUCCESS) {
        // An entry an elevated run left for another program goes too, where this user may remove it.
        for (const REGSAM view : kMachineViews)
            Remove(HKEY_LOCAL_MACHINE, view, kRunKeyPath, "Run value removal");
        return &kEntryPlaces[2];
    }
    services.TraceFailure("Run value of the user", static_cast<DWORD>(user));
    return nullptr;
}

bool CAutoRun::MachineEntryStarts(REGSAM view, const std::wstring& command) const
{
    // Room for one character more than a command of ours can have, and a zero
    // that no read reaches, which ends the text whatever was stored.
    wchar_t stored[kMaxAutoRunCommandChars + 2] = {};
    DWORD size = sizeof stored - sizeof(wchar_t);
    if (ReadRegistryValue(HKEY_LOCAL_MACHINE, view, kRunKeyPath, kAutoRunValueName, stored, size) != ERROR_SUCCESS)
        return false;
    // Paths are the same whatever their case.
    return ::CompareStringOrdinal(stored, -1, command.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool CAutoRun::EnableRecord(HKEY root, REGSAM view) const
{
    const std::wstring keyPath = RecordKeyPath(root, view);
    std::uint8_t record[16];
    DWORD size = sizeof record;
    const LONG status = ReadRegistryValue(root, kRecordView, keyPath.c_str(), kAutoRunValueName, record, size);
    if (status == ERROR_FILE_NOT_FOUND || (status == ERROR_SUCCESS && StartupRecordEnabled(record, size)))
        return true;
    // Without its record an entry starts, as one Windows has never been told to stop.
    return Remove(root, kRecordView, keyPath.c_str(), "Startup record removal");
}

bool CAutoRun::Remove(HKEY root, REGSAM view, const wchar_t* keyPath, const char* traceName) const
{
    ISystemServices& services = m_app.Services();
    const LONG status = services.DeleteRunValue(root, view, keyPath, kAutoRunValueName);
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
        return true;
    services.TraceFailure(traceName, static_cast<DWORD>(status));
    return false;
}

bool CAutoRun::Disable(HWND owner) const
{
    bool removed = true;
    for (const EntryPlace& place : kEntryPlaces)
        removed &= Remove(place.Root(), place.view, kRunKeyPath, "Run value removal");
    // Their switches go with them where the user may; one that stays starts nothing.
    for (const EntryPlace& place : kEntryPlaces)
        Remove(place.Root(), kRecordView, RecordKeyPath(place.Root(), place.view).c_str(), "Startup record removal");
    if (!removed)
        m_app.ShowMessage(owner, L"Failed to remove from startup", MB_OK);
    return removed;
}
