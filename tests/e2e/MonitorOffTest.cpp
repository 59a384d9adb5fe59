// The monitor-off action seen from outside: when the display-off command and the
// lock are sent (Wine's trace of the calls), and that the program goes on
// answering, ends and lets the session end while it waits.

#include "E2eSupport.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The time the action may take beyond its wait: timers, and the slower 32-bit
// program under emulation. Waits are whole seconds, so this still tells them apart.
constexpr ULONGLONG kLatenessMs = 900;

class MonitorOffE2eTest : public QuelmoE2eTest {
protected:
    void StartHidden(std::optional<DWORD> delaySeconds, std::optional<DWORD> lock = std::nullopt)
    {
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Spin", delaySeconds));
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Lock", lock));
        ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
        ASSERT_TRUE(WaitUntil([&] { return !Visible(); }));
    }
    // Once this answers, the handling of the command, the lock included, is over.
    void Settled() { ASSERT_GE(ProbeMs(window), 0) << "the window does not answer"; }
    // The debug lines that tell of a failed lock, each written after a lock call.
    std::vector<std::string> LockFailureLinesAfterTheLock()
    {
        const std::string failed = "Quelmo: LockWorkStation failed, error ";
        std::vector<std::string> lines;
        bool lockCalled = false;
        for (const TracedCall& call : calls.Of(program->Id())) {
            if (call.kind == TracedCall::Kind::Lock)
                lockCalled = true;
            else if (call.kind == TracedCall::Kind::DebugText && call.text.rfind(failed, 0) == 0)
                lines.push_back(lockCalled ? call.text : "before the lock: " + call.text);
        }
        return lines;
    }
};

struct TimingCase {
    const char* name;
    std::optional<std::wstring> storedHot;
    std::optional<DWORD> storedSpin;
    std::optional<DWORD> storedLock;
    WORD hotKey;  // 0: the tray menu's command instead
    ULONGLONG expectedMs;
    bool locks;
};

void PrintTo(const TimingCase& c, std::ostream* out)
{
    *out << c.name;
}

class MonitorOffTimingTest : public MonitorOffE2eTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(MonitorOffTimingTest, SendsTheCommandASecondPlusTheDelayAfterThePressThenLocksByTheStoredChoice)
{
    const TimingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Hot", c.storedHot));
    ASSERT_NO_FATAL_FAILURE(StartHidden(c.storedSpin, c.storedLock));

    const ULONGLONG pressed = ::GetTickCount64();
    if (c.hotKey)
        ASSERT_NO_FATAL_FAILURE(PressAltWith(c.hotKey));
    else
        PostCommand(kMonitorOffCommand);

    const std::vector<ULONGLONG> sent = calls.WaitForMonitorOff(program->Id(), 1, kPatienceMs + c.expectedMs);
    ASSERT_EQ(sent.size(), 1u) << "no display-off command";
    EXPECT_GE(sent[0] + kTraceSlackMs, pressed + c.expectedMs) << "too early";
    EXPECT_LE(sent[0], pressed + c.expectedMs + kLatenessMs) << "too late";

