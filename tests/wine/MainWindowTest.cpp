// The main window as the parts composed: its paint rule, system commands, the
// tray icon's clicks and menu, how it ends, and what goes with it.

#include "QuelmoFixture.h"
#include "res/resource.h"
#include "ui/TrayIcon.h"

#include <commctrl.h>

#include <iterator>
#include <utility>

namespace {

using MainWindowTest = QuelmoTest;

TEST_F(MainWindowTest, StartedWithoutArgumentItStaysVisibleWithTheFocusOnSave)
{
    theApp.m_bShowWindow = TRUE;
    OpenDialog();
    EXPECT_TRUE(::IsWindowVisible(Window()));
    EXPECT_EQ(::GetFocus(), Item(IDOK));
    ::InvalidateRect(Window(), nullptr, TRUE);
    // The window may show, so a full repaint leaves it alone; with m_bShowWindow FALSE the same
    // paint would hide it.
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
    // Hidden is not ended: the window goes on behind its tray icon.
    EXPECT_FALSE(dialog->IsModalLoopEnded());
}

TEST_F(MainWindowTest, CloseAndMinimizeOnlyHide)
{
    const struct {
        const char* name;
        // SC_CLOSE hides, whereas a WM_CLOSE posted directly ends the modal run, as the next test
        // has it. A handler must keep the two apart.
        UINT message;
        WPARAM wParam;
    } cases[] = {
        {"Alt+F4 (SC_CLOSE)", WM_SYSCOMMAND, SC_CLOSE},
        {"button 最小化", WM_COMMAND, IDC_BUTTON_MINIMIZE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew each time, as the case before leaves the window hidden.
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
        // Posted, not sent, so that each is dispatched inside the modal loop. Esc goes to the save
        // button as a key press and becomes IDCANCEL through the dialog's keyboard handling.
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
        // Without this the next case would count the deletion of this one too.
        services.calls.clear();
    }
}

TEST_F(MainWindowTest, WindowAndTrayHaveTheProgramsIconsTheSmallOneDrawnAtItsSize)
{
    OpenDialog();
    const auto big = reinterpret_cast<HICON>(::SendMessageW(Window(), WM_GETICON, ICON_BIG, 0));
    EXPECT_NE(big, nullptr);
    // The resource's shared icon: loading it again gives the same handle.
    EXPECT_EQ(big, ::LoadIconW(theApp.Instance(), MAKEINTRESOURCEW(IDR_MAINFRAME)));
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(Window(), WM_QUERYDRAGICON, 0, 0)), big);

