// The display kept off after a nudge: what starts and ends the watch, the rule
// that tells a nudge from a person, the quiet half second, the display on with
// no input and how long that is trusted, and the limits that stop a flicker
// loop; all through the seam, with recorded input and a virtual clock.

#include "QuelmoFixture.h"
#include "monitor/PersonInput.h"
#include "monitor/StayOff.h"
#include "res/resource.h"

namespace {

// Drives the watch that keeps the display off, first as CStayOff alone on a plain window, then
// through the messages of the main window. The services hold a virtual clock, the pointer, the
// tick of the last input and a table of raw events, in which the numbers below stand for the
// handles Windows would pass. A test sets these, hands over an event or a display report, lets the
// quiet timer run out by hand, and counts the MonitorOff commands recorded. The pointer has to be
// placed before its event is handed over, because it is read as the event is handled.
constexpr LPARAM kNudge = 1, kKey = 2, kButton = 3, kWheel = 4, kUnreadable = 6;
// Relative moves with their own numbers: a push up and left, and jitter.
constexpr LPARAM kPushUpLeft = 7, kJitterLeft = 8, kJitterRight = 9;

// Built from the part's own constants, so a test that compares it checks which timer is started
// and for how long, whatever the values are.
std::wstring QuietTimerCall()
{
    return L"Timer " + std::to_wstring(CStayOff::kTimerId) + L" " + std::to_wstring(CStayOff::kQuietMs);
}

// The move is relative, as a mouse reports it, and is independent of where the test puts the
// cursor. The time is left at its default; a test that needs one sets it afterwards.
RawInputEvent Move(LONG dx, LONG dy)
{
    RawInputEvent event;
    event.kind = RawInputEvent::Kind::Mouse;
    event.dx = dx;
    event.dy = dy;
    return event;
}

// The part on a plain window, fed as the dark episode feeds it, which switches
// off again when it says so.
class StayOffPartTest : public PartTest {
protected:
    StayOffPartTest()
    {
        // kUnreadable has no entry in this table: there is no event to read for it, and Input then
        // passes a null event on.
        services.rawInputs = {{kNudge, {RawInputEvent::Kind::Mouse, 0}},
                              {kKey, {RawInputEvent::Kind::Keyboard, 0}},
                              {kButton, {RawInputEvent::Kind::Mouse, RI_MOUSE_LEFT_BUTTON_DOWN}},
                              {kWheel, {RawInputEvent::Kind::Mouse, RI_MOUSE_WHEEL}},
                              {kPushUpLeft, Move(-10, -10)},
                              {kJitterLeft, Move(-1, 0)},
                              {kJitterRight, Move(1, 0)}};
        services.cursor = POINT{500, 400};
        // Well above zero, so that ticks a few seconds before the start, such as the clock less
        // 5000, do not wrap below it.
        services.virtualClock = 100000;
        services.monitors = std::vector<RECT>{RECT{0, 0, 1920, 1080}};
    }
    HWND w() const { return window.get(); }
    // Start is called with the cursor already in place: the distance of later moves is judged from
    // where the pointer is at this moment.
    void Watch() { stayOff.Start(w()); }
    // The event as the episode hands it on, read as it is handled; false for a person.
    bool Input(LPARAM input)
    {
        RawInputEvent event;
        const bool read = services.ReadRawInput(input, event);
        const POINT at = services.CursorPos();
        // OnInput only judges. On false the caller has to end the watch itself, as is done below.
        if (stayOff.OnInput(ToWatched(read ? &event : nullptr), at.x, at.y, event.time))
            return true;
        stayOff.End();
        return false;
    }
    // The pointer moved to dx, dy from where it was at the command, then its event.
    void MoveBy(long dx, long dy, LPARAM input = kNudge)
    {
        // Clock and last input move on together, so this input is one that the raw events do show.
        // The offset counts from the fixed 500, 400 and not from the last position: two calls with
        // 2, 2 leave the pointer in the same place.
        services.virtualClock += 100;
        services.lastInputTick = static_cast<DWORD>(services.virtualClock);
        services.cursor = POINT{500 + dx, 400 + dy};
        Input(input);
    }
    // Input with no raw event: a touch, a pen.
    void Tap()
    {
        // Only the last input's tick moves and no event is handed over, which is all that sets
        // this apart from MoveBy.
        services.virtualClock += 100;
        services.lastInputTick = static_cast<DWORD>(services.virtualClock);
    }
    // Tells whether the quiet timer was running, not whether the display was switched off: it is
    // also true when the part finds a person and sends nothing. Tests therefore check Commands as
    // well.
    bool ElapseQuiet()
    {
        if (!services.ElapseTimer(w(), CStayOff::kTimerId))
            return false;
        // The part decides and the caller acts: the command goes out first, and SwitchedOffAgain
        // then tells the part of it. Leaving that call out would leave the part with the time and
        // count of the earlier switch-off.
        if (stayOff.OnQuietTimer()) {
            services.SendMonitorOff(w());
            stayOff.SwitchedOffAgain();
        }
        return true;
    }
    bool QuietRuns() const { return services.TimerInterval(w(), CStayOff::kTimerId).has_value(); }
    size_t Commands() const { return services.CallsStartingWith(L"MonitorOff").size(); }

