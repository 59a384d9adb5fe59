// Keeping the system awake while the display is off: the power request or its
// stand-in, given back when the display is on again, when it never went off, and
// when the program ends; and "Awake" in the profile deciding it at each command.

#include "QuelmoFixture.h"
#include "monitor/KeepAwake.h"
#include "res/resource.h"

#include <cstddef>
#include <cstring>

namespace {

std::wstring KeepAwakeTimerCall()
{
    return L"Timer " + std::to_wstring(CKeepAwake::kTimerId) + L" " + std::to_wstring(CKeepAwake::kNoOffWaitMs);
}
// ES_CONTINUOUS with ES_SYSTEM_REQUIRED: the system stays awake until the next such call.
// ES_DISPLAY_REQUIRED is left out, as the display is meant to be off.
const std::wstring kStayAwake = L"ExecutionState 80000001";
// ES_CONTINUOUS alone takes the earlier demand back.
const std::wstring kSleepAgain = L"ExecutionState 80000000";
// The order matters: the request is cleared while its handle is still open, then closed.
const std::vector<std::wstring> kRequestGiven = {L"PowerClearRequest", L"PowerCloseRequest"};

// Timers are left out of this filter, so tests that compare with it say nothing about the wait and
// check that separately.
const std::initializer_list<std::wstring_view> kPowerCalls = {
    L"PowerCreateRequest", L"PowerSetRequest", L"PowerClearRequest", L"PowerCloseRequest", L"ExecutionState",
    L"RegisterPowerSetting", L"UnregisterPowerNotification"};

// The part with the display's state it reads, both fed as the dark episode feeds them.
class KeepAwakePartTest : public PartTest {
protected:
    bool TimerRuns() const { return services.TimerInterval(window.get(), CKeepAwake::kTimerId).has_value(); }
    // The wait passes: the window gets its WM_TIMER, which the main window hands on.
    bool Elapse()
    {
        // No timer means no message, so OnTimer is not called by mistake for a wait that has
        // ended.
        if (!services.ElapseTimer(window.get(), CKeepAwake::kTimerId))
            return false;
        keepAwake.OnTimer();
        return true;
    }
    void Report(DWORD state)
    {
        if (!display.OnPowerBroadcast(PBT_POWERSETTINGCHANGE, PowerSetting(state).get()))
            return;
        // Off ends the wait but keeps the request; on gives it back only after an off has been
        // seen. Windows reports the present state when a window registers, so a first "on" says
        // nothing about the command.
        if (display.State() == DisplayPower::Off)
            keepAwake.OnDisplayOff();
        else if (display.State() == DisplayPower::On && keepAwake.SawDisplayOff())
            keepAwake.Release();
    }