    // The title bar and the tray get the picture drawn for the small size, not the large one shrunk.
    const auto small = reinterpret_cast<HICON>(::SendMessageW(Window(), WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, big);
    ASSERT_FALSE(services.iconRecords.empty());
    // The first record is the add made when the dialog opened.
    EXPECT_EQ(services.iconRecords[0].hIcon, small);
    EXPECT_EQ(services.iconRecords[0].hWnd, Window());
    // GetIconInfo hands out copies of both bitmaps that belong to the caller, hence the two
    // deletions at the end.
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(small, &info));
    BITMAP colour{};
    ::GetObjectW(info.hbmColor, sizeof colour, &colour);
    // Compared with the system's metric and not a fixed 16, as it can grow with the display's
    // scaling.
    EXPECT_EQ(colour.bmWidth, ::GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(colour.bmHeight, ::GetSystemMetrics(SM_CYSMICON));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
}

TEST_F(MainWindowTest, TheFormsPictureIsTheIconsFirstImageAt128Pixels)
{
    OpenDialog();
    // The picture shows the icon at its real size, which is the group's first image:
    // a larger one first would cover the form's controls.
    HWND picture = nullptr;
    // Goes through the form's direct children and stops at the first icon static.
    for (HWND child = ::GetWindow(Window(), GW_CHILD); child && !picture; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // A longer class name is cut to 15 characters, which cannot then be equal to "Static".
        wchar_t className[16] = {};
        ::GetClassNameW(child, className, static_cast<int>(std::size(className)));
        // The type sits in the low style bits beside other flags, so the rest is masked off before
        // the comparison.
        if (::lstrcmpiW(className, L"Static") == 0 && (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            picture = child;
    }
    ASSERT_NE(picture, nullptr);
    RECT placed{};
    ::GetClientRect(picture, &placed);
    EXPECT_EQ(placed.right - placed.left, 128);
    EXPECT_EQ(placed.bottom - placed.top, 128);
}

TEST_F(MainWindowTest, TheMonitorOffCommandReachesTheDefaultProcedureAndLeavesTheWindowAsItWas)
{
    OpenDialog();
    // The default procedure does nothing visible with it under Wine: the path is
    // seen through a command it does act on, which takes the same way.
    ::SendMessageW(Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(::IsIconic(Window())) << "a system command the window leaves alone reaches the default procedure";
    ::ShowWindow(Window(), SW_RESTORE);
    // FALSE means the command is not used up, and so the message goes on to the default procedure.
    EXPECT_FALSE(dialog->OnSysCommand(SC_MONITORPOWER, 2)) << "the window keeps the command to itself";

    ::SendMessageW(Window(), WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(Window()));
    EXPECT_FALSE(::IsIconic(Window()));
    EXPECT_FALSE(dialog->IsModalLoopEnded());
}

TEST_F(MainWindowTest, ANewNotificationAreaGetsTheIconAgain)
{
    OpenDialog();
    // The taskbar broadcasts this registered message when it has been created anew, for example
    // after Explorer restarts; icons added before are then gone.
    const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    services.calls.clear();
    ::SendMessageW(Window(), taskbarCreated, 0, 0);
    EXPECT_EQ(services.calls, std::vector<std::wstring>{L"NotifyIcon add"});
    // Clearing the calls left the icon records alone: the first is from opening, the second from
    // this message.
    ASSERT_EQ(services.iconRecords.size(), 2u);
    EXPECT_EQ(services.iconRecords[1].hWnd, Window());
    EXPECT_EQ(services.iconRecords[1].hIcon, services.iconRecords[0].hIcon);
    EXPECT_TRUE(::IsWindowVisible(Window()));
}

TEST_F(MainWindowTest, EachTrayMouseMessageHasItsOneEffect)
{
    const struct {
        const char* name;
        // A double click arrives as down, up, double-click, up. As the double-click message has no
        // effect, the pair of presses toggles the window once instead of showing and hiding it.
        LPARAM mouse;
        BOOL mayShowAtStart;  // FALSE: started hidden
        // 1 when the click was used, 0 when it was left alone.
        LRESULT result;
        bool visibleAfter;
        bool menuShown;
    } cases[] = {
        {"left press, visible: hidden", WM_LBUTTONDOWN, TRUE, 1, false, false},
        {"left press, hidden: shown", WM_LBUTTONDOWN, FALSE, 1, true, false},
        {"right release: the menu", WM_RBUTTONUP, TRUE, 1, true, true},
        {"right release while hidden: the menu only", WM_RBUTTONUP, FALSE, 1, false, true},
        {"left release", WM_LBUTTONUP, TRUE, 0, true, false},
        {"second press of a double click", WM_LBUTTONDBLCLK, FALSE, 0, false, false},
        {"right press", WM_RBUTTONDOWN, TRUE, 0, true, false},
        {"move", WM_MOUSEMOVE, FALSE, 0, false, false},
        {"middle press", WM_MBUTTONDOWN, TRUE, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.m_bShowWindow = c.mayShowAtStart;
        OpenDialog();
        ASSERT_EQ(::IsWindowVisible(Window()) != FALSE, c.mayShowAtStart != FALSE);
        services.calls.clear();
        services.menus.clear();

        EXPECT_EQ(::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, c.mouse), c.result);
        // Lets the paint rule act: a window shown without being allowed would be hidden again
        // here.
        Pump();

        EXPECT_EQ(::IsWindowVisible(Window()) != FALSE, c.visibleAfter);
        // Only a show through the icon allows the window; hiding never takes that back.
        EXPECT_EQ(theApp.m_bShowWindow != FALSE, c.mayShowAtStart || c.visibleAfter);
        ASSERT_EQ(services.menus.size(), c.menuShown ? 1u : 0u);
        if (c.menuShown) {
            EXPECT_EQ(services.menus[0].owner, Window());
        }
        if (c.visibleAfter && !c.mayShowAtStart) {
            EXPECT_EQ(::GetActiveWindow(), Window());
        }
        // Shown, then made the active window in front with the focus.
        EXPECT_EQ(services.CallsStartingWith(L"ActivateWindow"),
                  std::vector<std::wstring>(c.visibleAfter && !c.mayShowAtStart ? 1 : 0,
                                            L"ActivateWindow " + HandleText(Window())));
        EXPECT_FALSE(dialog->IsModalLoopEnded());
        CloseDialog();
    }
}

TEST_F(MainWindowTest, TheDefaultButtonMessageSharingTheTrayNumberIsTheDialogs)
{
    // DM_SETDEFID has the tray callback's number; its lParam is no mouse message.
    OpenDialog();
    // The save button is the default at first, so the change below can be told from the starting
    // state.
    ASSERT_EQ(LOWORD(::SendMessageW(Window(), DM_GETDEFID, 0, 0)), IDOK);
    services.calls.clear();

    ::SendMessageW(Window(), DM_SETDEFID, IDC_BUTTON_MINIMIZE, 0);
    Pump();

    const LRESULT defaultButton = ::SendMessageW(Window(), DM_GETDEFID, 0, 0);
    // The high word says whether there is a default button at all, the low word its identifier.
    EXPECT_EQ(HIWORD(defaultButton), DC_HASDEFID);
    EXPECT_EQ(LOWORD(defaultButton), IDC_BUTTON_MINIMIZE);
    EXPECT_TRUE(::IsWindowVisible(Window())) << "no tray click was taken from it";
    EXPECT_TRUE(services.menus.empty());

    // The icon's own callbacks still toggle the window and open the menu.
    ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_LBUTTONDOWN);
    EXPECT_FALSE(::IsWindowVisible(Window()));
    ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_RBUTTONUP);
    // The menu opens although the press before has hidden the window.
    EXPECT_EQ(services.menus.size(), 1u);
}

TEST_F(MainWindowTest, AWindowStartedHiddenAndShownByTheIconStaysVisibleThroughItsPaints)
{
    theApp.m_bShowWindow = FALSE;
    OpenDialog();
    ASSERT_FALSE(::IsWindowVisible(Window()));
    ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_LBUTTONDOWN);
    // Any one of these paints would hide the window if the icon had shown it without setting
    // m_bShowWindow.
    for (int paint = 0; paint < 3; ++paint) {
        ::InvalidateRect(Window(), nullptr, TRUE);
        Pump();
        EXPECT_TRUE(::IsWindowVisible(Window()));
    }
    // The next left press hides it again and leaves it allowed to show.
    ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_LBUTTONDOWN);
    Pump();
    EXPECT_FALSE(::IsWindowVisible(Window()));
    EXPECT_TRUE(theApp.m_bShowWindow);
}

