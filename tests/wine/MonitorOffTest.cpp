// The monitor-off action: its wait as a timer, the keys let go first, the
// command and the lock in order, runs queued behind each other; and the main
// window's hot key, tray command, exit and session end reaching it.

#include "QuelmoFixture.h"
#include "monitor/MonitorOff.h"
#include "res/resource.h"

#include <functional>
#include <set>

namespace {

// The action on a plain window, with the delay and the lock choice the test sets.
class MonitorOffPartTest : public PartTest, protected IMonitorOffOwner {
protected:
    // The timer's interval passes: the window gets its WM_TIMER, which the
    // main window would hand to the action. False when no timer runs.
    bool Elapse()
    {
        // The fake services move virtualClock on by the interval of the timer that fires, which is
        // why the tests below can check total times without really waiting.
        if (!services.ElapseTimer(window.get(), CMonitorOff::kTimerId))
            return false;
        // The plain window has no handler of its own for the action, so the tick is passed on by
        // hand here. The tests on the main window leave this out, because there the window does
        // it.
        action.OnTimer();
        return true;
    }
    bool TimerRuns() const { return services.TimerInterval(window.get(), CMonitorOff::kTimerId).has_value(); }
    // The entry the fake services record for a display-off command sent to this window; the tests
    // compare whole call lists with it.
    std::wstring Sent() const { return MonitorOffCall(window.get()); }