    // Declaration order counts: the keep-awake part is built on the display state and the window
    // carries its timer, so both must be there before it and go after it.
    TestWindow window;
    CDisplayState display{app};
    CKeepAwake keepAwake{app, display};
};

TEST_F(KeepAwakePartTest, TakesAPowerRequestOrTheExecutionStateAndGivesItBackWhenTheDisplayNeverWentOff)
{
    const HWND w = window.get();
    const struct {
        const char* name;
        // Whether creating and setting the request succeed. A request that cannot be set is closed
        // without being cleared, and the execution state takes its place.
        BOOL create, set;
        // The previous state that SetThreadExecutionState returns; 0 means the call failed.
        EXECUTION_STATE executionState;
        std::vector<std::wstring> taken, released;
        std::vector<std::string> traced;
    } cases[] = {
        {"power request", TRUE, TRUE, ES_CONTINUOUS,
         {L"PowerCreateRequest", L"PowerSetRequest", KeepAwakeTimerCall()}, kRequestGiven, {}},
        {"no power requests, as under Wine", FALSE, TRUE, ES_CONTINUOUS,
         {L"PowerCreateRequest", kStayAwake, KeepAwakeTimerCall()}, {kSleepAgain}, {}},
        {"the request refused", TRUE, FALSE, ES_CONTINUOUS,
         {L"PowerCreateRequest", L"PowerSetRequest", L"PowerCloseRequest", kStayAwake, KeepAwakeTimerCall()},
         {kSleepAgain}, {}},
        {"nothing to be had", FALSE, TRUE, 0, {L"PowerCreateRequest", kStayAwake}, {}, {"SetThreadExecutionState"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        services.tracedCalls.clear();
        services.createPowerRequestResult = c.create;
        services.setPowerRequestResult = c.set;
        services.executionStateResult = c.executionState;

        keepAwake.Hold(w);
        EXPECT_EQ(services.calls, c.taken);
        EXPECT_EQ(services.tracedCalls, c.traced);
        EXPECT_EQ(keepAwake.IsHeld(), c.released.size() > 0);
        if (c.create) {
            EXPECT_EQ(services.powerRequestReason.rfind(L"Quelmo", 0), 0u) << "powercfg /requests names us";
        }

        services.calls.clear();
        if (!c.released.empty()) {
            ASSERT_TRUE(Elapse());
        }
        EXPECT_EQ(services.calls, c.released);
        // The wait was its full 10000 ms where something was held. Where nothing was, no time
        // passes, as there was no timer to elapse. The clock is set back below so that each case
        // can check the same figure.
        EXPECT_EQ(services.virtualClock, 10000u * (c.released.empty() ? 0 : 1));
        EXPECT_FALSE(keepAwake.IsHeld());
        EXPECT_FALSE(TimerRuns()) << "something runs while nothing is held";
        EXPECT_EQ(services.openPowerRequests, 0) << "a request left open";
        services.virtualClock = 0;
    }
}

TEST_F(KeepAwakePartTest, TheDisplayBackOnAfterItWentOffGivesItBack)
{
    const struct {
        const char* name;
        std::vector<DWORD> states;
        bool released;
    } cases[] = {
        {"off, then on", {kDisplayOff, kDisplayOn}, true},
        {"on, off, on", {kDisplayOn, kDisplayOff, kDisplayOn}, true},
        {"on alone", {kDisplayOn}, false},
        {"dimmed", {kDisplayDimmed}, false},
        {"off, then dimmed", {kDisplayOff, kDisplayDimmed}, false},
        {"dimmed, then on", {kDisplayDimmed, kDisplayOn}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One object serves all the cases, so an off seen under an earlier hold must not count for
        // this one: "on alone" follows two cases that had one and still keeps the request.
        keepAwake.Hold(window.get());
        services.calls.clear();
        bool wentOff = false;
        for (DWORD state : c.states) {
            Report(state);
            wentOff = wentOff || state == kDisplayOff;
        }
        // Dimmed counts as neither off nor on: it does not begin the dark time and does not end
        // it.
        EXPECT_EQ(keepAwake.IsHeld(), !c.released);
        EXPECT_EQ(!services.CallsStartingWith(L"PowerClearRequest").empty(), c.released);
        // Once the display went off, the wait for it is over.
        EXPECT_EQ(TimerRuns(), !wentOff && !c.released);
        // Gives back what the kept cases still hold, so the next Hold starts from nothing instead
        // of just restarting the wait.
        keepAwake.Release();
    }
}

TEST_F(KeepAwakePartTest, OtherMessagesAndOtherSettingsChangeNothing)
{
    keepAwake.Hold(window.get());
    // Sent with the same data as a display report of off, so the GUID alone can tell the two
    // apart.
    static const GUID otherSetting = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x48}};
    EXPECT_FALSE(display.OnPowerBroadcast(PBT_POWERSETTINGCHANGE, PowerSetting(kDisplayOff, otherSetting).get()));
    EXPECT_FALSE(display.OnPowerBroadcast(PBT_APMRESUMEAUTOMATIC, PowerSetting(kDisplayOff).get()));
    // A null lParam has to be refused before anything is read through it.
    EXPECT_FALSE(display.OnPowerBroadcast(PBT_POWERSETTINGCHANGE, 0));
    PowerSetting truncated(kDisplayOff);
    // The header promises one byte, too few for the DWORD state, so the data must not be read as
    // one.
    truncated.header()->DataLength = 1;
    EXPECT_FALSE(display.OnPowerBroadcast(PBT_POWERSETTINGCHANGE, truncated.get()));
    EXPECT_EQ(display.State(), DisplayPower::NotKnown);
    EXPECT_TRUE(TimerRuns()) << "taken for the display going off";
    // The rejected messages must not have marked the display as having been off, or this "on"
    // would release the request.
    Report(kDisplayOn);
    EXPECT_TRUE(keepAwake.IsHeld());
}

TEST_F(KeepAwakePartTest, ACommandWhileTheDisplayIsReportedOffTakesNothing)
{
    const struct {
        const char* name;
        std::vector<DWORD> before;
        bool takes;
    } cases[] = {
        {"nothing reported", {}, true},
        {"on", {kDisplayOn}, true},
        {"dimmed", {kDisplayDimmed}, true},
        {"off", {kDisplayOff}, false},
        {"off, then on", {kDisplayOff, kDisplayOn}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDisplayState fresh(app);
        CKeepAwake part(app, fresh);
        for (DWORD state : c.before)
            fresh.OnPowerBroadcast(PBT_POWERSETTINGCHANGE, PowerSetting(state).get());
        services.calls.clear();
        part.Hold(window.get());
        EXPECT_EQ(part.IsHeld(), c.takes);
        EXPECT_EQ(services.CallsStartingWith(kPowerCalls).empty(), !c.takes);
        EXPECT_EQ(TimerRuns(), c.takes);
        // The next case uses the same window and timer number, so this wait must be gone.
        part.Release();
    }
}

TEST_F(KeepAwakePartTest, ASecondCommandTakesNoSecondRequestAndGetsItsOwnWait)
{
    keepAwake.Hold(window.get());
    services.virtualClock = 0;
    services.calls.clear();
    keepAwake.Hold(window.get());
    // The request in hand is kept and just the timer is set again, which gives the later command a
    // whole wait from its own moment.
    EXPECT_EQ(services.calls, std::vector<std::wstring>{KeepAwakeTimerCall()});

    // Once the display is off there is no wait to restart.
    Report(kDisplayOff);
    keepAwake.Hold(window.get());
    // The list was not cleared since the last check: the command with the display off added
    // nothing to it.
    EXPECT_EQ(services.calls, std::vector<std::wstring>{KeepAwakeTimerCall()});
    EXPECT_FALSE(TimerRuns());
    Report(kDisplayOn);
    EXPECT_FALSE(keepAwake.IsHeld());
    // Two further commands and one release: had a command taken another request, a create would
    // show here.
    EXPECT_EQ(services.CallsStartingWith({L"PowerCreateRequest", L"PowerClearRequest"}),
              std::vector<std::wstring>{L"PowerClearRequest"});
}

TEST_F(KeepAwakePartTest, ACommandAfterTheDisplayCameBackOnTakesItAgain)
{
    keepAwake.Hold(window.get());
    Report(kDisplayOff);
    Report(kDisplayOn);
    ASSERT_FALSE(keepAwake.IsHeld());
    services.calls.clear();
    keepAwake.Hold(window.get());
    EXPECT_TRUE(keepAwake.IsHeld());
    EXPECT_EQ(services.CallsStartingWith(kPowerCalls), (std::vector<std::wstring>{L"PowerCreateRequest", L"PowerSetRequest"}));
    EXPECT_TRUE(TimerRuns());
}

TEST_F(KeepAwakePartTest, WithoutATimerNothingIsKept)
{
    // The timer is what ends the request if the display never goes off, so when it cannot be set
    // the request is given back at once.
    services.startTimerResult = FALSE;
    keepAwake.Hold(window.get());
    EXPECT_FALSE(keepAwake.IsHeld());
    EXPECT_EQ(services.tracedCalls, std::vector<std::string>{"SetTimer"});
    EXPECT_EQ(services.CallsStartingWith({L"PowerClearRequest", L"PowerCloseRequest"}), kRequestGiven);
}

TEST_F(KeepAwakePartTest, WhatIsHeldGoesWithTheObject)
{
    services.createPowerRequestResult = FALSE;
    {
        CKeepAwake doomed(app, display);
        doomed.Hold(window.get());
        services.calls.clear();
    }
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{kSleepAgain}));
    // The window outlives the object here; a timer left on it would fire for a part that is gone.
    EXPECT_FALSE(TimerRuns());
}

// ---- on the main window ----

class KeepAwakeTest : public QuelmoTest {
protected:
    void Report(DWORD state) { ReportDisplay(state); }
    std::vector<std::wstring> PowerCalls() const { return services.CallsStartingWith(kPowerCalls); }
    // Read from the timer, so it says false once the display has been reported off even though the
    // request may still be held.
    bool Held() const { return services.TimerInterval(Window(), CKeepAwake::kTimerId).has_value(); }
};

TEST_F(KeepAwakeTest, TheStoredAwakeAtEachCommandDecidesJustBeforeTheDisplayGoesOff)
{
    const struct {
        const char* name;
        // 2 counts as on as well, so the value must not be compared with 1.
        std::optional<DWORD> awake;
        bool keeps;
    } cases[] = {{"missing", std::nullopt, false}, {"0", 0, false}, {"1", 1, true}, {"2", 2, true}};
    OpenDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored while the program runs: it counts at the next command.
        DeleteProfile();
        if (c.awake)
            SetProfileDword(L"Awake", *c.awake);
        services.calls.clear();
        SwitchOff();
        // Switching off begins with a wait of 1000 ms, and "Awake" takes effect after it,
        // immediately before the display is sent off. The exact list fixes that order.
        std::vector<std::wstring> expected = {MonitorOffTimerCall(1000)};
        // Asked what the PC is only when "Awake" is on; this one has no Modern Standby.
        if (c.keeps)
            expected.insert(expected.end(),
                            {L"ModernStandby", L"PowerCreateRequest", L"PowerSetRequest", KeepAwakeTimerCall()});
        expected.push_back(MonitorOffCall(Window()));
        EXPECT_EQ(services.calls, expected);
        if (c.keeps) {
            services.calls.clear();
            // The display is never reported off here, so the request ends with its own wait and
            // the next case starts with nothing held.
            ASSERT_TRUE(services.ElapseTimer(Window(), CKeepAwake::kTimerId));
            EXPECT_EQ(PowerCalls(), kRequestGiven);
        }
        EXPECT_FALSE(Held());
    }
}

