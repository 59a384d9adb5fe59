#pragma once
// The calls whose effects leave the program or take time. The program uses
// the real ones; tests put a recording double in their place.

#include "platform/SystemLibrary.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

// One raw input event, as much of it as the program looks at. Events of other
// devices are not read.
struct RawInputEvent {
    enum class Kind { Mouse, Keyboard };
    Kind kind = Kind::Keyboard;
    // RI_MOUSE_* of a mouse event: its buttons and wheels; 0 for a move alone.
    USHORT buttonFlags = 0;
    // A mouse event's position is absolute (a tablet, a remote viewer's pointer)
    // rather than a move by dx, dy.
    bool absolute = false;
    LONG dx = 0;
    LONG dy = 0;
    // The input message's own time (GetMessageTime's), which GetLastInputInfo
    // also counts by: not the moment it is read, which may be later.
    DWORD time = 0;
};

// A monitor's device name, NUL-terminated.
struct MonitorName {
    wchar_t device[32];
};

// The user's screen saver, as SystemParametersInfo reads it.
struct ScreenSaverSettings {
    BOOL active = FALSE;
    BOOL secure = FALSE;  // it ends at the lock screen
    int timeoutSecs = 0;  // the time without input before it starts
};

class ISystemServices {
public:
    virtual ~ISystemServices() = default;

    // A timer on the window: WM_TIMER with the identifier every `milliseconds`
    // until it is stopped. Starting it again restarts it with the new interval.
    virtual BOOL StartTimer(HWND window, UINT_PTR id, UINT milliseconds) = 0;
    virtual void StopTimer(HWND window, UINT_PTR id) = 0;
    // Whether the key is down right now, whichever program has the keyboard.
    virtual bool IsKeyDown(int virtualKey) = 0;
    // WM_SYSCOMMAND SC_MONITORPOWER 2, sent (not posted) to the given window.
    virtual void SendMonitorOff(HWND window) = 0;
    virtual BOOL LockWorkstation() = 0;

