#pragma once
// A stand-in for the calls that leave the program or take time: it records
// each call, answers from a script, and never blocks.

#include "platform/Services.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string_view>
#include <string>
#include <vector>

struct MessageBoxCall {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
};

struct RegistryWrite {
    HKEY root;
    REGSAM view;
    std::wstring name;
    DWORD type;
    std::vector<std::uint8_t> data;  // the bytes as given

    // The data as text, without the zero that closes it.
    std::wstring Text() const;
};

struct PopupMenuShown {
    std::vector<std::wstring> texts;
    std::vector<UINT> commands;
    int x, y;
    HWND owner;
};

class RecordingServices final : public ISystemServices {
public:
    // Every call in order, in a short readable form such as L"Timer 2 1000".
    std::vector<std::wstring> calls;
    // Advanced by the timers that ElapseTimer fires.
    DWORD virtualClock = 0;
    // The keys that are down; the test presses and lets go.
    std::set<int> keysDown;
    std::vector<NOTIFYICONDATAW> iconRecords;
    std::vector<MessageBoxCall> messageBoxes;
    std::vector<RegistryWrite> registryWrites;
    std::vector<PopupMenuShown> menus;
    // The failures traced: the call's name, and the error given with it.
    std::vector<std::string> tracedCalls;
    std::vector<DWORD> tracedErrors;

    // Scripted answers.
    // The registry outside the profile, by place as recorded: "HKLM" (the program's
    // own view), "HKLM/64", "HKLM/32", "HKCU", or for a Startup apps record
    // "HKLM/64 record Run32" and the like. A read answers from the test prefix's
    // registry, a scripted status in place of the real one; a write or a removal
    // changes nothing and answers ERROR_SUCCESS unless scripted.
    std::map<std::wstring, LONG> registryReadStatus;
    std::map<std::wstring, LONG> registryWriteStatus;
    std::map<std::wstring, LONG> registryDeleteStatus;
    // NIM_ADD answers in turn; once they run out, notifyIconResult answers.
    std::vector<BOOL> notifyIconAddResults;
    BOOL notifyIconResult = TRUE;
    INT_PTR shellOpenResult = 42;
    UINT startProcessResult = 33;
    BOOL registerHotKeyResult = TRUE;
    BOOL startTimerResult = TRUE;
    // FALSE: the lock fails with ERROR_ACCESS_DENIED, as a policy without "Lock" has it.
    BOOL lockResult = TRUE;
    UINT menuChoice = 0;  // a command the user picks in the next popup menu, 0 for none
    // Keeping awake: a refused call answers as Wine or an old Windows would.
    BOOL createPowerRequestResult = TRUE;  // FALSE: no request, ERROR_CALL_NOT_IMPLEMENTED
    BOOL setPowerRequestResult = TRUE;
    // Refused as well, by type: the others are set.
    std::set<POWER_REQUEST_TYPE> refusedRequestTypes;
    EXECUTION_STATE executionStateResult = ES_CONTINUOUS;  // 0: refused
    BOOL registerDisplayStateResult = TRUE;
    // FALSE: no sleep and wake registration, failing with suspendResumeError.
    BOOL registerSuspendResumeResult = TRUE;
    DWORD suspendResumeError = ERROR_PROC_NOT_FOUND;
    // FALSE: Windows 7, which reports only the monitor's power.
    bool windows8OrLater = true;
    // false: another user's session has the console.
    bool consoleSession = true;
    // Where the pointer is: the real one unless scripted.
    std::optional<POINT> cursor;
    // Raw input: the events a WM_INPUT's lParam stands for, by that number (a
    // number not here cannot be read); the last input's tick; the screen's DPI.
    std::map<LPARAM, RawInputEvent> rawInputs;
    BOOL registerRawInputResult = TRUE;
    DWORD lastInputTick = 0;
    UINT systemDpi = 96;
    // The user's screen saver, and the error of a refused read, which fills in
    // one that locks after a second: a caller that used it anyway would be seen.
    ScreenSaverSettings screenSaver;
    DWORD screenSaverError = ERROR_SUCCESS;
    // The monitors: the real ones unless scripted.
    std::optional<std::vector<RECT>> monitors;
    // Their device names, in the same order; where none is scripted, one made
    // of the monitor's place.
    std::vector<std::wstring> monitorNames;
    // true: no cover window can be made (ERROR_NOT_ENOUGH_MEMORY).
    bool coverWindowsFail = false;
    // The notes traced.
    std::vector<std::string> tracedNotes;
    // The power scheme: whether the PC is a Modern Standby one, the active scheme
    // (kTestScheme unless scripted; all zero: none, ERROR_NOT_FOUND), and the
    // values of its video settings, by name: "display AC", "display DC", "lock AC",
    // "lock DC". Refusals by the call's text without a value, such as
    // "SchemeWrite lock DC" or "SchemeApply".
    bool modernStandby = false;
    GUID activeScheme = kTestScheme;
    std::map<std::wstring, DWORD> schemeValues = {
        {L"display AC", 600}, {L"display DC", 300}, {L"lock AC", 60}, {L"lock DC", 30}};
    std::map<std::wstring, DWORD> schemeErrors;
    // Called with each scheme call's text as it is made, to look at what else holds then.
    std::function<void(const std::wstring&)> onSchemeCall;
    static constexpr GUID kTestScheme = {0x381b4222, 0xf694, 0x41f0, {0x96, 0x85, 0xff, 0x5b, 0xb2, 0x60, 0xdf, 0x2e}};
    // Named mutexes: the ones held now, and refusals of a take by name (such as
    // ERROR_ACCESS_DENIED, another user's). As with the real calls, one that is
    // held cannot be taken again on the same thread, where a Win32 mutex's wait
    // would let it: the copies a test runs stand for processes of their own.
    std::set<std::wstring> heldMutexes;
    std::map<std::wstring, DWORD> mutexErrors;
    // Session notifications: the errors of refused registrations in turn; once
    // they run out, registrations are accepted.
    std::vector<DWORD> sessionRegistrationErrors;
    bool remoteSession = false;

