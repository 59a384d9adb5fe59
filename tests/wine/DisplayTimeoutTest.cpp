// The display switched off through Windows' display timeout on a Modern Standby
// PC with "Awake": the request first, then the scheme's four values read,
// recorded in the profile, set to a second and applied; put back where they are
// still the second, and applied again, at the "off" report, at the bound (then
// the command), at a wake, an unlock, the exit and the session's end, and at
// the next start from a record that a killed run left. Nothing of the scheme is
// read or written anywhere else.

#include "QuelmoFixture.h"
#include "monitor/DisplayTimeout.h"
#include "platform/HeldMutex.h"
#include "res/resource.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>

namespace {

using Calls = std::vector<std::wstring>;

// Drives CDisplayTimeout through SwitchOff, PutBack and OnTimer, and compares the scheme calls,
// the scheme's values, the stored record and the held mutex. The part tests wire it by hand to a
// display state and a keep-awake request; the later ones reach it through the main window's
// messages. A put back writes a recorded value only where the scheme still reads 1. The record
// outlasts a put back that wrote something and goes at a later one that finds no 1 left. Clearing
// services.calls marks where the step under test begins.
const Calls kShorten = {L"SchemeActive",
                        L"SchemeRead display AC",
                        L"SchemeRead display DC",
                        L"SchemeRead lock AC",
                        L"SchemeRead lock DC",
                        L"SchemeWrite display AC 1",
                        L"SchemeWrite display DC 1",
                        L"SchemeWrite lock AC 1",
                        L"SchemeWrite lock DC 1",
                        L"SchemeApply"};
// Each value is read first because only one that still reads 1 is written back. The active scheme
// is asked for again before the apply, since it may have changed since the values were recorded.
const Calls kPutBack = {L"SchemeRead display AC", L"SchemeWrite display AC 600",
                        L"SchemeRead display DC", L"SchemeWrite display DC 300",
                        L"SchemeRead lock AC",    L"SchemeWrite lock AC 60",
                        L"SchemeRead lock DC",    L"SchemeWrite lock DC 30",
                        L"SchemeActive",          L"SchemeApply"};
// Four different numbers, so that a value put back in the wrong place shows.
const std::map<std::wstring, DWORD> kUserValues = {
    {L"display AC", 600}, {L"display DC", 300}, {L"lock AC", 60}, {L"lock DC", 30}};
const std::map<std::wstring, DWORD> kSeconds = {
    {L"display AC", 1}, {L"display DC", 1}, {L"lock AC", 1}, {L"lock DC", 1}};
const std::vector<std::string> kOneTraceLine = {"Power scheme"};

// The record as the program keeps it: the scheme, then the four values.
std::vector<std::uint8_t> RecordBytes(const GUID& scheme, std::initializer_list<DWORD> values)
{
    // The GUID takes 16 bytes and each DWORD 4 more, so a whole record has 32. The record cut
    // short further down has 31.
    std::vector<std::uint8_t> bytes(sizeof scheme);
    std::memcpy(bytes.data(), &scheme, sizeof scheme);
    for (DWORD value : values) {
        const std::vector<std::uint8_t> dword = DwordBytes(value);
        bytes.insert(bytes.end(), dword.begin(), dword.end());
    }
    return bytes;
}
// The values stand in the order in which they are read: display AC, display DC, lock AC, lock DC.
const std::vector<std::uint8_t> kUserRecord = RecordBytes(RecordingServices::kTestScheme, {600, 300, 60, 30});

std::optional<RegistryValue> StoredRecord()
{
    // Empty when the profile has no record, which is how the tests see that it has gone.
    return ReadValue(HKEY_CURRENT_USER, ProfileKeyPath(L""), CDisplayTimeout::kRecordName);
}

void StoreRecord(const std::vector<std::uint8_t>& bytes)
{
    WriteValue(HKEY_CURRENT_USER, ProfileKeyPath(L""), CDisplayTimeout::kRecordName, REG_BINARY, bytes.data(),
               static_cast<DWORD>(bytes.size()));
}

Calls SchemeCalls(const RecordingServices& services)
{
    return services.CallsStartingWith(L"Scheme");
}

// The part with the request it takes first, fed as the dark episode feeds them.
class DisplayTimeoutPartTest : public PartTest {
protected:
    void SetUp() override
    {
        // A record left by an earlier test would be taken for one of a killed run and put back at
        // the first switch-off.
        DeleteProfile();
        services.modernStandby = true;
    }
    void TearDown() override { DeleteProfile(); }
    // As the dark display switches off this way.
    void SwitchOff()
    {
        // The request has to be held before the display can go dark. SwitchOff is also what drops
        // it again when the plain command is used instead.
        keepAwake.Hold(window.get());
        timeout.SwitchOff(window.get());
    }
    // Stands in for the main window's handling of a display report. "Off" tells the request first
    // and then puts the values back. "On" releases the request only after an "off" has been seen,
    // so "on, then off" still ends with it held.
    void Report(DWORD state)
    {
        if (!display.OnPowerBroadcast(PBT_POWERSETTINGCHANGE, PowerSetting(state).get()))
            return;
        if (display.State() == DisplayPower::Off) {
            keepAwake.OnDisplayOff();
            timeout.PutBack();
        } else if (display.State() == DisplayPower::On && keepAwake.SawDisplayOff()) {
            keepAwake.Release();
        }
    }
    // The request's wait passes, as the main window hands its WM_TIMER on.
    void WaitEnds()
    {
        ASSERT_TRUE(services.ElapseTimer(window.get(), CKeepAwake::kTimerId));
        // The timeout is asked first, as the end of this wait is also its bound: while the second
        // is in place it puts back and sends the command. Only a timer it does not take goes to
        // the request.
        if (!timeout.OnTimer(CKeepAwake::kTimerId))
            keepAwake.OnTimer();
    }
    size_t MonitorOffs() const { return services.CallsStartingWith(L"MonitorOff").size(); }

