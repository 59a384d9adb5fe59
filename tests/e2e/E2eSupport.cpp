/*
 * Drives a separately running program through Win32 and watches it from outside: starting and
 * ending it, finding its windows, injecting input, and reading its calls out of Wine's relay
 * trace. SetQuelmoExePath comes first, since the registry view it takes from the PE header also
 * picks the test DLL. EnableCallTrace must run before a CallTrace is made and before the traced
 * program starts, because it sets the path the constructor opens and the environment the child
 * inherits. CallTrace then reads what the file has gained at each query, turns whole lines into
 * records and filters them by process. The fixture joins these for each test: clean registry,
 * start, wait for a window that answers, end.
 */
#include "E2eSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::wstring g_exePath;
REGSAM g_registryView = KEY_WOW64_64KEY;

// The steady clock keeps a change of the system time from stretching or cutting a timeout.
long long ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// A path as this program gets it from Linux (ctest, the environment), as a Windows
// path: Wine shows the Linux root as drive Z.
std::wstring WindowsPath(const char* path)
{
    // With -1 as the length the count includes the terminating null: "/a" gives 3.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    // One zeroed element remains even when no length came back, so the buffer starts out as a
    // terminated string.
    std::vector<wchar_t> wide(length > 0 ? static_cast<size_t>(length) : 1);
    ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), static_cast<int>(wide.size()));
    std::wstring windowsPath = wide.data();
    // Only an absolute Linux path is rewritten: "/tmp/a.exe" becomes "Z:\tmp\a.exe". A path such
    // as "C:\a.exe" or "packaging/x.reg" passes unchanged, slashes included.
    if (!windowsPath.empty() && windowsPath[0] == L'/') {
        for (wchar_t& c : windowsPath)
            if (c == L'/')
                c = L'\\';
        windowsPath.insert(0, L"Z:");
    }
    return windowsPath;
}