    // Declared before the action and so destroyed after it: a pending run still has to stop its
    // timer on this window when the action goes.
    TestWindow window;
    // Read through DelaySeconds() when a run starts, so changing it between requests affects the
    // runs that have not begun yet.
    int delaySeconds = 0;
    bool lock = false;
    // Runs while the command is being handled, before the action goes on.
    std::function<void()> duringSend;
    // The fixture is the owner it calls back. The values those callbacks read are declared above,
    // so they exist for as long as the action does.
    CMonitorOff action{app, *this};

private:
    int DelaySeconds() override { return delaySeconds; }
    bool LockChosen() override
    {
        // Asked once the display is off, so a choice stored meanwhile counts.
        services.calls.push_back(L"asked");
        // This runs inside OnTimer(), after Darken() and before the lock choice is returned, so a
        // hook that calls Cancel() or Request() re-enters the action in the middle of its run.
        if (duringSend)
            duringSend();
        return lock;
    }
    // Recorded in the same list as the system calls, so a test can check that the owner is told
    // after the lock was tried and not before.
    void LockFailed() override { services.calls.push_back(L"told: lock failed"); }
    // The cause is ignored here; sending the command straight away leaves the Sent() entry in the
    // call list, ahead of "asked".
    void Darken(HWND target, MonitorOffCause) override { services.SendMonitorOff(target); }
};

// The wait is one fixed second plus the delay, with the delay held between 0 and 100 seconds: 7
// gives 1000 + 7000 = 8000 ms, -5 counts as 0 and gives 1000, and 250 counts as 100 and gives
// 101000.
TEST_F(MonitorOffPartTest, WaitsASecondAndTheClampedDelayThenSwitchesOffThenAsksAboutTheLock)
{
    const struct {
        const char* name;
        int delaySeconds;
        bool lock;
        UINT expectedWait;
    } cases[] = {
        {"no delay, no lock", 0, false, 1000},
        {"7 s, lock", 7, true, 8000},
        {"100 s", 100, false, 101000},
        {"negative: none", -5, false, 1000},
        {"too long: 100 s", 250, true, 101000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture and one action, so each starts with an empty list and relies
        // on the case before having left the action idle.
        services.calls.clear();
        delaySeconds = c.delaySeconds;
        lock = c.lock;

        action.Request(window.get());
        // A request only starts the timer. The command, the question about the lock and the lock
        // itself all belong to the tick.
        EXPECT_EQ(services.calls, std::vector<std::wstring>{MonitorOffTimerCall(c.expectedWait)});
        EXPECT_TRUE(action.IsPending());

        ASSERT_TRUE(Elapse());
        std::vector<std::wstring> expected = {MonitorOffTimerCall(c.expectedWait), Sent(), L"asked"};
        if (c.lock)
            expected.push_back(L"Lock");
        EXPECT_EQ(services.calls, expected);
        // Idle again: no timer left running.
        EXPECT_FALSE(TimerRuns());
        EXPECT_FALSE(action.IsPending());
    }
}

// A refused lock comes after the display is already off, so it cannot undo the run: it is traced
// with its error code, the owner is told, and the run ends as usual.
TEST_F(MonitorOffPartTest, AFailedLockIsTracedAndToldToTheOwner)
{
    lock = true;
    services.lockResult = FALSE;
    action.Request(window.get());
    ASSERT_TRUE(Elapse());
    const std::vector<std::wstring> expected = {MonitorOffTimerCall(1000), Sent(), L"asked", L"Lock",
                                                L"told: lock failed"};
    EXPECT_EQ(services.calls, expected);
    EXPECT_EQ(services.tracedCalls, std::vector<std::string>{"LockWorkStation"});
    EXPECT_EQ(services.tracedErrors, std::vector<DWORD>{ERROR_ACCESS_DENIED});
    EXPECT_FALSE(action.IsPending());
}

// The owner's callback can change the action while OnTimer() is still on the stack. Whatever it
// leaves behind must agree when the tick returns: a pending run has a timer, and no run means no
// timer.
TEST_F(MonitorOffPartTest, ACancelAndARequestWhileTheCommandIsHandledStartAFreshRun)
{
    const struct {
        const char* name;
        bool cancel;
        bool request;
    } cases[] = {
        {"cancel, then a request", true, true},
        {"cancel alone", true, false},
        {"a request alone", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        // Captures the case by reference, which holds because the hook is cleared again before the
        // case ends.
        duringSend = [&] {
            if (c.cancel)
                action.Cancel();
            if (c.request)
                action.Request(window.get());
        };
        action.Request(window.get());
        ASSERT_TRUE(Elapse());
        // Without this the fresh run would call the hook as well and request yet another run, so
        // the action would not be idle at the end of the case.
        duringSend = nullptr;

        EXPECT_EQ(action.IsPending(), c.request);
        EXPECT_EQ(TimerRuns(), c.request) << "a timer ticks for no run, or a run has no timer";
        if (c.request) {
            ASSERT_TRUE(Elapse());
            // One command from the run that was interrupted and one from the fresh run. The cancel
            // comes too late to take back the first.
            EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), (std::vector<std::wstring>{Sent(), Sent()}));
        }
        EXPECT_FALSE(action.IsPending());
        EXPECT_FALSE(TimerRuns());
    }
}

// A run started by a hot key waits for ALT and for its own key, since a key still down could light
// the display again. Other keys do not matter, and a run without a hot key looks at none.
TEST_F(MonitorOffPartTest, KeysStillDownPutTheCommandOffUntilTheyAreLetGo)
{
    const struct {
        const char* name;
        // A virtual-key code, which for letters is the capital letter itself. ALT is not part of
        // it and is watched for whenever the code is not 0.
        UINT hotKey;  // 0: from the menu
        std::set<int> held;
        bool waits;
    } cases[] = {
        {"hot key, nothing held", 'E', {}, false},
        {"ALT held", 'E', {VK_MENU}, true},
        {"the key held", 'E', {'E'}, true},
        {"both held", VK_F2, {VK_MENU, VK_F2}, true},
        {"another key held", 'E', {'Q'}, false},
        {"from the menu, keys held", 0, {VK_MENU, 'E'}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        // The end of the case compares the clock with an absolute time, so it has to start from
        // zero each time.
        services.virtualClock = 0;
        services.keysDown = c.held;

        action.Request(window.get(), c.hotKey);
        // The tick that ends the ordinary wait. With a key held it sends nothing and leaves the
        // timer running at the shorter poll interval.
        ASSERT_TRUE(Elapse());
        if (c.waits) {
            // Still held for a while: looked at again and again, nothing sent.
            for (int poll = 0; poll < 3; ++poll) {
                // Checked before each poll, so a poll that finds the keys still down has to keep
                // the timer going for the next one.
                EXPECT_EQ(services.TimerInterval(window.get(), CMonitorOff::kTimerId),
                          std::optional<UINT>(CMonitorOff::kKeyPollMs));
                ASSERT_TRUE(Elapse());
            }
            EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{});
            services.keysDown.clear();
            ASSERT_TRUE(Elapse());
        }
        EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{Sent()});
        // With keys held there are four polls: three that find them down and a fourth, after the
        // release, that sends the command. With nothing to wait for, the command goes out right at
        // 1000 ms.
        EXPECT_EQ(services.virtualClock, 1000u + (c.waits ? 4 * CMonitorOff::kKeyPollMs : 0u));
        EXPECT_FALSE(TimerRuns());
    }
}

