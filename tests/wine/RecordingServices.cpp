/*
 * Takes the place of the Windows services that the program calls: a typical method adds a line of
 * text to calls, then returns a result the test has set beforehand. Where the real effect matters,
 * such as focus, cover windows and registry reads, the call also goes on to Win32Services. Time
 * stands still until ElapseTimer moves virtualClock and sends the timer message. Lists of scripted
 * results are used up from the front, one entry per call. Tests compare the recorded lines as
 * text, so their wording and the order of their parts must stay as they are.
 */
#include "RecordingServices.h"

#include <cstring>
#include <iterator>

std::wstring RootName(HKEY root)
{
    if (root == HKEY_LOCAL_MACHINE)
        return L"HKLM";
    if (root == HKEY_CURRENT_USER)
        return L"HKCU";
    return L"?";
}

BOOL RecordingServices::StartTimer(HWND window, UINT_PTR id, UINT milliseconds)
{
    calls.push_back(L"Timer " + std::to_wstring(id) + L" " + std::to_wstring(milliseconds));
    // A refused timer is recorded as a call but never counts as running. Starting the same window
    // and identifier again replaces the interval, as SetTimer does.
    if (startTimerResult)
        m_timers[{window, id}] = milliseconds;
    return startTimerResult;
}

void RecordingServices::StopTimer(HWND window, UINT_PTR id)
{
    // Leaves no line in calls; a test sees the stop when TimerInterval returns nullopt. Stopping a
    // timer that is not running does nothing.
    m_timers.erase({window, id});
}

bool RecordingServices::IsKeyDown(int virtualKey)
{
    return keysDown.count(virtualKey) != 0;
}

std::optional<UINT> RecordingServices::TimerInterval(HWND window, UINT_PTR id) const
{
    const auto found = m_timers.find({window, id});
    if (found == m_timers.end())
        return std::nullopt;
    return found->second;
}

bool RecordingServices::ElapseTimer(HWND window, UINT_PTR id)
{
    // Copied before the message goes out, because the handler may stop or restart this timer.
    const std::optional<UINT> interval = TimerInterval(window, id);
    if (!interval)
        return false;
    // The clock moves first, so the handler sees the time at which the timer is due: at 5000 with
    // an interval of 1000 it reads 6000. The timer stays in the map, as a Windows timer repeats
    // until it is stopped.
    virtualClock += *interval;
    ::SendMessageW(window, WM_TIMER, id, 0);
    return true;
}

void RecordingServices::SendMonitorOff(HWND window)
{
    // Recorded before the message is sent, so calls made while the window handles it come later in
    // the list.
    calls.push_back(L"MonitorOff " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
    // The real path too: the window hands the command to the default procedure.
    ::SendMessageW(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
}

BOOL RecordingServices::LockWorkstation()
{
    calls.push_back(L"Lock");
    if (!lockResult)
        ::SetLastError(ERROR_ACCESS_DENIED);
    return lockResult;
}

BOOL RecordingServices::RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey)
{
    // All numbers are decimal, in the order window, identifier, modifiers, key; the fixture's
    // RegisterCall builds the same text.
    calls.push_back(L"RegisterHotKey " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)) + L" " +
                    std::to_wstring(id) + L" " + std::to_wstring(modifiers) + L" " + std::to_wstring(virtualKey));
    return registerHotKeyResult;
}

BOOL RecordingServices::UnregisterHotKey(HWND window, int id)
{
    calls.push_back(L"UnregisterHotKey " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)) + L" " +
                    std::to_wstring(id));
    return TRUE;
}

BOOL RecordingServices::NotifyIcon(DWORD message, NOTIFYICONDATAW& data)
{
    calls.push_back(message == NIM_ADD      ? L"NotifyIcon add"
                    : message == NIM_DELETE ? L"NotifyIcon delete"
                    : message == NIM_MODIFY ? L"NotifyIcon modify"
                                            : L"NotifyIcon other");
    // Keeps a copy of the whole record, so the caller may change or reuse its structure
    // afterwards.
    iconRecords.push_back(data);
    // Only additions use up the list. With {FALSE, TRUE} the first addition fails, the second
    // succeeds and later ones get notifyIconResult, so a retry can be tested.
    if (message == NIM_ADD && !notifyIconAddResults.empty()) {
        const BOOL result = notifyIconAddResults.front();
        notifyIconAddResults.erase(notifyIconAddResults.begin());
        return result;
    }
    return notifyIconResult;
}