    virtual BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey) = 0;
    virtual BOOL UnregisterHotKey(HWND window, int id) = 0;

    virtual BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW& data) = 0;
    // Lets the message reach the window from programs of lower integrity (Explorer,
    // when this program runs elevated).
    virtual BOOL AllowWindowMessage(HWND window, UINT message) = 0;
    // Shows a popup menu; a chosen command reaches the owner as WM_COMMAND.
    virtual BOOL TrackPopupMenu(HMENU popup, UINT flags, int x, int y, HWND owner) = 0;
    // Where the pointer is, in screen coordinates; (0, 0) when that cannot be had.
    virtual POINT CursorPos() = 0;
    virtual BOOL SetForeground(HWND window) = 0;
    // Makes the window the active one, in front, with the keyboard focus.
    virtual void ActivateWindow(HWND window) = 0;

    // The registry outside the profile: the value name of root\keyPath, in the
    // registry view given (0, KEY_WOW64_32KEY or KEY_WOW64_64KEY). Each returns
    // ERROR_SUCCESS, or the status of the open or of the call that failed.
    // Reads into data, which holds size bytes; size then holds the bytes read. data
    // may be null to learn only whether the value is there. Nothing in data is to
    // be used unless it returns ERROR_SUCCESS: a longer value fails with
    // ERROR_MORE_DATA, a missing one with ERROR_FILE_NOT_FOUND.
    // type, when given, receives the value's type.
    virtual LONG ReadRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name, DWORD* type,
                                   void* data, DWORD& size) = 0;
    // Writes size bytes of data as the type given, under a key that exists.
    virtual LONG WriteRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name, DWORD type,
                                    const void* data, DWORD size) = 0;
    // ERROR_FILE_NOT_FOUND when there is no such value.
    virtual LONG DeleteRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name) = 0;

    // ShellExecuteW "open"; above 32 on success.
    virtual INT_PTR ShellOpen(const std::wstring& target) = 0;
    // Starts the program, named by its full path so that nothing is searched for,
    // with the command line, shown normally; above 32 on success, else 0, 2, 3 or 11.
    virtual UINT StartProcess(const std::wstring& program, const std::wstring& commandLine) = 0;

    virtual int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) = 0;
    virtual void Beep(UINT type) = 0;

    // Keeping the system awake while the display is off, or the display on under
    // covers. A power request with a reason that powercfg /requests shows; null
    // when none can be had.
    virtual HANDLE CreatePowerRequest(const wchar_t* reason) = 0;
    // PowerSetRequest and PowerClearRequest of the type.
    virtual BOOL SetPowerRequest(HANDLE request, POWER_REQUEST_TYPE type) = 0;
    virtual BOOL ClearPowerRequest(HANDLE request, POWER_REQUEST_TYPE type) = 0;
    // SetThreadExecutionState: the previous state, 0 on failure.
    virtual EXECUTION_STATE SetExecutionState(EXECUTION_STATE state) = 0;
    // Closes a request CreatePowerRequest made.
    virtual void ClosePowerRequest(HANDLE request) = 0;
    // WM_POWERBROADCAST to the window when the power setting changes, and once at
    // once with the value it has; null on failure.
    virtual HPOWERNOTIFY RegisterPowerSettingNotification(HWND window, const GUID& setting) = 0;
    virtual BOOL UnregisterPowerNotification(HPOWERNOTIFY registration) = 0;
    // The system's sleep and wake as WM_POWERBROADCAST to the window, which a
    // Modern Standby PC sends only to windows registered for them (Windows 8
    // and later); null when that cannot be had, with ERROR_PROC_NOT_FOUND where
    // Windows has no such registration.
    virtual HPOWERNOTIFY RegisterSuspendResume(HWND window) = 0;
    virtual BOOL UnregisterSuspendResume(HPOWERNOTIFY registration) = 0;
    // Windows 8 or later, which reports the console display's state; Windows 7
    // reports only the monitor's power.
    virtual bool IsWindows8OrLater() = 0;

    // Whether the PC's display-off is a Modern Standby (GetPwrCapabilities' AoAc).
    virtual bool IsModernStandby() = 0;
    // The active power scheme, which the caller frees with LocalFree; each of these
    // answers ERROR_SUCCESS or the error of the call.
    virtual DWORD GetActivePowerScheme(GUID** scheme) = 0;
    // A setting of the scheme's display subgroup (GUID_VIDEO_SUBGROUP), its value
    // on AC (ac) or on battery.
    virtual DWORD ReadPowerValue(const GUID* scheme, const GUID* setting, bool ac, DWORD* value) = 0;
    virtual DWORD WritePowerValue(const GUID* scheme, const GUID* setting, bool ac, DWORD value) = 0;
    // PowerSetActiveScheme: the scheme's values take effect.
    virtual DWORD SetActivePowerScheme(const GUID* scheme) = 0;
    // The named mutex, taken without waiting; null when another holder has it
    // (error ERROR_ALREADY_EXISTS) or it cannot be opened (the error of the
    // call). A holder gives it back with GiveBackMutex (HeldMutex does both).
    virtual HANDLE TakeMutex(const wchar_t* name, DWORD& error) = 0;
    virtual void GiveBackMutex(HANDLE mutex) = 0;

    // WM_WTSSESSION_CHANGE to the window for this session's lock and unlock.
    // FALSE with RPC_S_INVALID_BINDING while the session services are not up yet.
    virtual BOOL RegisterSessionNotification(HWND window) = 0;
    virtual BOOL UnregisterSessionNotification(HWND window) = 0;
    // Whether the session is shown on another computer, with no display of its own here.
    virtual bool IsRemoteSession() = 0;
    // Whether this process's session is the one attached to the console: the
    // physical display and keyboard.
    virtual bool IsConsoleSession() = 0;
    // Milliseconds since the system started.
    virtual ULONGLONG TickCount() = 0;

    // WM_INPUT to the window for every mouse and keyboard event, in front or
    // not; only looked at, never held back or changed.
    virtual BOOL RegisterRawInput(HWND window) = 0;
    virtual BOOL UnregisterRawInput() = 0;
    // The event a WM_INPUT's lParam names; false when it cannot be read.
    virtual bool ReadRawInput(LPARAM handle, RawInputEvent& event) = 0;
    // GetLastInputInfo: the tick (GetTickCount's) of the last input of the
    // session, whatever its kind; 0 when it cannot be had.
    virtual DWORD LastInputTick() = 0;
    // SystemParametersInfo's three reads of the screen saver; false when one
    // failed, GetLastError saying why, and nothing of the settings is to be used.
    virtual bool ReadScreenSaver(ScreenSaverSettings& settings) = 0;
    // Pixels per logical inch of the screen, as this DPI-aware program sees it.
    virtual UINT SystemDpi() = 0;

    // The monitors' rectangles, in virtual-screen coordinates, at most capacity of
    // them, and when names is given each one's device name (\\.\DISPLAY1),
    // which stays the monitor's when the layout changes; their number, 0 when
    // they cannot be had.
    virtual UINT MonitorRects(RECT* rects, UINT capacity, MonitorName* names = nullptr) = 0;
    // A hidden window of the class over the area: topmost, never activated, no
    // taskbar button, and left out of screen captures where Windows can do that.
    virtual HWND CreateCoverWindow(const wchar_t* className, HINSTANCE instance, const RECT& area) = 0;
    // Shows the window without activating it, at the top of the topmost ones.
    virtual void PutOnTop(HWND window) = 0;

    // A call that failed and that the program goes on without: one line for a
    // debugger or DebugView, for the user who asks why. Nothing on screen. The
    // call's name is plain ASCII.
    virtual void TraceFailure(const char* call, DWORD error) = 0;
    // Something the program chose not to do, for the same reader: plain ASCII.
    virtual void TraceNote(const char* text) = 0;
};

