// "Blank": the covers in place of a switch-off, on the main window with the
// recording seam. Real windows over scripted monitor lists (negative coordinates
// included), recorded input, and what lifts them and what does not.

#include "QuelmoFixture.h"
#include "monitor/DarkEpisode.h"
#include "res/resource.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

constexpr LPARAM kNudge = 1, kKey = 2, kButton = 3, kWheel = 4, kUnreadable = 6, kButtonUp = 7;

// Left, top, right, bottom: compared as a tuple.
using Area = std::vector<long>;

Area AreaOf(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

RECT RectOf(const Area& area)
{
    return RECT{area[0], area[1], area[2], area[3]};
}

BOOL CALLBACK AddCover(HWND window, LPARAM found)
{
    wchar_t name[32] = {};
    if (::GetClassNameW(window, name, 32) && std::wstring(name) == L"QuelmoCover")
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

// This thread's covers, whatever their state.
std::vector<HWND> Covers()
{
    std::vector<HWND> found;
    ::EnumThreadWindows(::GetCurrentThreadId(), &AddCover, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The areas the covers are over, in order; each must be a visible black window
// that Windows never activates and the taskbar does not show.
std::vector<Area> Covered()
{
    std::vector<Area> areas;
    for (const HWND cover : Covers()) {
        RECT rect{};
        ::GetWindowRect(cover, &rect);
        areas.push_back(AreaOf(rect));
        const LONG_PTR extended = ::GetWindowLongPtrW(cover, GWL_EXSTYLE);
        EXPECT_TRUE(::IsWindowVisible(cover));
        EXPECT_EQ(extended & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE),
                  WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        EXPECT_EQ(::GetWindowLongPtrW(cover, GWL_STYLE) & (WS_POPUP | WS_CAPTION), WS_POPUP);
        EXPECT_EQ(::GetClassLongPtrW(cover, GCLP_HBRBACKGROUND),
                  reinterpret_cast<LONG_PTR>(::GetStockObject(BLACK_BRUSH)));
        EXPECT_NE(::GetForegroundWindow(), cover);
    }
    std::sort(areas.begin(), areas.end());
    return areas;
}

// The system's request and the display's on one, as Windows wants them together.
const std::vector<std::wstring> kBothKept = {L"PowerSetRequest", L"PowerSetRequest display"};

const Area kLeft = {-1280, -200, 0, 824}, kMiddle = {0, 0, 1920, 1080}, kRight = {1920, -300, 3000, 1620};

// A click on a window as Windows delivers it: the press, then the release to
// the window that has the capture.
void Click(HWND window, UINT down, WPARAM button)
{
    ::SendMessageW(window, down, button, 0);
    const HWND captured = ::GetCapture();
    EXPECT_EQ(captured, window) << "the release would reach the window beneath";
    ::SendMessageW(captured ? captured : window, down + 1, 0, 0);
}

class CoversTest : public QuelmoTest {
protected:
    void SetUp() override
    {
        QuelmoTest::SetUp();
        services.rawInputs = {{kNudge, {RawInputEvent::Kind::Mouse, 0}},
                              {kKey, {RawInputEvent::Kind::Keyboard, 0}},
                              {kButton, {RawInputEvent::Kind::Mouse, RI_MOUSE_LEFT_BUTTON_DOWN}},
                              {kWheel, {RawInputEvent::Kind::Mouse, RI_MOUSE_WHEEL}},
                              {kButtonUp, {RawInputEvent::Kind::Mouse, RI_MOUSE_LEFT_BUTTON_UP}}};
        Monitors({kLeft, kMiddle});
        PointAt(100, 100);
    }
    void Monitors(const std::vector<Area>& areas)
    {
        std::vector<RECT> rects;
        for (const Area& area : areas)
            rects.push_back(RectOf(area));
        services.monitors = rects;
    }
    void PointAt(long x, long y) { services.cursor = POINT{x, y}; }
    // "Blank" stored, the window open, and the tray menu's command run to its end.
    void CoverWith(DWORD blank)
    {
        SetProfileDword(L"Blank", blank);
        if (!dialog)
            OpenDialog();
        services.calls.clear();
        SwitchOff();
    }
    void Input(LPARAM input) { ::SendMessageW(Window(), WM_INPUT, RIM_INPUTSINK, input); }
    std::vector<std::wstring> Requests() const
    {
        return services.CallsStartingWith({L"PowerSetRequest", L"PowerClearRequest", L"ExecutionState"});
    }
    std::vector<std::wstring> RawInput() const
    {
        return services.CallsStartingWith({L"RegisterRawInput", L"UnregisterRawInput"});
    }
    void ExpectLifted()
    {
        EXPECT_EQ(Covers(), std::vector<HWND>{});
        EXPECT_EQ(services.CallsStartingWith(L"PowerClearRequest"),
                  (std::vector<std::wstring>{L"PowerClearRequest display", L"PowerClearRequest"}));
        EXPECT_EQ(services.openPowerRequests, 0);
    }
};

TEST_F(CoversTest, EveryMonitorOrAllButThePointersIsCoveredWithTheDisplayKeptOnAndNothingSwitchedOff)
{
    // The covers' own request keeps the system running beneath: "Awake" adds none.
    SetProfileDword(L"Awake", 1);
    const struct {
        const char* name;
        DWORD blank;
        std::vector<Area> monitors;
        POINT pointer;
        std::vector<Area> covered;
        bool watched;  // a person's input lifts them
    } cases[] = {
        {"Blank 1, one monitor", 1, {kMiddle}, {5, 5}, {kMiddle}, true},
        {"Blank 2, one monitor: as 1", 2, {kMiddle}, {5, 5}, {kMiddle}, true},
        {"Blank 1, two", 1, {kLeft, kMiddle}, {5, 5}, {kLeft, kMiddle}, true},
        {"Blank 2, two, the pointer on the right one", 2, {kLeft, kMiddle}, {0, 0}, {kLeft}, false},
        {"Blank 2, two, the pointer on the left one", 2, {kLeft, kMiddle}, {-1, -200}, {kMiddle}, false},
        {"Blank 1, three", 1, {kLeft, kMiddle, kRight}, {2500, 1600}, {kLeft, kMiddle, kRight}, true},
        {"Blank 2, three, the pointer on the right one", 2, {kLeft, kMiddle, kRight}, {2999, -300}, {kLeft, kMiddle},
         false},
        {"Blank 2, three, the pointer on none", 2, {kLeft, kMiddle, kRight}, {-1281, 0}, {kLeft, kMiddle, kRight},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Monitors(c.monitors);
        PointAt(c.pointer.x, c.pointer.y);
        CoverWith(c.blank);
        EXPECT_EQ(Covered(), c.covered);
        EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{});
        EXPECT_EQ(services.CallsStartingWith(L"OnTop").size(), c.covered.size());
        EXPECT_EQ(Requests(), kBothKept);
        EXPECT_EQ(services.openPowerRequests, 1);
        EXPECT_EQ(RawInput(), c.watched ? std::vector<std::wstring>{L"RegisterRawInput " + HandleText(Window())}
                                        : std::vector<std::wstring>{});

        services.calls.clear();
        CloseDialog();
        ExpectLifted();
        EXPECT_EQ(RawInput(), c.watched ? std::vector<std::wstring>{L"UnregisterRawInput"} : std::vector<std::wstring>{});
    }
}

TEST_F(CoversTest, OverEveryMonitorAPersonLiftsThemAndANudgeDoesNot)
{
    // Off every cover, as over Start or a toast, which stay above them.
    constexpr POINT kUncovered = {5000, 5000};
    const struct {
        const char* name;
        std::vector<LPARAM> inputs;
        POINT pointerAfter;
        bool lifts;
    } cases[] = {
        {"a nudge", {kNudge}, {103, 98}, false},
        {"a move across the screen", {kNudge}, {900, 600}, true},
        {"a key", {kKey}, {100, 100}, true},
        {"a wheel", {kWheel}, {100, 100}, true},
        {"input it cannot place", {kUnreadable}, {100, 100}, true},
        // A click lifts them at its release, so that nothing sees the button go up.
        {"a button held", {kButton}, kUncovered, false},
        {"a click", {kButton, kButtonUp}, kUncovered, true},
        {"the release of a press before they came", {kButtonUp}, kUncovered, false},
        // Over a cover it is the cover's, which has the capture (below).
        {"a click over a cover", {kButton, kButtonUp}, {100, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointAt(100, 100);
        CoverWith(1);
        ASSERT_EQ(Covered().size(), 2u);
        services.calls.clear();
        PointAt(c.pointerAfter.x, c.pointerAfter.y);
        for (const LPARAM input : c.inputs)
            Input(input);
        if (c.lifts) {
            ExpectLifted();
            EXPECT_EQ(RawInput(), std::vector<std::wstring>{L"UnregisterRawInput"});
            // Nothing is watched any more.
            Input(kKey);
            EXPECT_EQ(RawInput().size(), 1u);
        } else {
            EXPECT_EQ(Covered().size(), 2u);
            EXPECT_EQ(Requests(), std::vector<std::wstring>{});
        }
        EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{});
        CloseDialog();
    }
}

TEST_F(CoversTest, OverEveryMonitorTheirOwnMouseMovesAreReadByTheRuleToo)
{
    // Raw input may not reach a program in the background while an elevated
    // window or Start is in front; the pointer still moves over the covers.
    const struct {
        const char* name;
        POINT to;
        bool lifts;
    } cases[] = {{"a nudge", {102, 102}, false}, {"a real move", {-600, 300}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointAt(100, 100);
        CoverWith(1);
        services.calls.clear();
        HWND left = nullptr;
        for (const HWND cover : Covers()) {
            RECT rect{};
            if (::GetWindowRect(cover, &rect) && AreaOf(rect) == kLeft)
                left = cover;
        }
        ASSERT_NE(left, nullptr);
        PointAt(c.to.x, c.to.y);
        ::SendMessageW(left, WM_MOUSEMOVE, 0, MAKELPARAM(c.to.x + 1280, c.to.y + 200));
        Pump();
        if (c.lifts)
            ExpectLifted();
        else
            EXPECT_EQ(Covered().size(), 2u);
        CloseDialog();
    }
}

TEST_F(CoversTest, CoversThatCannotBeLaidLeaveTheDisplaySwitchedOffAsWithoutBlank)
{
    services.coverWindowsFail = true;
    for (const DWORD blank : {1u, 2u}) {
        SCOPED_TRACE(blank);
        services.tracedCalls.clear();
        services.tracedNotes.clear();
        CoverWith(blank);
        EXPECT_EQ(Covers(), std::vector<HWND>{});
        EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{MonitorOffCall(Window())})
            << "the hot key would seem dead";
        EXPECT_EQ(services.tracedNotes, std::vector<std::string>{"Blank: switched off"});
        EXPECT_FALSE(services.tracedCalls.empty());
        EXPECT_EQ(services.openPowerRequests, 0);
        EXPECT_EQ(services.CallsStartingWith(L"RegisterRawInput").size(),
                  services.CallsStartingWith(L"UnregisterRawInput").size());
        CloseDialog();
    }
}

TEST_F(CoversTest, OverAllButThePointersMonitorAClickOnACoverOrTheCommandLiftsThemAtOnceAndTheUsersInputDoesNot)
{
    const struct {
        const char* name;
        std::function<void()> act;
        bool lifts;
    } cases[] = {
        {"a key", [this] { Input(kKey); }, false},
        {"a move across the screen", [this] { PointAt(-600, 300); Input(kNudge); }, false},
        {"a button on the pointer's monitor", [this] { Input(kButton); }, false},
        {"the pointer over a cover", [] { ::SendMessageW(Covers().at(0), WM_MOUSEMOVE, 0, 0); }, false},
        {"a left button held on a cover", [] { ::SendMessageW(Covers().at(0), WM_LBUTTONDOWN, MK_LBUTTON, 0); },
         false},
        {"a left click on a cover", [] { Click(Covers().at(0), WM_LBUTTONDOWN, MK_LBUTTON); }, true},
        // A touch's press and hold comes as a right click: no context menu beneath.
        {"a right click on a cover", [] { Click(Covers().at(0), WM_RBUTTONDOWN, MK_RBUTTON); }, true},
        {"a right click with the left held", [] {
             ::SendMessageW(Covers().at(0), WM_LBUTTONDOWN, MK_LBUTTON, 0);
             ::SendMessageW(Covers().at(0), WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 0);
             ::SendMessageW(Covers().at(0), WM_RBUTTONUP, MK_LBUTTON, 0);
         }, false},
        {"a release with no press on a cover", [] { ::SendMessageW(Covers().at(0), WM_LBUTTONUP, 0, 0); }, false},
        {"the hot key", [this] { ::SendMessageW(Window(), WM_HOTKEY, 0, MAKELPARAM(MOD_ALT, 'E')); }, true},
        {"the tray menu's command", [this] { Command(ID_TRAY_MONITOR_OFF); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointAt(100, 100);
        CoverWith(2);
        ASSERT_EQ(Covered(), std::vector<Area>{kLeft});
        services.calls.clear();
        c.act();
        Pump();
        if (c.lifts) {
            ExpectLifted();
        } else {
            EXPECT_EQ(Covered(), std::vector<Area>{kLeft});
            EXPECT_EQ(Requests(), std::vector<std::wstring>{});
        }
        // At once: nothing waits to cover them again, and nothing is switched off.
        EXPECT_FALSE(services.TimerInterval(Window(), CMonitorOff::kTimerId));
        EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{});
        EXPECT_EQ(RawInput(), std::vector<std::wstring>{});
        CloseDialog();
    }
}

TEST_F(CoversTest, TheCommandThatLiftsThemDropsARunStillWaiting)
{
    SetProfileDword(L"Blank", 2);
    OpenDialog();
    // A second press while the first waited: its run waits now.
    Command(ID_TRAY_MONITOR_OFF);
    SwitchOff();
    ASSERT_EQ(Covered(), std::vector<Area>{kLeft});
    ASSERT_TRUE(services.TimerInterval(Window(), CMonitorOff::kTimerId));
    Command(ID_TRAY_MONITOR_OFF);
    EXPECT_EQ(Covers(), std::vector<HWND>{});
    EXPECT_FALSE(services.TimerInterval(Window(), CMonitorOff::kTimerId));
    // The next command covers again.
    SwitchOff();
    EXPECT_EQ(Covered(), std::vector<Area>{kLeft});
}

TEST_F(CoversTest, ALockASleepTheDisplaysOffReportTheConsoleLostTheSessionsEndAndTheExitLiftThem)
{
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"a lock", [this] { ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0); }},
        {"a sleep", [this] { ::SendMessageW(Window(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0); }},
        // A lid closed or the power button: the sleep that may follow ends the
        // display request, and the user would wake to the covers.
        {"the display's off report", [this] { ReportDisplay(kDisplayOff); }},
        {"another user's session on the console",
         [this] { ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 0); }},
        {"the session's end", [this] { ::SendMessageW(Window(), WM_ENDSESSION, TRUE, 0); }},
        {"the exit",
         [this] {
             Command(ID_TRAY_EXIT);
             EXPECT_EQ(RunModalLoop(), IDCANCEL);
             dialog->DestroyWindow();
         }},
    };
    for (const DWORD blank : {1u, 2u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (blank == 1 ? ", Blank 1" : ", Blank 2"));
            CoverWith(blank);
            ASSERT_FALSE(Covers().empty());
            services.calls.clear();
            c.act();
            ExpectLifted();
            EXPECT_EQ(RawInput(), blank == 1 ? std::vector<std::wstring>{L"UnregisterRawInput"} : std::vector<std::wstring>{});
            CloseDialog();
        }
    }
}

TEST_F(CoversTest, AChangeOfTheMonitorsLaysThemAnewAndLiftsThemWhenNoneIsLeftToCover)
{
    const struct {
        const char* name;
        DWORD blank;
        std::vector<Area> before, after;
        std::vector<Area> covered;  // none: lifted
    } cases[] = {
        {"Blank 1, one added", 1, {kMiddle}, {kMiddle, kRight}, {kMiddle, kRight}},
        {"Blank 1, one removed", 1, {kLeft, kMiddle, kRight}, {kMiddle}, {kMiddle}},
        {"Blank 2, one added", 2, {kLeft, kMiddle}, {kLeft, kMiddle, kRight}, {kLeft, kRight}},
        {"Blank 2, one moved", 2, {kLeft, kMiddle}, {kMiddle, {1920, 0, 3200, 1024}}, {{1920, 0, 3200, 1024}}},
        {"Blank 2, the covered one removed", 2, {kLeft, kMiddle}, {kMiddle}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Monitors(c.before);
        PointAt(100, 100);
        CoverWith(c.blank);
        ASSERT_FALSE(Covers().empty());
        Monitors(c.after);
        services.calls.clear();
        ::SendMessageW(Window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
        EXPECT_EQ(Covered(), c.covered);
        if (c.covered.empty()) {
            ExpectLifted();
        } else {
            EXPECT_EQ(Requests(), std::vector<std::wstring>{}) << "the request is held on";
            EXPECT_EQ(RawInput(), std::vector<std::wstring>{});
        }
        CloseDialog();
    }
    // Without covers up, nothing is laid.
    OpenDialog();
    ::SendMessageW(Window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    EXPECT_EQ(Covers(), std::vector<HWND>{});
}

TEST_F(CoversTest, AMoveOfThePointerByTheMonitorsChangeIsNoPerson)
{
    Monitors({kLeft, kMiddle});
    PointAt(-600, 300);
    CoverWith(1);
    // The left one goes, and Windows puts the pointer on the one left.
    Monitors({kMiddle});
    PointAt(960, 540);
    ::SendMessageW(Window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    PointAt(962, 541);
    Input(kNudge);
    EXPECT_EQ(Covered(), std::vector<Area>{kMiddle});
    Input(kKey);
    EXPECT_EQ(Covers(), std::vector<HWND>{});
}

TEST_F(CoversTest, WhereRequestsAreRefusedTheThreadsExecutionStateKeepsTheDisplayAndTheSystemOn)
{
    const struct {
        const char* name;
        BOOL create;
        std::set<POWER_REQUEST_TYPE> refused;
        std::vector<std::wstring> taken;
    } cases[] = {
        {"no requests, as under Wine", FALSE, {}, {L"ExecutionState 80000003"}},
        {"the display's refused", TRUE, {PowerRequestDisplayRequired},
         {L"PowerSetRequest", L"PowerSetRequest display", L"PowerClearRequest", L"ExecutionState 80000003"}},
        {"the system's refused", TRUE, {PowerRequestSystemRequired}, {L"PowerSetRequest", L"ExecutionState 80000003"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.createPowerRequestResult = c.create;
        services.refusedRequestTypes = c.refused;
        CoverWith(1);
        EXPECT_EQ(Requests(), c.taken);
        EXPECT_EQ(services.openPowerRequests, 0) << "a request left open";
        services.calls.clear();
        Input(kKey);
        EXPECT_EQ(Requests(), std::vector<std::wstring>{L"ExecutionState 80000000"});
    }
}

TEST_F(CoversTest, TheLockOptionAndDisplayOffAtLockSwitchOffAsBeforeForTheLockScreenIsWindows)
{
    for (const DWORD blank : {1u, 2u}) {
        SCOPED_TRACE(blank);
        SetProfileDword(L"Lock", 1);
        CoverWith(blank);
        EXPECT_EQ(services.CallsStartingWith({L"MonitorOff", L"Lock", L"Cover", L"PowerSetRequest"}),
                  (std::vector<std::wstring>{MonitorOffCall(Window()), L"Lock"}));
        EXPECT_EQ(Covers(), std::vector<HWND>{});
        CloseDialog();

        SetProfileDword(L"Lock", 0);
        SetProfileDword(L"OffAtLock", 1);
        OpenDialog();
        services.calls.clear();
        DWORD session = 0;
        ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
        ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, session);
        ASSERT_TRUE(services.ElapseTimer(Window(), COffAtLock::kLockTimerId));
        EXPECT_EQ(services.CallsStartingWith({L"MonitorOff", L"Cover", L"PowerSetRequest"}),
                  std::vector<std::wstring>{MonitorOffCall(Window())});
        EXPECT_EQ(Covers(), std::vector<HWND>{});
        CloseDialog();
        SetProfileDword(L"OffAtLock", 0);

        // A command whose wait ends on a locked session: the lock screen is up.
        OpenDialog();
        ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, session);
        CoverWith(blank);
        EXPECT_EQ(services.CallsStartingWith({L"MonitorOff", L"Cover", L"PowerSetRequest"}),
                  std::vector<std::wstring>{MonitorOffCall(Window())});
        EXPECT_EQ(Covers(), std::vector<HWND>{});
        CloseDialog();
    }
}

TEST_F(CoversTest, CoversAndAStayOffWatchNeverHoldTheRawInputAtOnce)
{
    SetProfileDword(L"StayOff", 1);
    CoverWith(0);
    ASSERT_EQ(RawInput(), std::vector<std::wstring>{L"RegisterRawInput " + HandleText(Window())});
    // The next command covers: the watch ends, and its registration, the
    // process's one, is the covers' now.
    CoverWith(1);
    EXPECT_EQ(RawInput(), std::vector<std::wstring>{});
    services.calls.clear();
    Input(kKey);
    EXPECT_EQ(RawInput(), std::vector<std::wstring>{L"UnregisterRawInput"});
    // No watch was left behind to switch off after a nudge.
    Input(kNudge);
    EXPECT_FALSE(services.TimerInterval(Window(), CStayOff::kTimerId));
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{});
}

TEST_F(CoversTest, CoveringGivesBackWhatASwitchOffBeforeItKeptAwake)
{
    SetProfileDword(L"Awake", 1);
    CoverWith(0);
    ASSERT_EQ(Requests(), std::vector<std::wstring>{L"PowerSetRequest"});
    CoverWith(1);
    EXPECT_EQ(Requests(), (std::vector<std::wstring>{L"PowerClearRequest", L"PowerSetRequest", L"PowerSetRequest display"}));
    CloseDialog();

    // On a Modern Standby PC the switch-off left the display timeouts at a
    // second, which would cut the signal once the covers go: they are put back.
    services.modernStandby = true;
    const auto userValues = services.schemeValues;
    CoverWith(0);
    ASSERT_NE(services.schemeValues, userValues) << "the timeouts were not shortened";
    CoverWith(1);
    EXPECT_EQ(services.schemeValues, userValues);
    EXPECT_FALSE(Covers().empty());
}

// A switch-off over covers would bring the display back covered: a lock lifts
// them first, and display off at lock then switches off on a desktop uncovered.
TEST_F(CoversTest, ALockLiftsTheCoversBeforeDisplayOffAtLockSwitchesOff)
{
    SetProfileDword(L"OffAtLock", 1);
    CoverWith(1);
    ASSERT_FALSE(Covers().empty());
    services.calls.clear();
    ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    EXPECT_EQ(Covers(), std::vector<HWND>{});
    ASSERT_TRUE(services.ElapseTimer(Window(), COffAtLock::kLockTimerId));
    EXPECT_EQ(services.CallsStartingWith({L"UnregisterRawInput", L"RegisterRawInput", L"PowerClearRequest", L"MonitorOff"}),
              (std::vector<std::wstring>{L"PowerClearRequest display", L"PowerClearRequest", L"UnregisterRawInput",
                                         MonitorOffCall(Window())}));
    EXPECT_EQ(Covers(), std::vector<HWND>{});
    CloseDialog();
}

TEST_F(CoversTest, AnotherWindowTakingTheTopmostPlaceHasTheCoversPutOnTopAgain)
{
    // What Windows reports as another window comes to the front or is shown;
    // Wine reports neither, so the test does, as NotifyWinEvent lets a program.
    // The covered monitor is the left one; the pointer's, the middle one, is lit.
    const struct {
        const char* name;
        DWORD event;
        LONG object;
        int x;  // where the other window is
        bool putOnTop, lifted;
    } cases[] = {
        {"in front on the lit monitor", EVENT_SYSTEM_FOREGROUND, OBJID_WINDOW, 100, true, false},
        // Alt+Tab or the taskbar: the user has gone to the covered monitor.
        {"in front under a cover", EVENT_SYSTEM_FOREGROUND, OBJID_WINDOW, -1000, false, true},
        {"shown over a cover", EVENT_OBJECT_SHOW, OBJID_WINDOW, -1000, true, false},
        {"shown on the lit monitor", EVENT_OBJECT_SHOW, OBJID_WINDOW, 100, false, false},
        {"a caret shown", EVENT_OBJECT_SHOW, OBJID_CARET, -1000, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoverWith(2);
        ASSERT_EQ(Covered(), std::vector<Area>{kLeft});
        TestWindow other;
        ::SetWindowPos(other.get(), HWND_TOPMOST, c.x, 0, 200, 200, SWP_SHOWWINDOW);
        ASSERT_EQ(::GetWindow(other.get(), GW_HWNDPREV), nullptr) << "not above the cover";
        services.calls.clear();
        ::NotifyWinEvent(c.event, other.get(), c.object, CHILDID_SELF);
        Pump();
        EXPECT_EQ(services.CallsStartingWith(L"OnTop").size(), c.putOnTop ? 1u : 0u);
        if (c.lifted) {
            ExpectLifted();
        } else {
            ASSERT_EQ(Covers().size(), 1u);
            EXPECT_EQ(::GetWindow(other.get(), GW_HWNDPREV), c.putOnTop ? Covers().at(0) : nullptr);
        }
        CloseDialog();
        // Lifted, nothing is put on top.
        ::NotifyWinEvent(c.event, other.get(), c.object, CHILDID_SELF);
        Pump();
        EXPECT_EQ(services.CallsStartingWith(L"OnTop").size(), c.putOnTop ? 1u : 0u);
    }
}

TEST_F(CoversTest, OverAllButOneTheMonitorLeftLitIsTheFrontWindowsAndStaysLitWhenTheLayoutChanges)
{
    Monitors({kLeft, kMiddle});
    services.monitorNames = {L"\\\\.\\DISPLAY1", L"\\\\.\\DISPLAY2"};
    // The user types in a window on the left monitor, the pointer parked on the middle one.
    OpenDialog();
    TestWindow typing;
    ::SetWindowPos(typing.get(), nullptr, -900, 100, 400, 300, SWP_SHOWWINDOW | SWP_NOZORDER);
    ::SetForegroundWindow(typing.get());
    ASSERT_EQ(::GetForegroundWindow(), typing.get());
    PointAt(100, 100);
    CoverWith(2);
    EXPECT_EQ(Covered(), std::vector<Area>{kMiddle}) << "the keys would go into a black monitor";

    // The pointer wanders onto the black monitor as a TV wakes and the layout
    // changes: the working one stays lit, found by its name where it is now.
    PointAt(500, 500);
    const Area leftMoved = {1920, 0, 3200, 1024};
    Monitors({kMiddle, leftMoved});
    services.monitorNames = {L"\\\\.\\DISPLAY2", L"\\\\.\\DISPLAY1"};
    ::SendMessageW(Window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    EXPECT_EQ(Covered(), std::vector<Area>{kMiddle});
    CloseDialog();

    // In front, this program's own window, or one not shown: the pointer's.
    Monitors({kLeft, kMiddle});
    OpenDialog();
    ::ShowWindow(typing.get(), SW_HIDE);
    CoverWith(2);
    EXPECT_EQ(Covered(), std::vector<Area>{kLeft});
    CloseDialog();
}

}  // namespace