BOOL RecordingServices::TrackPopupMenu(HMENU popup, UINT, int x, int y, HWND owner)
{
    PopupMenuShown shown{{}, {}, x, y, owner};
    // The items are read now, as the caller may destroy the menu once this returns. A count of -1
    // for a bad handle simply skips the loop.
    const int count = ::GetMenuItemCount(popup);
    for (int position = 0; position < count; ++position) {
        wchar_t text[256] = {};
        ::GetMenuStringW(popup, static_cast<UINT>(position), text, static_cast<int>(std::size(text)), MF_BYPOSITION);
        // Texts and commands share an index. A separator gives an empty text, and an item that
        // opens a submenu has the identifier (UINT)-1.
        shown.texts.push_back(text);
        shown.commands.push_back(::GetMenuItemID(popup, position));
    }
    menus.push_back(shown);
    calls.push_back(L"PopupMenu");
    // A choice reaches the owner the way the real menu sends it.
    if (menuChoice != 0) {
        ::PostMessageW(owner, WM_COMMAND, menuChoice, 0);
        // A choice counts for one menu only. It was posted, so the owner gets it when messages are
        // next pumped, not during this call.
        menuChoice = 0;
    }
    return TRUE;
}

POINT RecordingServices::CursorPos()
{
    calls.push_back(L"CursorPos");
    // Without a position set by the test, the real cursor is asked.
    return cursor ? *cursor : Win32Services().CursorPos();
}

// The real calls too: the tests look at the focus and the window in front.
BOOL RecordingServices::SetForeground(HWND window)
{
    calls.push_back(L"SetForeground " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
    return Win32Services().SetForeground(window);
}

void RecordingServices::ActivateWindow(HWND window)
{
    calls.push_back(L"ActivateWindow " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
    Win32Services().ActivateWindow(window);
}

namespace {

// Where a registry call goes, as the scripts name it: the root and the view, and
// the key unless it is the Run key.
std::wstring RegistryPlace(HKEY root, REGSAM view, const wchar_t* keyPath)
{
    // The 64-bit Run key of the machine becomes "HKLM/64" and the user's Run32 approval key "HKCU
    // record Run32". These strings are also the keys of the scripted statuses.
    std::wstring place = RootName(root);
    if (view == KEY_WOW64_64KEY)
        place += L"/64";
    else if (view == KEY_WOW64_32KEY)
        place += L"/32";
    // A view makes the comparisons below compare text, not pointers. They are exact, so a path in
    // another letter case is named as an ordinary key.
    const std::wstring_view key = keyPath;
    if (key == L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run")
        place += L" record Run";
    else if (key == L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run32")
        place += L" record Run32";
    else if (key != L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run")
        place += L" key " + std::wstring(key);
    return place;
}

LONG Scripted(const std::map<std::wstring, LONG>& statuses, const std::wstring& place, LONG otherwise)
{
    // The place holds no value name, so one scripted status applies to every value under that key.
    const auto scripted = statuses.find(place);
    return scripted == statuses.end() ? otherwise : scripted->second;
}

}  // namespace

std::wstring RegistryWrite::Text() const
{
    // Counts whole characters, so a stray odd byte is dropped. 14 bytes give 7 characters, and 6
    // once the closing zero is removed; only one zero is taken off, so others at the end remain.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    if (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

LONG RecordingServices::ReadRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name,
                                          DWORD* type, void* data, DWORD& size)
{
    const std::wstring place = RegistryPlace(root, view, keyPath);
    calls.push_back(L"ReadValue " + place + L" " + name);
    // The test prefix's registry, read as the program reads it. A refused read
    // fills the buffer all the same: a caller that used it anyway would be seen.
    const LONG status = Win32Services().ReadRegistryValue(root, view, keyPath, name, type, data, size);
    // A scripted status replaces the real one; without a script the real result stands.
    return Scripted(registryReadStatus, place, status);
}

LONG RecordingServices::WriteRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name,
                                           DWORD type, const void* data, DWORD size)
{
    const std::wstring place = RegistryPlace(root, view, keyPath);
    calls.push_back(L"WriteValue " + place + L" " + name);
    const LONG status = Scripted(registryWriteStatus, place, ERROR_SUCCESS);
    // Nothing reaches the registry: an accepted write is only kept here, so a later read still
    // returns what the test prefix holds. A refused write shows in calls but not in
    // registryWrites.
    if (status == ERROR_SUCCESS) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // The bytes are copied, as the caller's buffer need not outlive the call. The key path is
        // not part of this record; it is found only in the recorded line.
        registryWrites.push_back({root, view, name, type, std::vector<std::uint8_t>(bytes, bytes + size)});
    }
    return status;
}

BOOL RecordingServices::AllowWindowMessage(HWND window, UINT message)
{
    calls.push_back(L"AllowWindowMessage " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)) + L" " +
                    std::to_wstring(message));
    return TRUE;
}

LONG RecordingServices::DeleteRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name)
{
    const std::wstring place = RegistryPlace(root, view, keyPath);
    calls.push_back(L"DeleteValue " + place + L" " + name);
    // Nothing is deleted, and the answer is success even for a value that does not exist; a test
    // that needs the "not found" case has to script it.
    return Scripted(registryDeleteStatus, place, ERROR_SUCCESS);
}