INPUT KeyInput(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// The machine field of the file's PE header; 0 when it is no PE file.
WORD PeMachine(const std::wstring& path)
{
    const UniqueKernelHandle file = OwnFileHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return 0;
    // Each read names its own offset, and a short read counts as a failure, so a truncated file
    // gives 0 instead of a half-filled header.
    const auto readAt = [&](LONG offset, void* data, DWORD size) {
        DWORD read = 0;
        return ::SetFilePointer(file.get(), offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
               ::ReadFile(file.get(), data, size, &read, nullptr) && read == size;
    };
    IMAGE_DOS_HEADER dos{};
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    // The order matters: e_lfanew is used only once the DOS magic has matched. With e_lfanew 0x80
    // the signature is read at 0x80 and the file header right behind it, at 0x84.
    if (!readAt(0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0 ||
        !readAt(dos.e_lfanew, &signature, sizeof signature) || signature != IMAGE_NT_SIGNATURE ||
        !readAt(dos.e_lfanew + static_cast<LONG>(sizeof signature), &header, sizeof header))
        return 0;
    return header.Machine;
}

}  // namespace

bool SetQuelmoExePath(const char* path)
{
    g_exePath = WindowsPath(path);
    switch (PeMachine(g_exePath)) {
    case IMAGE_FILE_MACHINE_I386:
        g_registryView = KEY_WOW64_32KEY;
        return true;
    case IMAGE_FILE_MACHINE_AMD64:
        g_registryView = KEY_WOW64_64KEY;
        return true;
    // Also reached for a file that could not be opened or read. The stored path has been replaced
    // by then, but the registry view keeps its earlier value.
    default:
        return false;
    }
}

const std::wstring& QuelmoExePath()
{
    return g_exePath;
}

REGSAM QuelmoRegistryView()
{
    return g_registryView;
}

std::wstring TestDllPath(const wchar_t* name)
{
    wchar_t self[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A length equal to the buffer size means that the path was cut off, so it counts as no path.
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::wstring path(self, length);
    // Keeps the last backslash: "Z:\b\e2e.exe" becomes "Z:\b\", and the name "hook" for a 32-bit
    // program then gives "Z:\b\hook-x86.dll". Without a backslash npos + 1 wraps to 0 and the
    // whole path goes, which leaves the bare file name.
    path.erase(path.find_last_of(L'\\') + 1);
    return path + name + (g_registryView == KEY_WOW64_32KEY ? L"-x86.dll" : L"-x64.dll");
}

void Pause(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Tested before any sleep, so a condition that already holds costs no delay and a timeout
        // of 0 still gets a look.
        if (condition())
            return true;
        // One last try after the deadline, because the condition may have come true while this
        // thread slept or was held up. A condition with side effects must bear being called again
        // after it returned false.
        if (ElapsedMs(start) > timeoutMs)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// ---- registry ----

void DeleteRunEntries()
{
    // Goes through all places whatever the width of the program under test, so entries left by a
    // test of the other build go too.
    for (const RunPlace& place : kRunPlaces) {
        DeleteValue(place.root, kRunKey, L"Quelmo", place.view);
        DeleteValue(place.root, StartupRecordKey(place), L"Quelmo", KEY_WOW64_64KEY);
    }
}

// ---- windows ----

DWORD WindowProcessId(HWND window)
{
    // Stays 0 for a window that has gone since it was found, so callers that compare the id simply
    // see no match.
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    return processId;
}

std::wstring ControlText(HWND window)
{
    wchar_t buffer[512] = {};
    DWORD_PTR copied = 0;
    // A plain SendMessage would hang the test together with a hung program. The size is in
    // characters, not bytes, and the failure text keeps "no answer" apart from an empty control.
    if (!::SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                               SMTO_BLOCK, kPatienceMs, &copied))
        return L"<no answer>";
    // The control belongs to another process, so the end is forced here: a longer text comes back
    // as its first 511 characters at most.
    buffer[std::size(buffer) - 1] = L'\0';
    return buffer;
}

HWND FocusOfThread(HWND windowOfThread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // GetFocus would see only the calling thread's own input state, so the other thread's is asked
    // for; cbSize must be set first or the call fails.
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(windowOfThread, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

HWND FindProcessWindow(DWORD processId, const wchar_t* className, HWND except)
{
    // Each search goes on behind the last find, through the top-level windows in Z order, so the
    // uppermost match is returned.
    for (HWND found = ::FindWindowExW(nullptr, nullptr, className, nullptr); found;
         found = ::FindWindowExW(nullptr, found, className, nullptr)) {
        if (found != except && WindowProcessId(found) == processId && ::IsWindowVisible(found))
            return found;
    }
    return nullptr;
}

bool MenuTakesKeys(DWORD processId)
{
    // "#32768" is the system's window class for popup menus.
    if (!FindProcessWindow(processId, L"#32768"))
        return false;
    const HWND front = ::GetForegroundWindow();
    // The menu can be visible while another program still has the keyboard, so the owner of the
    // front window is checked separately.
    if (!front || WindowProcessId(front) != processId)
        return false;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(front, nullptr), &info) &&
           (info.flags & GUI_INMENUMODE) != 0;
}

bool Repainted(HWND window)
{
    ::InvalidateRect(window, nullptr, TRUE);
    // The update region is emptied when the window takes up the paint, so no region left means
    // that the painting has started.
    if (!WaitUntil([&] { return ::GetUpdateRect(window, nullptr, FALSE) == FALSE; }))
        return false;
    // The paint has begun; this answer comes once it is over.
    return ProbeMs(window) >= 0;
}

long long ProbeMs(HWND window, UINT timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    DWORD_PTR result = 0;
    // WM_NULL does no work itself, so the round trip measures how long the window's thread took to
    // get round to answering. An answer within the same millisecond is 0, which is why a missing
    // one has to be negative.
    if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, timeoutMs, &result))
        return -1;
    return ElapsedMs(start);
}

long long LongestStallMs(HWND window, long long enoughMs, DWORD timeoutMs)
{
    // A probe may slip in before the posted work starts; the stall shows in a later one.
    const auto start = std::chrono::steady_clock::now();
    long long longest = 0;
    // Stops at the first stall that is long enough: with enoughMs 300 and probes of 0, 2 and 450
    // the result is 450. The timeout decides only whether another probe starts; one under way may
    // run up to ProbeMs's own limit beyond it.
    while (longest < enoughMs && ElapsedMs(start) < timeoutMs) {
        const long long probe = ProbeMs(window);
        // A window that does not answer makes the whole result -1, even after longer stalls were
        // seen.
        if (probe < 0)
            return -1;
        longest = std::max(longest, probe);
    }
    return longest;
}

// ---- what the program asks of Windows ----

namespace {

// Read once, when a CallTrace is made; changing it later does not move an existing one.
std::wstring g_tracePath;

// The call of a traced function: its kind, and the text of a debug line.
bool ParseTracedFunction(std::string_view call, TracedCall& traced)
{
    // The function without its module, whose name the trace spells either way.
    const size_t dot = call.find('.');
    if (dot == std::string_view::npos)
        return false;
    call.remove_prefix(dot + 1);
    // rfind with position 0 is a starts-with test. The names include the opening parenthesis, so a
    // longer function name with the same beginning does not match; "Power" goes without it to
    // cover a family of functions.
    if (call.rfind("LockWorkStation(", 0) == 0) {
        traced.kind = TracedCall::Kind::Lock;
    } else if (call.rfind("WTSRegisterSessionNotification(", 0) == 0) {
        traced.kind = TracedCall::Kind::SessionRegistration;
    } else if (call.rfind("RegisterRawInputDevices(", 0) == 0) {
        traced.kind = TracedCall::Kind::RawInputRegistration;
    } else if (call.rfind("SetDefaultDllDirectories(", 0) == 0) {
        traced.kind = TracedCall::Kind::DllSearch;
        // 25 is the length of "SetDefaultDllDirectories(", so "(00000800) ret=..." leaves
        // "00000800".
        traced.text = std::string(call.substr(25, call.find(')') - 25));
    } else if (call.rfind("SetWindowDisplayAffinity(", 0) == 0) {
        // (window,affinity)
        char* end = nullptr;
        // strtoull needs a terminated string, which a view into the line is not, hence the copy.
        const std::string arguments(call.substr(25));
        traced.window = std::strtoull(arguments.c_str(), &end, 16);
        // Parsing the window stops at the comma, and the affinity follows it. "00020032,00000011"
        // is recorded for window 0x20032; a call that sets another affinity yields no record.
        if (*end != ',' || std::strtoul(end + 1, nullptr, 16) != WDA_EXCLUDEFROMCAPTURE)
            return false;
        traced.kind = TracedCall::Kind::CaptureExclusion;
    } else if (call.rfind("OutputDebugStringW(", 0) == 0) {
        // (address L"text") with the text escaped as the trace writes it.
        const size_t open = call.find("L\"");
        // Searched from the back, since the text itself may contain a quote followed by a
        // parenthesis.
        const size_t close = call.rfind("\")");
        // The last test keeps the length below from wrapping. For an empty text, L"", close is
        // open + 2 and the length 0; for a lone L") close is open + 1 and the line is refused.
        if (open == std::string_view::npos || close == std::string_view::npos || close < open + 2)
            return false;
        traced.kind = TracedCall::Kind::DebugText;
        traced.text = std::string(call.substr(open + 2, close - open - 2));
    } else if (call.rfind("Power", 0) == 0 || call.rfind("SetThreadExecutionState(", 0) == 0) {
        traced.kind = TracedCall::Kind::Power;
        const size_t open = call.find('(');
        traced.text = std::string(call.substr(0, open));
        if (traced.text == "SetThreadExecutionState") {
            char state[16] = {};
            // The conversion stops at the closing parenthesis and the padding fixes the width, so
            // an argument of 1 always reads " 00000001" for the tests to compare.
            std::snprintf(state, sizeof state, " %08llx",
                          std::strtoull(std::string(call.substr(open + 1)).c_str(), nullptr, 16));
            traced.text += state;
        }
    } else if (call.rfind("SendMessageW(", 0) == 0) {
        // The message, wParam and lParam: WM_SYSCOMMAND, SC_MONITORPOWER, 2 (off).
        const std::string arguments(call.substr(13, call.find(')') - 13));
        unsigned long long values[4] = {};
        const char* next = arguments.c_str();
        // Window, message, wParam and lParam, in this order. When an argument is missing nothing
        // is converted, end stays at next, and the line is refused.
        for (unsigned long long& value : values) {
            char* end = nullptr;
            value = std::strtoull(next, &end, 16);
            if (end == next)
                return false;
            next = *end == ',' ? end + 1 : end;
        }
        // The same command with lParam -1 (on) or 1 (low power) is not counted.
        if (values[1] != WM_SYSCOMMAND || values[2] != SC_MONITORPOWER || values[3] != 2)
            return false;
        traced.kind = TracedCall::Kind::MonitorOff;
    } else {
        return false;
    }
    return true;
}

// One line of the relay trace, such as
//   898.916:0130:0134:Call user32.SendMessageW(00020032,00000112,0000f170,00000002) ret=1400081ff
//   898.917:0130:0134:Call window proc 0000000140004BE0 (hwnd=0000000000040058,msg=WM_NCPAINT,wp=00000001,lp=00000000)
// (tick, process, thread, call); nothing for any other line.
std::optional<TracedCall> ParseTraceLine(std::string_view line)
{
    // The first match is taken, so the same words inside a traced text further on cannot shift the
    // header.
    const size_t callAt = line.find(":Call ");
    if (callAt == std::string_view::npos)
        return std::nullopt;
    std::string_view call = line.substr(callAt + 6);
    TracedCall traced{};
    if (call.rfind("window proc ", 0) == 0) {
        const size_t windowAt = call.find("(hwnd=");
        const size_t messageAt = call.find(",msg=");
        // Once the order is known to be right, the length computed below cannot wrap, as the two
        // markers cannot overlap.
        if (windowAt == std::string_view::npos || messageAt == std::string_view::npos || messageAt < windowAt)
            return std::nullopt;
        traced.kind = TracedCall::Kind::WindowMessage;
        traced.window = std::strtoull(std::string(call.substr(windowAt + 6, messageAt - windowAt - 6)).c_str(),
                                      nullptr, 16);
        const std::string_view message = call.substr(messageAt + 5);
        // With "msg=WM_NCPAINT,wp=00000001" this keeps "WM_NCPAINT".
        traced.text = std::string(message.substr(0, message.find(',')));
    } else if (!ParseTracedFunction(call, traced)) {
        return std::nullopt;
    }
    // The header: seconds.milliseconds:process:thread
    const std::string header(line.substr(0, callAt));
    char* end = nullptr;
    // The time is decimal, while the process id below is hexadecimal: in "898.916:0130:0134" the
    // process is 0x130, or 304. The thread is not kept.
    const unsigned long long seconds = std::strtoull(header.c_str(), &end, 10);
    if (*end != '.')
        return std::nullopt;
    const unsigned long long milliseconds = std::strtoull(end + 1, &end, 10);
    if (*end != ':')
        return std::nullopt;
    traced.processId = static_cast<DWORD>(std::strtoul(end + 1, &end, 16));
    if (*end != ':')
        return std::nullopt;
    // 898.916 becomes 898916. This relies on the trace printing three digits after the point:
    // ".007" reads as 7 ms.
    traced.tickMs = seconds * 1000 + milliseconds;
    return traced;
}

}  // namespace

// Returns before touching the registry or the environment when no file is named. A function that
// ParseTracedFunction is to recognise must also stand in the list written here, or its calls do
// not reach the trace.
bool EnableCallTrace()
{
    const char* path = std::getenv("QUELMO_CALL_TRACE");
    if (!path || !*path)
        return false;
    g_tracePath = WindowsPath(path);
    // Only these calls, so the trace stays short; Wine reads the list as each program starts.
    WriteText(HKEY_CURRENT_USER, L"Software\\Wine\\Debug", L"RelayInclude",
              L"user32.SendMessageW;user32.LockWorkStation;kernel32.OutputDebugStringW;"
              L"kernel32.PowerCreateRequest;kernel32.PowerSetRequest;kernel32.PowerClearRequest;"
              L"kernel32.SetThreadExecutionState;wtsapi32.WTSRegisterSessionNotification;"
              L"user32.RegisterRawInputDevices;user32.SetWindowDisplayAffinity;"
              L"kernel32.SetDefaultDllDirectories");
    // The programs started from here inherit the setting; this one keeps its own.
    // Wine's own errors too, should a program fail to start.
    return ::SetEnvironmentVariableW(L"WINEDEBUG", L"-all,err+all,+pid,+timestamp,+relay") != FALSE;
}

// Sharing for writing and deletion is needed because the traced programs still have the file open
// for output.
CallTrace::CallTrace()
    : m_file(OwnFileHandle(::CreateFileW(g_tracePath.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)))
{
    LARGE_INTEGER size{};
    // Starting at the present end leaves out the calls of earlier tests. Without a file the
    // queries return empty results instead of failing.
    if (m_file && ::GetFileSizeEx(m_file.get(), &size))
        m_offset = size.QuadPart;
}

void CallTrace::ReadNew()
{
    if (!m_file)
        return;
    char buffer[65536];
    for (;;) {
        LARGE_INTEGER at{};
        at.QuadPart = m_offset;
        DWORD read = 0;
        // Reading nothing means the end of what has been written so far; the next query goes on
        // from m_offset.
        if (!::SetFilePointerEx(m_file.get(), at, nullptr, FILE_BEGIN) ||
            !::ReadFile(m_file.get(), buffer, sizeof buffer, &read, nullptr) || read == 0)
            return;
        // Counts the bytes read, not the lines parsed, because an unfinished tail is kept in
        // m_partialLine and must not be read twice.
        m_offset += read;
        m_partialLine.append(buffer, read);
        // Whole lines only: the rest is still being written.
        size_t start = 0;
        for (size_t end; (end = m_partialLine.find('\n', start)) != std::string::npos; start = end + 1)
            if (const std::optional<TracedCall> call = ParseTraceLine(std::string_view(m_partialLine).substr(start, end - start)))
                m_calls.push_back(*call);
        // A block that ends in "Call user32.LockWork" leaves that piece here; the next read
        // appends "Station() ret=..." and the line is parsed once. The views into this string are
        // done with by now, and the records own their text.
        m_partialLine.erase(0, start);
    }
}

// m_calls holds the calls of all traced processes and only grows, so each result covers everything
// since this object was made, not just what is new since the last query.
std::vector<TracedCall> CallTrace::Of(DWORD processId)
{
    ReadNew();
    std::vector<TracedCall> found;
    for (const TracedCall& call : m_calls)
        if (call.processId == processId)
            found.push_back(call);
    return found;
}

std::vector<ULONGLONG> CallTrace::Ticks(DWORD processId, TracedCall::Kind kind)
{
    std::vector<ULONGLONG> ticks;
    for (const TracedCall& call : Of(processId))
        if (call.kind == kind)
            ticks.push_back(call.tickMs);
    return ticks;
}

std::vector<std::string> CallTrace::DebugLines(DWORD processId)
{
    std::vector<std::string> lines;
    for (const TracedCall& call : Of(processId))
        if (call.kind == TracedCall::Kind::DebugText)
            lines.push_back(call.text);
    return lines;
}

std::vector<std::string> CallTrace::MessagesTo(DWORD processId, HWND window)
{
    std::vector<std::string> names;
    // A window handle has the same value in every process, so the test's own HWND can be compared
    // with the number in the trace.
    for (const TracedCall& call : Of(processId))
        if (call.kind == TracedCall::Kind::WindowMessage && call.window == reinterpret_cast<ULONGLONG>(window))
            names.push_back(call.text);
    return names;
}

// A window that asked twice is listed twice.
std::vector<ULONGLONG> CallTrace::CaptureExclusions(DWORD processId)
{
    std::vector<ULONGLONG> windows;
    for (const TracedCall& call : Of(processId))
        if (call.kind == TracedCall::Kind::CaptureExclusion)
            windows.push_back(call.window);
    return windows;
}

std::vector<TracedCall> CallTrace::PowerCalls(DWORD processId)
{
    std::vector<TracedCall> found;
    for (const TracedCall& call : Of(processId))
        if (call.kind == TracedCall::Kind::Power)
            found.push_back(call);
    return found;
}

std::vector<ULONGLONG> CallTrace::WaitForMonitorOff(DWORD processId, size_t count, DWORD timeoutMs)
{
    std::vector<ULONGLONG> ticks;
    // The count runs from the making of the trace, not from this call, so a second wait must
    // include the earlier commands. On a timeout the caller gets the shorter list and has to check
    // its size.
    WaitUntil([&] { return (ticks = MonitorOffTicks(processId)).size() >= count; }, timeoutMs);
    return ticks;
}

std::wstring PackagingFile(const char* name)
{
    // Without the variable the folder is taken relative to the current directory.
    const char* folder = std::getenv("QUELMO_PACKAGING_DIR");
    return WindowsPath((std::string(folder ? folder : "packaging") + "/" + name).c_str());
}

void ImportRegFile(const char* name)
{
    std::wstring command = L"regedit.exe /s \"" + PackagingFile(name) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process))
        << "regedit did not start, error " << ::GetLastError();
    // Both handles get their owners before the next assertion, which leaves the function when it
    // fails.
    UniqueKernelHandle processHandle(process.hProcess);
    UniqueKernelHandle threadHandle(process.hThread);
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0) << "regedit did not end";
}

