/*
 * Passes the program's requests on to Windows and turns the various ways those calls fail into the
 * null, false, 0 or error code that ISystemServices promises. Functions that Windows may lack, and
 * those of wtsapi32 and powrprof, are looked up by name when called, so a missing one becomes a
 * failed call and does not keep the program from starting. The two library members are the only
 * state kept here: mutexes, power requests and registrations belong to the caller, who gives them
 * back through the matching method.
 */
#include "platform/Services.h"

#include "platform/Handles.h"

// Declarations only: neither DLL is linked (see m_wtsapi and m_powrprof).
#include <powrprof.h>
#include <wtsapi32.h>

#include <algorithm>
#include <iterator>

namespace {
// What a call whose DLL or function is missing answers: the loader's error,
// never ERROR_SUCCESS, after which a caller would read what was never written.
DWORD MissingCallError()
{
    // Call this straight after the failed lookup: another Windows call in between could replace
    // the last error.
    const DWORD error = ::GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_PROC_NOT_FOUND;
}
}  // namespace

BOOL Win32Services::StartTimer(HWND window, UINT_PTR id, UINT milliseconds)
{
    // With no callback given, the ticks arrive as WM_TIMER messages. SetTimer answers with a
    // nonzero number, not with TRUE, hence the comparison.
    return ::SetTimer(window, id, milliseconds, nullptr) != 0;
}

void Win32Services::StopTimer(HWND window, UINT_PTR id)
{
    ::KillTimer(window, id);
}

bool Win32Services::IsKeyDown(int virtualKey)
{
    // The keyboard as it is now, not as this thread last saw it: the keys went to
    // the program in front.
    return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

void Win32Services::SendMonitorOff(HWND window)
{
    ::SendMessageW(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
}

BOOL Win32Services::LockWorkstation()
{
    // The lock is only begun here: TRUE does not mean that the workstation is locked yet.
    return ::LockWorkStation();
}

BOOL Win32Services::RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey)
{
    // The leading :: matters: without it the name would find this method, whose parameters match,
    // and it would call itself without end.
    return ::RegisterHotKey(window, id, modifiers, virtualKey);
}

BOOL Win32Services::UnregisterHotKey(HWND window, int id)
{
    return ::UnregisterHotKey(window, id);
}

BOOL Win32Services::NotifyIcon(DWORD message, NOTIFYICONDATAW& data)
{
    return ::Shell_NotifyIconW(message, &data);
}

BOOL Win32Services::AllowWindowMessage(HWND window, UINT message)
{
    // The filter is changed for this one window, not for the whole process.
    return ::ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr);
}

BOOL Win32Services::TrackPopupMenu(HMENU popup, UINT flags, int x, int y, HWND owner)
{
    // The flags go through unchanged, so TPM_RETURNCMD would make the result the chosen command's
    // identifier instead of success.
    return ::TrackPopupMenu(popup, flags, x, y, 0, owner, nullptr);
}

POINT Win32Services::CursorPos()
{
    POINT cursor{0, 0};
    // The reset makes (0, 0) hold after a failure whatever the call did to the structure.
    if (!::GetCursorPos(&cursor))
        cursor = {0, 0};
    return cursor;
}

BOOL Win32Services::SetForeground(HWND window)
{
    // Windows limits which process may take the foreground, so FALSE is an ordinary answer here.
    return ::SetForegroundWindow(window);
}

// SetActiveWindow and SetFocus work only on windows of the calling thread's message queue, so this
// must run on the thread that made the window. SetForegroundWindow is the step that brings it
// before other programs.
void Win32Services::ActivateWindow(HWND window)
{
    ::SetActiveWindow(window);
    ::SetForegroundWindow(window);
    ::SetFocus(window);
}

namespace {
// The key opened with the access asked for, view flags included; empty, with
// status saying why, when it cannot be.
UniqueKey OpenKey(HKEY root, const wchar_t* keyPath, REGSAM access, LONG& status)
{
    // Starts null so that a failed open gives an empty owner, which is what the callers test.
    HKEY key = nullptr;
    status = ::RegOpenKeyExW(root, keyPath, 0, access, &key);
    return UniqueKey(key);
}
}  // namespace

LONG Win32Services::ReadRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name,
                                      DWORD* type, void* data, DWORD& size)
{
    // OpenKey sets this in either case: when the open fails, the branch is skipped and the open's
    // own error is returned.
    LONG status;
    if (const UniqueKey key = OpenKey(root, keyPath, KEY_QUERY_VALUE | view, status))
        status = ::RegQueryValueExW(key.get(), name, nullptr, type, static_cast<BYTE*>(data), &size);
    return status;
}