// A key that is stuck or never reported as released must not block the command forever, so the
// polling gives up after a limit and sends it anyway.
TEST_F(MonitorOffPartTest, KeysNeverLetGoStopHoldingTheCommandBackAfterTenSeconds)
{
    services.keysDown = {VK_MENU};
    action.Request(window.get(), 'E');
    ASSERT_TRUE(Elapse());
    // The bound on the clock ends the loop if the command never comes. A missing timer ends it
    // too, because the assertion leaves the test.
    while (services.CallsStartingWith(L"MonitorOff").empty() && services.virtualClock < 60000)
        ASSERT_TRUE(Elapse());
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{Sent()});
    // The limit counts from the end of the ordinary wait, not from the request, and the command
    // goes out on the poll that reaches it.
    EXPECT_EQ(services.virtualClock, 1000u + CMonitorOff::kKeyWaitMs);
    EXPECT_FALSE(TimerRuns());
}

// Requests made during a run are neither merged nor lost. Each becomes a run of its own, keeps the
// key it came with, and reads the delay only when its turn comes.
TEST_F(MonitorOffPartTest, RequestsDuringARunQueueOneRunEachWithTheDelayOfItsStart)
{
    delaySeconds = 2;
    lock = true;
    action.Request(window.get(), 'E');
    action.Request(window.get());
    delaySeconds = 5;  // saved while the first run waits
    action.Request(window.get(), VK_F3);
    // Only the first run's wait has begun.
    EXPECT_EQ(services.calls, std::vector<std::wstring>{MonitorOffTimerCall(3000)});

    // Ends the first run. The second starts within the same tick and reads the delay now, 5 s, so
    // it waits 6000 ms although it was requested while the delay was still 2.
    ASSERT_TRUE(Elapse());
    // Ends the second run, which came without a key and so polls nothing, and starts the third.
    ASSERT_TRUE(Elapse());
    services.keysDown = {VK_F3};  // the third run waits for its own key
    ASSERT_TRUE(Elapse());
    EXPECT_EQ(services.TimerInterval(window.get(), CMonitorOff::kTimerId), std::optional<UINT>(CMonitorOff::kKeyPollMs));
    services.keysDown.clear();
    ASSERT_TRUE(Elapse());

    // Each run's timer entry comes after the lock of the run before: a queued run does not start
    // its wait until the one ahead is completely done.
    const std::vector<std::wstring> expected = {
        MonitorOffTimerCall(3000), Sent(), L"asked", L"Lock",
        MonitorOffTimerCall(6000), Sent(), L"asked", L"Lock",
        MonitorOffTimerCall(6000), MonitorOffTimerCall(CMonitorOff::kKeyPollMs), Sent(), L"asked", L"Lock"};
    EXPECT_EQ(services.calls, expected);
    EXPECT_EQ(services.virtualClock, 3000u + 6000u + 6000u + CMonitorOff::kKeyPollMs);
    EXPECT_FALSE(TimerRuns());
    EXPECT_FALSE(action.IsPending());
}