    TestWindow window;
    CDisplayState display{app};
    // The order of these members matters: the request refers to the display state and the timeout
    // to the request, so each is built before its user and destroyed after it.
    CKeepAwake keepAwake{app, display};
    CDisplayTimeout timeout{app, theApp.Profile(), keepAwake};
};

TEST_F(DisplayTimeoutPartTest, TheRequestThenTheValuesReadRecordedWrittenAndApplied)
{
    // The record must be lasting before the first value is written.
    std::optional<RegistryValue> recordAtFirstWrite;
    bool recordBeforeReads = true;
    // Runs inside each scheme call, so it sees the profile as it stands at that moment and not
    // just at the end.
    services.onSchemeCall = [&](const std::wstring& call) {
        if (call.rfind(L"SchemeRead", 0) == 0 && StoredRecord())
            recordBeforeReads = false;
        // If no record exists at the first write, REG_NONE is kept in its place. Left empty, the
        // variable would be filled at a later write and hide that the record came too late.
        if (call.rfind(L"SchemeWrite", 0) == 0 && !recordAtFirstWrite)
            recordAtFirstWrite = StoredRecord().value_or(RegistryValue{REG_NONE, {}});
    };
    SwitchOff();
    // Unhooked here, as the lambda refers to locals of this test.
    services.onSchemeCall = nullptr;

    Calls expected = {L"PowerCreateRequest", L"PowerSetRequest"};
    expected.insert(expected.end(), kShorten.begin(), kShorten.end());
    // ExecutionState is in the filter though none is expected: a second way of keeping the PC
    // awake, used beside the request, would fail the comparison.
    EXPECT_EQ(services.CallsStartingWith({L"Power", L"ExecutionState", L"Scheme"}), expected);
    EXPECT_TRUE(recordBeforeReads);
    ASSERT_TRUE(recordAtFirstWrite);
    EXPECT_EQ(recordAtFirstWrite->type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(recordAtFirstWrite->data, kUserRecord);
    EXPECT_EQ(services.schemeValues, kSeconds);
    EXPECT_EQ(MonitorOffs(), 0u) << "the command as well";
    EXPECT_TRUE(timeout.IsShortened());
    EXPECT_EQ(services.tracedCalls, std::vector<std::string>{});
}

TEST_F(DisplayTimeoutPartTest, PutBackAtTheOffReportOrAtTheBoundThenTheCommand)
{
    const struct {
        const char* name;
        std::vector<DWORD> reports;  // then the wait ends, unless the display went off
        // True where no "off" arrives, so that the end of the request's wait has to put the values
        // back and send the command.
        bool bound;
    } cases[] = {
        {"off", {kDisplayOff}, false},
        {"on, then off", {kDisplayOn, kDisplayOff}, false},
        {"dimmed, never off", {kDisplayDimmed}, true},
        {"nothing reported", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The put back of the case before leaves its record stored. Without this the next
        // switch-off would deal with that one first.
        DeleteProfile();
        services.schemeValues = kUserValues;
        SwitchOff();
        services.calls.clear();
        for (DWORD state : c.reports)
            Report(state);
        if (c.bound) {
            EXPECT_EQ(SchemeCalls(services), Calls{}) << "put back before the display went off";
            // An ASSERT inside WaitEnds leaves only WaitEnds; the wrapper makes it end the test as
            // well.
            ASSERT_NO_FATAL_FAILURE(WaitEnds());
        }
        EXPECT_EQ(SchemeCalls(services), kPutBack);
        EXPECT_EQ(services.schemeValues, kUserValues);
        EXPECT_TRUE(StoredRecord()) << "gone before a later check";
        EXPECT_FALSE(timeout.IsShortened());
        EXPECT_EQ(MonitorOffs(), c.bound ? 1u : 0u);
        EXPECT_EQ(services.tracedNotes.size(), c.bound ? 1u : 0u) << "the line that says why";
        // At the bound the command is as without "Awake": nothing held for it.
        EXPECT_EQ(keepAwake.IsHeld(), !c.bound);
        // After an "off" the request is still held, so it is let go before the next case takes its
        // own.
        keepAwake.Release();
        services.tracedNotes.clear();
        // Reported on: the display state starts afresh for the next case.
        Report(kDisplayOn);
    }
}

TEST_F(DisplayTimeoutPartTest, AValueTheUserChangedMeanwhileIsLeftAlone)
{
    SwitchOff();
    services.schemeValues[L"display DC"] = 900;
    services.schemeValues[L"lock AC"] = 0;  // "never"
    services.calls.clear();
    Report(kDisplayOff);
    // 900 and 0 are not the second, so those two are read but not written. Display AC and lock DC
    // still read 1 and get 600 and 30 back.
    EXPECT_EQ(SchemeCalls(services), (Calls{L"SchemeRead display AC", L"SchemeWrite display AC 600",
                                            L"SchemeRead display DC", L"SchemeRead lock AC", L"SchemeRead lock DC",
                                            L"SchemeWrite lock DC 30", L"SchemeActive", L"SchemeApply"}));
    EXPECT_EQ(services.schemeValues,
              (std::map<std::wstring, DWORD>{{L"display AC", 600}, {L"display DC", 900}, {L"lock AC", 0}, {L"lock DC", 30}}));
    EXPECT_TRUE(StoredRecord()) << "gone before a later check";
}

TEST_F(DisplayTimeoutPartTest, ASecondCommandDuringTheSecondRecordsNothingNew)
{
    SwitchOff();
    services.calls.clear();
    // All four values read 1 by now. Recording them again would replace 600, 300, 60 and 30, and
    // the put back would then leave the second in place for good.
    SwitchOff();
    EXPECT_EQ(SchemeCalls(services), Calls{}) << "the second read as the user's";
    ASSERT_TRUE(StoredRecord());
    EXPECT_EQ(StoredRecord()->data, kUserRecord);
    Report(kDisplayOff);
    EXPECT_EQ(services.schemeValues, kUserValues);
}

TEST_F(DisplayTimeoutPartTest, ASchemeSwitchedMeanwhileIsTheOneAppliedAgain)
{
    static constexpr GUID otherScheme = {0x8c5e7fda, 0xe8bf, 0x4a96, {0x9a, 0x85, 0xa6, 0xe2, 0x3a, 0x8c, 0x63, 0x5c}};
    SwitchOff();
    // Switched between the two steps: the values belong to the recorded scheme, the apply to the
    // one active at the put back.
    services.activeScheme = otherScheme;
    services.calls.clear();
    Report(kDisplayOff);
    // The recorded scheme is not made the active one again.
    EXPECT_EQ(services.CallsStartingWith(L"SchemeApply"), Calls{L"SchemeApply"});
    EXPECT_EQ(services.schemeValues, kUserValues);
}

TEST_F(DisplayTimeoutPartTest, ARefusedCallPutsBackWhatWasWrittenAndTheCommandSwitchesOff)
{
    const struct {
        const char* name;
        std::wstring refused;
        DWORD error;
        Calls putBack;  // after the refused call
        // Tells whether something is left to check. With the first write refused, the put back
        // finds no 1 and drops the record; with a later one refused it had to write, so the record
        // stays. In the first two cases none was made yet.
        bool recordStays;
    } cases[] = {
        {"no active scheme", L"SchemeActive", ERROR_NOT_FOUND, {}, false},
        {"a read", L"SchemeRead lock AC", ERROR_ACCESS_DENIED, {}, false},
        {"the first write", L"SchemeWrite display AC", ERROR_ACCESS_DENIED,
         {L"SchemeRead display AC", L"SchemeRead display DC", L"SchemeRead lock AC", L"SchemeRead lock DC",
          L"SchemeActive", L"SchemeApply"},
         false},
        {"a later write", L"SchemeWrite lock AC", ERROR_ACCESS_DENIED,
         {L"SchemeRead display AC", L"SchemeWrite display AC 600", L"SchemeRead display DC",
          L"SchemeWrite display DC 300", L"SchemeRead lock AC", L"SchemeRead lock DC", L"SchemeActive",
          L"SchemeApply"},
         true},
        // Written back, but not applied either: the record stays for the next start.
        {"the apply", L"SchemeApply", ERROR_ACCESS_DENIED, kPutBack, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        services.schemeValues = kUserValues;
        services.schemeErrors = {{c.refused, c.error}};
        services.calls.clear();
        services.tracedCalls.clear();
        services.tracedErrors.clear();
        SwitchOff();

        Calls calls = SchemeCalls(services);
        // Compared by prefix, because a write is logged with its value: "SchemeWrite lock AC"
        // finds "SchemeWrite lock AC 1". For the apply the first match is that of the switch-off,
        // and the one of the put back belongs to the calls after it.
        const auto refusedAt = std::find_if(calls.begin(), calls.end(),
                                            [&](const std::wstring& call) { return call.rfind(c.refused, 0) == 0; });
        // Must end the test when nothing was found, as the next line steps past the iterator.
        ASSERT_NE(refusedAt, calls.end());
        EXPECT_EQ(Calls(refusedAt + 1, calls.end()), c.putBack);
        EXPECT_EQ(services.schemeValues, kUserValues);
        ASSERT_EQ(MonitorOffs(), 1u);
        // The command has to come last: the display should not go dark by it while the scheme
        // still holds the second.
        EXPECT_EQ(services.calls.back(), MonitorOffCall(window.get())) << "switched off before all was put back";
        std::vector<std::string> traced = kOneTraceLine;
        if (c.refused == L"SchemeApply")
            traced.push_back("Power scheme");  // the put back's own apply
        ASSERT_EQ(services.tracedCalls, traced);
        // The first error is the refusal that stopped the switch-off. For the apply a second one
        // follows, from the put back.
        EXPECT_EQ(services.tracedErrors.front(), c.error);
        EXPECT_EQ(StoredRecord().has_value(), c.recordStays);
        EXPECT_FALSE(timeout.IsShortened());
        EXPECT_FALSE(keepAwake.IsHeld()) << "a request held for a standby";
    }
}

TEST_F(DisplayTimeoutPartTest, ARecordThatCannotBeWrittenWritesNothing)
{
    // The profile's parent key volatile: no ordinary key, so no record, can be made below it.
    const std::wstring profile = ProfileKeyPath(L"");
    // Everything before the last backslash, which is the key just above the profile.
    const std::wstring parent = profile.substr(0, profile.rfind(L'\\'));
    // An existing key would stay an ordinary one when it is created again, so it has to go first.
    DeleteKeyTree(HKEY_CURRENT_USER, parent);
    ASSERT_NO_FATAL_FAILURE(CreateVolatileKey(HKEY_CURRENT_USER, parent));
    SwitchOff();
    // Removed as soon as the call is over, so that the profile can be made again by later tests.
    DeleteKeyTree(HKEY_CURRENT_USER, parent);
    EXPECT_EQ(services.CallsStartingWith(L"SchemeWrite"), Calls{});
    EXPECT_EQ(services.schemeValues, kUserValues);
    EXPECT_EQ(MonitorOffs(), 1u);
    EXPECT_EQ(services.tracedCalls, kOneTraceLine);
}

TEST_F(DisplayTimeoutPartTest, ARecordLeftByAKilledRunIsPutBackAndNeverWrittenOver)
{
    const struct {
        const char* name;
        std::vector<std::uint8_t> record;
        // Where "before" holds 1 the recorded values come back. Where it holds 5, somebody has set
        // the values since, and "after" is the same as "before".
        std::map<std::wstring, DWORD> before, after;
        Calls calls;
        bool recordStays;
    } cases[] = {
        // Put back, and kept until a later check.
        {"the second in place", kUserRecord, kSeconds, kUserValues, kPutBack, true},
        {"changed since", kUserRecord, {{L"display AC", 5}, {L"display DC", 5}, {L"lock AC", 5}, {L"lock DC", 5}},
         {{L"display AC", 5}, {L"display DC", 5}, {L"lock AC", 5}, {L"lock DC", 5}},
         {L"SchemeRead display AC", L"SchemeRead display DC", L"SchemeRead lock AC", L"SchemeRead lock DC",
          L"SchemeActive", L"SchemeApply"},
         false},
        // Not of the record's size: not this program's, and nothing to go by.
        {"cut short", std::vector<std::uint8_t>(kUserRecord.begin(), kUserRecord.end() - 1), kSeconds, kSeconds, {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        StoreRecord(c.record);
        services.schemeValues = c.before;
        services.calls.clear();
        // True means that nothing is left to try again. That includes the record cut short, for
        // which not one scheme call is made.
        EXPECT_TRUE(timeout.PutBack());
        EXPECT_EQ(SchemeCalls(services), c.calls);
        EXPECT_EQ(services.schemeValues, c.after);
        EXPECT_EQ(StoredRecord().has_value(), c.recordStays);
    }

    // One the put back could not finish holds the user's values: a command
    // leaves it as it is and switches off as without "Awake".
    DeleteProfile();
    StoreRecord(kUserRecord);
    services.schemeValues = kSeconds;
    // Refuses one write of four, so the put back that the switch-off tries first cannot finish.
    services.schemeErrors = {{L"SchemeWrite display AC", ERROR_ACCESS_DENIED}};
    services.calls.clear();
    SwitchOff();
    Calls expected = kPutBack;
    // The refused write is logged too, so the list is a full put back. No SchemeRead for a new
    // record may follow it.
    EXPECT_EQ(SchemeCalls(services), expected) << "tried once, and nothing read as the user's";
    EXPECT_EQ(services.schemeValues[L"display AC"], 1u);
    // A refusal does not stop the put back: the three values after the refused one are still
    // restored.
    EXPECT_EQ(services.schemeValues[L"lock DC"], 30u) << "what could be put back was";
    ASSERT_TRUE(StoredRecord());
    EXPECT_EQ(StoredRecord()->data, kUserRecord);
    EXPECT_EQ(MonitorOffs(), 1u);
    // First the refused write, then the switch-off turned down because the old record is still in
    // the way.
    EXPECT_EQ(services.tracedErrors, (std::vector<DWORD>{ERROR_ACCESS_DENIED, ERROR_ALREADY_EXISTS}));
}

// Another copy of the program on the machine, for the same user: the scheme, the
// profile's record and the machine's mutexes are the ones this copy has.
struct OtherCopy {
    explicit OtherCopy(const CAppContext& app)
        : display(app), keepAwake(app, display), timeout(app, theApp.Profile(), keepAwake)
    {
        // The timer that tries a refused put back again is set on this window.
        timeout.Attach(window.get());  // as its main window does at its start
    }
    void SwitchOff()
    {
        keepAwake.Hold(window.get());
        timeout.SwitchOff(window.get());
    }

    // Members are built in this order, whatever the initializer list says, so it has to follow who
    // refers to whom, as in the fixture.
    TestWindow window;
    CDisplayState display;
    CKeepAwake keepAwake;
    CDisplayTimeout timeout;
};

// Does for a cut-out piece of the log what CallsStartingWith does for the whole of it.
Calls Only(const Calls& calls, const std::wstring& prefix)
{
    Calls found;
    for (const std::wstring& call : calls)
        if (call.rfind(prefix, 0) == 0)
            found.push_back(call);
    return found;
}

TEST_F(DisplayTimeoutPartTest, TheMachinesMutexIsHeldAtEveryStepOfTheScheme)
{
    std::vector<std::wstring> unheld;
    services.onSchemeCall = [&](const std::wstring& call) {
        // Compares the whole set, so a further mutex held at the same time would count as a
        // failure too.
        if (services.heldMutexes != std::set<std::wstring>{CDisplayTimeout::kMutexName})
            unheld.push_back(call);
    };
    SwitchOff();
    ASSERT_EQ(services.schemeValues, kSeconds);
    // The mutex covers one step at a time, not the wait for the "off" report; held through that
    // wait it would shut out other copies for as long.
    EXPECT_EQ(services.heldMutexes, std::set<std::wstring>{}) << "held on after the second was in place";
    Report(kDisplayOff);
    // Finds no 1 and drops the record, so the refused switch-off below starts with none.
    EXPECT_TRUE(timeout.PutBack());  // the later check
    // A refused write, and what was written put back in the same hold.
    services.schemeErrors = {{L"SchemeWrite lock AC", ERROR_ACCESS_DENIED}};
    SwitchOff();
    services.onSchemeCall = nullptr;
    // The three steps before make 10, 10 and 6 calls. So 30 is reached only if the refused
    // switch-off went through the scheme as well, and an empty "unheld" then means something.
    EXPECT_GE(services.CallsStartingWith(L"Scheme").size(), 30u);
    EXPECT_EQ(unheld, Calls{});
    EXPECT_EQ(services.heldMutexes, std::set<std::wstring>{});
    // The scheme is the machine's, not the session's.
    EXPECT_EQ(std::wstring_view(CDisplayTimeout::kMutexName).substr(0, 7), L"Global\\");
}

TEST_F(DisplayTimeoutPartTest, AnotherCopysStepsWaitWhileThisOneWritesTheSecond)
{
    const struct {
        const char* name;
        bool command;  // else it puts back, as at a wake
    } cases[] = {{"its command", true}, {"its put back", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        services.schemeValues = kUserValues;
        services.tracedCalls.clear();
        services.tracedErrors.clear();
        OtherCopy other(app);
        // Between this copy's writes: the first one is made.
        bool ran = false;
        Calls otherCalls;
        services.onSchemeCall = [&](const std::wstring& call) {
            // Cuts in while the second value is being written, when the scheme is half changed: an
            // uncovered step of the other copy would record or put back a mixture.
            if (ran || call != L"SchemeWrite display DC 1")
                return;
            // Set before the other copy runs, as its scheme calls would come back through this
            // same hook.
            ran = true;
            // A position and not an iterator: the calls added meanwhile can move the vector's
            // storage.
            const size_t before = services.calls.size();
            if (c.command)
                other.SwitchOff();
            else
                other.timeout.PutBack();
            otherCalls.assign(services.calls.begin() + static_cast<std::ptrdiff_t>(before), services.calls.end());
        };
        SwitchOff();
        services.onSchemeCall = nullptr;
        ASSERT_TRUE(ran);

        // The other copy may not even read: a 1 seen here would look like a user's value or one to
        // be restored.
        EXPECT_EQ(Only(otherCalls, L"Scheme"), Calls{}) << "the other copy changed the scheme meanwhile";
        EXPECT_EQ(services.schemeValues, kSeconds);
        ASSERT_TRUE(StoredRecord());
        EXPECT_EQ(StoredRecord()->data, kUserRecord);
        EXPECT_TRUE(timeout.IsShortened());
        // Both copies share these services, so the one line is the other copy's, which could not
        // get the mutex. This copy traces nothing.
        EXPECT_EQ(services.tracedCalls, std::vector<std::string>{"Power scheme mutex"});
        EXPECT_EQ(services.tracedErrors, std::vector<DWORD>{ERROR_ALREADY_EXISTS});
        if (c.command) {
            // As without "Awake".
            EXPECT_EQ(Only(otherCalls, L"MonitorOff"), Calls{MonitorOffCall(other.window.get())});
            // Without the timeout the other copy goes by the plain command, for which it holds no
            // request.
            EXPECT_FALSE(other.keepAwake.IsHeld());
            EXPECT_FALSE(other.timeout.IsShortened());
        }

        // This copy's own put back is not disturbed by what the other one tried.
        Report(kDisplayOff);
        EXPECT_EQ(services.schemeValues, kUserValues);
        // The other copy's put back, tried again later, is the check that lets the record go.
        if (!c.command) {
            // The mutex is free by now. The values are back already, so this try finds no 1, drops
            // the record and ends its timer.
            ASSERT_TRUE(services.ElapseTimer(other.window.get(), CDisplayTimeout::kRetryTimerId));
            EXPECT_TRUE(other.timeout.OnTimer(CDisplayTimeout::kRetryTimerId));
            EXPECT_FALSE(StoredRecord());
            EXPECT_FALSE(services.TimerInterval(other.window.get(), CDisplayTimeout::kRetryTimerId));
        }
        EXPECT_EQ(services.schemeValues, kUserValues);
        // Lets the request go and reports the display on, so that the second case starts as the
        // first did.
        keepAwake.Release();
        Report(kDisplayOn);
    }
}

TEST_F(DisplayTimeoutPartTest, WhereTheMachinesMutexCannotBeHadTheCommandSwitchesOffAsWithoutAwake)
{
    const struct {
        const char* name;
        DWORD error;
    } cases[] = {
        {"another copy holds it", ERROR_ALREADY_EXISTS},
        {"another user's, closed to this one", ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        services.tracedCalls.clear();
        services.tracedErrors.clear();
        // Lives for one pass of the loop, so a mutex taken here is given back before the next
        // case.
        std::optional<HeldMutex> otherCopys;
        if (c.error == ERROR_ALREADY_EXISTS)
            otherCopys.emplace(services, CDisplayTimeout::kMutexName);
        else
            services.mutexErrors = {{CDisplayTimeout::kMutexName, c.error}};
        SwitchOff();
        services.mutexErrors.clear();

        // Refused before the first read: without the mutex not even the active scheme is asked
        // for.
        EXPECT_EQ(SchemeCalls(services), Calls{});
        EXPECT_EQ(services.schemeValues, kUserValues);
        EXPECT_FALSE(StoredRecord());
        EXPECT_EQ(MonitorOffs(), 1u);
        EXPECT_FALSE(keepAwake.IsHeld()) << "a request held for a standby";
        EXPECT_FALSE(timeout.IsShortened());
        EXPECT_EQ(services.tracedCalls, std::vector<std::string>{"Power scheme mutex"});
        EXPECT_EQ(services.tracedErrors, std::vector<DWORD>{c.error});
    }
}

TEST_F(DisplayTimeoutPartTest, AValueThatAlreadyReadsASecondIsNeverRecorded)
{
    const struct {
        const char* name;
        std::map<std::wstring, DWORD> values;
    } cases[] = {
        {"another copy's second in place", kSeconds},
        {"one whose record was lost", {{L"display AC", 600}, {L"display DC", 300}, {L"lock AC", 60}, {L"lock DC", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        services.schemeValues = c.values;
        services.calls.clear();
        services.tracedNotes.clear();
        SwitchOff();
        // Had the 1 been recorded, a later put back would restore the second as if the user had
        // chosen it.
        EXPECT_EQ(services.CallsStartingWith(L"SchemeWrite"), Calls{});
        EXPECT_EQ(services.schemeValues, c.values);
        EXPECT_FALSE(StoredRecord()) << "a second recorded as the user's";
        EXPECT_EQ(MonitorOffs(), 1u);
        EXPECT_FALSE(keepAwake.IsHeld());
        EXPECT_FALSE(timeout.IsShortened());
        EXPECT_EQ(services.tracedNotes.size(), 1u) << "the line that says why";
    }
}

TEST_F(DisplayTimeoutPartTest, TheRecordGoesOnlyOnceALaterCheckFindsNoSecond)
{
    const struct {
        const char* name;
        // When true, the values fall back to 1 after the put back, and only the record still knows
        // 600, 300, 60 and 30.
        bool restoreLost;  // the scheme's hive lost what was put back, the profile's kept the record
    } cases[] = {{"kept", false}, {"lost", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        services.schemeValues = kUserValues;
        SwitchOff();
        Report(kDisplayOff);
        ASSERT_EQ(services.schemeValues, kUserValues);
        // A put back that wrote values does not prove that they last, so the record must survive
        // it.
        ASSERT_TRUE(StoredRecord()) << "gone before anything confirmed the put back";
        EXPECT_EQ(StoredRecord()->data, kUserRecord);

        if (c.restoreLost)
            services.schemeValues = kSeconds;
        services.calls.clear();
        EXPECT_TRUE(timeout.PutBack());  // as at a wake
        EXPECT_EQ(services.schemeValues, kUserValues);
        // With the values lost, the first check has to write all four again and so keeps the
        // record. It takes a second check, which finds no 1, to let it go. With the values kept,
        // the first check is already that one.
        if (c.restoreLost) {
            EXPECT_EQ(SchemeCalls(services), kPutBack);
            ASSERT_TRUE(StoredRecord());
            services.calls.clear();
            EXPECT_TRUE(timeout.PutBack());
        }
        EXPECT_EQ(SchemeCalls(services), (Calls{L"SchemeRead display AC", L"SchemeRead display DC",
                                                L"SchemeRead lock AC", L"SchemeRead lock DC", L"SchemeActive",
                                                L"SchemeApply"}));
        EXPECT_FALSE(StoredRecord());
        keepAwake.Release();
        Report(kDisplayOn);
    }
}

TEST_F(DisplayTimeoutPartTest, ARefusedPutBackIsTriedAgainAFewSecondsLaterAFewTimes)
{
    const struct {
        const char* name;
        std::map<std::wstring, DWORD> schemeErrors;
        std::map<std::wstring, DWORD> mutexErrors;
        // Counts the tries on the timer, not the put back that comes before them. With 2, the put
        // back and the first try are refused and the second try goes through.
        int succeedsAt;  // the try again that is no longer refused; -1: none is
    } cases[] = {
        {"an apply refused twice", {{L"SchemeApply", ERROR_ACCESS_DENIED}}, {}, 2},
        {"a write refused for good", {{L"SchemeWrite lock AC", ERROR_ACCESS_DENIED}}, {}, -1},
        {"the mutex closed once", {}, {{CDisplayTimeout::kMutexName, ERROR_ACCESS_DENIED}}, 1},
    };
    // The retry timer needs a window to run on, which the other part tests do without.
    timeout.Attach(window.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        StoreRecord(kUserRecord);
        services.schemeValues = kSeconds;
        services.schemeErrors = c.schemeErrors;
        services.mutexErrors = c.mutexErrors;
        // False says that something is still to be put back, and the timer checked below is what
        // follows from it.
        EXPECT_FALSE(timeout.PutBack());
        const std::optional<UINT> interval = services.TimerInterval(window.get(), CDisplayTimeout::kRetryTimerId);
        ASSERT_TRUE(interval) << "never tried again";
        EXPECT_GE(*interval, 1000u);
        EXPECT_LE(*interval, 10000u);

        int tries = 0;
        // Ends by itself once the part has stopped its timer. The 100 only keeps a part that never
        // gives up from looping for ever.
        while (services.ElapseTimer(window.get(), CDisplayTimeout::kRetryTimerId) && tries < 100) {
            // The refusals are lifted before OnTimer is called, so the try with this number is the
            // first that can succeed.
            if (++tries == c.succeedsAt) {
                services.schemeErrors.clear();
                services.mutexErrors.clear();
            }
            // True for a refused try as well: it tells that the timer was the part's own, not how
            // the put back went.
            EXPECT_TRUE(timeout.OnTimer(CDisplayTimeout::kRetryTimerId));
        }
        if (c.succeedsAt < 0) {
            EXPECT_GE(tries, 2);
            EXPECT_LT(tries, 100) << "tried on and on";
            // Giving up on the timer does not give up the values, as the record is still there for
            // the next start.
            EXPECT_TRUE(StoredRecord()) << "the next start has nothing to go by";
            EXPECT_EQ(services.schemeValues[L"lock AC"], 1u);
        } else {
            // An equal count shows that the timer stopped with the try that succeeded.
            EXPECT_EQ(tries, c.succeedsAt) << "tried on after the put back was done";
            EXPECT_EQ(services.schemeValues, kUserValues);
        }
        services.schemeErrors.clear();
    }
}

// ---- on the main window ----

class DisplayTimeoutTest : public QuelmoTest {
protected:
    void Lock() { ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 1); }
    enum class Event { Wake, UserWake, Unlock, ConsoleDisconnect, RemoteConnect, Exit, SessionEnd };
    // Brings about one of the moments at which the main window has to put the scheme back, by the
    // message or command that Windows or the user would send.
    void Happen(Event event)
    {
        switch (event) {
        case Event::Wake: ::SendMessageW(Window(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0); break;
        case Event::UserWake: ::SendMessageW(Window(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0); break;
        case Event::Unlock: ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1); break;
        case Event::ConsoleDisconnect:
            ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 1);
            break;
        case Event::RemoteConnect: ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_REMOTE_CONNECT, 1); break;
        case Event::Exit:
            // The three steps belong together: the command asks for the exit, the modal loop runs
            // to its end, and the window is then destroyed while the test can still read the log.
            Command(ID_TRAY_EXIT);
            RunModalLoop();
            dialog->DestroyWindow();
            break;
        // TRUE says that the session is really ending; with FALSE the same message means that the
        // end was called off.
        case Event::SessionEnd: ::SendMessageW(Window(), WM_ENDSESSION, TRUE, 0); break;
        }
    }
};

TEST_F(DisplayTimeoutTest, TheWayIsChosenFromAwakeTheModernStandbyAndTheSettingsOfTheMoment)
{
    const struct {
        const char* name;
        DWORD awake, lock, blank;
        bool modernStandby;
        // The kind of PC is asked about only with Awake on and Blank off, so a case can expect no
        // ModernStandby call even where the PC has one.
        bool asked, throughTimeout;
    } cases[] = {
        {"Awake 0 on a Modern Standby PC", 0, 0, 0, true, false, false},
        {"Awake 1 on another PC", 1, 0, 0, false, true, false},
        {"Awake 1 on a Modern Standby PC", 1, 0, 0, true, true, true},
        {"and Lock: the lock screen's timeout", 1, 1, 0, true, true, true},
        // Covered, not switched off: the PC's kind changes nothing.
        {"Blank", 1, 0, 1, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        SetProfileDword(L"Awake", c.awake);
        SetProfileDword(L"Lock", c.lock);
        SetProfileDword(L"Blank", c.blank);
        services.modernStandby = c.modernStandby;
        services.schemeValues = kUserValues;
        OpenDialog();
        services.calls.clear();
        SwitchOff();
        EXPECT_EQ(services.CallsStartingWith(L"ModernStandby").size(), c.asked ? 1u : 0u);
        // Exactly one of the two ways is used: the full shortening and no command, or the command
        // and not one scheme call.
        EXPECT_EQ(SchemeCalls(services), c.throughTimeout ? kShorten : Calls{});
        // (What "Blank" does is its own.)
        if (!c.blank) {
            EXPECT_EQ(services.CallsStartingWith(L"MonitorOff").size(), c.throughTimeout ? 0u : 1u);
        }
        // Lock is 0 or 1 and so serves as the expected number of calls too.
        EXPECT_EQ(services.CallsStartingWith(L"Lock").size(), c.lock);
        // No "off" was reported in this test, so it is the closing that has to put the values back
        // before the next check.
        CloseDialog();
        EXPECT_EQ(services.schemeValues, kUserValues) << "left at a second";
    }
}

TEST_F(DisplayTimeoutTest, WithNoRequestHeldTheCommandSwitchesOffAsBefore)
{
    const struct {
        const char* name;
        bool reportedOff;  // Windows switched it off by itself: nothing is taken
        // What the older way of keeping the PC awake returns; 0 is its failure. In the second case
        // both ways fail, while in the first one would work but the dark display leaves nothing to
        // hold.
        EXECUTION_STATE executionState;
    } cases[] = {
        {"the display already off", true, ES_CONTINUOUS},
        {"nothing to keep it awake with", false, 0},
    };
    SetProfileDword(L"Awake", 1);
    services.modernStandby = true;
    // Holds for both cases: no power request can be had, and the timeout is not to be used without
    // a request.
    services.createPowerRequestResult = FALSE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.executionStateResult = c.executionState;
        OpenDialog();
        if (c.reportedOff)
            ReportDisplay(kDisplayOff);
        services.calls.clear();
        SwitchOff();
        // The timeout would wait for an "off" report that never comes.
        EXPECT_EQ(SchemeCalls(services), Calls{});
        EXPECT_EQ(services.CallsStartingWith(L"MonitorOff").size(), 1u);
        CloseDialog();
    }
}

TEST_F(DisplayTimeoutTest, ACommandWhileTheDisplayIsReportedOffNeverShortensWithNoBound)
{
    SetProfileDword(L"Awake", 1);
    services.modernStandby = true;
    OpenDialog();
    SwitchOff();
    // Puts the values back, but the display state stays "off" for the second command.
    ReportDisplay(kDisplayOff);
    ASSERT_EQ(services.schemeValues, kUserValues);
    // A second run queued behind the first, or StayOff's before a late "on": the
    // "off" report it would wait for has come already.
    services.calls.clear();
    // Shortening now would leave the scheme at 1: the display is dark already, so no change to
    // "off" would come to end it.
    SwitchOff();
    EXPECT_EQ(SchemeCalls(services), Calls{});
    EXPECT_EQ(services.schemeValues, kUserValues);
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff").size(), 1u) << "dark already, as without Awake";
    CloseDialog();
}

TEST_F(DisplayTimeoutTest, AtALockToo)
{
    SetProfileDword(L"Awake", 1);
    SetProfileDword(L"OffAtLock", 1);
    services.modernStandby = true;
    OpenDialog();
    services.calls.clear();
    Lock();
    // The lock sets this timer, and its end leads to the same shortening as the tray command does.
    ASSERT_TRUE(services.ElapseTimer(Window(), COffAtLock::kLockTimerId));
    EXPECT_EQ(SchemeCalls(services), kShorten);
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), Calls{});
}

TEST_F(DisplayTimeoutTest, PutBackAtAWakeAnUnlockTheExitAndTheSessionsEnd)
{
    const struct {
        const char* name;
        Event event;
        // True where the program itself ends; the check that no command was sent is left out for
        // those.
        bool ends;
    } cases[] = {
        {"wake", Event::Wake, false},
        {"wake by the user", Event::UserWake, false},
        {"unlock", Event::Unlock, false},
        // The scheme is the machine's: the next user's sign-in must not get a second.
        {"another user's session on the console", Event::ConsoleDisconnect, false},
        {"this session taken over by Remote Desktop", Event::RemoteConnect, false},
        {"exit", Event::Exit, true},
        {"session end", Event::SessionEnd, true},
    };
    SetProfileDword(L"Awake", 1);
    services.modernStandby = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the window opens: the start then finds no 1 for any record the case before
        // left, and can drop it, so the switch-off below makes a new one.
        services.schemeValues = kUserValues;
        OpenDialog();
        SwitchOff();
        // Without the second in place the event would have nothing to put back and the case would
        // prove nothing.
        ASSERT_EQ(services.schemeValues, kSeconds);
        // Dimmed, and no "off" or "on" after it.
        ReportDisplay(kDisplayDimmed);
        services.calls.clear();
        Happen(c.event);
        EXPECT_EQ(SchemeCalls(services), kPutBack);
        EXPECT_EQ(services.schemeValues, kUserValues);
        EXPECT_TRUE(StoredRecord()) << "gone before a later check";
        // The request is cleared before its handle is closed, and both happen at the event itself,
        // without waiting for an "on" report.
        EXPECT_EQ(services.CallsStartingWith({L"PowerClearRequest", L"PowerCloseRequest"}),
                  (Calls{L"PowerClearRequest", L"PowerCloseRequest"}))
            << "the request outlived the person's return";
        if (!c.ends) {
            EXPECT_EQ(services.CallsStartingWith(L"MonitorOff"), Calls{});
        }
        CloseDialog();
    }
}

TEST_F(DisplayTimeoutTest, AStartPutsBackWhatAKilledRunLeft)
{
    StoreRecord(kUserRecord);
    // Record and values are in place before the window opens, since the put back belongs to the
    // start.
    services.schemeValues = kSeconds;
    OpenDialog();
    // The log was not cleared after opening, so this is every scheme call of the start: one put
    // back and nothing more.
    EXPECT_EQ(SchemeCalls(services), kPutBack);
    EXPECT_EQ(services.schemeValues, kUserValues);
    EXPECT_TRUE(StoredRecord()) << "gone before a later check";
    // The wake is the later check. It finds no 1 left, and so the record may go.
    Happen(Event::Wake);
    EXPECT_FALSE(StoredRecord());
}

TEST_F(DisplayTimeoutTest, APutBackRefusedAtTheStartIsTriedAgainOnTheWindowsTimer)
{
    StoreRecord(kUserRecord);
    services.schemeValues = kSeconds;
    // As at a sign-in, before the power service answers.
    services.schemeErrors = {{L"SchemeWrite display AC", RPC_S_SERVER_UNAVAILABLE}};
    OpenDialog();
    // Makes sure that the put back at the start was refused, so that the timer below has work to
    // do.
    ASSERT_EQ(services.schemeValues[L"display AC"], 1u);
    services.schemeErrors.clear();
    // No OnTimer is called by hand here, unlike in the part tests: the main window has to hand the
    // timer on to the part.
    ASSERT_TRUE(services.ElapseTimer(Window(), CDisplayTimeout::kRetryTimerId)) << "never tried again";
    EXPECT_EQ(services.schemeValues, kUserValues);
    EXPECT_FALSE(services.TimerInterval(Window(), CDisplayTimeout::kRetryTimerId));
}

TEST_F(DisplayTimeoutTest, WithoutAModernStandbyNothingOfTheSchemeIsReadOrWritten)
{
    // Wine's scheme calls abort the process: they must not be reached at all.
    SetProfileDword(L"Awake", 1);
    services.modernStandby = false;
    // From here to the exit the test passes the moments at which a put back is tried. With no
    // record stored, none of them may touch the scheme.
    OpenDialog();
    SwitchOff();
    ReportDisplay(kDisplayOff);
    ::SendMessageW(Window(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    ::SendMessageW(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1);
    Command(ID_TRAY_EXIT);
    RunModalLoop();
    CloseDialog();
    EXPECT_EQ(SchemeCalls(services), Calls{});
    EXPECT_EQ(services.CallsStartingWith(L"MonitorOff").size(), 1u);
    EXPECT_FALSE(StoredRecord());
}

TEST_F(DisplayTimeoutTest, TheRequestGoesAtAWakeAndAnUnlockOnAnyPC)
{
    const struct {
        const char* name;
        // Held as WPARAM only to share the declaration with the event; it is cast to UINT where it
        // is sent.
        WPARAM message;
        WPARAM event;
    } cases[] = {
        {"wake", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC},
        {"unlock", WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK},
    };
    SetProfileDword(L"Awake", 1);
    OpenDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchOff();
        ReportDisplay(kDisplayOff);
        // Dimmed is not "on", so the request stays held after the "off", and only the message sent
        // next can be what releases it.
        ReportDisplay(kDisplayDimmed);
        services.calls.clear();
        ::SendMessageW(Window(), static_cast<UINT>(c.message), c.event, 1);
        EXPECT_EQ(services.CallsStartingWith({L"PowerClearRequest", L"PowerCloseRequest"}),
                  (Calls{L"PowerClearRequest", L"PowerCloseRequest"}));
        // The next case needs a lit display, as no request is taken while the display is reported
        // off.
        ReportDisplay(kDisplayOn);
    }
}

}  // namespace