LONG Win32Services::WriteRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name,
                                       DWORD type, const void* data, DWORD size)
{
    LONG status;
    // Opening does not create, so a missing key is an error. The bytes are stored as given: for
    // text, size must include the terminating zero.
    if (const UniqueKey key = OpenKey(root, keyPath, KEY_SET_VALUE | view, status))
        status = ::RegSetValueExW(key.get(), name, 0, type, static_cast<const BYTE*>(data), size);
    return status;
}

LONG Win32Services::DeleteRegistryValue(HKEY root, REGSAM view, const wchar_t* keyPath, const wchar_t* name)
{
    // Looked for first with the right to read, which every user has: a user without
    // the right to change the key is only refused where there is something to remove.
    DWORD size = 0;
    // With null data only the value's presence is asked, so its length cannot make this fail with
    // ERROR_MORE_DATA.
    LONG status = ReadRegistryValue(root, view, keyPath, name, nullptr, nullptr, size);
    if (status != ERROR_SUCCESS)
        return status;  // no key: no value either (ERROR_FILE_NOT_FOUND)
    // The value may vanish after the look above; the deletion then returns ERROR_FILE_NOT_FOUND
    // itself.
    if (const UniqueKey key = OpenKey(root, keyPath, KEY_SET_VALUE | view, status))
        status = ::RegDeleteValueW(key.get(), name);
    return status;
}

INT_PTR Win32Services::ShellOpen(const std::wstring& target)
{
    // The HINSTANCE returned is no module but a number, so it is cast to be compared with 32.
    return reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOW));
}

UINT Win32Services::StartProcess(const std::wstring& program, const std::wstring& commandLine)
{
    // CreateProcessW may write into its command line, so it gets a copy.
    std::wstring buffer = commandLine;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag wShowWindow is ignored.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    // The program is named apart from the command line, so a space in its path cannot split it. No
    // handles are inherited; environment and current folder are this program's own.
    if (!::CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        // The answers WinExec would give, which the callers report.
        switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND: return 2;
        case ERROR_PATH_NOT_FOUND: return 3;
        case ERROR_BAD_FORMAT:
        case ERROR_BAD_EXE_FORMAT: return 11;
        // Among these is ERROR_ELEVATION_REQUIRED, the error for a program that must run elevated.
        default: return 0;
        }
    }
    // Both handles are the caller's to close. Closing them does not end the new process, which
    // nothing here waits for.
    UniqueKernelHandle processHandle(process.hProcess);
    UniqueKernelHandle threadHandle(process.hThread);
    // The smallest answer that is above 32.
    return 33;
}

int Win32Services::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

void Win32Services::Beep(UINT type)
{
    ::MessageBeep(type);
}

HANDLE Win32Services::CreatePowerRequest(const wchar_t* reason)
{
    REASON_CONTEXT context{};
    context.Version = POWER_REQUEST_CONTEXT_VERSION;
    context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
    // The structure's member is not const, hence the cast.
    context.Reason.SimpleReasonString = const_cast<wchar_t*>(reason);
    const HANDLE request = ::PowerCreateRequest(&context);
    // PowerCreateRequest reports failure as INVALID_HANDLE_VALUE, while callers of this method
    // test for null. A new request keeps nothing awake until SetPowerRequest is called on it.
    return request == INVALID_HANDLE_VALUE ? nullptr : request;
}

BOOL Win32Services::SetPowerRequest(HANDLE request, POWER_REQUEST_TYPE type)
{
    // Windows counts the sets of a type on each request, so every successful set needs its own
    // clear.
    return ::PowerSetRequest(request, type);
}

BOOL Win32Services::ClearPowerRequest(HANDLE request, POWER_REQUEST_TYPE type)
{
    return ::PowerClearRequest(request, type);
}

EXECUTION_STATE Win32Services::SetExecutionState(EXECUTION_STATE state)
{
    // The state belongs to the calling thread: it must be cleared from the same thread and ends
    // with it.
    return ::SetThreadExecutionState(state);
}

void Win32Services::ClosePowerRequest(HANDLE request)
{
    ::CloseHandle(request);
}

HPOWERNOTIFY Win32Services::RegisterPowerSettingNotification(HWND window, const GUID& setting)
{
    // The last argument says that the recipient is a window and not a service.
    return ::RegisterPowerSettingNotification(window, &setting, DEVICE_NOTIFY_WINDOW_HANDLE);
}

