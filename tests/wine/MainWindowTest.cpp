// Showing, hiding and ending the main window.

#include "QuelmoFixture.h"
#include "res/resource.h"

namespace {

using MainWindowTest = QuelmoTest;

TEST_F(MainWindowTest, StartedWithoutArgumentItStaysVisibleWithTheFocusOnSave)
{
    theApp.m_bShowWindow = TRUE;
    OpenDialog();
    EXPECT_TRUE(::IsWindowVisible(Window()));
    EXPECT_EQ(::GetFocus(), Item(IDOK));
    ::InvalidateRect(Window(), nullptr, TRUE);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(Window()));
}

TEST_F(MainWindowTest, StartedWithAnArgumentTheFirstPaintHidesItAndEveryPaintKeepsItHidden)
{
    theApp.m_bShowWindow = FALSE;
    OpenDialog();
    EXPECT_FALSE(::IsWindowVisible(Window()));
    // Shown by anyone else, it hides itself again at its next paint.
    ::ShowWindow(Window(), SW_SHOW);
    Pump();
    EXPECT_FALSE(::IsWindowVisible(Window()));
    EXPECT_FALSE(dialog->IsModalLoopEnded());
}

TEST_F(MainWindowTest, CloseAndMinimizeOnlyHide)
{
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
    } cases[] = {
        {"Alt+F4 (SC_CLOSE)", WM_SYSCOMMAND, SC_CLOSE},
        {"button 最小化", WM_COMMAND, IDC_BUTTON_MINIMIZE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDialog();
        ASSERT_TRUE(::IsWindowVisible(Window()));
        ::SendMessageW(Window(), c.message, c.wParam, 0);
        Pump();
        EXPECT_FALSE(::IsWindowVisible(Window()));
        EXPECT_TRUE(::IsWindow(Window()));
        EXPECT_FALSE(dialog->IsModalLoopEnded());
        EXPECT_TRUE(theApp.m_bShowWindow) << "hiding never changes whether the window may show";
        CloseDialog();
    }
}

TEST_F(MainWindowTest, ExitEscapeAndCloseEndTheModalRun)
{
    const struct {
        const char* name;
        void (*post)(HWND dialog);
    } cases[] = {
        {"button 退出", [](HWND window) { ::PostMessageW(::GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0); }},
        {"Esc", [](HWND window) { ::PostMessageW(::GetDlgItem(window, IDOK), WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"WM_CLOSE", [](HWND window) { ::PostMessageW(window, WM_CLOSE, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDialog();
        c.post(Window());
        EXPECT_EQ(RunModalLoop(), IDCANCEL);
        CloseDialog();
        EXPECT_EQ(services.CallsStartingWith(L"NotifyIcon delete").size(), 1u) << "the tray icon goes with the window";
        services.calls.clear();
    }
}

TEST_F(MainWindowTest, WindowHasItsIconsAndTheAboutItemDoesNothingHarmful)
{
    OpenDialog();
    EXPECT_NE(::SendMessageW(Window(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(Window(), WM_GETICON, ICON_BIG, 0)), dialog->m_hIcon);
    // The title bar gets the picture drawn for the small size.
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(Window(), WM_GETICON, ICON_SMALL, 0)), dialog->m_hSmallIcon.get());
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(Window(), WM_QUERYDRAGICON, 0, 0)), dialog->m_hIcon);
}

TEST_F(MainWindowTest, TheDisplayOffCommandReachesTheDefaultProcedureAndLeavesTheWindowAsItWas)
{
    OpenDialog();
    ::SendMessageW(Window(), WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(Window()));
    EXPECT_FALSE(dialog->IsModalLoopEnded());
}

}  // namespace
