#pragma once
// Drives the real Quelmo.exe from outside, as Windows and a person would, and
// looks only at what they could see: windows, control texts, the registry,
// hot-key ownership, process exit.

#include "platform/Handles.h"
#include "tests/common/TestRegistry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// False when the file is no Windows program for x86 or x86_64.
bool SetQuelmoExePath(const char* path);
// The program under test, as a Windows path.
const std::wstring& QuelmoExePath();
// The registry view the program under test writes HKLM\Software in: an elevated
// 32-bit program writes to the 32-bit one (Wow6432Node). HKCU's keys used here are shared.
REGSAM QuelmoRegistryView();
// A DLL of the tests' own, built for both programs as NAME-x64.dll and
// NAME-x86.dll beside this test program: the path of the one for the program
// under test; empty when this program's own path cannot be had.
std::wstring TestDllPath(const wchar_t* name);

inline constexpr wchar_t kMainWindowTitle[] = L"Tovrin一键关闭显示器";
inline constexpr UINT kTrayNotify = WM_USER + 1;
inline constexpr int kCheckLock = 1000;
inline constexpr int kCheckRun = 1002;
inline constexpr int kComboHot = 1008;
inline constexpr int kEditSpin = 1013;
inline constexpr WORD kMonitorOffCommand = 32772;
inline constexpr WORD kTraySettingsCommand = 32774;
inline constexpr WORD kTrayExitCommand = 32776;
inline constexpr DWORD kPatienceMs = 10000;

// Waits, for a negative check: what must not happen has had its time.
void Pause(unsigned milliseconds);
// Polls until the condition holds; false when it still does not after the timeout.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kPatienceMs);

// ---- registry ----
inline constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where a start-with-Windows entry may be: both views of HKLM, and HKCU.
struct RunPlace {
    HKEY root;
    REGSAM view;
};
inline const RunPlace kRunPlaces[] = {
    {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY}, {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}, {HKEY_CURRENT_USER, 0}};