TEST_F(MainWindowTest, TheTrayMenuNamesTheStoredHotKey)
{
    const struct {
        const char* name;
        // An empty optional leaves the value missing, which differs from stored empty text; both
        // come out as ALT+E. The unknown text is shown as it is stored.
        std::optional<std::wstring> stored;
        const wchar_t* savedInForm;    // chosen in the list and saved before the menu opens
        const wchar_t* unsavedInForm;  // chosen in the list only
        std::wstring shownName;
    } cases[] = {
        {"nothing stored", std::nullopt, nullptr, nullptr, L"ALT+E"},
        {"empty text stored", L"", nullptr, nullptr, L"ALT+E"},
        {"ALT+F3 stored", L"ALT+F3", nullptr, nullptr, L"ALT+F3"},
        {"unknown text stored", L"Ctrl+Q", nullptr, nullptr, L"Ctrl+Q"},
        {"ALT+F3 saved in the form", std::nullopt, L"ALT+F3", nullptr, L"ALT+F3"},
        {"ALT+F5 chosen but not saved", L"ALT+F3", nullptr, L"ALT+F5", L"ALT+F3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        if (c.stored)
            SetProfileText(L"Hot", *c.stored);
        OpenDialog();
        // Both choices are made before the save, so a case may fill only one of the two fields: an
        // unsaved choice beside a saved one would be the one that IDOK stores.
        for (const wchar_t* choice : {c.savedInForm, c.unsavedInForm}) {
            if (choice) {
                ASSERT_TRUE(ChooseHotKey(choice));
            }
        }
        if (c.savedInForm)
            Command(IDOK);
        services.menus.clear();

        ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_RBUTTONUP);

        ASSERT_EQ(services.menus.size(), 1u);
        // The name comes from what is stored and not from the list in the form: with ALT+F3 stored
        // and ALT+F5 merely chosen, the text says ALT+F3.
        const std::vector<std::wstring> texts = {L"关闭显示器(更方便的是使用" + c.shownName + L"热键)", L"设置...",
                                                 L"退出"};
        EXPECT_EQ(services.menus[0].texts, texts);
        // Plain numbers, not the ID_TRAY names, so a renumbering in the resource header shows up
        // here.
        EXPECT_EQ(services.menus[0].commands, (std::vector<UINT>{32772, 32774, 32776}));
        CloseDialog();
    }
}