INT_PTR RecordingServices::ShellOpen(const std::wstring& target)
{
    calls.push_back(L"ShellOpen " + target);
    return shellOpenResult;
}

UINT RecordingServices::StartProcess(const std::wstring& program, const std::wstring& commandLine)
{
    calls.push_back(L"StartProcess " + program + L" | " + commandLine);
    return startProcessResult;
}

int RecordingServices::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    calls.push_back(L"MessageBox " + text);
    // The line in calls has only the text, while this record also keeps owner, caption and type.
    // IDOK comes back at once, so no test waits for a click.
    messageBoxes.push_back({owner, text, caption, type});
    return IDOK;
}

void RecordingServices::Beep(UINT type)
{
    calls.push_back(L"Beep " + std::to_wstring(type));
}

HANDLE RecordingServices::CreatePowerRequest(const wchar_t* reason)
{
    calls.push_back(L"PowerCreateRequest");
    powerRequestReason = reason;
    // The refusal leaves openPowerRequests alone, so the count covers only requests that were
    // really handed out.
    if (!createPowerRequestResult) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    ++openPowerRequests;
    // A made-up number, not a real handle: the first open request gets 0x5001. It may be passed
    // only to this class, and the same number returns once a request is closed and another opened.
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x5000 + openPowerRequests));
}

void RecordingServices::ClosePowerRequest(HANDLE)
{
    calls.push_back(L"PowerCloseRequest");
    --openPowerRequests;
}

namespace {
// The system's request is the keep-awake one, named plainly.
std::wstring RequestCall(const wchar_t* call, POWER_REQUEST_TYPE type)
{
    // A system request keeps the bare call name; a display request turns "PowerSetRequest" into
    // "PowerSetRequest display".
    return type == PowerRequestSystemRequired   ? std::wstring(call)
           : type == PowerRequestDisplayRequired ? std::wstring(call) + L" display"
                                                 : std::wstring(call) + L" other";
}
}  // namespace

BOOL RecordingServices::SetPowerRequest(HANDLE, POWER_REQUEST_TYPE type)
{
    calls.push_back(RequestCall(L"PowerSetRequest", type));
    // setPowerRequestResult refuses every type at once, refusedRequestTypes single ones, so the
    // display request can fail while the system request succeeds.
    return setPowerRequestResult && refusedRequestTypes.count(type) == 0;
}

BOOL RecordingServices::ClearPowerRequest(HANDLE, POWER_REQUEST_TYPE type)
{
    calls.push_back(RequestCall(L"PowerClearRequest", type));
    return TRUE;
}

EXECUTION_STATE RecordingServices::SetExecutionState(EXECUTION_STATE state)
{
    wchar_t hex[16] = {};
    ::wsprintfW(hex, L"%08X", state);
    // Eight hexadecimal digits keep the flags readable: ES_CONTINUOUS with ES_SYSTEM_REQUIRED
    // gives "ExecutionState 80000001".
    calls.push_back(std::wstring(L"ExecutionState ") + hex);
    return executionStateResult;
}