// The real calls.
class Win32Services final : public ISystemServices {
public:
    BOOL StartTimer(HWND window, UINT_PTR id, UINT milliseconds) override;
    void StopTimer(HWND window, UINT_PTR id) override;
    bool IsKeyDown(int virtualKey) override;
    void SendMonitorOff(HWND window) override;
    BOOL LockWorkstation() override;
    BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey) override;
    BOOL UnregisterHotKey(HWND window, int id) override;
    BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW& data) override;
    BOOL AllowWindowMessage(HWND window, UINT message) override;
    BOOL TrackPopupMenu(HMENU popup, UINT flags, int x, int y, HWND owner) override;
    POINT CursorPos() override;
    BOOL SetForeground(HWND window) override;
    void ActivateWindow(HWND window) override;
    LONG ReadRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name, DWORD* type,
                           void* data, DWORD& size) override;
    LONG WriteRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name, DWORD type,
                            const void* data, DWORD size) override;
    LONG DeleteRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name) override;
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
    bool IsWindows8OrLater() override;
    bool IsModernStandby() override;
    DWORD GetActivePowerScheme(GUID** scheme) override;
    DWORD ReadPowerValue(const GUID* scheme, const GUID* setting, bool ac, DWORD* value) override;
    DWORD WritePowerValue(const GUID* scheme, const GUID* setting, bool ac, DWORD value) override;
    DWORD SetActivePowerScheme(const GUID* scheme) override;
    HANDLE TakeMutex(const wchar_t* name, DWORD& error) override;
    void GiveBackMutex(HANDLE mutex) override;
    BOOL RegisterSessionNotification(HWND window) override;
    BOOL UnregisterSessionNotification(HWND window) override;
    bool IsRemoteSession() override;
    bool IsConsoleSession() override;
    ULONGLONG TickCount() override;
    BOOL RegisterRawInput(HWND window) override;
    BOOL UnregisterRawInput() override;
    bool ReadRawInput(LPARAM handle, RawInputEvent& event) override;
    DWORD LastInputTick() override;
    bool ReadScreenSaver(ScreenSaverSettings& settings) override;
    UINT SystemDpi() override;
    UINT MonitorRects(RECT* rects, UINT capacity, MonitorName* names = nullptr) override;
    HWND CreateCoverWindow(const wchar_t* className, HINSTANCE instance, const RECT& area) override;
    void PutOnTop(HWND window) override;
    void TraceFailure(const char* call, DWORD error) override;
    void TraceNote(const char* text) override;

private:
    // Neither is a KnownDLL: never imported, each loaded from the system folder
    // by the first call that needs it.
    CSystemLibrary m_wtsapi{L"wtsapi32.dll"};
    CSystemLibrary m_powrprof{L"powrprof.dll"};
};