    ASSERT_NO_FATAL_FAILURE(Settled());
    const std::vector<ULONGLONG> locked = calls.LockTicks(program->Id());
    // Wine's LockWorkStation always fails, which the program must not keep to itself.
    const std::vector<std::string> lockFailures = LockFailureLinesAfterTheLock();
    if (c.locks) {
        ASSERT_EQ(locked.size(), 1u) << "the workstation was not locked";
        EXPECT_GE(locked[0], sent[0]) << "locked before the display went off";
        // Wine's answer is ERROR_CALL_NOT_IMPLEMENTED.
        EXPECT_EQ(lockFailures, std::vector<std::string>{"Quelmo: LockWorkStation failed, error 120\\n"})
            << "the failed lock left no line, or not after the call";
    } else {
        EXPECT_EQ(locked, std::vector<ULONGLONG>{});
        EXPECT_EQ(lockFailures, std::vector<std::string>{});
    }
    EXPECT_EQ(MonitorOffTicks().size(), 1u);
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(program->Exited());
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, MonitorOffTimingTest,
    ::testing::Values(TimingCase{"MenuNoDelay", std::nullopt, std::nullopt, std::nullopt, 0, 1000, false},
                      TimingCase{"MenuDelay2Lock", std::nullopt, 2u, 1u, 0, 3000, true},
                      TimingCase{"DefaultHotKeyLock", std::nullopt, 0u, 1u, 'E', 1000, true},
                      TimingCase{"StoredHotKeyDelay2NoLock", L"ALT+F2", 2u, 0u, VK_F2, 3000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorOffE2eTest, TwoPressesSwitchOffTwiceTheSecondAWholeWaitAfterTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    ASSERT_NO_FATAL_FAILURE(PressAltWith('E'));
    ASSERT_NO_FATAL_FAILURE(PressAltWith('E'));

    const std::vector<ULONGLONG> sent = calls.WaitForMonitorOff(program->Id(), 2, kPatienceMs + 4000);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_GE(sent[1] + kTraceSlackMs, sent[0] + 2000);
    EXPECT_LE(sent[1], sent[0] + 2000 + kLatenessMs);
    ASSERT_NO_FATAL_FAILURE(Settled());
    EXPECT_EQ(MonitorOffTicks().size(), 2u) << "one command a press";
}

TEST_F(MonitorOffE2eTest, AltHeldAfterThePressPutsTheCommandOffUntilItIsLetGo)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(0u));
    ASSERT_NO_FATAL_FAILURE(SendKey(VK_MENU, false));
    ASSERT_NO_FATAL_FAILURE(SendKey('E', false));
    ASSERT_NO_FATAL_FAILURE(SendKey('E', true));
    // Well past the second's wait, ALT still down: nothing yet.
    const bool early = !calls.WaitForMonitorOff(program->Id(), 1, 3000).empty();
    const ULONGLONG released = ::GetTickCount64();
    ASSERT_NO_FATAL_FAILURE(SendKey(VK_MENU, true));
    EXPECT_FALSE(early) << "sent while ALT was down";

    const std::vector<ULONGLONG> sent = calls.WaitForMonitorOff(program->Id(), 1);
    ASSERT_EQ(sent.size(), 1u) << "no command after ALT was let go";
    EXPECT_GE(sent[0] + kTraceSlackMs, released);
    EXPECT_LE(sent[0], released + kLatenessMs);
}

// A ten-second wait: long enough that a slow machine still ends the program well
// within it, and the test need not wait it out.
constexpr DWORD kLongDelaySeconds = 9;
constexpr ULONGLONG kLongWaitMs = 10000;

TEST_F(MonitorOffE2eTest, DuringTheWaitTheWindowAnswersAndTheSessionMayEndWithNothingSent)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(kLongDelaySeconds));
    const ULONGLONG pressed = ::GetTickCount64();
    ASSERT_NO_FATAL_FAILURE(PressAltWith('E'));

    // Sent messages are answered within a second all through the first two seconds.
    EXPECT_LT(LongestStallMs(window, 1000, 2000), 1000);
    DWORD_PTR mayEnd = FALSE;
    ASSERT_TRUE(::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK, 1000, &mayEnd))
        << "the question about ending the session went unanswered";
    EXPECT_EQ(mayEnd, static_cast<DWORD_PTR>(TRUE));

    DWORD_PTR ignored = 0;
    ASSERT_TRUE(::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_BLOCK, 1000, &ignored));
    // What the exit does: the program ends, its hot key free, nothing switched off.
    EXPECT_TRUE(program->Exited(kPatienceMs));
    EXPECT_LT(::GetTickCount64(), pressed + kLongWaitMs) << "it ended only once the wait was over";
    EXPECT_EQ(AltHotKeyError('E'), 0u) << "ALT+E is still held";
    EXPECT_EQ(MonitorOffTicks(), std::vector<ULONGLONG>{});
}

TEST_F(MonitorOffE2eTest, ExitFromTheTrayMenuDuringTheWaitEndsAtOnceWithNothingSent)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(kLongDelaySeconds, 1u));
    const ULONGLONG pressed = ::GetTickCount64();
    ASSERT_NO_FATAL_FAILURE(PressAltWith('E'));

    PostTray(WM_RBUTTONUP);
    ASSERT_TRUE(WaitUntil([&] { return MenuTakesKeys(program->Id()); })) << "no menu opened that takes the keys";
    ASSERT_NO_FATAL_FAILURE(PressKey(VK_UP));  // the last item, 退出
    ASSERT_NO_FATAL_FAILURE(PressKey(VK_RETURN));

    EXPECT_TRUE(program->Exited(kPatienceMs));
    EXPECT_LT(::GetTickCount64(), pressed + kLongWaitMs) << "it ended only once the wait was over";
    EXPECT_EQ(MonitorOffTicks(), std::vector<ULONGLONG>{});
    EXPECT_EQ(calls.LockTicks(program->Id()), std::vector<ULONGLONG>{});
}

}  // namespace
