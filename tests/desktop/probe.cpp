// Looks, from inside Wine, at what the desktop test cannot see in a screenshot:
// whether Quelmo's window is shown, whether a popup menu is open, whether the
// process still runs. Waits for the asked state and says whether it came.
//
//   probe DESKTOP window visible|hidden|gone [SECONDS]
//   probe DESKTOP menu open|closed [SECONDS]      (open prints the menu's screen rectangle)
//   probe DESKTOP process running|gone [SECONDS]
//   probe DESKTOP balloon shown|gone [SECONDS]    (shown prints the balloon's screen rectangle)
//   probe DESKTOP lockballoon shown|gone [SECONDS]   (the same, for the balloon of a failed lock)
//   probe DESKTOP hold SECONDS
//   probe DESKTOP holdkey SECONDS
//
// Wine closes a virtual desktop once no program uses it; started on the desktop,
// "hold" keeps it (and the tray) up while the program under test comes and goes.
// "holdkey" is another program that has ALT+E: it prints "held" once it has it and
// lets go when its standard input ends (or the time is up); exit code 1 when it
// could not take the key.
// Exit code 0 when the state was reached, 1 when the time ran out, 2 on bad use.
#include "platform/Handles.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>

namespace {

constexpr wchar_t kMainWindowTitle[] = L"Tovrin一键关闭显示器";
constexpr wchar_t kExeName[] = L"Quelmo.exe";
constexpr wchar_t kPopupMenuClass[] = L"#32768";
// Wine's tray shows a balloon as a tooltip window; its text answers WM_GETTEXT.
constexpr wchar_t kTooltipClass[] = L"tooltips_class32";
constexpr wchar_t kTakenKeyText[] = L"已被其他程序占用";
constexpr wchar_t kLockFailedText[] = L"未能锁定计算机";

using UniqueDesktop = UniqueHandle<HDESK, &::CloseDesktop>;

HWND VisibleWindow(const wchar_t* className, const wchar_t* title)
{
    HWND window = nullptr;
    while ((window = ::FindWindowExW(nullptr, window, className, title)) != nullptr) {
        if (::IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

HWND VisibleBalloon(const wchar_t* saying)
{
    HWND window = nullptr;
    while ((window = ::FindWindowExW(nullptr, window, kTooltipClass, nullptr)) != nullptr) {
        wchar_t text[512] = {};
        DWORD_PTR copied = 0;
        if (::IsWindowVisible(window) &&
            ::SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                                  2000, &copied) &&
            std::wcsstr(text, saying))
            return window;
    }
    return nullptr;
}

bool ProcessRuns()
{
    const UniqueKernelHandle snapshot = OwnFileHandle(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return true;  // unknown: never claim it is gone
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (::_wcsicmp(entry.szExeFile, kExeName) == 0)
            return true;
    }
    return false;
}

// Describes the current state in one word and tells whether it is the wanted one.
bool Check(const std::wstring& what, const std::wstring& state, std::wstring& seen)
{
    if (what == L"window") {
        const HWND any = ::FindWindowW(nullptr, kMainWindowTitle);
        seen = !any ? L"gone" : VisibleWindow(nullptr, kMainWindowTitle) ? L"visible" : L"hidden";
    } else if (what == L"menu") {
        // Open once its thread tracks it: a click before that reaches no menu.
        const HWND menu = VisibleWindow(kPopupMenuClass, nullptr);
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        const bool tracking = menu && ::GetGUIThreadInfo(::GetWindowThreadProcessId(menu, nullptr), &info) &&
                              (info.flags & GUI_INMENUMODE) != 0;
        seen = tracking ? L"open" : menu ? L"shown, not tracking yet" : L"closed";
        if (menu && state == L"open") {
            RECT rect{};
            ::GetWindowRect(menu, &rect);
            std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
        }
    } else if (what == L"balloon" || what == L"lockballoon") {
        const HWND balloon = VisibleBalloon(what == L"balloon" ? kTakenKeyText : kLockFailedText);
        seen = balloon ? L"shown" : L"gone";
        if (balloon && state == L"shown") {
            RECT rect{};
            ::GetWindowRect(balloon, &rect);
            std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
        }
    } else {
        seen = ProcessRuns() ? L"running" : L"gone";
    }
    return seen == state;
}

bool Known(const std::wstring& what, const std::wstring& state)
{
    if (what == L"window")
        return state == L"visible" || state == L"hidden" || state == L"gone";
    if (what == L"menu")
        return state == L"open" || state == L"closed";
    if (what == L"process")
        return state == L"running" || state == L"gone";
    if (what == L"balloon" || what == L"lockballoon")
        return state == L"shown" || state == L"gone";
    return false;
}

DWORD WINAPI ReadToEnd(void*)
{
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    char buffer[64];
    DWORD read = 0;
    while (::ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    return 0;
}

// The hot key belongs to this thread, so it is held on the thread that takes it.
int HoldKey(ULONGLONG milliseconds)
{
    if (!::RegisterHotKey(nullptr, 1, MOD_ALT, 'E')) {
        std::printf("taken (error %lu)\n", ::GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    const UniqueKernelHandle reader(::CreateThread(nullptr, 0, &ReadToEnd, nullptr, 0, nullptr));
    if (reader)
        ::WaitForSingleObject(reader.get(), static_cast<DWORD>(milliseconds));
    ::UnregisterHotKey(nullptr, 1);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool holdKey = argc == 4 && std::wstring(argv[2]) == L"holdkey";
    const bool hold = (argc == 4 && std::wstring(argv[2]) == L"hold") || holdKey;
    if (!hold && (argc < 4 || argc > 5 || !Known(argv[2], argv[3]))) {
        std::fprintf(stderr, "usage: probe DESKTOP window|menu|process|balloon|lockballoon STATE [SECONDS]\n"
                             "       probe DESKTOP hold|holdkey SECONDS\n");
        return 2;
    }
    const long seconds = hold ? std::wcstol(argv[3], nullptr, 10) : argc == 5 ? std::wcstol(argv[4], nullptr, 10) : 0;
    if (seconds < 0 || seconds > 600) {
        std::fprintf(stderr, "probe: SECONDS must be 0..600\n");
        return 2;
    }

    // Windows are looked up on the virtual desktop the program runs on, not on ours.
    const UniqueDesktop desktop(::OpenDesktopW(argv[1], 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE));
    if (!desktop || !::SetThreadDesktop(desktop.get())) {
        std::fprintf(stderr, "probe: cannot use desktop (error %lu)\n", ::GetLastError());
        return 2;
    }

    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    if (holdKey)
        return HoldKey(static_cast<ULONGLONG>(seconds) * 1000);
    if (hold) {
        while (::GetTickCount64() < deadline)
            ::Sleep(1000);
        return 0;
    }
    std::wstring seen;
    while (!Check(argv[2], argv[3], seen)) {
        if (::GetTickCount64() >= deadline) {
            std::printf("%ls\n", seen.c_str());
            return 1;
        }
        ::Sleep(100);
    }
    // The rectangle printed for an open menu or a shown balloon says it all.
    if (seen != L"open" && seen != L"shown")
        std::printf("%ls\n", seen.c_str());
    return 0;
}