    TestWindow window;
    CStayOff stayOff{app};
};

// The limit is 32 pixels at 96 DPI and grows with the DPI: 32 * 144 / 96 = 48. The limit itself
// still is a nudge, one pixel more is a person, and the sign of the move makes no difference.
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
        // Put back before Watch, because the case before moved the pointer and MoveBy counts from
        // 500, 400.
        services.cursor = POINT{500, 400};
        Watch();
        services.calls.clear();
        MoveBy(c.dx, c.dy);
        EXPECT_EQ(stayOff.IsWatching(), c.nudge);
        EXPECT_EQ(QuietRuns(), c.nudge);
        EXPECT_EQ(ElapseQuiet(), c.nudge);
        EXPECT_EQ(Commands(), c.nudge ? 1u : 0u);
        // Where a person was found, Input has ended the watch already, so End has to bear being
        // called twice.
        stayOff.End();
    }
}

// Four nudges 100 ms apart give four timer starts and one command. Without the restart the display
// would be switched off while the pointer is still moving.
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
    // A timer left running would send a further command with no new wake behind it.
    EXPECT_FALSE(QuietRuns()) << "one shot";
}

// The cursor stands still in the corner, so its distance stays 0 and only the sum of the relative
// moves can tell. Signs count in that sum: four pushes of -10 make -40, beyond 32, while steps of
// -1 and 1 cancel out and stay within one pixel however long they go on.
TEST_F(StayOffPartTest, APushIntoTheCornerIsAPersonAndJitterForAMinuteIsNot)
{
    const struct {
        const char* name;
        int events;
        LPARAM first, second;  // in turn
        bool person;
    } cases[] = {
        // The cursor stays in the corner; the moves add up to 40 pixels.
        {"pushed into the corner", 4, kPushUpLeft, kPushUpLeft, true},
        {"jitter of one pixel for a minute", 600, kJitterLeft, kJitterRight, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.cursor = POINT{0, 0};
        Watch();
        services.calls.clear();
        // 600 events of 100 ms make the minute. The loop stops once the watch is over, since no
        // further input would be handed to it.
        for (int i = 0; i < c.events && stayOff.IsWatching(); ++i) {
            services.virtualClock += 100;
            services.lastInputTick = static_cast<DWORD>(services.virtualClock);
            Input(i % 2 ? c.second : c.first);
        }
        EXPECT_EQ(stayOff.IsWatching(), !c.person);
        EXPECT_EQ(ElapseQuiet(), !c.person);
        EXPECT_EQ(Commands(), c.person ? 0u : 1u);
        stayOff.End();
    }
}

// The second event comes with the pointer where the nudge left it, so the kind of input decides
// and not the distance. The nudge has also started the quiet timer, which the person's input has
// to stop.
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
        EXPECT_FALSE(QuietRuns());
        EXPECT_EQ(Commands(), 0u);
    }
}