HPOWERNOTIFY RecordingServices::RegisterPowerSettingNotification(HWND window, const GUID& setting)
{
    const wchar_t* name = IsEqualGUID(setting, GUID_CONSOLE_DISPLAY_STATE) ? L"display"
                          : IsEqualGUID(setting, GUID_MONITOR_POWER_ON)    ? L"monitor"
                                                                           : L"other";
    calls.push_back(std::wstring(L"RegisterPowerSetting ") + name + L" " +
                    std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
    // The window handle doubles as the registration, so the line recorded on unregistering carries
    // the same number and can be matched to its window.
    return registerDisplayStateResult ? reinterpret_cast<HPOWERNOTIFY>(window) : nullptr;
}

BOOL RecordingServices::UnregisterPowerNotification(HPOWERNOTIFY registration)
{
    calls.push_back(L"UnregisterPowerNotification " + std::to_wstring(reinterpret_cast<UINT_PTR>(registration)));
    return TRUE;
}

HPOWERNOTIFY RecordingServices::RegisterSuspendResume(HWND window)
{
    calls.push_back(L"RegisterSuspendResume " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
    // The last error is set only on refusal, with the code the test chose, for callers that look
    // at the reason.
    if (!registerSuspendResumeResult)
        ::SetLastError(suspendResumeError);
    return registerSuspendResumeResult ? reinterpret_cast<HPOWERNOTIFY>(window) : nullptr;
}

BOOL RecordingServices::UnregisterSuspendResume(HPOWERNOTIFY registration)
{
    calls.push_back(L"UnregisterSuspendResume " + std::to_wstring(reinterpret_cast<UINT_PTR>(registration)));
    return TRUE;
}

BOOL RecordingServices::RegisterSessionNotification(HWND window)
{
    calls.push_back(L"RegisterSession " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
    // Each entry makes one call fail with that error. With two entries the first two attempts fail
    // and the third succeeds, which lets a test follow retries.
    if (sessionRegistrationErrors.empty())
        return TRUE;
    ::SetLastError(sessionRegistrationErrors.front());
    sessionRegistrationErrors.erase(sessionRegistrationErrors.begin());
    return FALSE;
}

BOOL RecordingServices::UnregisterSessionNotification(HWND window)
{
    calls.push_back(L"UnregisterSession " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
    return TRUE;
}

BOOL RecordingServices::RegisterRawInput(HWND window)
{
    calls.push_back(L"RegisterRawInput " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
    return registerRawInputResult;
}

BOOL RecordingServices::UnregisterRawInput()
{
    calls.push_back(L"UnregisterRawInput");
    return TRUE;
}

bool RecordingServices::ReadRawInput(LPARAM handle, RawInputEvent& event)
{
    // The handle is a key chosen by the test, not a real input handle. Entries are not removed, so
    // the same one can be read again.
    const auto found = rawInputs.find(handle);
    if (found == rawInputs.end())
        return false;
    // The time is filled in on the caller's copy; the stored event stays without one and gets the
    // clock's value anew at each read.
    event = found->second;
    // Read as it is handled, unless the test queued it earlier.
    if (!event.time)
        event.time = static_cast<DWORD>(virtualClock);
    return true;
}

bool RecordingServices::ReadScreenSaver(ScreenSaverSettings& settings)
{
    calls.push_back(L"ReadScreenSaver");
    if (screenSaverError != ERROR_SUCCESS) {
        // The caller's settings are filled on failure too, so code that ignored the false result
        // would act on them.
        settings = {TRUE, TRUE, 1};
        ::SetLastError(screenSaverError);
        return false;
    }
    settings = screenSaver;
    return true;
}

UINT RecordingServices::MonitorRects(RECT* rects, UINT capacity, MonitorName* names)
{
    calls.push_back(L"Monitors");
    if (!monitors)
        return Win32Services().MonitorRects(rects, capacity, names);
    UINT count = 0;
    // Stops at the caller's capacity and returns how many were filled in, not how many exist. An
    // empty list gives 0, unlike an unset one, which asks the real system.
    for (; count < monitors->size() && count < capacity; ++count) {
        const RECT& rect = (*monitors)[count];
        rects[count] = rect;
        if (names) {
            // A monitor without a given name is named after its corner, so left 1920 and top 0
            // give "\\.\AT1920,0". The copy below cuts names at 31 characters and always ends them
            // with a zero.
            const std::wstring name = count < monitorNames.size()
                                          ? monitorNames[count]
                                          : L"\\\\.\\AT" + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top);
            ::lstrcpynW(names[count].device, name.c_str(), 32);
        }
    }
    return count;
}

HWND RecordingServices::CreateCoverWindow(const wchar_t* className, HINSTANCE instance, const RECT& area)
{
    calls.push_back(L"Cover " + std::to_wstring(area.left) + L" " + std::to_wstring(area.top) + L" " +
                    std::to_wstring(area.right) + L" " + std::to_wstring(area.bottom));
    // The attempt is recorded before this, so a test can count the tries even when each one fails.
    if (coverWindowsFail) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return Win32Services().CreateCoverWindow(className, instance, area);
}

void RecordingServices::PutOnTop(HWND window)
{
    calls.push_back(L"OnTop " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
    Win32Services().PutOnTop(window);
}

void RecordingServices::TraceFailure(const char* call, DWORD error)
{
    // The two lists grow together: the error at an index belongs to the call at that index.
    tracedCalls.push_back(call);
    tracedErrors.push_back(error);
}

std::vector<std::wstring> RecordingServices::CallsStartingWith(std::initializer_list<std::wstring_view> prefixes) const
{
    std::vector<std::wstring> found;
    for (const std::wstring& call : calls)
        for (std::wstring_view prefix : prefixes)
            if (std::wstring_view(call).substr(0, prefix.size()) == prefix) {
                // Leaving the inner loop here keeps a call from being listed twice when several
                // prefixes match. The result follows the order of the calls, not of the prefixes.
                found.push_back(call);
                break;
            }
    return found;
}

namespace {
// "display AC" and the like; "?" for a setting not of the display.
std::wstring VideoSettingName(const GUID* setting, bool ac)
{
    std::wstring name = L"?";
    if (*setting == GUID_VIDEO_POWERDOWN_TIMEOUT)
        name = L"display";
    else if (*setting == GUID_VIDEO_CONSOLE_LOCK_TIMEOUT)
        name = L"lock";
    return name + (ac ? L" AC" : L" DC");
}
}  // namespace

DWORD RecordingServices::SchemeCall(const std::wstring& text, const std::wstring& refusedAs)
{
    // The line may hold a value that the error key leaves out: "SchemeWrite display AC 600" is
    // refused under "SchemeWrite display AC", whatever the number.
    calls.push_back(text);
    if (onSchemeCall)
        onSchemeCall(text);
    // Looked up after the hook has run, so onSchemeCall can still make this very call fail.
    const auto refused = schemeErrors.find(refusedAs);
    return refused == schemeErrors.end() ? ERROR_SUCCESS : refused->second;
}

DWORD RecordingServices::GetActivePowerScheme(GUID** scheme)
{
    *scheme = nullptr;
    DWORD error = SchemeCall(L"SchemeActive", L"SchemeActive");
    // A zero GUID stands for no active scheme. On this and any other error the caller's pointer
    // stays null; on success the caller owns the block and frees it with LocalFree.
    if (error == ERROR_SUCCESS && activeScheme == GUID{})
        error = ERROR_NOT_FOUND;
    if (error != ERROR_SUCCESS)
        return error;
    *scheme = static_cast<GUID*>(::LocalAlloc(LMEM_FIXED, sizeof(GUID)));
    **scheme = activeScheme;
    return ERROR_SUCCESS;
}

DWORD RecordingServices::ReadPowerValue(const GUID*, const GUID* setting, bool ac, DWORD* value)
{
    const std::wstring name = VideoSettingName(setting, ac);
    const DWORD error = SchemeCall(L"SchemeRead " + name, L"SchemeRead " + name);
    // A value never set reads as 0. On an error the caller's variable is left untouched.
    if (error == ERROR_SUCCESS)
        *value = schemeValues[name];
    return error;
}

DWORD RecordingServices::WritePowerValue(const GUID*, const GUID* setting, bool ac, DWORD value)
{
    const std::wstring name = VideoSettingName(setting, ac);
    const DWORD error = SchemeCall(L"SchemeWrite " + name + L" " + std::to_wstring(value), L"SchemeWrite " + name);
    // Mains and battery values are stored apart, and a refused write leaves the old value. The
    // scheme passed in is ignored, as there is only one set of values.
    if (error == ERROR_SUCCESS)
        schemeValues[name] = value;
    return error;
}

DWORD RecordingServices::SetActivePowerScheme(const GUID* scheme)
{
    // activeScheme does not change here; applying a different scheme shows only in the recorded
    // line. Both forms are refused under the same key.
    return SchemeCall(*scheme == activeScheme ? L"SchemeApply" : L"SchemeApply other", L"SchemeApply");
}

HANDLE RecordingServices::TakeMutex(const wchar_t* name, DWORD& error)
{
    const auto refused = mutexErrors.find(name);
    // A scripted error comes before the check for a held name, so it applies even while the name
    // is free.
    if (refused != mutexErrors.end()) {
        error = refused->second;
        return nullptr;
    }
    // A name already in the set means that the mutex is held. The caller then gets no handle, so
    // it has nothing to give back.
    if (!heldMutexes.insert(name).second) {
        error = ERROR_ALREADY_EXISTS;
        return nullptr;
    }
    // A counted number, not a system handle, so only GiveBackMutex can take it. error is not
    // written on success.
    const HANDLE mutex = reinterpret_cast<HANDLE>(++m_lastMutex);
    m_mutexes[mutex] = name;
    return mutex;
}

void RecordingServices::GiveBackMutex(HANDLE mutex)
{
    const auto held = m_mutexes.find(mutex);
    // An unknown handle, or one given back before, is ignored.
    if (held == m_mutexes.end())
        return;
    // The name goes first, because it is read from the map entry that the next line erases. After
    // that the name can be taken again.
    heldMutexes.erase(held->second);
    m_mutexes.erase(held);
}
