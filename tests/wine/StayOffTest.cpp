// The display kept off after a nudge: what starts and ends the watch, the rule
// that tells a nudge from a person, the quiet half second, the display on with
// no input, and the count that stops a flicker loop; all through the seam, with
// recorded input and a virtual clock.

#include "QuelmoFixture.h"
#include "monitor/StayOff.h"
#include "res/resource.h"

namespace {

constexpr LPARAM kNudge = 1, kKey = 2, kButton = 3, kWheel = 4, kUnreadable = 6;

std::wstring QuietTimerCall()
{
    return L"Timer " + std::to_wstring(CStayOff::kTimerId) + L" " + std::to_wstring(CStayOff::kQuietMs);
}

// The part on a plain window, with the monitor-off action it switches off through.
class StayOffPartTest : public PartTest, protected IMonitorOffOwner {
protected:
    StayOffPartTest()
    {
        services.rawInputs = {{kNudge, {RawInputEvent::Kind::Mouse, 0}},
                              {kKey, {RawInputEvent::Kind::Keyboard, 0}},
                              {kButton, {RawInputEvent::Kind::Mouse, RI_MOUSE_LEFT_BUTTON_DOWN}},
                              {kWheel, {RawInputEvent::Kind::Mouse, RI_MOUSE_WHEEL}}};
        services.cursor = POINT{500, 400};
        services.virtualClock = 100000;
    }
    HWND w() const { return window.get(); }
    void Watch() { stayOff.Start(w(), true); }
    // The pointer moved to dx, dy from where it was at the command, then its event.
    void MoveBy(long dx, long dy, LPARAM input = kNudge)
    {
        services.virtualClock += 100;
        services.lastInputTick = static_cast<DWORD>(services.virtualClock);
        services.cursor = POINT{500 + dx, 400 + dy};
        stayOff.OnInput(input);
    }
    bool ElapseQuiet()
    {
        return services.ElapseTimer(w(), CStayOff::kTimerId) && stayOff.OnTimer(CStayOff::kTimerId);
    }
    size_t Commands() const { return services.CallsStartingWith(L"MonitorOff").size(); }

