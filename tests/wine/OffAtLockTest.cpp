// The display off when the workstation locks: the second after a lock, the
// locks left alone, and "OffAtLock" in the profile deciding it at each lock.

#include "QuelmoFixture.h"
#include "monitor/OffAtLock.h"
#include "res/resource.h"

#include <ostream>

namespace {

// The entry recorded when the part starts its timer. The interval is always one second, whatever
// delay is stored.
std::wstring LockTimerCall() { return L"Timer " + std::to_wstring(COffAtLock::kLockTimerId) + L" 1000"; }

// The part on a plain window, with the monitor-off action whose lock it reads;
// the display goes dark as the dark episode makes it when the part says so.
class OffAtLockPartTest : public PartTest, protected IMonitorOffOwner, protected IOffAtLockOwner {
protected:
    // The part needs its window before any session news arrives. The window member is already
    // built when this body runs.
    OffAtLockPartTest() { offAtLock.Attach(w()); }
    HWND w() const { return window.get(); }
    // The session's news, as the main window hands it on: the session part first.
    void Session(WPARAM event)
    {
        // The second part holds a reference to the first, so the first takes in the news before
        // the second acts on it.
        session.OnSessionChange(event);
        offAtLock.OnSessionChange(event);
    }
    void Lock() { Session(WTS_SESSION_LOCK); }
    void Unlock() { Session(WTS_SESSION_UNLOCK); }
    // The second passes: the window gets its WM_TIMER, which the main window hands on.
    bool ElapseSecond()
    {
        if (!services.ElapseTimer(w(), COffAtLock::kLockTimerId))
            return false;
        // The part only answers whether the display should go off now; sending the command is left
        // to the caller, as on the main window.
        if (offAtLock.OnLockTimer())
            Darken(w(), MonitorOffCause::Lock);
        // Tells that a timer ran, not that the display went off: a tick whose answer was no also
        // ends up here.
        return true;
    }
    // The hot key's run, with the lock chosen: its display-off command and lock call.
    void OwnRunWithLock()
    {
        // Stays set afterwards, so a lock made by the part itself would show up in the cases that
        // use this helper.
        lockChosen = true;
        monitorOff.Request(w());
        ASSERT_TRUE(services.ElapseTimer(w(), CMonitorOff::kTimerId));
        monitorOff.OnTimer();
        // The call is recorded even when lockResult makes it fail, so this also holds for the case
        // with a failed lock.
        ASSERT_EQ(services.CallsStartingWith(L"Lock").size(), 1u);
    }
    std::vector<std::wstring> Commands() const { return services.CallsStartingWith({L"MonitorOff", L"Lock"}); }
    // The display's state, as the main window hands it to the component.
    void Report(DWORD state) { display.OnPowerBroadcast(PBT_POWERSETTINGCHANGE, PowerSetting(state).get()); }

    TestWindow window;
    bool chosen = true;
    bool lockChosen = false;
    // Not 0, so that a wait which wrongly included the delay would show as 4000 ms instead of
    // 1000.
    int delaySeconds = 3;
    CDisplayState display{app};
    CSession session{app};
    CMonitorOff monitorOff{app, *this};
    // Built last because it takes references to the three parts above, and therefore destroyed
    // before them.
    COffAtLock offAtLock{app, *this, monitorOff, display, session};

private:
    int DelaySeconds() override { return delaySeconds; }
    bool LockChosen() override { return lockChosen; }
    void Darken(HWND target, MonitorOffCause) override
    {
        // Marks the point where the owner is called, so a test can see that the command goes out
        // through the owner and not directly from the part.
        services.calls.push_back(L"before");
        services.SendMonitorOff(target);
    }
    void LockFailed() override {}
    bool OffAtLockChosen() override { return chosen; }
};

// The lock is chosen and a delay is set, yet the list holds only the one-second timer and the
// command: the workstation is locked already, and the delay belongs to the hot key's run.
TEST_F(OffAtLockPartTest, ALockSwitchesTheDisplayOffASecondLaterWithNeitherTheDelayNorASecondLock)
{
    lockChosen = true;
    Lock();
    EXPECT_EQ(services.calls, std::vector<std::wstring>{LockTimerCall()});
    ASSERT_TRUE(ElapseSecond());
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{LockTimerCall(), L"before", MonitorOffCall(w())}));
    EXPECT_FALSE(services.TimerInterval(w(), COffAtLock::kLockTimerId));
    EXPECT_FALSE(offAtLock.IsPending());
}

