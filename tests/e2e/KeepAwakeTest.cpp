// Keeping the system awake while the display is off, seen from outside in Wine's
// trace of the calls: the request taken just before the display-off command when
// "Awake" is on, one for commands close together, given back about ten seconds
// later (Wine reports no display state) or at exit; none when "Awake" is off; and
// the two .reg files of the zips switching it without a restart.

#include "E2eSupport.h"

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Wine has no power requests (ERROR_CALL_NOT_IMPLEMENTED): the execution state stands in.
const std::vector<std::string> kTaken = {"PowerCreateRequest", "SetThreadExecutionState 80000001"};
// Sets the state anew without the system-required flag of kTaken, which ends the request.
const std::string kReleased = "SetThreadExecutionState 80000000";
constexpr ULONGLONG kNoOffWaitMs = 10000;
// Timers, and the slower 32-bit program under emulation.
constexpr ULONGLONG kLatenessMs = 900;

// Stores "Awake", runs the program hidden and reads its power calls back from the trace. SwitchOff
// returns with the command handled, so a test may read Power() straight after it.
class KeepAwakeE2eTest : public QuelmoE2eTest {
protected:
    // Returns void because fatal assertions need it. Such a failure leaves only this function, so
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    void StartHidden(std::optional<DWORD> awake)
    {
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Awake", awake));
        ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
        ASSERT_TRUE(WaitUntil([&] { return !Visible(); }));
    }
    std::vector<TracedCall> Power() { return calls.PowerCalls(program->Id()); }
    // Drops the ticks so that a whole sequence can be compared at once: an extra, missing or
    // misplaced call fails the comparison.
    static std::vector<std::string> Texts(const std::vector<TracedCall>& traced)
    {
        std::vector<std::string> texts;
        for (const TracedCall& call : traced)
            texts.push_back(call.text);
        return texts;
    }
    // The tick of the release, once it is traced.
    std::optional<ULONGLONG> WaitForRelease(DWORD timeoutMs)
    {
        // Stays empty if the time runs out. Each poll reads the trace again, and of several
        // releases the last one read counts.
        std::optional<ULONGLONG> released;
        WaitUntil(
            [&] {
                for (const TracedCall& call : Power())
                    if (call.text == kReleased)
                        released = call.tickMs;
                return released.has_value();
            },
            timeoutMs);
        return released;
    }
    // Switches the display off from the tray menu and waits for the command: its tick.
    ULONGLONG SwitchOff()
    {
        // Counted before posting, so that earlier commands are not taken for this one: on a second
        // call before is 1, the wait is for 2, and the last tick is the new command's.
        const size_t before = MonitorOffTicks().size();
        PostCommand(kMonitorOffCommand);
        const std::vector<ULONGLONG> sent = calls.WaitForMonitorOff(program->Id(), before + 1);
        EXPECT_EQ(sent.size(), before + 1) << "no display-off command";
        // Once the window answers, the command's handling is over.
        EXPECT_GE(ProbeMs(window), 0);
        // After a failed wait there may be no tick, and back() on an empty vector is undefined.
        // The EXPECT above has recorded the failure already, as a function with a result cannot
        // use ASSERT.
        return sent.empty() ? 0 : sent.back();
    }
    static std::optional<DWORD> StoredAwake() { return ReadDword(HKEY_CURRENT_USER, ProfileKey(L"Quelmo"), L"Awake"); }
};