    BOOL StartTimer(HWND window, UINT_PTR id, UINT milliseconds) override;
    void StopTimer(HWND window, UINT_PTR id) override;
    bool IsKeyDown(int virtualKey) override;
    void SendMonitorOff(HWND window) override;
    BOOL LockWorkstation() override;
    BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey) override;
    BOOL UnregisterHotKey(HWND window, int id) override;
    BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW& data) override;
    BOOL TrackPopupMenu(HMENU popup, UINT flags, int x, int y, HWND owner) override;
    POINT CursorPos() override;
    BOOL SetForeground(HWND window) override;
    void ActivateWindow(HWND window) override;
    LONG ReadRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name, DWORD* type,
                           void* data, DWORD& size) override;
    LONG WriteRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name, DWORD type,
                            const void* data, DWORD size) override;
    LONG DeleteRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name) override;
    BOOL AllowWindowMessage(HWND window, UINT message) override;
    INT_PTR ShellOpen(const std::wstring& target) override;
    UINT StartProcess(const std::wstring& program, const std::wstring& commandLine) override;
    int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override;
    void Beep(UINT type) override;
    HANDLE CreatePowerRequest(const wchar_t* reason) override;
    BOOL SetPowerRequest(HANDLE request, POWER_REQUEST_TYPE type) override;
    BOOL ClearPowerRequest(HANDLE request, POWER_REQUEST_TYPE type) override;
    EXECUTION_STATE SetExecutionState(EXECUTION_STATE state) override;
    void ClosePowerRequest(HANDLE request) override;
    HPOWERNOTIFY RegisterPowerSettingNotification(HWND window, const GUID& setting) override;
    BOOL UnregisterPowerNotification(HPOWERNOTIFY registration) override;
    HPOWERNOTIFY RegisterSuspendResume(HWND window) override;
    BOOL UnregisterSuspendResume(HPOWERNOTIFY registration) override;
    bool IsWindows8OrLater() override { return windows8OrLater; }
    bool IsModernStandby() override
    {
        calls.push_back(L"ModernStandby");
        return modernStandby;
    }
    DWORD GetActivePowerScheme(GUID** scheme) override;
    DWORD ReadPowerValue(const GUID* scheme, const GUID* setting, bool ac, DWORD* value) override;
    DWORD WritePowerValue(const GUID* scheme, const GUID* setting, bool ac, DWORD value) override;
    DWORD SetActivePowerScheme(const GUID* scheme) override;
    HANDLE TakeMutex(const wchar_t* name, DWORD& error) override;
    void GiveBackMutex(HANDLE mutex) override;
    BOOL RegisterSessionNotification(HWND window) override;
    BOOL UnregisterSessionNotification(HWND window) override;
    bool IsRemoteSession() override { return remoteSession; }
    bool IsConsoleSession() override { return consoleSession; }
    // The virtual clock.
    ULONGLONG TickCount() override { return virtualClock; }
    BOOL RegisterRawInput(HWND window) override;
    BOOL UnregisterRawInput() override;
    bool ReadRawInput(LPARAM handle, RawInputEvent& event) override;
    DWORD LastInputTick() override { return lastInputTick; }
    bool ReadScreenSaver(ScreenSaverSettings& settings) override;
    UINT SystemDpi() override { return systemDpi; }
    UINT MonitorRects(RECT* rects, UINT capacity, MonitorName* names = nullptr) override;
    // Real windows, recorded as "Cover LEFT TOP RIGHT BOTTOM", and destroyed by their owner.
    HWND CreateCoverWindow(const wchar_t* className, HINSTANCE instance, const RECT& area) override;
    void PutOnTop(HWND window) override;
    void TraceFailure(const char* call, DWORD error) override;
    void TraceNote(const char* text) override { tracedNotes.push_back(text); }

    // The reason of the last power request made.
    std::wstring powerRequestReason;
    // Requests made and not yet closed.
    int openPowerRequests = 0;

    // The interval of a timer that runs now; no real timer is set.
    std::optional<UINT> TimerInterval(HWND window, UINT_PTR id) const;
    // As if the timer's interval passed: the window gets its WM_TIMER. False when
    // the timer does not run.
    bool ElapseTimer(HWND window, UINT_PTR id);

    // The calls whose text begins with any of the prefixes, in order.
    std::vector<std::wstring> CallsStartingWith(std::initializer_list<std::wstring_view> prefixes) const;
    std::vector<std::wstring> CallsStartingWith(std::wstring_view prefix) const { return CallsStartingWith({prefix}); }

private:
    // The scripted refusal of the call, recorded under its text.
    DWORD SchemeCall(const std::wstring& text, const std::wstring& refusedAs);
    std::map<std::pair<HWND, UINT_PTR>, UINT> m_timers;
    // The held mutexes' names by the handles given out for them.
    std::map<HANDLE, std::wstring> m_mutexes;
    UINT_PTR m_lastMutex = 0x7000;
};

std::wstring RootName(HKEY root);