    TestWindow window;
    CMonitorOff monitorOff{app, *this};
    CStayOff stayOff{app, monitorOff};
    std::vector<MonitorOffCause> causes;

private:
    int DelaySeconds() override { return 0; }
    bool LockChosen() override { return true; }
    void Darken(HWND target, MonitorOffCause cause) override
    {
        causes.push_back(cause);
        services.SendMonitorOff(target);
    }
    void LockFailed() override {}
};

TEST_F(StayOffPartTest, NothingIsWatchedUnlessChosenAndTheWatchGivesItsRegistrationBackOnce)
{
    stayOff.Start(w(), false);
    EXPECT_FALSE(stayOff.IsWatching());
    EXPECT_EQ(services.CallsStartingWith(L"RegisterRawInput"), std::vector<std::wstring>{});

    Watch();
    EXPECT_TRUE(stayOff.IsWatching());
    EXPECT_EQ(services.CallsStartingWith(L"RegisterRawInput"), std::vector<std::wstring>{L"RegisterRawInput " + HandleText(w())});
    // The next command starts a fresh watch.
    Watch();
    EXPECT_EQ(services.CallsStartingWith(L"UnregisterRawInput").size(), 1u);
    stayOff.End();
    stayOff.End();
    EXPECT_EQ(services.CallsStartingWith(L"UnregisterRawInput").size(), 2u);

    services.registerRawInputResult = FALSE;
    Watch();
    EXPECT_FALSE(stayOff.IsWatching()) << "no watch that cannot tell";
    EXPECT_EQ(services.tracedCalls, std::vector<std::string>{"RegisterRawInputDevices"});
}

TEST_F(StayOffPartTest, ANudgeEndsWithin32PixelsScaledWithTheDpiAndSwitchesOffAgainOnceQuiet)
{
    const struct {
        const char* name;
        UINT dpi;
        long dx, dy;
        bool nudge;
    } cases[] = {
        {"96 DPI, 32 pixels", 96, 32, 0, true},
        {"96 DPI, 33 pixels", 96, -33, 0, false},
        {"96 DPI, across the screen", 96, 900, 600, false},
        {"144 DPI, 48 pixels", 144, 0, 48, true},
        {"144 DPI, 49 pixels", 144, 0, -49, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.systemDpi = c.dpi;
        services.cursor = POINT{500, 400};
        Watch();
        services.calls.clear();
        MoveBy(c.dx, c.dy);
        EXPECT_EQ(stayOff.IsWatching(), c.nudge);
        EXPECT_EQ(services.TimerInterval(w(), CStayOff::kTimerId).has_value(), c.nudge);
        EXPECT_EQ(ElapseQuiet(), c.nudge);
        EXPECT_EQ(Commands(), c.nudge ? 1u : 0u);
        EXPECT_EQ(services.CallsStartingWith(L"Lock"), std::vector<std::wstring>{}) << "no lock again";
        if (c.nudge) {
            EXPECT_EQ(causes.back(), MonitorOffCause::Again);
        }
        stayOff.End();
    }
}

TEST_F(StayOffPartTest, AStreamOfNudgesPutsTheSwitchOffAfterTheLastOfThem)
{
    Watch();
    services.calls.clear();
    for (int i = 1; i <= 4; ++i)
        MoveBy(i, -i);
    EXPECT_EQ(services.CallsStartingWith(L"Timer"), std::vector<std::wstring>(4, QuietTimerCall()))
        << "restarted by each";
    EXPECT_EQ(Commands(), 0u);
    ASSERT_TRUE(ElapseQuiet());
    EXPECT_EQ(Commands(), 1u);
    EXPECT_TRUE(stayOff.IsWatching());
    EXPECT_FALSE(services.TimerInterval(w(), CStayOff::kTimerId)) << "one shot";
}

TEST_F(StayOffPartTest, AKeyAButtonAWheelOrInputItCannotPlaceIsAPerson)
{
    const struct {
        const char* name;
        LPARAM input;
    } cases[] = {{"key", kKey}, {"button", kButton}, {"wheel", kWheel},
                 {"unreadable", kUnreadable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watch();
        MoveBy(2, 2);  // a nudge first: the person still wins
        MoveBy(2, 2, c.input);
        EXPECT_FALSE(stayOff.IsWatching());
        EXPECT_FALSE(services.TimerInterval(w(), CStayOff::kTimerId));
        EXPECT_EQ(Commands(), 0u);
    }
    EXPECT_EQ(services.CallsStartingWith(L"UnregisterRawInput").size(), std::size(cases));
}

TEST_F(StayOffPartTest, InputTheRawEventsDidNotShowIsAPersonToo)
{
    Watch();
    MoveBy(3, 0);
    // A touch or a pen after the nudge: the last input is later than any event seen.
    services.lastInputTick = static_cast<DWORD>(services.virtualClock + 200);
    EXPECT_TRUE(ElapseQuiet());
    EXPECT_EQ(Commands(), 0u);
    EXPECT_FALSE(stayOff.IsWatching());
}

TEST_F(StayOffPartTest, TheDisplayOnAgainWithNoInputSinceIsSwitchedOffAgain)
{
    const struct {
        const char* name;
        bool inputSince;
        DisplayPower state;
        size_t commands;
    } cases[] = {
        {"on, no input: an app or the monitor", false, DisplayPower::On, 1},
        {"on after input: the raw events decide", true, DisplayPower::On, 0},
        {"dimmed", false, DisplayPower::Dimmed, 0},
        {"off", false, DisplayPower::Off, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        services.lastInputTick = static_cast<DWORD>(services.virtualClock - 5000);
        Watch();
        services.virtualClock += 3000;
        if (c.inputSince)
            services.lastInputTick = static_cast<DWORD>(services.virtualClock);
        stayOff.OnDisplayState(c.state);
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_TRUE(stayOff.IsWatching());
        stayOff.End();
    }
}

TEST_F(StayOffPartTest, AtTheSixthWakeInAMinuteTheDisplayStaysOnAndOneLineSaysSo)
{
    Watch();
    for (int wake = 1; wake <= 5; ++wake) {
        services.virtualClock += 5000;
        stayOff.OnDisplayState(DisplayPower::On);
        EXPECT_EQ(Commands(), static_cast<size_t>(wake));
    }
    EXPECT_TRUE(services.tracedNotes.empty());
    services.virtualClock += 5000;  // 30 s after the first
    MoveBy(1, 1);
    ASSERT_TRUE(ElapseQuiet());
    EXPECT_EQ(Commands(), 5u) << "a sixth switch-off within the minute";
    EXPECT_FALSE(stayOff.IsWatching());
    EXPECT_EQ(services.tracedNotes.size(), 1u);
    EXPECT_EQ(services.CallsStartingWith(L"UnregisterRawInput").size(), 1u);
}

TEST_F(StayOffPartTest, ALockAndTheObjectsEndEndTheWatch)
{
    Watch();
    MoveBy(1, 0);
    stayOff.OnSessionChange(WTS_SESSION_UNLOCK);
    EXPECT_TRUE(stayOff.IsWatching());
    stayOff.OnSessionChange(WTS_SESSION_LOCK);
    EXPECT_FALSE(stayOff.IsWatching());
    EXPECT_FALSE(services.TimerInterval(w(), CStayOff::kTimerId));

    {
        CStayOff doomed(app, monitorOff);
        doomed.Start(w(), true);
        services.calls.clear();
    }
    EXPECT_EQ(services.calls, std::vector<std::wstring>{L"UnregisterRawInput"});
}

// ---- on the main window ----

class StayOffTest : public QuelmoTest {
protected:
    void Report(DWORD state) { ReportDisplay(state); }
};

TEST_F(StayOffTest, TheStoredStayOffAtEachCommandStartsAWatchButALockDoesNot)
{
    SetProfileDword(L"OffAtLock", 1);
    OpenDialog();
    SwitchOff();
    EXPECT_EQ(services.CallsStartingWith(L"RegisterRawInput"), std::vector<std::wstring>{}) << "not chosen";

    SetProfileDword(L"StayOff", 1);
    ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    ASSERT_TRUE(services.ElapseTimer(Window(), COffAtLock::kLockTimerId));
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff").size(), 2u);
    EXPECT_EQ(services.CallsStartingWith(L"RegisterRawInput"), std::vector<std::wstring>{}) << "the lock screen's";
    ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);

    SwitchOff();
    EXPECT_EQ(services.CallsStartingWith(L"RegisterRawInput"), std::vector<std::wstring>{L"RegisterRawInput " + HandleText(Window())});
    const HWND closed = Window();
    Command(ID_TRAY_EXIT);
    EXPECT_EQ(RunModalLoop(), IDCANCEL);
    dialog->DestroyWindow();
    EXPECT_EQ(services.CallsStartingWith(L"UnregisterRawInput").size(), 1u) << "exit during the watch";
    EXPECT_FALSE(services.TimerInterval(closed, CStayOff::kTimerId));
    CloseDialog();
}

TEST_F(StayOffTest, ASwitchOffAgainAfterTheDisplayCameBackOnKeepsTheSystemAwakeAgain)
{
    SetProfileDword(L"StayOff", 1);
    SetProfileDword(L"Awake", 1);
    services.cursor = POINT{10, 10};
    services.rawInputs = {{kNudge, {RawInputEvent::Kind::Mouse, 0}}};
    OpenDialog();
    SwitchOff();
    Report(kDisplayOff);
    // A nudge woke it: the request was given back.
    services.virtualClock += 500;
    services.lastInputTick = static_cast<DWORD>(services.virtualClock);
    Report(kDisplayOn);
    ASSERT_EQ(services.CallsStartingWith(L"PowerClearRequest").size(), 1u);
    ASSERT_EQ(services.CallsStartingWith(L"MonitorOff").size(), 1u) << "woken by input: the nudge's event decides";
    services.calls.clear();
    services.cursor = POINT{12, 11};
    ::SendMessageW(Window(), WM_INPUT, RIM_INPUTSINK, kNudge);
    ASSERT_TRUE(services.ElapseTimer(Window(), CStayOff::kTimerId));
    EXPECT_EQ(services.CallsStartingWith({L"PowerCreateRequest", L"PowerSetRequest", L"MonitorOff", L"Lock"}),
              (std::vector<std::wstring>{L"PowerCreateRequest", L"PowerSetRequest", MonitorOffCall(Window())}));
}

}  // namespace