// The whole file as raw bytes, or an empty string if it cannot be opened, which then fails the
// caller's header check.
std::string FileBytes(const std::wstring& path)
{
    UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (file.get() == INVALID_HANDLE_VALUE) {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null; giving it up keeps the
        // wrapper from closing a handle that was never opened.
        file.release();
        return bytes;
    }
    char buffer[4096];
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with 0 bytes read, so success alone would not end
    // the loop.
    while (::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

struct TriggerCase {
    const char* name;
    WORD hotKey;  // 0: the tray menu's command
};

void PrintTo(const TriggerCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeepAwakeTriggerTest : public KeepAwakeE2eTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(KeepAwakeTriggerTest, TakenJustBeforeTheCommandAndGivenBackTenSecondsLaterWhenTheDisplayNeverReportsOff)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    if (GetParam().hotKey)
        ASSERT_NO_FATAL_FAILURE(PressAltWith(GetParam().hotKey));
    else
        PostCommand(kMonitorOffCommand);
    const std::vector<ULONGLONG> sent = calls.WaitForMonitorOff(program->Id(), 1);
    ASSERT_EQ(sent.size(), 1u) << "no display-off command";

    const std::vector<TracedCall> taken = Power();
    ASSERT_EQ(Texts(taken), kTaken);
    // The last of the two calls is the one compared, so both come no later than the command.
    EXPECT_LE(taken.back().tickMs, sent[0]) << "taken after the display-off command";

    const std::optional<ULONGLONG> released = WaitForRelease(kNoOffWaitMs + kPatienceMs);
    ASSERT_TRUE(released) << "never given back";
    // The earliest release counts from the request, the latest from the command. Taken at 4990 and
    // sent at 5000, it is due from 14990, less the trace slack, up to 15900.
    EXPECT_GE(*released + kTraceSlackMs, taken.back().tickMs + kNoOffWaitMs) << "given back too early";
    EXPECT_LE(*released, sent[0] + kNoOffWaitMs + kLatenessMs) << "given back too late";
    std::vector<std::string> all = kTaken;
    all.push_back(kReleased);
    // Read again after the release, to show that nothing was requested or released twice.
    EXPECT_EQ(Texts(Power()), all);
    EXPECT_FALSE(program->Exited());
}

INSTANTIATE_TEST_SUITE_P(Triggers, KeepAwakeTriggerTest,
                         ::testing::Values(TriggerCase{"Menu", 0}, TriggerCase{"HotKey", 'E'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeepAwakeE2eTest, TwoCommandsCloseTogetherTakeOneRequestKeptForTheSecond)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    SwitchOff();
    const ULONGLONG second = SwitchOff();
    // Still only the first request: the second command neither took another nor gave the first one
    // back.
    ASSERT_EQ(Texts(Power()), kTaken);

    const std::optional<ULONGLONG> released = WaitForRelease(kNoOffWaitMs + kPatienceMs);
    ASSERT_TRUE(released) << "never given back";
    // The wait starts over with the second command: sent at 6000, the release is due from 16000,
    // less the 900 of lateness and the trace slack.
    EXPECT_GE(*released + kTraceSlackMs + kLatenessMs, second + kNoOffWaitMs) << "the second command's wait was cut";
    std::vector<std::string> all = kTaken;
    all.push_back(kReleased);
    EXPECT_EQ(Texts(Power()), all);
}

TEST_F(KeepAwakeE2eTest, OffOrMissingAwakeAsksForNothing)
{
    const struct {
        const char* name;
        std::optional<DWORD> awake;
    } cases[] = {{"missing", std::nullopt}, {"0", 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the round before stored, so that each round starts with its own "Awake"
        // only.
        DeleteKeyTree(HKEY_CURRENT_USER, ProfileKey(L"Quelmo", L""));
        ASSERT_NO_FATAL_FAILURE(StartHidden(c.awake));
        SwitchOff();
        EXPECT_EQ(Texts(Power()), std::vector<std::string>{});
        program->End();
    }
}

TEST_F(KeepAwakeE2eTest, ExitWhileItIsHeldGivesItBack)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    const ULONGLONG sent = SwitchOff();
    // Posted as soon as the command is handled, well inside the ten seconds in which the request
    // is held.
    PostCommand(kTrayExitCommand);
    ASSERT_TRUE(program->Exited(kPatienceMs));

    const std::vector<TracedCall> traced = Power();
    ASSERT_EQ(Texts(traced), (std::vector<std::string>{kTaken[0], kTaken[1], kReleased}));
    // A release before the ten seconds are over can only come from the exit, not from the timed
    // wait.
    EXPECT_LT(traced.back().tickMs, sent + kNoOffWaitMs) << "given back only by the wait";
}

TEST_F(KeepAwakeE2eTest, TheRegFilesAreRegeditsOwnAndSwitchItWithoutARestart)
{
    for (const char* name : {"keep-awake-on.reg", "keep-awake-off.reg"}) {
        SCOPED_TRACE(name);
        const std::string bytes = FileBytes(PackagingFile(name));
        // The length is given because the literal holds zero bytes: 2 for the byte order mark and
        // 7 letters of 2 bytes each make 16.
        const std::string header("\xFF\xFEW\0i\0n\0d\0o\0w\0s\0", 16);
        ASSERT_EQ(bytes.substr(0, header.size()), header) << "not UTF-16 LE with a byte order mark";
        ASSERT_EQ(bytes.size() % 2, 0u);
        // One unit less for the byte order mark: 100 bytes give 50 units and 49 characters. The
        // header check above rules out a file too short for the subtraction.
        std::wstring text(bytes.size() / 2 - 1, L'\0');
        std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(text.rfind(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quelmo\\Quelmo\\Property]\r\n", 0), 0u);
        // The text begins with "Windows", so at is past 0 and at - 1 stays inside the string.
        for (size_t at = text.find(L'\n'); at != std::wstring::npos; at = text.find(L'\n', at + 1))
            EXPECT_EQ(text[at - 1], L'\r') << "a line without CRLF";
    }

    // Starts with 1 stored, so that the off file has something to change; the program then runs on
    // through both imports.
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    ASSERT_NO_FATAL_FAILURE(ImportRegFile("keep-awake-off.reg"));
    EXPECT_EQ(StoredAwake(), std::optional<DWORD>(0));
    SwitchOff();
    EXPECT_EQ(Texts(Power()), std::vector<std::string>{}) << "the imported 0 did not count";

    ASSERT_NO_FATAL_FAILURE(ImportRegFile("keep-awake-on.reg"));
    EXPECT_EQ(StoredAwake(), std::optional<DWORD>(1));
    SwitchOff();
    // The command sent under the imported 0 left no power calls, so these come from the last
    // command alone.
    EXPECT_EQ(Texts(Power()), kTaken) << "the imported 1 did not count";
}

}  // namespace
