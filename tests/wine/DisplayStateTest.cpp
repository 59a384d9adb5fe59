// The console display's state, followed from start-up to exit: which setting
// is asked for on which Windows, what each report means, and the one
// registration given back at exit.

#include "QuelmoFixture.h"
#include "monitor/DisplayState.h"
#include "res/resource.h"

namespace {

// Feeds made-up power broadcasts to CDisplayState and checks which of them change the state it
// reports. The part tests register it on a test window and pass reports to OnPowerBroadcast,
// mostly through Report; the last test lets the main window own it from start to exit. Register
// asks for the setting that fits the Windows version, a report counts only if it is of that
// setting and has a value it knows, and Release gives back what was really registered. The call
// log in services shows the registrations, and tracedCalls the refusals.
class DisplayStatePartTest : public PartTest {
protected:
    // Passes on the part's own answer: true if the report became the state, false if it was
    // ignored. The temporary PowerSetting lives until the call returns, so the pointer inside the
    // message stays valid.
    bool Report(DWORD value, const GUID& setting = GUID_CONSOLE_DISPLAY_STATE)
    {
        return display.OnPowerBroadcast(PBT_POWERSETTINGCHANGE, PowerSetting(value, setting).get());
    }

    TestWindow window;
    CDisplayState display{app};
};

TEST_F(DisplayStatePartTest, TheSettingAskedForIsTheOneThisWindowsReports)
{
    const struct {
        const char* name;
        bool windows8;
        const wchar_t* asked;
    } cases[] = {{"Windows 8 and later", true, L"display"}, {"Windows 7", false, L"monitor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set of services empties the call log, so each case counts its own registrations
        // only.
        services = RecordingServices();
        services.windows8OrLater = c.windows8;
        CDisplayState part(app);
        part.Register(window.get());
        EXPECT_EQ(services.CallsStartingWith(L"RegisterPowerSetting"),
                  std::vector<std::wstring>{std::wstring(L"RegisterPowerSetting ") + c.asked + L" " +
                                            HandleText(window.get())});
        part.Release();
        // The second Release must find nothing left to give back; otherwise the list below would
        // hold two calls.
        part.Release();
        EXPECT_EQ(services.CallsStartingWith(L"UnregisterPowerNotification"),
                  std::vector<std::wstring>{UnregisterDisplayCall(window.get())})
            << "given back once";
    }
}

TEST_F(DisplayStatePartTest, EachReportOfTheChosenSettingIsTheStateUntilTheNext)
{
    const GUID& console = GUID_CONSOLE_DISPLAY_STATE;
    const GUID& monitor = GUID_MONITOR_POWER_ON;
    const struct {
        const char* name;
        bool windows8;
        const GUID* setting;
        DWORD value;
        bool taken;
        DisplayPower state;  // after it
    } steps[] = {
        {"not known before any report", true, &console, 7, false, DisplayPower::NotKnown},
        {"on", true, &console, kDisplayOn, true, DisplayPower::On},
        {"off", true, &console, kDisplayOff, true, DisplayPower::Off},
        {"dimmed", true, &console, kDisplayDimmed, true, DisplayPower::Dimmed},
        {"a value no state has", true, &console, 3, false, DisplayPower::Dimmed},
        {"the monitor's power, not asked for", true, &monitor, kDisplayOff, false, DisplayPower::Dimmed},
        {"Windows 7: off", false, &monitor, kDisplayOff, true, DisplayPower::Off},
        {"Windows 7: on", false, &monitor, kDisplayOn, true, DisplayPower::On},
        {"Windows 7 knows no dimmed", false, &monitor, kDisplayDimmed, false, DisplayPower::On},
        {"Windows 7: the console's, not asked for", false, &console, kDisplayOff, false, DisplayPower::On},
    };
    services.windows8OrLater = true;
    display.Register(window.get());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // A change of Windows needs a new registration, so that the part is registered for the
        // other setting before the first report of that Windows arrives.
        if (step.windows8 != services.windows8OrLater) {
            services.windows8OrLater = step.windows8;
            display.Release();
            display.Register(window.get());
        }
        // The 7 of the first step means that no report is sent: the step checks the state straight
        // after Register, and its "taken" is not compared.
        if (step.value != 7) {
            EXPECT_EQ(Report(step.value, *step.setting), step.taken);
        }
        EXPECT_EQ(display.State(), step.state);
        // NotKnown and Dimmed both count as not off; only Off itself does.
        EXPECT_EQ(display.IsOff(), step.state == DisplayPower::Off);
    }
}

TEST_F(DisplayStatePartTest, WhatIsNoReportOfASettingChangesNothing)
{
    display.Register(window.get());
    // Starts from "off", because the messages below carry "on" or nothing: one taken by mistake
    // would show as a changed state at the end.
    ASSERT_TRUE(Report(kDisplayOff));
    EXPECT_FALSE(display.OnPowerBroadcast(PBT_APMRESUMEAUTOMATIC, PowerSetting(kDisplayOn).get()));
    // A message with no data behind it has to be turned down before anything is read through the
    // pointer.
    EXPECT_FALSE(display.OnPowerBroadcast(PBT_POWERSETTINGCHANGE, 0));
    PowerSetting truncated(kDisplayOn);
    // One byte cannot hold the DWORD of a display report, so the length must be checked before the
    // value is read.
    truncated.header()->DataLength = 1;
    EXPECT_FALSE(display.OnPowerBroadcast(PBT_POWERSETTINGCHANGE, truncated.get()));
    EXPECT_TRUE(display.IsOff());
}

TEST_F(DisplayStatePartTest, TheSleepAndTheWakeAreAskedForWhereWindowsHasThatRegistration)
{
    // A Modern Standby PC reports them to no window without one.
    const struct {
        const char* name;
        BOOL result;
        DWORD error;
        // The missing function is expected on Windows 7 and leaves no trace. Any other refusal is
        // traced under the name of the call.
        std::vector<std::string> traced;
        // Only a registration that succeeded is given back, and once, although Release runs twice
        // in each case.
        size_t unregistered;
    } cases[] = {
        {"Windows 8 and later", TRUE, 0, {}, 1},
        {"Windows 7, which has none and reports them anyway", FALSE, ERROR_PROC_NOT_FOUND, {}, 0},
        {"refused", FALSE, ERROR_ACCESS_DENIED, {"RegisterSuspendResumeNotification"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services = RecordingServices();
        services.registerSuspendResumeResult = c.result;
        services.suspendResumeError = c.error;
        CDisplayState part(app);
        part.Register(window.get());
        EXPECT_EQ(services.CallsStartingWith(L"RegisterSuspendResume"),
                  std::vector<std::wstring>{L"RegisterSuspendResume " + HandleText(window.get())});
        EXPECT_EQ(services.tracedCalls, c.traced);
        part.Release();
        part.Release();
        EXPECT_EQ(services.CallsStartingWith(L"UnregisterSuspendResume").size(), c.unregistered);
    }
}

TEST_F(DisplayStatePartTest, ARefusedRegistrationLeavesATraceAndTheStateNotKnown)
{
    services.registerDisplayStateResult = FALSE;
    display.Register(window.get());
    EXPECT_EQ(services.tracedCalls, std::vector<std::string>{"RegisterPowerSettingNotification"});
    EXPECT_EQ(display.State(), DisplayPower::NotKnown);
    EXPECT_FALSE(display.IsOff()) << "not known counts as on";
    display.Release();
    // A refused registration left no handle, so Release has nothing to pass on and makes no call.
    EXPECT_EQ(services.CallsStartingWith(L"UnregisterPowerNotification"), std::vector<std::wstring>{});
}

// ---- on the main window ----

using DisplayStateTest = QuelmoTest;

TEST_F(DisplayStateTest, TheWindowFollowsTheDisplayFromStartToExitWithOneRegistration)
{
    SetProfileDword(L"Awake", 1);
    OpenDialog();
    // Kept now, since the calls logged at exit are compared with this handle after the window has
    // been destroyed.
    const HWND window = Window();
    EXPECT_EQ(services.CallsStartingWith(L"RegisterPowerSetting"), std::vector<std::wstring>{RegisterDisplayCall(window)});
    // Keep-awake reads it and registers nothing of its own.
    Command(ID_TRAY_MONITOR_OFF);
    // The command must have set this timer. Letting it run out before the count covers the
    // keep-awake steps as well.
    ASSERT_TRUE(services.ElapseTimer(window, CMonitorOff::kTimerId));
    EXPECT_EQ(services.CallsStartingWith(L"RegisterPowerSetting").size(), 1u);
    Command(ID_TRAY_EXIT);
    EXPECT_EQ(RunModalLoop(), IDCANCEL);
    // Destroyed here and not left to CloseDialog, so that the calls giving the registrations back
    // are in the log when they are checked.
    dialog->DestroyWindow();
    EXPECT_EQ(services.CallsStartingWith(L"UnregisterPowerNotification"),
              std::vector<std::wstring>{UnregisterDisplayCall(window)});
    EXPECT_EQ(services.CallsStartingWith({L"RegisterSuspendResume", L"UnregisterSuspendResume"}),
              (std::vector<std::wstring>{L"RegisterSuspendResume " + HandleText(window),
                                         L"UnregisterSuspendResume " + HandleText(window)}));
    CloseDialog();
}

}  // namespace