TEST_F(MainWindowTest, ACommandChosenInTheTrayMenuHasItsEffect)
{
    const struct {
        const char* name;
        UINT command;
        // A function, because the expected text contains the handle of a window that is opened
        // only later in the loop.
        std::vector<std::wstring> (*expectedCalls)(HWND window);
        bool visibleAfter;
        bool ends;
    } cases[] = {
        {"关闭显示器: the monitor-off action starts its wait", ID_TRAY_MONITOR_OFF,
         [](HWND w) { return std::vector<std::wstring>{L"CursorPos", L"SetForeground " + HandleText(w), L"PopupMenu",
                                                       MonitorOffTimerCall(1000)}; },
         false, false},
        {"设置...: shown and allowed to stay", ID_TRAY_SETTINGS,
         [](HWND w) { return std::vector<std::wstring>{L"CursorPos", L"SetForeground " + HandleText(w), L"PopupMenu"}; },
         true, false},
        {"退出: the modal run ends", ID_TRAY_EXIT,
         [](HWND w) { return std::vector<std::wstring>{L"CursorPos", L"SetForeground " + HandleText(w), L"PopupMenu"}; },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.m_bShowWindow = FALSE;
        OpenDialog();
        ASSERT_FALSE(::IsWindowVisible(Window()));
        services.calls.clear();
        // Stands for the item the user picks when the menu is shown through the services.
        services.menuChoice = c.command;

        ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_RBUTTONUP);
        if (c.ends) {
            EXPECT_EQ(RunModalLoop(), IDCANCEL);
        } else {
            Pump();
            ::InvalidateRect(Window(), nullptr, TRUE);
            // The forced paint shows whether the window may stay: after the settings command it
            // does, and after the monitor-off command it was hidden all along.
            Pump();
            EXPECT_FALSE(dialog->IsModalLoopEnded());
        }

        // The window is brought to the foreground before the menu opens, because Windows otherwise
        // leaves a tray menu open when the user clicks elsewhere.
        EXPECT_EQ(services.calls, c.expectedCalls(Window()));
        EXPECT_EQ(::IsWindowVisible(Window()) != FALSE, c.visibleAfter);
        EXPECT_EQ(theApp.m_bShowWindow != FALSE, c.visibleAfter);
        CloseDialog();
    }
}

TEST_F(MainWindowTest, DestroyingTheWindowObjectReleasesEachPartOnce)
{
    const struct {
        const char* name;
        bool windowFirst;  // DestroyWindow, then the object
    } cases[] = {{"the object goes with its window open", false}, {"the window goes, then the object", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDialog();
        const HWND window = Window();
        ASSERT_FALSE(services.iconRecords.empty()) << "no icon added";
        // Copied, because the next line throws the records away.
        const NOTIFYICONDATAW added = services.iconRecords.back();
        // A fresh recorder holds the teardown alone, without the add and registration from
        // opening.
        services = RecordingServices();
        // In the first case CloseDialog meets a window still open, so the object's end has to take
        // the window down; in the second the parts are already released and must not be released
        // again.
        if (c.windowFirst)
            dialog->DestroyWindow();
        CloseDialog();

        EXPECT_FALSE(::IsWindow(window));
        // Released in one place, in one order, whichever way the window goes.
        const std::vector<std::wstring> expected = {L"NotifyIcon delete", UnregisterCall(window)};
        // RegisterHotKey is in the filter although none is expected: a registration made anew
        // during teardown would show.
        EXPECT_EQ(services.CallsStartingWith({L"NotifyIcon", L"RegisterHotKey", L"UnregisterHotKey"}), expected);
        ASSERT_EQ(services.iconRecords.size(), 1u);
        // The record still names the window and identifier the icon was added with.
        EXPECT_EQ(services.iconRecords[0].hWnd, added.hWnd);
        EXPECT_EQ(services.iconRecords[0].uID, added.uID);
    }
}

TEST_F(MainWindowTest, DestroyingTheWindowFreesEachLinksFontAndTooltip)
{
    OpenDialog();
    std::vector<HGDIOBJ> fonts;
    std::vector<HWND> tips;
    for (const int id : {IDC_LINK_SITE, IDC_LINK_MAIL}) {
        fonts.push_back(reinterpret_cast<HGDIOBJ>(::SendMessageW(Item(id), WM_GETFONT, 0, 0)));
        // Proves that the handle is a live font now; without this the 0 after closing would say
        // nothing.
        ASSERT_EQ(::GetObjectType(fonts.back()), static_cast<DWORD>(OBJ_FONT));
        // The link's tooltip, made when the pointer first came: the one tooltip
        // window with a tool over the control.
        ::SendMessageW(Item(id), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
        HWND tip = nullptr;
        // Tooltips are top-level windows and other ones may exist, so each is asked until one
        // knows the tool.
        for (HWND found = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); found && !tip;
             found = ::FindWindowExW(nullptr, found, TOOLTIPS_CLASSW, nullptr)) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            // A tool is found by its window and identifier together, so both have to match what
            // the link registered.
            tool.hwnd = Item(id);
            tool.uId = 1;
            if (::SendMessageW(found, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
                tip = found;
        }
        ASSERT_NE(tip, nullptr);
        tips.push_back(tip);
    }
    CloseDialog();
    for (size_t index = 0; index < fonts.size(); ++index) {
        SCOPED_TRACE(index == 0 ? "site" : "mail");
        // GetObjectType gives 0 for a handle that is no longer a GDI object.
        EXPECT_EQ(::GetObjectType(fonts[index]), 0u);
        EXPECT_FALSE(::IsWindow(tips[index]));
    }
}

}  // namespace
