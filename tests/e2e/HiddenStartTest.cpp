// A hidden start, as Windows makes one at sign-in while the user is already
// typing: the program's window is never shown, not for a moment, and the user's
// window keeps the activation and the keyboard focus throughout.

#include "E2eSupport.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The program the user works in: a window in front, on a thread of its own that
// answers at once, with the focus in its edit box. It counts each time it loses
// the activation.
class UserWindow {
public:
    UserWindow()
    {
        s_current = this;
        m_thread = std::thread([this] { Run(); });
        WaitUntil([this] { return m_ready.load(); });
    }
    ~UserWindow()
    {
        if (m_threadId)
            ::PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
        s_current = nullptr;
    }
    UserWindow(const UserWindow&) = delete;
    UserWindow& operator=(const UserWindow&) = delete;

    bool Ready() const { return m_window != nullptr; }
    HWND Window() const { return m_window; }
    HWND Edit() const { return m_edit; }
    int Deactivations() const { return m_deactivations.load(); }
    // Who is active and has the focus on this window's thread, as the system sees it.
    GUITHREADINFO ThreadInfo() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        ::GetGUIThreadInfo(m_threadId, &info);
        return info;
    }

private:
    void Run()
    {
        m_threadId = ::GetCurrentThreadId();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &UserWindow::Proc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QuelmoE2eUserWindow";
        ::RegisterClassW(&windowClass);
        HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"The user's work", WS_OVERLAPPEDWINDOW,
                                        40, 40, 400, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
        m_edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 24, window,
                                   nullptr, windowClass.hInstance, nullptr);
        ::ShowWindow(window, SW_SHOW);
        ::SetForegroundWindow(window);
        ::SetFocus(m_edit);
        m_window = window;
        m_ready = true;
        MSG message{};
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::DestroyWindow(window);
        ::UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
    }

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && s_current && s_current->m_window)
            ++s_current->m_deactivations;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    static UserWindow* s_current;
    std::thread m_thread;
    std::atomic<DWORD> m_threadId{0};
    std::atomic<bool> m_ready{false};
    std::atomic<HWND> m_window{nullptr};
    HWND m_edit = nullptr;
    std::atomic<int> m_deactivations{0};
};

// The messages a window gets when it appears on the screen or becomes active:
// its frame is drawn, its caption is lit, it is told it is active.
bool ShowsOrActivates(const std::string& message)
{
    return message == "WM_NCPAINT" || message == "WM_NCACTIVATE" || message == "WM_ACTIVATE";
}

std::vector<std::string> ShowingMessages(const std::vector<std::string>& messages)
{
    std::vector<std::string> found;
    for (const std::string& message : messages)
        if (ShowsOrActivates(message))
            found.push_back(message);
    return found;
}

UserWindow* UserWindow::s_current = nullptr;

using HiddenStartTest = QuelmoE2eTest;

TEST_F(HiddenStartTest, ShowsNothingAndLeavesTheUsersWindowInFrontWithTheFocus)
{
    UserWindow user;
    ASSERT_TRUE(user.Ready()) << "no window of the test's own";
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == user.Window(); }));
    ASSERT_EQ(user.ThreadInfo().hwndFocus, user.Edit());

    ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
    // Ready: the hot key is held and the first paints are over.
    ASSERT_TRUE(WaitUntil([] { return AltHotKeyError('E') == ERROR_HOTKEY_ALREADY_REGISTERED; }));
    ASSERT_TRUE(Repainted(window));
    ::Sleep(500);

    EXPECT_FALSE(Visible());
    // Seen in the relay trace: every message the program's window procedures got.
    EXPECT_EQ(ShowingMessages(calls.MessagesTo(program->Id(), window)), std::vector<std::string>{})
        << "the window was shown or activated, if only for a moment";
    EXPECT_EQ(user.Deactivations(), 0) << "the program took the activation";
    EXPECT_EQ(::GetForegroundWindow(), user.Window());
    const GUITHREADINFO info = user.ThreadInfo();
    EXPECT_EQ(info.hwndActive, user.Window());
    EXPECT_EQ(info.hwndFocus, user.Edit()) << "the user's typing would go elsewhere";

    // The same watch sees the window when the tray shows it.
    PostTray(WM_LBUTTONDOWN);
    EXPECT_TRUE(WaitUntil([&] { return Visible(); }));
    EXPECT_TRUE(WaitUntil([&] { return !ShowingMessages(calls.MessagesTo(program->Id(), window)).empty(); }))
        << "the show is not seen: the watch itself does not work";
    EXPECT_TRUE(WaitUntil([&] { return FocusOfThread(window) == Item(IDOK); }))
        << "shown from the tray, the focus is not on the save button";
}

TEST_F(HiddenStartTest, TheFirstShowFromTheTrayBringsTheWindowInFrontWithTheFocusOnSave)
{
    // Posted as the tray and its menu send them.
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } ways[] = {
        {"a left click on the icon", kTrayNotify, 0, WM_LBUTTONDOWN},
        {"设置... in the tray menu", WM_COMMAND, kTraySettingsCommand, 0},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        UserWindow user;
        ASSERT_TRUE(user.Ready()) << "no window of the test's own";
        ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == user.Window(); }));
        ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
        ASSERT_TRUE(WaitUntil([] { return AltHotKeyError('E') == ERROR_HOTKEY_ALREADY_REGISTERED; }));
        ASSERT_FALSE(Visible());

        ::PostMessageW(window, way.message, way.wParam, way.lParam);

        EXPECT_TRUE(WaitUntil([&] { return Visible(); }));
        EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == window; })) << "not in front";
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(WaitUntil([&] {
            return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) && info.hwndActive == window;
        })) << "not active";
        EXPECT_TRUE(WaitUntil([&] { return FocusOfThread(window) == Item(IDOK); }))
            << "the focus is not on the save button";
        program.reset();
    }
}

}  // namespace