TEST_F(KeepAwakeTest, TheDisplayStateReachesItThroughTheWindow)
{
    const struct {
        const char* name;
        std::vector<DWORD> states;
        bool released;
    } cases[] = {
        {"off, then on", {kDisplayOff, kDisplayOn}, true},
        {"on alone", {kDisplayOn}, false},
        {"off, then dimmed", {kDisplayOff, kDisplayDimmed}, false},
    };
    SetProfileDword(L"Awake", 1);
    services.createPowerRequestResult = FALSE;
    OpenDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchOff();
        services.calls.clear();
        for (DWORD state : c.states)
            Report(state);
        const std::vector<std::wstring> given = {kSleepAgain};
        EXPECT_EQ(PowerCalls(), c.released ? given : std::vector<std::wstring>{});
        // What is still held ends with its wait, or with the display back on.
        if (!c.released && !services.ElapseTimer(Window(), CKeepAwake::kTimerId))
            Report(kDisplayOn);
        // The two ways cover both leftovers: "on alone" still has its timer, while "off, then
        // dimmed" has lost it and needs the display back on. In either the give-back comes exactly
        // once.
        EXPECT_EQ(services.CallsStartingWith(L"ExecutionState"), std::vector<std::wstring>{kSleepAgain});
    }
}

TEST_F(KeepAwakeTest, ACommandWhileTheDisplayIsReportedOffTakesNoRequest)
{
    SetProfileDword(L"Awake", 1);
    OpenDialog();
    // Windows switched it off by itself; the user's command still goes out.
    Report(kDisplayOff);
    services.calls.clear();
    SwitchOff();
    EXPECT_EQ(PowerCalls(), std::vector<std::wstring>{});
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{MonitorOffCall(Window())});
    EXPECT_FALSE(Held());

    Report(kDisplayOn);
    SwitchOff();
    EXPECT_EQ(PowerCalls(), (std::vector<std::wstring>{L"PowerCreateRequest", L"PowerSetRequest"}));
}