// Cancel has to work in both phases and has to drop the queued request too, otherwise the second
// run would start in place of the first. Stopping a timer does not remove a WM_TIMER already in
// the message queue, so a late tick must find nothing to do.
TEST_F(MonitorOffPartTest, CancelDropsTheRunAndTheQueueWhereverTheyAre)
{
    const struct {
        const char* name;
        bool keysHeld;  // cancelled while waiting for the keys rather than in the wait
    } cases[] = {{"in the wait", false}, {"while keys are held", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        // Held in both cases, but it only matters once the wait is over; the tick below then moves
        // the run into its key polling.
        services.keysDown = {VK_MENU};
        action.Request(window.get(), 'E');
        action.Request(window.get());
        if (c.keysHeld) {
            ASSERT_TRUE(Elapse());
        }

        action.Cancel();
        EXPECT_FALSE(TimerRuns());
        EXPECT_FALSE(action.IsPending());
        // A tick already on its way changes nothing.
        action.OnTimer();
        EXPECT_EQ(services.CallsStartingWith({L"MonitorOff", L"Lock"}), std::vector<std::wstring>{});
    }
    services.keysDown.clear();
    // And the action takes new requests afterwards.
    action.Request(window.get());
    ASSERT_TRUE(Elapse());
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{Sent()});
}

// Without a timer no tick would ever move the run on, so a failed start drops it at once. Left
// pending, it would make every later request queue behind a run that never ends.
TEST_F(MonitorOffPartTest, ARunIsDroppedWhenNoTimerCanBeHad)
{
    services.startTimerResult = FALSE;
    action.Request(window.get());
    action.Request(window.get());
    EXPECT_FALSE(action.IsPending());
    // The second attempt shows that the first request was not kept as a running one; otherwise the
    // second would have been queued without trying a timer.
    EXPECT_EQ(services.tracedCalls, (std::vector<std::string>{"SetTimer", "SetTimer"})) << "each request tried";
    action.OnTimer();
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{});

    services.startTimerResult = TRUE;
    action.Request(window.get());
    ASSERT_TRUE(Elapse());
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{Sent()});
    EXPECT_FALSE(action.IsPending()) << "the dropped requests stay dropped";
}

// The destructor stops the timer, so no later tick is meant for an object that is gone.
TEST_F(MonitorOffPartTest, APendingRunGoesWithTheObject)
{
    // Outlives the inner block, so the timer can still be asked about on a living window after the
    // action is destroyed.
    TestWindow own;
    {
        CMonitorOff doomed(app, *this);
        doomed.Request(own.get());
        ASSERT_TRUE(services.TimerInterval(own.get(), CMonitorOff::kTimerId).has_value());
    }
    EXPECT_FALSE(services.TimerInterval(own.get(), CMonitorOff::kTimerId).has_value());
}

// ---- on the main window ----

using MonitorOffTest = QuelmoTest;