// ---- input and hot keys ----

DWORD AltHotKeyError(UINT virtualKey)
{
    constexpr int kProbeId = 0x5E2E;
    // With no window the hot key belongs to the calling thread. A key that is already taken shows
    // as ERROR_HOTKEY_ALREADY_REGISTERED.
    if (::RegisterHotKey(nullptr, kProbeId, MOD_ALT, virtualKey)) {
        ::UnregisterHotKey(nullptr, kProbeId);
        return 0;
    }
    return ::GetLastError();
}

void PressAltWith(WORD virtualKey)
{
    // One SendInput call keeps other input from slipping in between. ALT goes up last, so it is
    // still down for the whole press of the key.
    INPUT inputs[] = {KeyInput(VK_MENU, false), KeyInput(virtualKey, false), KeyInput(virtualKey, true),
                      KeyInput(VK_MENU, true)};
    // SendInput returns how many events it inserted; fewer than asked means that the input was
    // blocked.
    ASSERT_EQ(::SendInput(static_cast<UINT>(std::size(inputs)), inputs, sizeof(INPUT)), std::size(inputs));
}

void SendKey(WORD virtualKey, bool up)
{
    INPUT input = KeyInput(virtualKey, up);
    ASSERT_EQ(::SendInput(1, &input, sizeof(INPUT)), 1u);
}

