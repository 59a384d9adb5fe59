// The tray icon part on a window of the test's own: its record, adding it again
// when the shell refused or restarted, removing it once, its balloon and its
// menu; and what the shell's callback means.

#include "QuelmoFixture.h"
#include "res/resource.h"
#include "ui/TrayIcon.h"

#include <algorithm>
#include <iterator>

namespace {

// The tip text each full record must carry. ExpectTheIconRecord compares it as a string and also
// takes its length to find where the unused part of the field begins.
constexpr wchar_t kTip[] = L"Tovrin网站推出的一箭关闭显示器";

// Takes the array by reference, so N is the field's full length and a stray character behind the
// first zero is found too, which a string comparison would miss.
template <typename T, size_t N>
bool AllZero(const T (&field)[N])
{
    return std::all_of(std::begin(field), std::end(field), [](T item) { return item == 0; });
}

// Each test builds its own CTrayIcon on this window and reads what the tray asked of the system
// from the recording services, so the order and number of calls can be compared.
class TrayIconTest : public PartTest {
protected:
    // A stock icon of the system, shared, so nobody has to destroy it.
    HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);
    TestWindow window;
    // Windows gives the same number for the same registered string throughout a session, so this
    // is the very message the tray must recognise.
    const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
};

// Used after the first add, after a retry and after a restart of the shell: an icon added again
// has to carry the full record, as the new notification area knows nothing of the old one.
void ExpectTheIconRecord(const NOTIFYICONDATAW& record, HWND window, HICON icon)
{
    EXPECT_EQ(record.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(record.hWnd, window);
    EXPECT_EQ(record.uID, 0u);
    // Written as a number, 1 + 2 + 4, so a further flag such as NIF_INFO would show here.
    EXPECT_EQ(record.uFlags, 7u) << "NIF_MESSAGE | NIF_ICON | NIF_TIP";
    EXPECT_EQ(record.uCallbackMessage, 1025u) << "WM_USER + 1";
    EXPECT_EQ(record.hIcon, icon);
    EXPECT_EQ(std::wstring(record.szTip), kTip);
    // std::size counts the terminating zero, so a tip of 5 characters has size 6 and the check
    // runs from index 5, the terminator, to the end of the field.
    EXPECT_TRUE(std::all_of(record.szTip + std::size(kTip) - 1, std::end(record.szTip), [](wchar_t c) { return c == 0; }))
        << "the rest of the tip stays zero";
    // Nothing else is set: no state, no balloon, the classic callback form.
    EXPECT_EQ(record.dwState, 0u);
    EXPECT_EQ(record.dwStateMask, 0u);
    EXPECT_TRUE(AllZero(record.szInfo));
    // This field shares its storage with uTimeout, so zero rules out a balloon timeout as well.
    EXPECT_EQ(record.uVersion, 0u);
    EXPECT_TRUE(AllZero(record.szInfoTitle));
    EXPECT_EQ(record.dwInfoFlags, 0u);
    EXPECT_EQ(record.guidItem, GUID{});
    EXPECT_EQ(record.hBalloonIcon, nullptr);
}

TEST_F(TrayIconTest, OneRecordIsAddedAndRemovedOnceWhicheverWayItGoes)
{
    const struct {
        const char* name;
        int removals;  // by hand, before the object goes
    } cases[] = {{"the object goes", 0}, {"removed, then the object goes", 1}, {"removed twice", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder drops the calls, records and answers of the case before, which would
        // otherwise be counted again.
        services = RecordingServices();
        {
            CTrayIcon tray(app);
            EXPECT_TRUE(tray.Add(window.get(), icon));
            EXPECT_TRUE(tray.IsAdded());
            // An elevated program still hears of Explorer's restarts.
            EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"AllowWindowMessage " + HandleText(window.get()) +
                                                                     L" " + std::to_wstring(taskbarCreated),
                                                                 L"NotifyIcon add"}));
            ExpectTheIconRecord(services.iconRecords.at(0), window.get(), icon);
            for (int removal = 0; removal < c.removals; ++removal)
                tray.Remove();
            // Checked only after a removal by hand; with 0 removals the icon is still there at
            // this point and the destructor has to take it away.
            EXPECT_FALSE(c.removals > 0 && tray.IsAdded());
        }
        // Read after the tray's scope has closed, so a delete sent by the destructor counts. With
        // 0 removals it is the only one; with 1 or 2 the first Remove sent it and the rest must
        // stay silent.
        EXPECT_EQ(services.CallsStartingWith(L"NotifyIcon"),
                  (std::vector<std::wstring>{L"NotifyIcon add", L"NotifyIcon delete"}));
        // Stops the test here if a record is missing, as index 1 below would lie outside the
        // vector.
        ASSERT_EQ(services.iconRecords.size(), 2u);
        // The shell finds an icon by its window and id, so the delete must repeat the pair the add
        // used.
        EXPECT_EQ(services.iconRecords[1].hWnd, window.get());
        EXPECT_EQ(services.iconRecords[1].uID, 0u);
    }
}