TEST_F(OffAtLockPartTest, ExitWhileTheSecondRunsSwitchesNothingOff)
{
    Lock();
    ASSERT_TRUE(offAtLock.IsPending());
    // Stops the timer and forgets the lock, so that a tick already in the message queue is
    // answered with false.
    offAtLock.Release();
    EXPECT_FALSE(services.TimerInterval(w(), COffAtLock::kLockTimerId));
    EXPECT_FALSE(offAtLock.OnLockTimer());  // a tick already queued
    EXPECT_EQ(Commands(), std::vector<std::wstring>{});
}

// Declared ahead because the case below takes a reference to the class, while the class itself
// needs the complete case type as its parameter.
class OffAtLockCaseTest;

// What happens before and around a lock, and whether the lock then switches the display off.
struct LockCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and reach the
    // fixture only through their argument.
    void (*around)(OffAtLockCaseTest&);
    bool switchesOff;
};

// GoogleTest finds this by the argument's type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const LockCase& c, std::ostream* out)
{
    *out << c.name;
}

// The lambdas in the table are not members of the fixture, so the protected names they use are
// made public here.
class OffAtLockCaseTest : public OffAtLockPartTest, public ::testing::WithParamInterface<LockCase> {
public:
    using OffAtLockPartTest::chosen;
    using OffAtLockPartTest::ElapseSecond;
    using OffAtLockPartTest::Lock;
    using OffAtLockPartTest::offAtLock;
    using OffAtLockPartTest::OwnRunWithLock;
    using OffAtLockPartTest::Report;
    using OffAtLockPartTest::services;
    using OffAtLockPartTest::Session;
    using OffAtLockPartTest::Unlock;
};

TEST_P(OffAtLockCaseTest, LocksItMustLeaveAlone)
{
    // Well past the limits of 5 and 10 seconds, so a time that was never set and is still 0 cannot
    // pass for a recent wake or lock.
    services.virtualClock = 100000;
    GetParam().around(*this);
    // Counted after the case has run, because some cases send commands of their own: the hot key's
    // run has already sent one, and only one more may follow.
    const size_t before = services.CallsStartingWith(L"MonitorOff").size();
    const size_t locks = services.CallsStartingWith(L"Lock").size();
    // Whatever was started has its second.
    ElapseSecond();
    // The result of the tick is not checked, since in many cases no timer runs. What counts is the
    // number of commands: in the case five seconds after its own lock it goes from 1 to 2, one
    // second earlier it stays at 1.
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff").size(), before + (GetParam().switchesOff ? 1 : 0));
    EXPECT_EQ(services.CallsStartingWith(L"Lock").size(), locks) << "the session is locked already";
    EXPECT_FALSE(services.TimerInterval(w(), COffAtLock::kLockTimerId));
}