namespace {
INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    return input;
}
}  // namespace

void NudgePointer(int dx, int dy)
{
    INPUT input = MouseInput(MOUSEEVENTF_MOVE, dx, dy);
    ASSERT_EQ(::SendInput(1, &input, sizeof(INPUT)), 1u);
}

void MovePointerTo(int x, int y)
{
    // Absolute moves are in 65536ths of the primary screen.
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    // The first pixel maps to 0 and the last to 65535: on a screen 1024 wide, x = 1023 gives 65535
    // and x = 512 gives 32800. MulDiv rounds and works with a 64-bit product, so the
    // multiplication cannot overflow.
    INPUT input = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, ::MulDiv(x, 65535, width - 1),
                             ::MulDiv(y, 65535, height - 1));
    ASSERT_EQ(::SendInput(1, &input, sizeof(INPUT)), 1u);
}

void ClickPointer()
{
    INPUT inputs[] = {MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
    ASSERT_EQ(::SendInput(2, inputs, sizeof(INPUT)), 2u);
}

void PressPointer(bool down)
{
    INPUT input = MouseInput(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    ASSERT_EQ(::SendInput(1, &input, sizeof(INPUT)), 1u);
}

void ClickTheDesktop()
{
    // A failed ASSERT ends only the function it stands in; the wrapper passes it on, so no click
    // is made at a wrong place.
    ASSERT_NO_FATAL_FAILURE(MovePointerTo(400, 300));
    ASSERT_NO_FATAL_FAILURE(ClickPointer());
    // SendInput only queues the click, so it gets some time to take effect.
    Pause(200);
}

void PressKey(WORD virtualKey)
{
    INPUT inputs[] = {KeyInput(virtualKey, false), KeyInput(virtualKey, true)};
    ASSERT_EQ(::SendInput(static_cast<UINT>(std::size(inputs)), inputs, sizeof(INPUT)), std::size(inputs));
}

// A key that is already taken is no test failure here; the caller sees it through Held.
HeldAltHotKey::HeldAltHotKey(UINT virtualKey)
    : m_held(::RegisterHotKey(nullptr, kId, MOD_ALT, virtualKey) != FALSE)
{
}

void HeldAltHotKey::Release()
{
    // Release may be called by hand and again by the destructor; the flag makes the second call do
    // nothing. It must run on the thread that registered the key.
    if (m_held)
        ::UnregisterHotKey(nullptr, kId);
    m_held = false;
}

bool HeldAltHotKey::Received(DWORD timeoutMs) const
{
    MSG message{};
    // Without a window WM_HOTKEY goes to the queue of the registering thread, so this has to be
    // called there. PM_REMOVE lets one press count once; it also drops messages of other hot keys
    // found on the way.
    return WaitUntil(
        [&] { return ::PeekMessageW(&message, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE) && message.wParam == kId; },
        timeoutMs);
}

// ---- the program ----

QuelmoProcess::QuelmoProcess(const std::wstring& exePath, const std::wstring& arguments)
{
    // The quotes keep a path with blanks together as the program's first argument.
    std::wstring commandLine = L"\"" + exePath + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    // Wine answers ERROR_INTERNAL_ERROR when the new process ended inside Wine's own
    // start-up, before the loader reached the program's entry point: nothing of the
    // program under test has run, so that start says nothing about it and gets
    // one more try. Wine's own complaint, if any, is in the call trace ("err:").
    for (int attempt = 0; attempt < 2; ++attempt) {
        // CreateProcessW may write into the command line.
        std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (::CreateProcessW(exePath.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &info)) {
            m_process.reset(info.hProcess);
            const UniqueKernelHandle thread(info.hThread);
            m_id = info.dwProcessId;
            return;
        }
        m_startError = ::GetLastError();
        // Another error is final. After a retry that worked, StartError still holds the first
        // error, so Started is what tells whether the program runs.
        if (m_startError != ERROR_INTERNAL_ERROR)
            return;
        std::printf("note: Wine could not start %ls (error %lu); trying once more\n", exePath.c_str(), m_startError);
    }
}

QuelmoProcess::~QuelmoProcess()
{
    End();
}

bool QuelmoProcess::Exited(DWORD timeoutMs) const
{
    // A program that did not start counts as exited, which lets End and Kill return at once. With
    // a timeout of 0 this only looks.
    return !m_process || ::WaitForSingleObject(m_process.get(), timeoutMs) == WAIT_OBJECT_0;
}

DWORD QuelmoProcess::ExitCode() const
{
    // Also the answer for a program that did not start, so it does not prove by itself that
    // something runs.
    DWORD code = STILL_ACTIVE;
    if (m_process)
        ::GetExitCodeProcess(m_process.get(), &code);
    return code;
}

HWND QuelmoProcess::FindMainWindow(DWORD timeoutMs) const
{
    HWND main = nullptr;
    WaitUntil(
        [&] {
            // Another copy may have the same class and title, so the process id decides. Unlike
            // FindProcessWindow this accepts hidden windows.
            for (HWND found = ::FindWindowExW(nullptr, nullptr, L"#32770", kMainWindowTitle); found;
                 found = ::FindWindowExW(nullptr, found, L"#32770", kMainWindowTitle)) {
                if (WindowProcessId(found) == m_id) {
                    main = found;
                    return true;
                }
            }
            // A program that has ended will not open a window any more, so the wait stops early
            // and the result is null.
            return Exited();
        },
        timeoutMs);
    return main;
}

ULONG_PTR QuelmoProcess::CopyInto(const void* data, SIZE_T size) const
{
    // The address is valid in the other process, not in this one.
    void* at = ::VirtualAllocEx(m_process.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    SIZE_T written = 0;
    if (!at || !::WriteProcessMemory(m_process.get(), at, data, size, &written) || written != size)
        return 0;
    return reinterpret_cast<ULONG_PTR>(at);
}

void QuelmoProcess::End()
{
    if (Exited())
        return;
    // Looks without waiting, and posts instead of sending, so a hung program cannot block the test
    // here.
    if (HWND main = FindMainWindow(0))
        ::PostMessageW(main, WM_CLOSE, 0, 0);
    // This wait also covers a program without a main window; after it the end is forced.
    if (!Exited(kPatienceMs)) {
        ::TerminateProcess(m_process.get(), 1);
        // TerminateProcess only sets the end going, so this waits until the process is gone.
        Exited(kPatienceMs);
    }
}

void QuelmoProcess::Kill()
{
    if (!Exited()) {
        ::TerminateProcess(m_process.get(), 1);
        Exited(kPatienceMs);
    }
}

// ---- the fixture ----

void QuelmoE2eTest::SetUp()
{
    DeleteKeyTree(HKEY_CURRENT_USER, ProfileKey(L"Quelmo", L""));
    DeleteKeyTree(HKEY_CURRENT_USER, ProfileKey(L"Other", L""));
    // Cleared here as well as in TearDown, because a run that was cut short may have left entries
    // behind.
    DeleteRunEntries();
}

void QuelmoE2eTest::TearDown()
{
    // The program ends first; still running, it could write its entries again after they were
    // deleted.
    program.reset();
    DeleteRunEntries();
}

void QuelmoE2eTest::Start(const std::wstring& arguments, const std::wstring& exePath)
{
    // emplace destroys an earlier QuelmoProcess first, which ends that program, so a second Start
    // replaces it.
    program.emplace(exePath, arguments);
    ASSERT_TRUE(program->Started()) << "CreateProcessW failed for " << ::testing::PrintToString(exePath)
                                    << ", error " << program->StartError();
    window = program->FindMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";
    // Its first answer comes from the running loop, so the initialisation is over.
    ASSERT_GE(ProbeMs(window), 0) << "the main window does not answer";
}

void QuelmoE2eTest::StoreSetting(const wchar_t* name, const std::optional<DWORD>& value)
{
    // A missing value writes nothing and deletes nothing: what the test stored before stays.
    if (value)
        WriteDword(HKEY_CURRENT_USER, ProfileKey(L"Quelmo"), name, *value);
}

void QuelmoE2eTest::StoreSetting(const wchar_t* name, const std::optional<std::wstring>& text)
{
    if (text)
        WriteText(HKEY_CURRENT_USER, ProfileKey(L"Quelmo"), name, *text);
}

void QuelmoFormTest::Choose(const wchar_t* hotKey)
{
    // -1 searches the list from its top. The match is by beginning and ignores case, so "F1" would
    // select "F10" if that came first.
    ASSERT_NE(::SendMessageW(Item(kComboHot), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(hotKey)),
              CB_ERR)
        << "the list has no item for the hot key";
}
