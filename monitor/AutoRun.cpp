#include "monitor/AutoRun.h"

#include "monitor/AutoRunCommand.h"
#include "platform/Registry.h"
#include "platform/WindowInfo.h"

#include <span>
#include <string>
#include <utility>

namespace {
// Where an entry may be, and the key of its Startup apps switch: the machine-wide
// key, the user's key (the same in both registry views), and on 64-bit Windows
// the machine-wide key's 32-bit view. A 32-bit program there writes that view, a
// 64-bit one the 64-bit view; 32-bit Windows ignores the view flags.
struct Place {
    HKEY root;
    REGSAM view;
    const wchar_t* recordKeyPath;
};
const Place kPlaces[] = {
    {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, kStartupApprovedKeyPath},
    {HKEY_CURRENT_USER, 0, kStartupApprovedKeyPath},
    {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, kStartupApproved32KeyPath},
};

// Explorer keeps every Startup apps switch in the 64-bit view.
constexpr REGSAM kRecordView = KEY_WOW64_64KEY;

// The places on this Windows: on 32-bit Windows the last would be the first again.
std::span<const Place> Places()
{
    return {kPlaces, HasTwoRegistryViews() ? 3u : 2u};
}

// Where the program's own machine-wide write goes.
const Place& OwnMachinePlace()
{
#ifdef _WIN64
    return kPlaces[0];
#else
    return kPlaces[HasTwoRegistryViews() ? 2 : 0];
#endif
}

// False, traced, when the value is there and stays.
bool Remove(ISystemServices& services, HKEY root, REGSAM view, const wchar_t* keyPath, const char* traceName)
{
    const LONG status = services.DeleteRegistryValue(root, view, keyPath, kAutoRunValueName);
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
        return true;
    services.TraceFailure(traceName, static_cast<DWORD>(status));
    return false;
}

// Whether the place's Startup apps record keeps its entry from starting.
bool RecordSaysOff(ISystemServices& services, const Place& place)
{
    std::uint8_t record[16];
    DWORD size = sizeof record;
    const LONG status = services.ReadRegistryValue(place.root, kRecordView, place.recordKeyPath, kAutoRunValueName,
                                                   nullptr, record, size);
    // Without its record an entry starts, as one Windows has never been told to stop.
    return status != ERROR_FILE_NOT_FOUND && !(status == ERROR_SUCCESS && StartupRecordEnabled(record, size));
}

// Removes the Startup apps record of the place's entry when it keeps the entry
// from starting; false when such a record stays.
bool EnableRecord(ISystemServices& services, const Place& place)
{
    return !RecordSaysOff(services, place) ||
           Remove(services, place.root, kRecordView, place.recordKeyPath, "Startup record removal");
}

// Whether a Run entry of ours is there: text, which Windows would start.
bool EntryThere(ISystemServices& services, const Place& place)
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    const LONG status =
        services.ReadRegistryValue(place.root, place.view, kRunKeyPath, kAutoRunValueName, &type, nullptr, size);
    return (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) && (type == REG_SZ || type == REG_EXPAND_SZ);
}

bool MachineEntryStarts(ISystemServices& services, const Place& place, const std::wstring& command)
{
    // Room for one character more than a command of ours can have, and a zero
    // that no read reaches, which ends the text whatever was stored.
    wchar_t stored[kMaxAutoRunCommandChars + 2] = {};
    DWORD size = sizeof stored - sizeof(wchar_t);
    DWORD type = REG_NONE;
    if (services.ReadRegistryValue(HKEY_LOCAL_MACHINE, place.view, kRunKeyPath, kAutoRunValueName, &type, stored,
                                   size) != ERROR_SUCCESS)
        return false;
    // Windows starts only a text; the same bytes as another type start nothing.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    // Paths are the same whatever their case.
    return ::CompareStringOrdinal(stored, -1, command.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The place of the one entry that starts the command; null when there can be none.
const Place* WriteEntry(ISystemServices& services, const std::wstring& command, bool switchOn)
{
    const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    const LONG machine = services.WriteRegistryValue(HKEY_LOCAL_MACHINE, 0, kRunKeyPath, kAutoRunValueName, REG_SZ,
                                                     command.c_str(), bytes);
    if (machine == ERROR_SUCCESS)
        return &OwnMachinePlace();
    // The machine-wide key needs rights a normal user lacks.
    services.TraceFailure("Run value of the machine", static_cast<DWORD>(machine));
    // An elevated run may have left an entry there that starts this very program:
    // it is the one entry, as long as Windows lets it start (or the user keeps it off).
    for (const Place& place : Places()) {
        if (place.root == HKEY_LOCAL_MACHINE && MachineEntryStarts(services, place, command) &&
            (!switchOn || EnableRecord(services, place)))
            return &place;
    }
    // The user's own Run key starts the program just as well for that user.
    const LONG user = services.WriteRegistryValue(HKEY_CURRENT_USER, 0, kRunKeyPath, kAutoRunValueName, REG_SZ,
                                                  command.c_str(), bytes);
    if (user == ERROR_SUCCESS)
        return &kPlaces[1];  // the user's
    services.TraceFailure("Run value of the user", static_cast<DWORD>(user));
    return nullptr;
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

bool CAutoRun::SwitchedOff() const
{
    ISystemServices& services = m_app.Services();
    bool entries = false;
    for (const Place& place : Places()) {
        if (!EntryThere(services, place))
            continue;
        if (!RecordSaysOff(services, place))
            return false;
        entries = true;
    }
    return entries;
}

bool CAutoRun::Enable(HWND owner, std::wstring programPath, bool switchOn) const
{
    ISystemServices& services = m_app.Services();
    if (programPath.empty())
        GetModulePath(programPath);
    const auto command = BuildAutoRunCommand(programPath);
    const Place* entry = command ? WriteEntry(services, *command, switchOn) : nullptr;
    bool starts = entry != nullptr;
    if (starts) {
        // The copies elsewhere go, where this user may remove them: an entry an
        // elevated run left for another program too.
        for (const Place& place : Places()) {
            if (&place != entry)
                Remove(services, place.root, place.view, kRunKeyPath, "Run value removal");
        }
        // A switch that stays off elsewhere starts nothing; one that keeps the entry
        // itself off leaves the user without the start the box promises. Only a
        // new tick overrides a switch the user turned off in Windows since.
        for (const Place& place : switchOn ? Places() : std::span<const Place>()) {
            if (!EnableRecord(services, place) && &place == entry)
                starts = false;
        }
    }
    if (!starts)
        m_app.ShowMessage(owner, L"Failed to set at startup", MB_OK);
    return starts;
}

bool CAutoRun::Disable(HWND owner) const
{
    ISystemServices& services = m_app.Services();
    bool removed = true;
    for (const Place& place : Places())
        removed &= Remove(services, place.root, place.view, kRunKeyPath, "Run value removal");
    // Their switches go with them where the user may; one that stays starts nothing.
    for (const Place& place : Places())
        Remove(services, place.root, kRecordView, place.recordKeyPath, "Startup record removal");
    if (!removed)
        m_app.ShowMessage(owner, L"Failed to remove from startup", MB_OK);
    return removed;
}