// The same run through the real window, which takes the delay from "Spin" and the lock from "Lock"
// in the profile. Any value but 0 locks, as the case with 2 shows, and a tick in the form that was
// not saved does not count.
TEST_F(MonitorOffTest, TheTrayCommandWaitsThenSwitchesOffThenLocksByTheStoredChoice)
{
    const struct {
        const char* name;
        int spin;  // the delay the form holds: stored before the window opens
        std::optional<DWORD> storedLock;
        BOOL lockTicked;
        UINT expectedWait;
        bool locks;
    } cases[] = {
        {"no delay, nothing stored", 0, std::nullopt, FALSE, 1000, false},
        {"delay 7, lock stored on", 7, 1, FALSE, 8000, true},
        {"delay 100, lock stored 2", 100, 2, FALSE, 101000, true},
        {"lock ticked but not saved", 3, 0, TRUE, 4000, false},
        {"hand-edited negative delay", -5, 0, FALSE, 1000, false},
        {"hand-edited delay too long", 250, 0, FALSE, 101000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps a value stored by one case out of the next, and lets the case without a lock
        // choice run with no such value at all.
        DeleteProfile();
        if (c.storedLock)
            SetProfileDword(L"Lock", *c.storedLock);
        // -5 is stored as 4294967291. The expected 1000 ms means it is taken as a negative number
        // again and raised to 0; taken as unsigned it would be cut to 100 and wait 101000 ms.
        SetProfileDword(L"Spin", static_cast<DWORD>(c.spin));
        OpenDialog();
        SetChecked(IDC_CHECK_LOCK, c.lockTicked);
        services.calls.clear();

        Command(ID_TRAY_MONITOR_OFF);
        EXPECT_EQ(services.calls, std::vector<std::wstring>{MonitorOffTimerCall(c.expectedWait)});
        // The window handles its own WM_TIMER here, so nothing has to be passed on to the action
        // by hand.
        ASSERT_TRUE(services.ElapseTimer(Window(), CMonitorOff::kTimerId));

        std::vector<std::wstring> expected = {MonitorOffTimerCall(c.expectedWait), MonitorOffCall(Window())};
        if (c.locks)
            expected.push_back(L"Lock");
        EXPECT_EQ(services.calls, expected);
        EXPECT_FALSE(services.TimerInterval(Window(), CMonitorOff::kTimerId));
        CloseDialog();
    }
}

// The owner on the main window reports a refused lock through the tray icon. The text says that
// the display is off but the computer could not be locked.
TEST_F(MonitorOffTest, AFailedLockShowsABalloonFromTheIcon)
{
    SetProfileDword(L"Lock", 1);
    OpenDialog();
    services.lockResult = FALSE;
    Command(ID_TRAY_MONITOR_OFF);
    ASSERT_TRUE(services.ElapseTimer(Window(), CMonitorOff::kTimerId));

    // Has to stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(services.iconRecords.empty());
    const NOTIFYICONDATAW& balloon = services.iconRecords.back();
    EXPECT_TRUE(balloon.uFlags & NIF_INFO);
    EXPECT_EQ(std::wstring(balloon.szInfoTitle), L"Quelmo");
    EXPECT_EQ(std::wstring(balloon.szInfo), L"显示器已关闭,但未能锁定计算机。");
    EXPECT_EQ(services.tracedCalls, std::vector<std::string>{"LockWorkStation"});

    // A lock that works says nothing.
    services.lockResult = TRUE;
    const size_t records = services.iconRecords.size();
    Command(ID_TRAY_MONITOR_OFF);
    ASSERT_TRUE(services.ElapseTimer(Window(), CMonitorOff::kTimerId));
    EXPECT_EQ(services.iconRecords.size(), records);
}

// The window acts on the message whatever its identifier, so the second press with 7 counts like
// the first. It arrives during the first run and waits its turn: 3000 + 3000 = 6000 ms for both.
TEST_F(MonitorOffTest, AnyHotKeyMessageStartsARunAndPressesDuringItFollowOneByOne)
{
    SetProfileDword(L"Lock", 1);
    SetProfileDword(L"Spin", 2);
    OpenDialog();
    services.calls.clear();
    // Two presses, the second under an identifier we never registered.
    ::PostMessageW(Window(), WM_HOTKEY, 0, MAKELPARAM(MOD_ALT, 'E'));
    ::PostMessageW(Window(), WM_HOTKEY, 7, MAKELPARAM(MOD_ALT, 'Q'));
    Pump();
    EXPECT_EQ(services.calls, std::vector<std::wstring>{MonitorOffTimerCall(3000)});

    ASSERT_TRUE(services.ElapseTimer(Window(), CMonitorOff::kTimerId));
    ASSERT_TRUE(services.ElapseTimer(Window(), CMonitorOff::kTimerId));
    const std::vector<std::wstring> twoRuns = {MonitorOffTimerCall(3000), MonitorOffCall(Window()), L"Lock",
                                               MonitorOffTimerCall(3000), MonitorOffCall(Window()), L"Lock"};
    EXPECT_EQ(services.calls, twoRuns);
    EXPECT_EQ(services.virtualClock, 6000u);
    EXPECT_FALSE(services.TimerInterval(Window(), CMonitorOff::kTimerId));
}

// The high word of the message's lParam carries the key, and that key is handed to the action.
// Holding F4 therefore holds back a run that F4 started.
TEST_F(MonitorOffTest, TheKeyOfThePressIsTheOneWaitedFor)
{
    OpenDialog();
    ::PostMessageW(Window(), WM_HOTKEY, 0, MAKELPARAM(MOD_ALT, VK_F4));
    Pump();
    services.keysDown = {VK_F4};
    ASSERT_TRUE(services.ElapseTimer(Window(), CMonitorOff::kTimerId));
    EXPECT_EQ(services.TimerInterval(Window(), CMonitorOff::kTimerId), std::optional<UINT>(CMonitorOff::kKeyPollMs));
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{});

    services.keysDown.clear();
    ASSERT_TRUE(services.ElapseTimer(Window(), CMonitorOff::kTimerId));
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), std::vector<std::wstring>{MonitorOffCall(Window())});
}