BOOL Win32Services::UnregisterPowerNotification(HPOWERNOTIFY registration)
{
    return ::UnregisterPowerSettingNotification(registration);
}

// Windows 7 has neither, and must still start; the headers declare them only
// for Windows 8.
HPOWERNOTIFY Win32Services::RegisterSuspendResume(HWND window)
{
    // The type is written out, as there is no declaration for decltype to use. WINAPI is part of
    // it: with another calling convention a 32-bit build would corrupt its stack.
    const auto registration =
        LoadedFunction<HPOWERNOTIFY WINAPI(HANDLE, DWORD)>(L"user32.dll", "RegisterSuspendResumeNotification");
    return registration ? registration(window, DEVICE_NOTIFY_WINDOW_HANDLE) : nullptr;
}

BOOL Win32Services::UnregisterSuspendResume(HPOWERNOTIFY registration)
{
    const auto removal =
        LoadedFunction<BOOL WINAPI(HPOWERNOTIFY)>(L"user32.dll", "UnregisterSuspendResumeNotification");
    return removal && removal(registration);
}

BOOL Win32Services::RegisterSessionNotification(HWND window)
{
    // The library stays loaded in m_wtsapi, so the later removal finds its function there without
    // loading it again.
    const auto registration =
        m_wtsapi.Find<decltype(::WTSRegisterSessionNotification)>("WTSRegisterSessionNotification");
    return registration && registration(window, NOTIFY_FOR_THIS_SESSION);
}

BOOL Win32Services::UnregisterSessionNotification(HWND window)
{
    const auto removal =
        m_wtsapi.Find<decltype(::WTSUnRegisterSessionNotification)>("WTSUnRegisterSessionNotification");
    return removal && removal(window);
}

bool Win32Services::IsWindows8OrLater()
{
    // Windows 8 is version 6.2. The major number decides first and the minor one counts only when
    // the majors are equal: 6.1 fails, 6.3 passes, and so does 10.0 although its minor number is
    // below 2.
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = 6;
    wanted.dwMinorVersion = 2;
    const ULONGLONG condition =
        ::VerSetConditionMask(::VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), VER_MINORVERSION,
                              VER_GREATER_EQUAL);
    return ::VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, condition) != FALSE;
}

bool Win32Services::IsModernStandby()
{
    const auto capabilitiesOf = m_powrprof.Find<decltype(::GetPwrCapabilities)>("GetPwrCapabilities");
    SYSTEM_POWER_CAPABILITIES capabilities{};
    // A missing function or a failed call counts as no Modern Standby.
    if (!capabilitiesOf || !capabilitiesOf(&capabilities))
        return false;
    // AoAc, which MinGW's header still counts as spare: after Hiberboot and WakeAlarmPresent.
    const BOOLEAN& alwaysOnAlwaysConnected = capabilities.spare2[2];
    return alwaysOnAlwaysConnected != 0;
}

DWORD Win32Services::GetActivePowerScheme(GUID** scheme)
{
    const auto active = m_powrprof.Find<decltype(::PowerGetActiveScheme)>("PowerGetActiveScheme");
    // Windows allocates the GUID on success. When the function is missing, *scheme is left
    // untouched, so the caller must look at the result before using or freeing it.
    return active ? active(nullptr, scheme) : MissingCallError();
}

DWORD Win32Services::ReadPowerValue(const GUID* scheme, const GUID* setting, bool ac, DWORD* value)
{
    // The AC and DC functions have the same signature, so one declared type serves for both names.
    const auto read =
        m_powrprof.Find<decltype(::PowerReadACValueIndex)>(ac ? "PowerReadACValueIndex" : "PowerReadDCValueIndex");
    return read ? read(nullptr, scheme, &GUID_VIDEO_SUBGROUP, setting, value) : MissingCallError();
}

DWORD Win32Services::WritePowerValue(const GUID* scheme, const GUID* setting, bool ac, DWORD value)
{
    // The value is only stored in the scheme; SetActivePowerScheme must follow for it to take
    // effect, even when that scheme is already the active one.
    const auto write =
        m_powrprof.Find<decltype(::PowerWriteACValueIndex)>(ac ? "PowerWriteACValueIndex" : "PowerWriteDCValueIndex");
    return write ? write(nullptr, scheme, &GUID_VIDEO_SUBGROUP, setting, value) : MissingCallError();
}

