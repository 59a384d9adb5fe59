#include "RecordingServices.h"

#include "monitor/AutoRun.h"

#include <cwchar>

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
    if (startTimerResult)
        m_timers[{window, id}] = milliseconds;
    return startTimerResult;
}

void RecordingServices::StopTimer(HWND window, UINT_PTR id)
{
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
    const std::optional<UINT> interval = TimerInterval(window, id);
    if (!interval)
        return false;
    virtualClock += *interval;
    ::SendMessageW(window, WM_TIMER, id, 0);
    return true;
}

void RecordingServices::SendMonitorOff(HWND window)
{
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
    iconRecords.push_back(data);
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
    const int count = ::GetMenuItemCount(popup);
    for (int position = 0; position < count; ++position) {
        wchar_t text[256] = {};
        ::GetMenuStringW(popup, static_cast<UINT>(position), text, static_cast<int>(std::size(text)), MF_BYPOSITION);
        shown.texts.push_back(text);
        shown.commands.push_back(::GetMenuItemID(popup, position));
    }
    menus.push_back(shown);
    calls.push_back(L"PopupMenu");
    // A choice reaches the owner the way the real menu sends it.
    if (menuChoice != 0) {
        ::PostMessageW(owner, WM_COMMAND, menuChoice, 0);
        menuChoice = 0;
    }
    return TRUE;
}

LONG RecordingServices::WriteRunValue(HKEY root, const wchar_t* keyPath, const std::wstring& name,
                                      const std::wstring& command)
{
    calls.push_back(L"WriteRunValue " + RootName(root) + L" " + name);
    runKeyPaths.push_back(keyPath);
    const auto scripted = runWriteStatus.find(root);
    const LONG status = scripted == runWriteStatus.end() ? ERROR_SUCCESS : scripted->second;
    if (status == ERROR_SUCCESS)
        runWrites.push_back({root, name, command});
    return status;
}

BOOL RecordingServices::AllowWindowMessage(HWND window, UINT message)
{
    calls.push_back(L"AllowWindowMessage " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)) + L" " +
                    std::to_wstring(message));
    return TRUE;
}

LONG RecordingServices::DeleteRunValue(HKEY root, REGSAM view, const wchar_t* keyPath, const std::wstring& name)
{
    std::wstring location = RootName(root);
    if (view == KEY_WOW64_64KEY)
        location += L"/64";
    else if (view == KEY_WOW64_32KEY)
        location += L"/32";
    // A Startup apps record: named by its key's last part, "Run" or "Run32".
    if (std::wstring_view(keyPath) != kRunKeyPath)
        location += std::wstring(L" record ") + (std::wcsrchr(keyPath, L'\\') + 1);
    calls.push_back(L"DeleteRunValue " + location + L" " + name);
    runKeyPaths.push_back(keyPath);
    const auto scripted = runDeleteStatus.find(location);
    return scripted == runDeleteStatus.end() ? ERROR_SUCCESS : scripted->second;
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
    if (!createPowerRequestResult) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    // A real handle, since its owner closes it.
    return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

BOOL RecordingServices::SetPowerRequest(HANDLE)
{
    calls.push_back(L"PowerSetRequest");
    return setPowerRequestResult;
}

BOOL RecordingServices::ClearPowerRequest(HANDLE)
{
    calls.push_back(L"PowerClearRequest");
    return TRUE;
}

EXECUTION_STATE RecordingServices::SetExecutionState(EXECUTION_STATE state)
{
    wchar_t hex[16] = {};
    ::wsprintfW(hex, L"%08X", state);
    calls.push_back(std::wstring(L"ExecutionState ") + hex);
    return executionStateResult;
}

HPOWERNOTIFY RecordingServices::RegisterDisplayStateNotification(HWND window)
{
    calls.push_back(L"RegisterDisplayState " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
    return registerDisplayStateResult ? reinterpret_cast<HPOWERNOTIFY>(window) : nullptr;
}

BOOL RecordingServices::UnregisterPowerNotification(HPOWERNOTIFY registration)
{
    calls.push_back(L"UnregisterPowerNotification " + std::to_wstring(reinterpret_cast<UINT_PTR>(registration)));
    return TRUE;
}

BOOL RecordingServices::RegisterSessionNotification(HWND window)
{
    calls.push_back(L"RegisterSession " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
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

void RecordingServices::TraceFailure(const char* call, DWORD error)
{
    tracedCalls.push_back(call);
    tracedErrors.push_back(error);
}

std::vector<std::wstring> RecordingServices::CallsStartingWith(std::initializer_list<std::wstring_view> prefixes) const
{
    std::vector<std::wstring> found;
    for (const std::wstring& call : calls)
        for (std::wstring_view prefix : prefixes)
            if (std::wstring_view(call).substr(0, prefix.size()) == prefix) {
                found.push_back(call);
                break;
            }
    return found;
}