TEST_F(KeepAwakeTest, ExitAndTheSessionsEndGiveItBack)
{
    const struct {
        const char* name;
        bool sessionEnds;
        std::vector<std::wstring> given;
    } cases[] = {
        {"exit", false, {L"PowerClearRequest", L"PowerCloseRequest", L"UnregisterPowerNotification"}},
        // The registration goes with the session; the request is the program's own.
        {"session end", true, {L"PowerClearRequest", L"PowerCloseRequest"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetProfileDword(L"Awake", 1);
        OpenDialog();
        SwitchOff();
        // This ends the wait, so what is given back at the end cannot come from the timer.
        Report(kDisplayOff);
        const HWND closed = Window();
        std::vector<std::wstring> given;
        // The table holds a plain name for the unregister call, as the handle it carries is known
        // only once the window is open.
        for (const std::wstring& call : c.given)
            given.push_back(call == L"UnregisterPowerNotification" ? UnregisterDisplayCall(closed) : call);
        services.calls.clear();
        if (c.sessionEnds) {
            ::SendMessageW(Window(), WM_ENDSESSION, TRUE, 0);
            EXPECT_EQ(PowerCalls(), given) << "before Windows may end the process";
        } else {
            Command(ID_TRAY_EXIT);
        }
        EXPECT_EQ(RunModalLoop(), IDCANCEL);
        dialog->DestroyWindow();
        // The list still holds what was noted since the end began, so a second release during
        // destruction would show as extra calls.
        EXPECT_EQ(PowerCalls(), given) << "given back once";
        CloseDialog();
    }
}

}  // namespace