// The result is the stored delay of 4 s without the fixed second, so the 60 typed into the form
// has not been read.
TEST_F(MonitorOffTest, AnUnsavedDelayInTheFormIsNotUsed)
{
    SetProfileDword(L"Spin", 4);
    OpenDialog();
    ::SetWindowTextW(Item(IDC_EDIT_SPIN), L"60");
    EXPECT_EQ(DelayWaited(), std::optional<DWORD>(4000));
}

TEST_F(MonitorOffTest, ExitDuringAWaitDropsTheRunAndWhatIsQueued)
{
    OpenDialog();
    Command(ID_TRAY_MONITOR_OFF);
    ::PostMessageW(Window(), WM_HOTKEY, 0, MAKELPARAM(MOD_ALT, 'E'));
    Command(ID_TRAY_EXIT);
    EXPECT_EQ(RunModalLoop(), IDCANCEL);
    // Kept because the window is destroyed next, and the timer has to be looked up under its old
    // handle.
    const HWND closed = Window();
    dialog->DestroyWindow();

    EXPECT_FALSE(services.TimerInterval(closed, CMonitorOff::kTimerId)) << "a timer outlived the window";
    EXPECT_EQ(services.CallsStartingWith({L"MonitorOff", L"Lock"}), std::vector<std::wstring>{});
}

// WM_QUERYENDSESSION is only a question, so it is answered with TRUE and changes nothing. The
// cleanup belongs to WM_ENDSESSION, and only when its wParam says that the session really ends.
TEST_F(MonitorOffTest, TheSessionEndingIsAnsweredAtOnceAndCleansUpAsTheExitDoes)
{
    SetProfileDword(L"Spin", 4);
    OpenDialog();
    Command(ID_TRAY_MONITOR_OFF);
    services.calls.clear();

    EXPECT_EQ(::SendMessageW(Window(), WM_QUERYENDSESSION, 0, 0), TRUE);
    // Another program said no: the session goes on, and so does the run.
    ::SendMessageW(Window(), WM_ENDSESSION, FALSE, 0);
    EXPECT_TRUE(services.TimerInterval(Window(), CMonitorOff::kTimerId));
    EXPECT_FALSE(dialog->IsModalLoopEnded());
    EXPECT_EQ(services.calls, std::vector<std::wstring>{});

    // Nothing that waits on another process while the session goes down: Explorer
    // for the icon, the session services for their notifications.
    const HWND window = Window();
    ::SendMessageW(window, WM_ENDSESSION, TRUE, 0);
    EXPECT_FALSE(services.TimerInterval(window, CMonitorOff::kTimerId));
    // The session notifications are given up through a call of their own, which must not show up
    // in this list.
    EXPECT_EQ(services.calls, std::vector<std::wstring>{UnregisterCall(window)});
    EXPECT_TRUE(dialog->IsModalLoopEnded());
    EXPECT_EQ(RunModalLoop(), IDCANCEL);
    dialog->DestroyWindow();
    // The cleanup has already run once, so destroying the window afterwards must not repeat it.
    EXPECT_EQ(services.calls, std::vector<std::wstring>{UnregisterCall(window)}) << "nothing more as the window goes";
}

}  // namespace