DWORD Win32Services::SetActivePowerScheme(const GUID* scheme)
{
    const auto activate = m_powrprof.Find<decltype(::PowerSetActiveScheme)>("PowerSetActiveScheme");
    return activate ? activate(nullptr, scheme) : MissingCallError();
}

HANDLE Win32Services::TakeMutex(const wchar_t* name, DWORD& error)
{
    // Owned by the one that makes it, and there only while a holder keeps it
    // open: no one waits on it, so finding it made already means it is held.
    UniqueKernelHandle mutex(::CreateMutexW(nullptr, TRUE, name));
    // Read before anything else can change it. When the mutex exists already, CreateMutexW still
    // returns a handle; mutex closes that one on return, as keeping it open would keep the name
    // alive after its real holder is gone.
    error = ::GetLastError();
    return error == ERROR_SUCCESS ? mutex.release() : nullptr;
}

// Closing the last handle destroys the named mutex, so the next TakeMutex creates it anew and
// succeeds.
void Win32Services::GiveBackMutex(HANDLE mutex)
{
    ::CloseHandle(mutex);
}

bool Win32Services::IsRemoteSession()
{
    return ::GetSystemMetrics(SM_REMOTESESSION) != 0;
}

bool Win32Services::IsConsoleSession()
{
    DWORD own = 0;
    // While no session is attached to the console, the answer is 0xFFFFFFFF, which matches no
    // session of a process. The function is in kernel32, so m_wtsapi is not needed.
    return ::ProcessIdToSessionId(::GetCurrentProcessId(), &own) && ::WTSGetActiveConsoleSessionId() == own;
}

ULONGLONG Win32Services::TickCount()
{
    // 64 bits do not wrap in practice, whereas LastInputTick's 32 bits start over after about 49.7
    // days: compare the two only by their low 32 bits.
    return ::GetTickCount64();
}

namespace {
// Mouse and keyboard, on the generic desktop page, both asked for or both removed.
BOOL RegisterMouseAndKeyboard(DWORD flags, HWND window)
{
    // Usage 2 of page 1 is the mouse, usage 6 the keyboard.
    const RAWINPUTDEVICE devices[2] = {{1, 2, flags, window}, {1, 6, flags, window}};
    return ::RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE));
}

void AppendAscii(std::wstring& line, const char* text)
{
    // Widening each char by itself is right only for ASCII, codes up to 127.
    while (*text)
        line += static_cast<wchar_t>(*text++);
}
}  // namespace

BOOL Win32Services::RegisterRawInput(HWND window)
{
    // RIDEV_INPUTSINK is what brings events while another program is in front, and it requires a
    // window to send them to.
    return RegisterMouseAndKeyboard(RIDEV_INPUTSINK, window);
}

BOOL Win32Services::UnregisterRawInput()
{
    // RIDEV_REMOVE requires a null window. It ends raw mouse and keyboard input for the whole
    // process, whichever window had registered.
    return RegisterMouseAndKeyboard(RIDEV_REMOVE, nullptr);
}

bool Win32Services::ReadRawInput(LPARAM handle, RawInputEvent& event)
{
    // Large enough for a mouse or a keyboard event; anything larger is neither.
    RAWINPUT input;
    // In: the room in input. An event that does not fit makes the call return -1, and event then
    // stays as it was.
    UINT size = sizeof input;
    if (::GetRawInputData(reinterpret_cast<HRAWINPUT>(handle), RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) ==
        static_cast<UINT>(-1))
        return false;
    event = {};
    // This is the time of the message the thread retrieved last, so ReadRawInput must be called
    // while its WM_INPUT is being handled.
    event.time = static_cast<DWORD>(::GetMessageTime());
    // The reset above already left kind at Keyboard and the mouse fields at zero, so nothing is
    // left to fill in.
    if (input.header.dwType == RIM_TYPEKEYBOARD)
        return true;
    // A small event of another device can fit the buffer, so the type is tested too. By now event
    // has been reset.
    if (input.header.dwType != RIM_TYPEMOUSE)
        return false;
    event.kind = RawInputEvent::Kind::Mouse;
    event.buttonFlags = input.data.mouse.usButtonFlags;
    event.absolute = (input.data.mouse.usFlags & MOUSE_MOVE_ABSOLUTE) != 0;
    // For an absolute event these are normalized coordinates from 0 to 65535, not pixels.
    event.dx = input.data.mouse.lLastX;
    event.dy = input.data.mouse.lLastY;
    return true;
}