using T = OffAtLockCaseTest;
// Both limits exclude their end: a lock 9999 ms after a wake is left alone and one at 10000 ms
// counts, and likewise 4999 and 5000 ms after the program's own lock call, even a failed one.
// Conditions such as a remote session are looked at both when the lock comes and when the second
// ends. Two locks within the second give one command, and after a command another lock counts only
// once there was an unlock.
const LockCase kLockCases[] = {
    {"AnyLock", [](T& t) { t.Lock(); }, true},
    {"NotChosen", [](T& t) { t.chosen = false; t.Lock(); }, false},
    {"RemoteSession", [](T& t) { t.services.remoteSession = true; t.Lock(); }, false},
    {"UnlockedWithinTheSecond", [](T& t) { t.Lock(); t.Unlock(); }, false},
    {"AsleepWithinTheSecond", [](T& t) { t.Lock(); t.offAtLock.OnPowerBroadcast(PBT_APMSUSPEND); }, false},
    {"OtherPowerNewsWithinTheSecond", [](T& t) { t.Lock(); t.offAtLock.OnPowerBroadcast(PBT_POWERSETTINGCHANGE); }, true},
    {"JustUnderTenSecondsAfterAWakeByTheUser",
     [](T& t) { t.offAtLock.OnPowerBroadcast(PBT_APMRESUMESUSPEND); t.services.virtualClock += 9999; t.Lock(); }, false},
    {"JustUnderTenSecondsAfterAnAutomaticWake",
     [](T& t) { t.offAtLock.OnPowerBroadcast(PBT_APMRESUMEAUTOMATIC); t.services.virtualClock += 9999; t.Lock(); }, false},
    {"TenSecondsAfterAWake",
     [](T& t) { t.offAtLock.OnPowerBroadcast(PBT_APMRESUMEAUTOMATIC); t.services.virtualClock += 10000; t.Lock(); }, true},
    {"JustUnderFiveSecondsAfterItsOwnLock",
     [](T& t) { t.OwnRunWithLock(); t.services.virtualClock += 4999; t.Lock(); }, false},
    {"JustUnderFiveSecondsAfterItsOwnLockFailed",
     [](T& t) { t.services.lockResult = FALSE; t.OwnRunWithLock(); t.services.virtualClock += 4999; t.Lock(); }, false},
    {"FiveSecondsAfterItsOwnLock", [](T& t) { t.OwnRunWithLock(); t.services.virtualClock += 5000; t.Lock(); }, true},
    {"AgainWhileStillLocked", [](T& t) { t.Lock(); t.ElapseSecond(); t.Lock(); }, false},
    {"AgainAfterAnUnlock", [](T& t) { t.Lock(); t.ElapseSecond(); t.Unlock(); t.Lock(); }, true},
    {"TwiceWithinTheSecond", [](T& t) { t.Lock(); t.Lock(); }, true},
    // Beside a sleep, a wake may come before the second's tick.
    {"WokenAutomaticallyWithinTheSecond", [](T& t) { t.Lock(); t.offAtLock.OnPowerBroadcast(PBT_APMRESUMEAUTOMATIC); }, false},
    {"WokenByTheUserWithinTheSecond", [](T& t) { t.Lock(); t.offAtLock.OnPowerBroadcast(PBT_APMRESUMESUSPEND); }, false},
    {"SwitchedToAnotherUserWithinTheSecond", [](T& t) { t.Lock(); t.Session(WTS_CONSOLE_DISCONNECT); }, false},
    {"OffTheConsoleWhenTheSecondEnds", [](T& t) { t.Lock(); t.services.consoleSession = false; }, false},
    {"RemoteWhenTheSecondEnds", [](T& t) { t.Lock(); t.services.remoteSession = true; }, false},
    {"ShownRemotelyWithinTheSecond", [](T& t) { t.Lock(); t.Session(WTS_REMOTE_CONNECT); }, false},
    {"OtherSessionNewsWithinTheSecond", [](T& t) { t.Lock(); t.Session(WTS_SESSION_LOGON); }, true},
    // A display that went dark by itself: nothing to switch off, nothing to keep awake.
    {"TheDisplayReportedOff", [](T& t) { t.Report(kDisplayOff); t.Lock(); }, false},
    {"TheDisplayReportedOffWithinTheSecond", [](T& t) { t.Lock(); t.Report(kDisplayOff); }, false},
    {"TheDisplayReportedDimmed", [](T& t) { t.Report(kDisplayDimmed); t.Lock(); }, true},
    {"TheDisplayReportedOnAgain", [](T& t) { t.Report(kDisplayOff); t.Report(kDisplayOn); t.Lock(); }, true},
};

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores and no duplicates; hence the names in the table have no spaces.
INSTANTIATE_TEST_SUITE_P(Locks, OffAtLockCaseTest, ::testing::ValuesIn(kLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- on the main window ----

using OffAtLockTest = QuelmoTest;

// Posts the message as Windows does, with the session's identifier in lParam. It uses the session
// this process runs in, so the window can take the news as its own.
void PostSessionChange(HWND window, WPARAM event)
{
    DWORD session = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    ::PostMessageW(window, WM_WTSSESSION_CHANGE, event, static_cast<LPARAM>(session));
}

// The registration does not depend on the stored choice, because that choice is read at each lock:
// a value stored later works without a restart.
TEST_F(OffAtLockTest, TheWindowRegistersAtStartWhateverIsStoredAndUnregistersAtExit)
{
    OpenDialog();
    EXPECT_EQ(services.CallsStartingWith(L"RegisterSession"), std::vector<std::wstring>{RegisterSessionCall(Window())});
    PostSessionChange(Window(), WTS_SESSION_LOCK);
    Pump();
    EXPECT_FALSE(services.TimerInterval(Window(), COffAtLock::kLockTimerId)) << "no OffAtLock stored";

    // Stored while the program runs: the next lock acts, and exit within its second drops it.
    SetProfileDword(L"OffAtLock", 1);
    // No unlock comes between the two locks. The first started nothing, so it does not hold this
    // one back.
    PostSessionChange(Window(), WTS_SESSION_LOCK);
    Pump();
    EXPECT_TRUE(services.TimerInterval(Window(), COffAtLock::kLockTimerId));
    const HWND closed = Window();
    Command(ID_TRAY_EXIT);
    EXPECT_EQ(RunModalLoop(), IDCANCEL);
    dialog->DestroyWindow();
    EXPECT_FALSE(services.TimerInterval(closed, COffAtLock::kLockTimerId)) << "a timer outlived the window";
    EXPECT_EQ(services.CallsStartingWith(L"UnregisterSession"), std::vector<std::wstring>{UnregisterSessionCall(closed)});
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{});
}

// The delay and the lock choice are stored only to show that they are ignored. The awake setting
// does count, and its power request has to be made before the display goes off.
TEST_F(OffAtLockTest, ALockOfTheSessionKeepsTheSystemAwakeAsTheHotKeyDoesButNeitherLocksNorWaitsTheDelay)
{
    SetProfileDword(L"OffAtLock", 1);
    SetProfileDword(L"Awake", 1);
    SetProfileDword(L"Lock", 1);
    SetProfileDword(L"Spin", 3);
    OpenDialog();
    services.calls.clear();
    PostSessionChange(Window(), WTS_SESSION_LOCK);
    Pump();
    ASSERT_TRUE(services.ElapseTimer(Window(), COffAtLock::kLockTimerId));
    // With the stored delay of 3 s included this would be 4000.
    EXPECT_EQ(services.virtualClock, 1000u);
    const std::vector<std::wstring> sent = services.CallsStartingWith({L"PowerSetRequest", L"MonitorOff", L"Lock"});
    EXPECT_EQ(sent, (std::vector<std::wstring>{L"PowerSetRequest", MonitorOffCall(Window())}));
}

// A display that is already dark needs no command. The awake setting is on, so the test also shows
// that no power request is created for such a lock.
TEST_F(OffAtLockTest, ALockWhileTheDisplayIsReportedOffDoesNothing)
{
    SetProfileDword(L"OffAtLock", 1);
    SetProfileDword(L"Awake", 1);
    OpenDialog();
    // A named object, because the message carries its address and it has to live until the window
    // has handled it.
    PowerSetting off(kDisplayOff);
    ::SendMessageW(Window(), WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, off.get());
    // Leaves only what the lock itself causes, without the calls made while the window opened and
    // took in the display's state.
    services.calls.clear();
    PostSessionChange(Window(), WTS_SESSION_LOCK);
    Pump();
    EXPECT_FALSE(services.TimerInterval(Window(), COffAtLock::kLockTimerId));
    EXPECT_EQ(services.CallsStartingWith({L"PowerCreateRequest", L"MonitorOff"}), std::vector<std::wstring>{});
}

}  // namespace