// Where Windows keeps the Startup apps switch of each of those entries: all in
// the 64-bit view, the machine key's 32-bit view's under "Run32".
inline constexpr wchar_t kStartupApprovedKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
inline constexpr wchar_t kStartupApprovedKey32[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run32";
inline const wchar_t* StartupRecordKey(const RunPlace& place)
{
    return place.view == KEY_WOW64_32KEY ? kStartupApprovedKey32 : kStartupApprovedKey;
}
// The entries and their switches.
void DeleteRunEntries();

// ---- windows of another process ----
DWORD WindowProcessId(HWND window);
// The text a control answers WM_GETTEXT with (bounded).
std::wstring ControlText(HWND window);
HWND FocusOfThread(HWND windowOfThread);
// A visible top-level window of the class that the process owns, other than `except`.
HWND FindProcessWindow(DWORD processId, const wchar_t* className, HWND except = nullptr);
// Whether the process's popup menu is open and takes the keyboard: the menu is
// shown, its thread is in front, and it tracks the menu. Keys sent before that
// may reach another program or be lost.
bool MenuTakesKeys(DWORD processId);
// Makes the window paint itself again and waits until it has; false when it never did.
bool Repainted(HWND window);
// The round trip of WM_NULL, in ms; -1 when no answer came at all.
long long ProbeMs(HWND window, UINT timeoutMs = 30000);
// Probes the window until one round trip has taken enoughMs (or the timeout passes)
// and returns the longest round trip seen.
long long LongestStallMs(HWND window, long long enoughMs, DWORD timeoutMs = kPatienceMs);

// ---- what the program asks of Windows ----
// The display-off command and the lock have no visible effect under Wine, nor
// has the program's debug output, so the tests read the calls themselves from
// Wine's relay trace. The test command sends the Windows programs' Unix stderr,
// where Wine writes the trace, to the file that QUELMO_CALL_TRACE names.

// Traces those calls in every program this process starts from now on;
// false when there is no trace file to read them from.
bool EnableCallTrace();

struct TracedCall {
    // WindowMessage: a message handed to a window procedure of the program.
    // CaptureExclusion: SetWindowDisplayAffinity with WDA_EXCLUDEFROMCAPTURE, window set.
    // DllSearch: SetDefaultDllDirectories.
    enum class Kind {
        MonitorOff,
        Lock,
        DebugText,
        Power,
        WindowMessage,
        SessionRegistration,
        RawInputRegistration,
        CaptureExclusion,
        DllSearch
    };
    Kind kind;
    DWORD processId;
    ULONGLONG tickMs;  // Wine's tick count, the clock GetTickCount64 reads
    // Of DebugText, escaped as the trace writes it ("\\n" for a new line); of Power,
    // the function, with the state for SetThreadExecutionState ("SetThreadExecutionState 80000001");
    // of WindowMessage, the message's name, such as "WM_NCPAINT"; of DllSearch, the flags in hex.
    std::string text;
    ULONGLONG window = 0;  // of WindowMessage
};

// The calls traced from its making on.
class CallTrace {
public:
    CallTrace();
    CallTrace(const CallTrace&) = delete;
    CallTrace& operator=(const CallTrace&) = delete;

    // The process's calls so far, in order.
    std::vector<TracedCall> Of(DWORD processId);
    std::vector<ULONGLONG> MonitorOffTicks(DWORD processId) { return Ticks(processId, TracedCall::Kind::MonitorOff); }
    std::vector<ULONGLONG> LockTicks(DWORD processId) { return Ticks(processId, TracedCall::Kind::Lock); }
    std::vector<ULONGLONG> SessionRegistrationTicks(DWORD processId)
    {
        return Ticks(processId, TracedCall::Kind::SessionRegistration);
    }
    // Its raw input registrations and removals, both one call.
    std::vector<ULONGLONG> RawInputRegistrationTicks(DWORD processId)
    {
        return Ticks(processId, TracedCall::Kind::RawInputRegistration);
    }
    // The windows it asked Windows to leave out of screen captures, in order.
    std::vector<ULONGLONG> CaptureExclusions(DWORD processId);
    // What the process wrote to the debug output, a line a call.
    std::vector<std::string> DebugLines(DWORD processId);
    // The names of the messages the window got, in order.
    std::vector<std::string> MessagesTo(DWORD processId, HWND window);
    // The power requests and execution states it asked for.
    std::vector<TracedCall> PowerCalls(DWORD processId);
    // Waits until the process has sent `count` display-off commands; their ticks.
    std::vector<ULONGLONG> WaitForMonitorOff(DWORD processId, size_t count, DWORD timeoutMs = kPatienceMs);

private:
    void ReadNew();
    std::vector<ULONGLONG> Ticks(DWORD processId, TracedCall::Kind kind);

    UniqueKernelHandle m_file;
    LONGLONG m_offset = 0;
    std::string m_partialLine;
    std::vector<TracedCall> m_calls;
};

// The tick slack of the trace: its times are printed from a coarser clock.
inline constexpr ULONGLONG kTraceSlackMs = 20;

// A file of packaging/, the folder QUELMO_PACKAGING_DIR names, as a Windows path.
std::wstring PackagingFile(const char* name);
// Regedit's own import of a .reg file of packaging/, as a double click does it
// (silently here); use with ASSERT_NO_FATAL_FAILURE.
void ImportRegFile(const char* name);

// ---- input and hot keys ----
// 0 when this process could take ALT plus the key (it is released at once), else GetLastError.
DWORD AltHotKeyError(UINT virtualKey);
// ALT down, the key down, the key up, ALT up, through the system's input queue.
void PressAltWith(WORD virtualKey);
void PressKey(WORD virtualKey);
// One key down or up.
void SendKey(WORD virtualKey, bool up);
// The pointer moved by dx, dy pixels (beyond 6 the system accelerates it).
void NudgePointer(int dx, int dy);
// The pointer moved to the screen's point, wherever it was.
void MovePointerTo(int x, int y);
// A press and release of the left button where the pointer is.
void ClickPointer();
// The left button pressed (down) or let go where the pointer is.
void PressPointer(bool down);
// Wine hands raw input on only while some window is in front, which on Windows
// the desktop always is: a click on it, before anything watches the input.
void ClickTheDesktop();

// ALT plus the key held by this test's thread, as another program would hold it,
// until Release or the end of the object.
class HeldAltHotKey {
public:
    explicit HeldAltHotKey(UINT virtualKey);
    ~HeldAltHotKey() { Release(); }
    HeldAltHotKey(const HeldAltHotKey&) = delete;
    HeldAltHotKey& operator=(const HeldAltHotKey&) = delete;

    bool Held() const { return m_held; }
    void Release();
    // Whether its WM_HOTKEY reached this thread within the time.
    bool Received(DWORD timeoutMs = kPatienceMs) const;

private:
    static constexpr int kId = 0x7E57;
    bool m_held = false;
};

// ---- the program ----
class QuelmoProcess {
public:
    QuelmoProcess(const std::wstring& exePath, const std::wstring& arguments);
    ~QuelmoProcess();
    QuelmoProcess(const QuelmoProcess&) = delete;
    QuelmoProcess& operator=(const QuelmoProcess&) = delete;

    bool Started() const { return static_cast<bool>(m_process); }
    // Why it did not start.
    DWORD StartError() const { return m_startError; }
    DWORD Id() const { return m_id; }
    bool Exited(DWORD timeoutMs = 0) const;
    // What it ended with: STILL_ACTIVE while it runs.
    DWORD ExitCode() const;
    // Its main window, polled for.
    HWND FindMainWindow(DWORD timeoutMs = kPatienceMs) const;
    // Copies the bytes into the program's memory, where they stay until it ends,
    // as Windows places the data a message points to; their address there, 0 on failure.
    ULONG_PTR CopyInto(const void* data, SIZE_T size) const;
    // The way the tray's exit ends it; forced only when that does not work.
    void End();
    // Ended at once, as a crash or Task Manager ends it: nothing of its own runs.
    void Kill();

private:
    UniqueKernelHandle m_process;
    DWORD m_id = 0;
    DWORD m_startError = ERROR_SUCCESS;
};

// A clean profile, and the program ended and its start-with-Windows entries gone afterwards.
class QuelmoE2eTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program and finds its main window; use with ASSERT_NO_FATAL_FAILURE.
    void Start(const std::wstring& arguments = L"", const std::wstring& exePath = QuelmoExePath());
    // Stores a value in the program's profile section, when there is one to store.
    static void StoreSetting(const wchar_t* name, const std::optional<DWORD>& value);
    static void StoreSetting(const wchar_t* name, const std::optional<std::wstring>& text);
    HWND Item(int id) const { return ::GetDlgItem(window, id); }
    bool Visible() const { return ::IsWindowVisible(window) != FALSE; }
    void PostTray(UINT mouseMessage) { ::PostMessageW(window, kTrayNotify, 0, mouseMessage); }
    void PostCommand(WORD id) { ::PostMessageW(window, WM_COMMAND, id, 0); }

    // The display-off commands of the program under test so far: their ticks.
    std::vector<ULONGLONG> MonitorOffTicks() { return calls.MonitorOffTicks(program->Id()); }

    CallTrace calls;
    std::optional<QuelmoProcess> program;
    HWND window = nullptr;
};

// The settings form, filled in and saved the way a person does it.
class QuelmoFormTest : public QuelmoE2eTest {
protected:
    bool Checked(int id) const { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void SetCheck(int id, bool checked)
    {
        ::SendMessageW(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void Tick(int id) { SetCheck(id, true); }
    void Choose(const wchar_t* hotKey);
    void Type(const wchar_t* text) { ::SendMessageW(Item(kEditSpin), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
    // Posted: a message box may keep the click's handling open.
    void PressSave() { ::PostMessageW(Item(IDOK), BM_CLICK, 0, 0); }
    HWND MessageBoxWindow() const { return FindProcessWindow(program->Id(), L"#32770", window); }
    std::optional<DWORD> StoredDword(const wchar_t* name) const
    {
        return ReadDword(HKEY_CURRENT_USER, ProfileKey(L"Quelmo"), name);
    }
};
