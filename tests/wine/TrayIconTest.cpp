// The tray icon's record, the clicks it reports, and the menu it opens.

#include "QuelmoFixture.h"
#include "res/resource.h"

#include <algorithm>
#include <iterator>

namespace {

using TrayIconTest = QuelmoTest;

constexpr wchar_t kTip[] = L"Tovrin网站推出的一箭关闭显示器";

template <typename T, size_t N>
bool AllZero(const T (&field)[N])
{
    return std::all_of(std::begin(field), std::end(field), [](T item) { return item == 0; });
}

void ExpectTheIconRecord(const NOTIFYICONDATAW& record, const CQuelmoDlg& dialog, HWND window)
{
    EXPECT_EQ(record.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(record.hWnd, window);
    EXPECT_EQ(record.uID, 0u);
    EXPECT_EQ(record.uFlags, 7u) << "NIF_MESSAGE | NIF_ICON | NIF_TIP";
    EXPECT_EQ(record.uCallbackMessage, 1025u) << "WM_USER + 1";
    EXPECT_NE(record.hIcon, nullptr);
    EXPECT_EQ(record.hIcon, dialog.m_hSmallIcon.get());
    // Drawn at the small-icon size, not the large icon left to the shell to shrink.
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(record.hIcon, &info));
    BITMAP colour{};
    ::GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, ::GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(colour.bmHeight, ::GetSystemMetrics(SM_CYSMICON));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    EXPECT_EQ(std::wstring(record.szTip), kTip);
    EXPECT_TRUE(std::all_of(record.szTip + std::size(kTip) - 1, std::end(record.szTip), [](wchar_t c) { return c == 0; }))
        << "the rest of the tip stays zero";
    // Nothing else is set: no state, no balloon, the classic callback form.
    EXPECT_EQ(record.dwState, 0u);
    EXPECT_EQ(record.dwStateMask, 0u);
    EXPECT_TRUE(AllZero(record.szInfo));
    EXPECT_EQ(record.uVersion, 0u);
    EXPECT_TRUE(AllZero(record.szInfoTitle));
    EXPECT_EQ(record.dwInfoFlags, 0u);
    EXPECT_EQ(record.guidItem, GUID{});
    EXPECT_EQ(record.hBalloonIcon, nullptr);
}

TEST_F(TrayIconTest, OneIconIsAddedWithTheWindowAndDeletedWithIt)
{
    OpenDialog();
    const HWND window = Window();
    ASSERT_EQ(services.CallsStartingWith(L"NotifyIcon"), std::vector<std::wstring>{L"NotifyIcon add"});
    ExpectTheIconRecord(services.iconRecords.at(0), *dialog, window);

    // The window goes first, then the object: the record still names both.
    dialog->DestroyWindow();
    CloseDialog();
    EXPECT_EQ(services.CallsStartingWith(L"NotifyIcon"),
              (std::vector<std::wstring>{L"NotifyIcon add", L"NotifyIcon delete"}));
    ASSERT_EQ(services.iconRecords.size(), 2u);
    EXPECT_EQ(services.iconRecords[1].hWnd, window);
    EXPECT_EQ(services.iconRecords[1].uID, 0u);
}

TEST_F(TrayIconTest, ANewNotificationAreaGetsTheIconAgain)
{
    OpenDialog();
    const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    services.calls.clear();
    ::SendMessageW(Window(), taskbarCreated, 0, 0);
    EXPECT_EQ(services.calls, std::vector<std::wstring>{L"NotifyIcon add"});
    ASSERT_EQ(services.iconRecords.size(), 2u);
    ExpectTheIconRecord(services.iconRecords[1], *dialog, Window());
    EXPECT_TRUE(::IsWindowVisible(Window()));
}

TEST_F(TrayIconTest, EachMouseMessageHasItsOneEffect)
{
    const struct {
        const char* name;
        LPARAM mouse;
        BOOL mayShowAtStart;  // FALSE: started hidden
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
        Pump();

        EXPECT_EQ(::IsWindowVisible(Window()) != FALSE, c.visibleAfter);
        // Only a show through the icon allows the window; hiding never takes that back.
        EXPECT_EQ(theApp.m_bShowWindow != FALSE, c.mayShowAtStart || c.visibleAfter);
        EXPECT_EQ(services.menus.size(), c.menuShown ? 1u : 0u);
        if (c.menuShown) {
            EXPECT_EQ(services.menus[0].owner, Window());
        }
        if (c.visibleAfter && !c.mayShowAtStart) {
            EXPECT_EQ(::GetActiveWindow(), Window());
        }
        EXPECT_FALSE(dialog->IsModalLoopEnded());
        CloseDialog();
    }
}

TEST_F(TrayIconTest, AWindowStartedHiddenAndShownByTheIconStaysVisibleThroughItsPaints)
{
    theApp.m_bShowWindow = FALSE;
    OpenDialog();
    ASSERT_FALSE(::IsWindowVisible(Window()));
    ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_LBUTTONDOWN);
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

TEST_F(TrayIconTest, TheMenuNamesTheStoredHotKeyAndKeepsItsCommands)
{
    const struct {
        const char* name;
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
        for (const wchar_t* choice : {c.savedInForm, c.unsavedInForm}) {
            if (choice) {
                ASSERT_NE(::SendMessageW(Item(IDC_COMBO_HOT), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(choice)),
                          CB_ERR);
            }
        }
        if (c.savedInForm)
            Command(IDOK);
        services.menus.clear();

        ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_RBUTTONUP);

        ASSERT_EQ(services.menus.size(), 1u);
        const std::vector<std::wstring> texts = {L"关闭显示器(更方便的是使用" + c.shownName + L"热键)", L"设置...",
                                                 L"退出"};
        EXPECT_EQ(services.menus[0].texts, texts);
        EXPECT_EQ(services.menus[0].commands, (std::vector<UINT>{32772, 32774, 32776}));
        CloseDialog();
    }
}