DWORD Win32Services::LastInputTick()
{
    // The structure's size must be filled in, or the call fails.
    LASTINPUTINFO info{sizeof info, 0};
    return ::GetLastInputInfo(&info) ? info.dwTime : 0;
}

bool Win32Services::ReadScreenSaver(ScreenSaverSettings& settings)
{
    // The && stops at the first failure, so GetLastError still belongs to that call. Windows
    // writes four bytes through each pointer, which is why the fields are BOOL and int and not
    // bool.
    return ::SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &settings.active, 0) &&
           ::SystemParametersInfoW(SPI_GETSCREENSAVESECURE, 0, &settings.secure, 0) &&
           ::SystemParametersInfoW(SPI_GETSCREENSAVETIMEOUT, 0, &settings.timeoutSecs, 0);
}

UINT Win32Services::SystemDpi()
{
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    // 96 is Windows' DPI at 100 % scaling. The answer is never 0, so it can serve as a divisor.
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

namespace {
// Carries MonitorRects' arguments through EnumDisplayMonitors to AddMonitor. The arrays are the
// caller's; count is both the number filled and the next free index, and never passes capacity.
struct MonitorList {
    RECT* rects;
    MonitorName* names;
    UINT capacity;
    UINT count;
};

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT area, LPARAM list)
{
    auto& monitors = *reinterpret_cast<MonitorList*>(list);
    // FALSE ends the enumeration: with a capacity of 2 and three monitors, the third call stops
    // here and count stays 2. A capacity of 0 writes nothing.
    if (monitors.count == monitors.capacity)
        return FALSE;
    if (monitors.names) {
        MONITORINFOEXW info{};
        // The size of the larger structure tells GetMonitorInfoW to fill in szDevice as well.
        info.cbSize = sizeof info;
        MonitorName& name = monitors.names[monitors.count];
        // If the query fails, the monitor keeps an empty name and its rectangle is still counted.
        name.device[0] = L'\0';
        // Both CCHDEVICENAME long: the copy ends with the name's own NUL.
        static_assert(sizeof name.device == sizeof info.szDevice);
        if (::GetMonitorInfoW(monitor, &info))
            std::copy(std::begin(info.szDevice), std::end(info.szDevice), name.device);
    }
    // count moves on only here, so a name and its rectangle share one index. Coordinates may be
    // negative, as for a monitor left of the primary one.
    monitors.rects[monitors.count++] = *area;
    return TRUE;
}
}  // namespace

UINT Win32Services::MonitorRects(RECT* rects, UINT capacity, MonitorName* names)
{
    MonitorList list{rects, names, capacity, 0};
    ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&list));
    // Holds what was really stored, so an enumeration that stopped early needs no case of its own.
    return list.count;
}

HWND Win32Services::CreateCoverWindow(const wchar_t* className, HINSTANCE instance, const RECT& area)
{
    // Windows takes a width and a height, not edges: left 1920 and right 3840 give 1920. Without
    // WS_VISIBLE the window stays hidden until PutOnTop shows it.
    const HWND window = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, className, nullptr,
                                          WS_POPUP, area.left, area.top, area.right - area.left,
                                          area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    // Sharing and recording show the desktop; before Windows 10 2004 this fails,
    // and the cover is captured as it is seen.
    if (window)
        ::SetWindowDisplayAffinity(window, WDA_EXCLUDEFROMCAPTURE);
    return window;
}

// The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE. Calling it again lifts the window
// above topmost windows that have come over it since.
void Win32Services::PutOnTop(HWND window)
{
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void Win32Services::TraceNote(const char* text)
{
    // The line is put together first and sent in one call, so output from elsewhere cannot land in
    // its middle.
    std::wstring line = L"Quelmo: ";
    AppendAscii(line, text);
    line += L'\n';
    ::OutputDebugStringW(line.c_str());
}

void Win32Services::TraceFailure(const char* call, DWORD error)
{
    std::wstring line = L"Quelmo: ";
    AppendAscii(line, call);
    line += L" failed, error ";
    // Unsigned: an HRESULT such as E_FAIL reads as the number it is.
    wchar_t digits[10];
    int count = 0;
    // Digits come lowest first and are added from the back: 183 is stored as 3, 8, 1. Testing at
    // the end writes one digit for 0, and ten places hold the largest DWORD, 4294967295.
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + error % 10);
        error /= 10;
    } while (error != 0);
    while (count > 0)
        line += digits[--count];
    line += L'\n';
    ::OutputDebugStringW(line.c_str());
}