TEST_F(StayOffPartTest, InputTheRawEventsDidNotShowIsAPersonToo)
{
    Watch();
    MoveBy(3, 0);
    // A touch or a pen after the nudge: the last input is later than any event seen.
    services.lastInputTick = static_cast<DWORD>(services.virtualClock + 200);
    // The timer did run, hence true; the part compares the last input with the events it saw only
    // when the timer fires, finds 200 ms unexplained, and ends the watch instead of asking for the
    // switch-off.
    EXPECT_TRUE(ElapseQuiet());
    EXPECT_EQ(Commands(), 0u);
    EXPECT_FALSE(stayOff.IsWatching());
}

// A report of the display on with no input is answered for less than a minute after the
// switch-off: 59999 ms still is, 60000 is not. The answer waits for the quiet timer, as the event
// that explains the wake may come after the report. Dimmed and off leave the watch running and ask
// for nothing.
TEST_F(StayOffPartTest, TheDisplayOnIsAnsweredOnceQuietOnlySoonAfterTheSwitchOffAndNeverUnderAPerson)
{
    enum class Before { Nothing, NudgeEvent, Tap };
    const struct {
        const char* name;
        DWORD afterMs;       // from the switch-off to the report
        Before before;       // what came before the report
        bool nudgeAfter;     // the nudge's event comes after the report
        DisplayPower state;
        bool watching;       // once reported
        size_t commands;     // once quiet
    } cases[] = {
        {"on, no input, 5 s after", 5000, Before::Nothing, false, DisplayPower::On, true, 1},
        {"on, no input, just under a minute after", 59999, Before::Nothing, false, DisplayPower::On, true, 1},
        {"on, no input, a minute after: a person", 60000, Before::Nothing, false, DisplayPower::On, false, 0},
        {"on, no input, 5 minutes after: a person", 300000, Before::Nothing, false, DisplayPower::On, false, 0},
        {"on after the nudge's event", 3000, Before::NudgeEvent, false, DisplayPower::On, true, 1},
        {"on before the nudge's event", 3000, Before::Nothing, true, DisplayPower::On, true, 1},
        {"on after a tap the events did not show, then a nudge", 3000, Before::Tap, true, DisplayPower::On, false, 0},
        {"dimmed", 3000, Before::Nothing, false, DisplayPower::Dimmed, true, 0},
        {"off", 3000, Before::Nothing, false, DisplayPower::Off, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        // The last input is put 5 s before the command, so that it counts as older than the watch
        // and explains no wake.
        services.lastInputTick = static_cast<DWORD>(services.virtualClock - 5000);
        Watch();
        // MoveBy and Tap add 100 ms themselves, so that is taken off first: 3000 - 100 + 100 puts
        // the report at 3000 in these cases too.
        services.virtualClock += c.afterMs - (c.before == Before::Nothing ? 0 : 100);
        if (c.before == Before::NudgeEvent)
            MoveBy(2, 1);
        else if (c.before == Before::Tap)
            Tap();
        stayOff.OnDisplayState(c.state);
        EXPECT_EQ(Commands(), 0u) << "never at once";
        // In the tap case this nudge overwrites the last input's tick. The tap can then be found
        // only if the part noted it at the report.
        if (c.nudgeAfter)
            MoveBy(2, 1);
        // The result is not checked: after dimmed, off or a person there need be no timer to run
        // out.
        ElapseQuiet();
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(stayOff.IsWatching(), c.watching);
        stayOff.End();
    }
}

// At the report the last input is newer than any event seen, just as with a tap. What tells them
// apart is the event that follows, whose own time equals that tick; judging at the report would
// take the nudge for a person.
TEST_F(StayOffPartTest, TheDisplayOnReportedBeforeTheQueuedEventOfItsNudgeIsAnsweredAsTheNudge)
{
    constexpr LPARAM kQueued = 20;
    Watch();
    services.virtualClock += 3000;
    // The nudge is Windows' last input, and its report is sent before the
    // event, posted, is read.
    const DWORD movedAt = static_cast<DWORD>(services.virtualClock);
    services.lastInputTick = movedAt;
    RawInputEvent queued = Move(2, 1);
    // The time of the move, not of its reading 30 ms later. With the later time, the tick noted at
    // the report would match no event.
    queued.time = movedAt;
    services.rawInputs[kQueued] = queued;
    stayOff.OnDisplayState(DisplayPower::On);
    services.virtualClock += 30;
    services.cursor = POINT{502, 401};
    EXPECT_TRUE(Input(kQueued));
    ASSERT_TRUE(ElapseQuiet());
    EXPECT_EQ(Commands(), 1u) << "taken for a person";
    EXPECT_TRUE(stayOff.IsWatching());
}

// A last input of 0 stands for a failed read. Taken as a tick it would look old at 100000, but at
// 0x90000000 the signed difference 0 - 0x90000000 is 0x70000000, which is positive, so 0 would
// look newer than the switch-off and pass for a person. Both halves are tried for that reason.
TEST_F(StayOffPartTest, AFailedReadOfTheLastInputIsNoTimeInEitherHalfOfTheTickCycle)
{
    const struct {
        const char* name;
        DWORD clock;
        bool nudge;  // else the display on with no input
    } cases[] = {
        {"a nudge, early in the cycle", 100000, true},
        {"a nudge, late in the cycle", 0x90000000u, true},
        {"on, early in the cycle", 100000, false},
        {"on, late in the cycle", 0x90000000u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        services.virtualClock = c.clock;
        Watch();
        if (c.nudge)
            MoveBy(2, 1);
        // Set after MoveBy, which writes a real tick: the read that fails is the one made once the
        // nudge has been handled.
        services.lastInputTick = 0;
        if (!c.nudge) {
            services.virtualClock += 3000;
            stayOff.OnDisplayState(DisplayPower::On);
        }
        EXPECT_TRUE(ElapseQuiet());
        EXPECT_EQ(Commands(), 1u);
        EXPECT_TRUE(stayOff.IsWatching());
        stayOff.End();
    }
}

// Wakes 30 s apart do not reach six in a minute, so a second limit has to end this: five answers
// to wakes with no input in one watch. Each wake is less than a minute after the switch-off before
// it, so the age of the report does not end the watch first; the third comes 90 s after the start
// and is still answered.
TEST_F(StayOffPartTest, AnAppThatWakesTheDisplayEvery30SecondsIsAnsweredFiveTimesAWatchAndOneLineSaysSo)
{
    Watch();
    services.lastInputTick = static_cast<DWORD>(services.virtualClock - 1000);
    // The bound of 20 keeps the test finite should the watch not end.
    for (int wake = 1; wake <= 20 && stayOff.IsWatching(); ++wake) {
        SCOPED_TRACE(wake);
        services.virtualClock += 30000;
        stayOff.OnDisplayState(DisplayPower::On);
        ElapseQuiet();
        // One command for each wake up to the fifth, then none: the sixth leaves the count at 5.
        EXPECT_EQ(Commands(), static_cast<size_t>(std::min(wake, 5)));
    }
    EXPECT_FALSE(stayOff.IsWatching()) << "answered for ever";
    EXPECT_EQ(Commands(), 5u);
    EXPECT_EQ(services.tracedNotes,
              std::vector<std::string>{"StayOff: a sixth wake with no input; left on"});
}

// Here every wake has input, so the limit on wakes without input does not apply and the one on
// wakes within a minute does. The nudge and the report of one wake count once; counted apart, the
// limit would be reached at the third wake.
TEST_F(StayOffPartTest, AtTheSixthWakeInAMinuteTheDisplayStaysOnAndOneLineSaysSo)
{
    Watch();
    // Each wake is a nudge, with its event before the display's report.
    for (int wake = 1; wake <= 5; ++wake) {
        services.virtualClock += 5000;
        MoveBy(1, 1);
        stayOff.OnDisplayState(DisplayPower::On);
        ASSERT_TRUE(ElapseQuiet());
        EXPECT_EQ(Commands(), static_cast<size_t>(wake)) << "one switch-off a wake";
    }
    EXPECT_TRUE(services.tracedNotes.empty());
    services.virtualClock += 5000;  // 30 s after the first
    MoveBy(1, 1);
    // The event alone is enough to end the watch: the sixth wake is refused before any report of
    // the display and without waiting for the quiet timer.
    EXPECT_FALSE(stayOff.IsWatching());
    EXPECT_EQ(Commands(), 5u) << "a sixth within the minute";
    EXPECT_EQ(services.tracedNotes,
              std::vector<std::string>{"StayOff: a sixth wake within a minute; left on"});
}

// ---- on the main window ----

class StayOffTest : public QuelmoTest {
protected:
    void Report(DWORD state) { ReportDisplay(state); }
    void SendSessionChange(WPARAM event) { ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, event, 0); }
    // Registrations and removals are counted from the recorded calls, so clearing services.calls
    // in the middle of a watch would make Watching say false. Tests with several cases clear them
    // before the dialog opens.
    size_t Registrations() const { return services.CallsStartingWith(L"RegisterRawInput").size(); }
    size_t Removals() const { return services.CallsStartingWith(L"UnregisterRawInput").size(); }
    // The registration held, which the watch alone holds while nothing is covered.
    bool Watching() const { return Registrations() > Removals(); }
    // One pixel on from wherever the pointer is, so repeated calls add up, unlike MoveBy above.
    // The event goes through the window's own WM_INPUT handling and not straight to the part.
    void Nudge()
    {
        services.virtualClock += 100;
        services.lastInputTick = static_cast<DWORD>(services.virtualClock);
        services.cursor = POINT{services.cursor->x + 1, services.cursor->y};
        ::SendMessageW(Window(), WM_INPUT, RIM_INPUTSINK, kNudge);
    }
    void SetUp() override
    {
        // The base comes first; the input, cursor and clock set below then replace what it may
        // have put there.
        QuelmoTest::SetUp();
        services.rawInputs = {{kNudge, {RawInputEvent::Kind::Mouse, 0}}, {kKey, {RawInputEvent::Kind::Keyboard, 0}}};
        services.cursor = POINT{500, 400};
        services.virtualClock = 100000;
    }
};

// StayOff is stored while the dialog is open and takes effect at the next command, so the setting
// is read at each command and not at opening.
TEST_F(StayOffTest, TheOneRegistrationIsHeldWhileAWatchRunsAndGivenBackOnceByAPerson)
{
    OpenDialog();
    SwitchOff();
    EXPECT_EQ(Registrations(), 0u) << "not chosen";

    SetProfileDword(L"StayOff", 1);
    SwitchOff();
    EXPECT_EQ(services.CallsStartingWith(L"RegisterRawInput"),
              std::vector<std::wstring>{L"RegisterRawInput " + HandleText(Window())});
    // The next command starts a fresh watch on the registration held.
    SwitchOff();
    // Two commands in a row must not register twice, or a single removal would no longer balance
    // them.
    EXPECT_EQ(Registrations(), 1u);
    EXPECT_EQ(Removals(), 0u);
    ::SendMessageW(Window(), WM_INPUT, RIM_INPUTSINK, kKey);
    EXPECT_EQ(Removals(), 1u) << "a person";
    EXPECT_FALSE(services.TimerInterval(Window(), CStayOff::kTimerId));

    // With the registration refused no input would reach the window, and a person could not be
    // told from a nudge. The failure is traced and no watch is started, so the nudge below starts
    // no timer.
    services.registerRawInputResult = FALSE;
    services.tracedCalls.clear();
    SwitchOff();
    EXPECT_EQ(services.tracedCalls, std::vector<std::string>{"RegisterRawInputDevices"});
    Nudge();
    EXPECT_FALSE(services.TimerInterval(Window(), CStayOff::kTimerId)) << "no watch that cannot tell";
    CloseDialog();
}

// The nudge comes first, so a quiet timer is pending when the power event arrives and has to go
// with the watch. Resuming ends it as well, even when no suspend was seen before.
TEST_F(StayOffTest, ASleepOrAWakeOfTheSystemEndsTheWatch)
{
    SetProfileDword(L"StayOff", 1);
    const struct {
        const char* name;
        std::vector<WPARAM> events;
        bool ends;
    } cases[] = {
        {"asleep", {PBT_APMSUSPEND}, true},
        {"asleep, woken by the user", {PBT_APMSUSPEND, PBT_APMRESUMESUSPEND}, true},
        {"woken by a timer", {PBT_APMRESUMEAUTOMATIC}, true},
        {"woken by the user", {PBT_APMRESUMESUSPEND}, true},
        {"other power news", {PBT_APMPOWERSTATUSCHANGE}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        OpenDialog();
        SwitchOff();
        Nudge();
        for (const WPARAM event : c.events)
            ::SendMessageW(Window(), WM_POWERBROADCAST, event, 0);
        EXPECT_EQ(Watching(), !c.ends);
        EXPECT_EQ(services.TimerInterval(Window(), CStayOff::kTimerId).has_value(), !c.ends);
        // Then the display on with no input.
        services.virtualClock += 3000;
        Report(kDisplayOn);
        services.ElapseTimer(Window(), CStayOff::kTimerId);
        // The first command is SwitchOff's own. The second comes from the quiet timer and only
        // where the watch went on, so a wake of the system is not answered by darkness.
        EXPECT_EQ(services.CallsStartingWith(L"MonitorOff").size(), c.ends ? 1u : 2u);
        CloseDialog();
    }
}

// Each case ends or keeps the watch, tries a command while the session is still away, and then
// undoes the event. In the case of other news the session was not away, so the command in the
// middle does watch.
TEST_F(StayOffTest, NoWatchOnALockedSessionAndALockOrTheConsoleLostEndsOne)
{
    SetProfileDword(L"StayOff", 1);
    const struct {
        const char* name;
        WPARAM event;
        bool ends;
    } cases[] = {
        {"locked", WTS_SESSION_LOCK, true},
        {"another user has the console", WTS_CONSOLE_DISCONNECT, true},
        {"taken over by Remote Desktop", WTS_REMOTE_CONNECT, true},
        {"other news", WTS_SESSION_LOGON, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        OpenDialog();
        SwitchOff();
        Nudge();
        SendSessionChange(c.event);
        EXPECT_EQ(Watching(), !c.ends);
        EXPECT_EQ(services.TimerInterval(Window(), CStayOff::kTimerId).has_value(), !c.ends);
        // A command now: no watch on a session whose screen is not ours.
        SwitchOff();
        EXPECT_EQ(Watching(), !c.ends);
        // The way back has to match the way out: a lock is undone by an unlock, the console or
        // remote cases by the console connected again.
        SendSessionChange(c.event == WTS_SESSION_LOCK ? WTS_SESSION_UNLOCK : WTS_CONSOLE_CONNECT);
        SwitchOff();
        EXPECT_TRUE(Watching()) << "back";
        CloseDialog();
        EXPECT_FALSE(Watching()) << "the exit gives it back";
    }
}

// OffAtLock sends a switch-off of its own when its timer runs out after a lock. That one must
// start no watch even with StayOff stored, while a plain command after the unlock does.
TEST_F(StayOffTest, TheStoredStayOffAtEachCommandStartsAWatchButALockDoesNot)
{
    SetProfileDword(L"OffAtLock", 1);
    OpenDialog();
    SwitchOff();
    EXPECT_EQ(services.CallsStartingWith(L"RegisterRawInput"), std::vector<std::wstring>{}) << "not chosen";

    SetProfileDword(L"StayOff", 1);
    SendSessionChange(WTS_SESSION_LOCK);
    ASSERT_TRUE(services.ElapseTimer(Window(), COffAtLock::kLockTimerId));
    // Two in all: the command from before the lock and the one of the lock timer.
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff").size(), 2u);
    EXPECT_EQ(services.CallsStartingWith(L"RegisterRawInput"), std::vector<std::wstring>{}) << "the lock screen's";
    SendSessionChange(WTS_SESSION_UNLOCK);

    SwitchOff();
    EXPECT_EQ(services.CallsStartingWith(L"RegisterRawInput"), std::vector<std::wstring>{L"RegisterRawInput " + HandleText(Window())});
    // Kept because Window() can no longer give the handle once the dialog is destroyed, and the
    // timer is looked up by it.
    const HWND closed = Window();
    Command(ID_TRAY_EXIT);
    EXPECT_EQ(RunModalLoop(), IDCANCEL);
    dialog->DestroyWindow();
    // Exactly one: ending the program and destroying the window both come after the watch began,
    // and only one of them may give the registration back.
    EXPECT_EQ(services.CallsStartingWith(L"UnregisterRawInput").size(), 1u) << "exit during the watch";
    EXPECT_FALSE(services.TimerInterval(closed, CStayOff::kTimerId));
    CloseDialog();
}

// The lock arrives before the command, so there is no watch to end; the command itself has to know
// that the session is locked. After the unlock the same command does watch, and losing the console
// ends that watch.
TEST_F(StayOffTest, ACommandOnALockedSessionWatchesNothingAndAConsoleDisconnectEndsTheWatch)
{
    SetProfileDword(L"StayOff", 1);
    OpenDialog();
    // The delay ran out after Win+L, or the command was queued behind the action's own lock.
    SendSessionChange(WTS_SESSION_LOCK);
    SwitchOff();
    EXPECT_EQ(Registrations(), 0u) << "watched on the lock screen";
    SendSessionChange(WTS_SESSION_UNLOCK);

    SwitchOff();
    ASSERT_EQ(Registrations(), 1u);
    SendSessionChange(WTS_CONSOLE_DISCONNECT);
    EXPECT_EQ(services.CallsStartingWith(L"UnregisterRawInput").size(), 1u);
    CloseDialog();
}

// The pointer is carried 1000 pixels to the right with no input. Measured from the old anchor the
// next move would be far beyond any nudge; from the anchor taken at WM_DISPLAYCHANGE it is 2 and 1
// pixels, and the display is switched off again.
TEST_F(StayOffTest, TheAnchorIsTakenAgainWhenTheDisplaysChange)
{
    SetProfileDword(L"StayOff", 1);
    services.rawInputs = {{kNudge, {RawInputEvent::Kind::Mouse, 0}}};
    services.cursor = POINT{500, 400};
    OpenDialog();
    SwitchOff();
    // A monitor left the layout as it slept: Windows moved the pointer, with no input.
    services.cursor = POINT{1500, 300};
    ::SendMessageW(Window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
    services.cursor = POINT{1502, 301};
    services.lastInputTick = static_cast<DWORD>(services.virtualClock);
    ::SendMessageW(Window(), WM_INPUT, RIM_INPUTSINK, kNudge);
    ASSERT_TRUE(services.ElapseTimer(Window(), CStayOff::kTimerId)) << "the nudge read as far";
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff").size(), 2u);
    CloseDialog();
}

// Checks the order between two parts that both follow the display's state: the power request is
// dropped as the display comes on and has to be held again before the next MonitorOff, or the
// system could sleep in between.
TEST_F(StayOffTest, ASwitchOffAgainAfterTheDisplayCameBackOnKeepsTheSystemAwakeAgain)
{
    SetProfileDword(L"StayOff", 1);
    SetProfileDword(L"Awake", 1);
    services.cursor = POINT{10, 10};
    services.rawInputs = {{kNudge, {RawInputEvent::Kind::Mouse, 0}}};
    const struct {
        const char* name;
        bool nudge;  // else the display came on with no input
    } cases[] = {{"woken by a nudge", true}, {"woken with no input", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        OpenDialog();
        SwitchOff();
        Report(kDisplayOff);
        services.virtualClock += 500;
        if (c.nudge) {
            services.lastInputTick = static_cast<DWORD>(services.virtualClock);
            services.cursor = POINT{12, 11};
            ::SendMessageW(Window(), WM_INPUT, RIM_INPUTSINK, kNudge);
        }
        // The request is given back as the display comes on, and taken again as
        // it goes off again, whichever part hears of it first.
        services.calls.clear();
        Report(kDisplayOn);
        // Asserted before the timer runs out: the report gives the request back at once, while the
        // switch-off still waits for quiet.
        ASSERT_EQ(services.CallsStartingWith({L"PowerClearRequest", L"MonitorOff"}),
                  std::vector<std::wstring>{L"PowerClearRequest"});
        ASSERT_TRUE(services.ElapseTimer(Window(), CStayOff::kTimerId));
        // Lock is in the filter but not in the expected list: switching off again must not repeat
        // the action's lock.
        EXPECT_EQ(services.CallsStartingWith({L"PowerCreateRequest", L"PowerSetRequest", L"MonitorOff", L"Lock"}),
                  (std::vector<std::wstring>{L"PowerCreateRequest", L"PowerSetRequest", MonitorOffCall(Window())}));
        CloseDialog();
    }
}

}  // namespace