TEST_F(TrayIconTest, TheMenuOpensAtTheCursor)
{
    OpenDialog();
    ASSERT_TRUE(::SetCursorPos(123, 45));
    POINT cursor{};
    ASSERT_TRUE(::GetCursorPos(&cursor));
    ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_RBUTTONUP);
    ASSERT_EQ(services.menus.size(), 1u);
    EXPECT_EQ(services.menus[0].x, cursor.x);
    EXPECT_EQ(services.menus[0].y, cursor.y);
}

TEST_F(TrayIconTest, ACommandChosenInTheMenuHasItsEffect)
{
    const struct {
        const char* name;
        UINT command;
        std::vector<std::wstring> (*expectedCalls)(HWND window);
        bool visibleAfter;
        bool ends;
    } cases[] = {
        {"关闭显示器: the display-off action", ID_TRAY_MONITOR_OFF,
         [](HWND window) {
             return std::vector<std::wstring>{L"PopupMenu", L"Wait 1000", L"Wait 0",
                                              L"DisplayOff " + std::to_wstring(reinterpret_cast<UINT_PTR>(window))};
         },
         false, false},
        {"设置...: shown and allowed to stay", ID_TRAY_SETTINGS,
         [](HWND) { return std::vector<std::wstring>{L"PopupMenu"}; }, true, false},
        {"退出: the modal run ends", ID_TRAY_EXIT, [](HWND) { return std::vector<std::wstring>{L"PopupMenu"}; },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.m_bShowWindow = FALSE;
        OpenDialog();
        ASSERT_FALSE(::IsWindowVisible(Window()));
        services.calls.clear();
        services.menuChoice = c.command;

        ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_RBUTTONUP);
        if (c.ends) {
            EXPECT_EQ(RunModalLoop(), IDCANCEL);
        } else {
            Pump();
            ::InvalidateRect(Window(), nullptr, TRUE);
            Pump();
            EXPECT_FALSE(dialog->IsModalLoopEnded());
        }

        EXPECT_EQ(services.calls, c.expectedCalls(Window()));
        EXPECT_EQ(::IsWindowVisible(Window()) != FALSE, c.visibleAfter);
        EXPECT_EQ(theApp.m_bShowWindow != FALSE, c.visibleAfter);
        CloseDialog();
    }
}

}  // namespace