// A refused add counts as a failure only if a modify is refused too. The second case answers FALSE
// to the add and TRUE to the modify, and expects an icon that is there, with no timer and no
// trace.
TEST_F(TrayIconTest, ARefusedIconIsTriedAgainByATimerOnTheWindow)
{
    const struct {
        const char* name;
        std::vector<BOOL> addAnswers;
        BOOL modifyAnswer;
        bool added;
    } cases[] = {
        {"taken", {TRUE}, TRUE, true},
        // A shell that timed out may have added it all the same.
        {"add timed out but the icon is there", {FALSE}, TRUE, true},
        {"refused", {FALSE}, FALSE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services = RecordingServices();
        services.notifyIconAddResults = c.addAnswers;
        services.notifyIconResult = c.modifyAnswer;
        CTrayIcon tray(app);

        EXPECT_EQ(tray.Add(window.get(), icon), c.added);
        EXPECT_EQ(tray.IsAdded(), c.added);
        EXPECT_EQ(services.TimerInterval(window.get(), CTrayIcon::kTimerId).has_value(), !c.added)
            << "a retry is set only when refused";
        EXPECT_EQ(services.tracedCalls, c.added ? std::vector<std::string>{} : std::vector<std::string>{"Shell_NotifyIconW"})
            << "a refusal leaves a trace";

        if (!c.added) {
            // From here the shell accepts, and the cleared list leaves only what the retry itself
            // sends.
            services.notifyIconResult = TRUE;
            services.calls.clear();
            tray.OnRetryTimer();
            ASSERT_EQ(services.CallsStartingWith(L"NotifyIcon"), std::vector<std::wstring>{L"NotifyIcon add"});
            EXPECT_TRUE(tray.IsAdded());
            ExpectTheIconRecord(services.iconRecords.back(), window.get(), icon);
        }
        services.calls.clear();
        // KillTimer does not take back a WM_TIMER already in the queue, so a late tick can arrive
        // when the icon is there and must do nothing.
        tray.OnRetryTimer();
        EXPECT_TRUE(services.calls.empty()) << "an icon that is there is not added again";
    }
}

// The first Add is a try but not a retry. With 2 refusals, Add and the first tick fail and the
// second tick succeeds, giving 2 retries; with kRetries + 1 refusals, Add and all the retries
// fail.
TEST_F(TrayIconTest, EachRefusedTryIsFollowedByAnotherUntilTheIconIsThereOrTheTriesRunOut)
{
    const struct {
        const char* name;
        int refusals;  // tries refused before the shell takes it
        bool added;
    } cases[] = {
        {"refused twice, added at the third try", 2, true},
        {"added at the last retry", CTrayIcon::kRetries, true},
        {"never taken", CTrayIcon::kRetries + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services = RecordingServices();
        services.notifyIconAddResults.assign(static_cast<size_t>(c.refusals), FALSE);
        // In the last case this answer must stay unused: one try too many would take it and turn
        // IsAdded true.
        services.notifyIconAddResults.push_back(TRUE);
        // Otherwise the first refused add would pass for one that timed out with the icon in
        // place, and no retry would follow.
        services.notifyIconResult = FALSE;  // nor is a changed one there
        CTrayIcon tray(app);
        tray.Add(window.get(), icon);
        // The loop's bound allows kRetries + 1 ticks, so a timer that is never stopped fails the
        // count below instead of looping forever.
        int retries = 0;
        // The timer as the window's WM_TIMER hands it on; one tick more than it may take.
        while (retries <= CTrayIcon::kRetries && services.ElapseTimer(window.get(), CTrayIcon::kTimerId)) {
            tray.OnRetryTimer();
            ++retries;
        }
        EXPECT_EQ(tray.IsAdded(), c.added);
        EXPECT_EQ(retries, std::min(c.refusals, CTrayIcon::kRetries));
        EXPECT_FALSE(services.TimerInterval(window.get(), CTrayIcon::kTimerId)) << "retried on";
        // Two retries must take exactly two intervals: the wait stays the same from one try to the
        // next.
        EXPECT_EQ(services.virtualClock, CTrayIcon::kRetryIntervalMs * static_cast<DWORD>(retries));
    }
}

TEST_F(TrayIconTest, ANewNotificationAreaGetsTheIconAgainOnlyWhileItIsWanted)
{
    CTrayIcon tray(app);
    // Even the right number is not recognised before Add.
    EXPECT_FALSE(tray.IsTaskbarCreated(taskbarCreated));
    tray.OnTaskbarCreated();
    EXPECT_TRUE(services.calls.empty()) << "never added: nothing to put back";

    tray.Add(window.get(), icon);
    EXPECT_TRUE(tray.IsTaskbarCreated(taskbarCreated));
    // That number is the icon's own callback message, which must not be taken for a restart.
    EXPECT_FALSE(tray.IsTaskbarCreated(WM_USER + 1));
    services.calls.clear();
    tray.OnTaskbarCreated();
    // Compares the whole list, so the message filter is not opened a second time.
    ASSERT_EQ(services.calls, std::vector<std::wstring>{L"NotifyIcon add"});
    ExpectTheIconRecord(services.iconRecords.back(), window.get(), icon);

    tray.Remove();
    services.calls.clear();
    tray.OnTaskbarCreated();
    EXPECT_TRUE(services.calls.empty()) << "removed: it stays away";
}

TEST_F(TrayIconTest, ABalloonIsAChangeOfTheIconShownOnceTheIconIsThere)
{
    const struct {
        const char* name;
        bool addedFirst;
    } cases[] = {{"icon there", true}, {"icon refused at first: the balloon waits for it", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services = RecordingServices();
        // No separate answers to adds are set here, so this one decides whether the first add and
        // its modify are refused.
        services.notifyIconResult = c.addedFirst;
        CTrayIcon tray(app);
        tray.Add(window.get(), icon);
        services.calls.clear();

        tray.ShowBalloon(L"Quelmo", L"taken");
        if (!c.addedFirst) {
            EXPECT_TRUE(services.calls.empty());
            services.notifyIconResult = TRUE;
            tray.OnRetryTimer();
        }

        // In the refused case the retry first adds the icon and then sends the waiting balloon, so
        // the balloon is the last record in both cases.
        const auto modifies = services.CallsStartingWith(L"NotifyIcon modify");
        ASSERT_EQ(modifies.size(), 1u);
        const NOTIFYICONDATAW& balloon = services.iconRecords.back();
        EXPECT_EQ(balloon.hWnd, window.get());
        // The shell changes only the fields that are flagged, so the icon, tip and callback
        // message stay as they were.
        EXPECT_EQ(balloon.uFlags, static_cast<UINT>(NIF_INFO));
        EXPECT_EQ(std::wstring(balloon.szInfoTitle), L"Quelmo");
        EXPECT_EQ(std::wstring(balloon.szInfo), L"taken");
        EXPECT_EQ(balloon.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
        services.calls.clear();
        tray.OnTaskbarCreated();
        EXPECT_EQ(services.calls, std::vector<std::wstring>{L"NotifyIcon add"}) << "shown once only";
    }
}

TEST_F(TrayIconTest, TheMenuOpensAtTheCursorWithItsLabelAndTheChoiceReachesTheWindow)
{
    CTrayIcon tray(app);
    tray.Add(window.get(), icon);
    ASSERT_TRUE(::SetCursorPos(123, 45));
    POINT cursor{};
    // Read back because the system may keep the cursor within the screen; the menu is compared
    // with where it really is.
    ASSERT_TRUE(::GetCursorPos(&cursor));
    services.menuChoice = ID_TRAY_SETTINGS;

    services.calls.clear();
    tray.ShowMenu(L"first item");
    // In front first, or the menu would not close at a click elsewhere; the
    // message after it, or the next right click would find it stuck.
    EXPECT_EQ(services.CallsStartingWith({L"SetForeground", L"PopupMenu", L"CursorPos"}),
              (std::vector<std::wstring>{L"CursorPos", L"SetForeground " + HandleText(window.get()), L"PopupMenu"}));
    // The loop runs until the window's queue is empty instead of stopping at WM_NULL, so whatever
    // else was posted to the window is dispatched too.
    bool nullPosted = false;
    MSG message{};
    while (::PeekMessageW(&message, window.get(), 0, 0, PM_REMOVE)) {
        nullPosted = nullPosted || message.message == WM_NULL;
        ::DispatchMessageW(&message);
    }
    EXPECT_TRUE(nullPosted) << "no WM_NULL after the menu";
    PumpThread();

    ASSERT_EQ(services.menus.size(), 1u);
    EXPECT_EQ(services.menus[0].texts, (std::vector<std::wstring>{L"first item", L"设置...", L"退出"}));
    // Plain numbers, in the order of the labels, so a changed id in the resource header is
    // noticed.
    EXPECT_EQ(services.menus[0].commands, (std::vector<UINT>{32772, 32774, 32776}));
    EXPECT_EQ(services.menus[0].x, cursor.x);
    EXPECT_EQ(services.menus[0].y, cursor.y);
    EXPECT_EQ(services.menus[0].owner, window.get());
    EXPECT_EQ(window.CommandsReceived(), std::vector<WPARAM>{ID_TRAY_SETTINGS});
}

// The rows test both edges of two ranges, WM_MOUSEFIRST to WM_MOUSELAST and WM_USER to WM_USER +
// 7: the ends still belong to the icon, while the values just outside do not.
TEST(TrayNotifyTest, OnlyMouseAndIconMessagesAreTheIconsAndTwoOfThemAct)
{
    const struct {
        LPARAM lParam;
        TrayEvent expected;
    } cases[] = {
        {WM_LBUTTONDOWN, TrayEvent::LeftButtonDown},
        {WM_RBUTTONUP, TrayEvent::RightButtonUp},
        {WM_MOUSEFIRST, TrayEvent::Other},
        {WM_LBUTTONUP, TrayEvent::Other},
        {WM_LBUTTONDBLCLK, TrayEvent::Other},
        {WM_RBUTTONDOWN, TrayEvent::Other},
        {WM_MOUSELAST, TrayEvent::Other},
        {WM_USER, TrayEvent::Other},      // NIN_SELECT
        {WM_USER + 2, TrayEvent::Other},  // NIN_BALLOONSHOW
        {WM_USER + 7, TrayEvent::Other},  // NIN_POPUPCLOSE
        // What DM_SETDEFID carries: the dialog's business.
        {0, TrayEvent::NotFromTray},
        {WM_MOUSEFIRST - 1, TrayEvent::NotFromTray},
        {WM_MOUSELAST + 1, TrayEvent::NotFromTray},
        {WM_USER + 8, TrayEvent::NotFromTray},
        {-1, TrayEvent::NotFromTray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lParam " << c.lParam);
        EXPECT_EQ(DecodeTrayNotify(c.lParam), c.expected);
    }
    // Both are WM_USER + 1, so a dialog gets them under one number and only lParam tells them
    // apart.
    EXPECT_EQ(WM_TRAY_NOTIFY, static_cast<UINT>(DM_SETDEFID));
}

}  // namespace
