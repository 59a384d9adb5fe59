// The display off when the workstation locks, seen from outside: the program
// asks for its session's notifications at start; the test sends what Windows
// sends on a lock, an unlock, a sleep and a wake, and reads the display-off
// command and the lock call from Wine's trace.

#include "E2eSupport.h"

#include <optional>
#include <ostream>
#include <vector>

namespace {

// Timers, and the slower 32-bit program under emulation.
constexpr ULONGLONG kLatenessMs = 900;
constexpr ULONGLONG kSecondMs = 1000;

class OffAtLockE2eTest : public QuelmoE2eTest {
protected:
    void StartHidden(std::optional<DWORD> offAtLock)
    {
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"OffAtLock", offAtLock));
        ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
        ASSERT_TRUE(WaitUntil([&] { return !Visible(); }));
    }
    // As Windows sends them to a window registered for its session.
    void PostSession(WPARAM event)
    {
        DWORD session = 0;
        ASSERT_TRUE(::ProcessIdToSessionId(program->Id(), &session));
        ::PostMessageW(window, WM_WTSSESSION_CHANGE, event, static_cast<LPARAM>(session));
    }
    void PostPower(WPARAM event) { ::PostMessageW(window, WM_POWERBROADCAST, event, 0); }
    // Waits out the time a command after a lock would take, then says whether
    // the program sent more than `count` display-off commands.
    size_t CommandsAfterTheSecond()
    {
        Pause(static_cast<unsigned>(kSecondMs + 2 * kLatenessMs));
        EXPECT_GE(ProbeMs(window), 0) << "the window does not answer";
        return MonitorOffTicks().size();
    }
    // Locks the session: the tick of the display-off command that follows, which
    // must come a second later.
    void ExpectOffASecondAfterALock()
    {
        const size_t before = MonitorOffTicks().size();
        const ULONGLONG locked = ::GetTickCount64();
        ASSERT_NO_FATAL_FAILURE(PostSession(WTS_SESSION_LOCK));
        const std::vector<ULONGLONG> sent = calls.WaitForMonitorOff(program->Id(), before + 1);
        ASSERT_EQ(sent.size(), before + 1) << "no display-off command after the lock";
        EXPECT_GE(sent.back() + kTraceSlackMs, locked + kSecondMs) << "too early";
        EXPECT_LE(sent.back(), locked + kSecondMs + kLatenessMs) << "too late";
    }
};

TEST_F(OffAtLockE2eTest, RegistersAtStartWithTheValueMissingAndActsFromTheNextLockOnceItIsSet)
{
    const struct {
        const char* name;
        std::optional<DWORD> offAtLock;
    } cases[] = {{"missing", std::nullopt}, {"0", 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteKeyTree(HKEY_CURRENT_USER, ProfileKey(L"Quelmo", L""));
        ASSERT_NO_FATAL_FAILURE(StartHidden(c.offAtLock));
        EXPECT_TRUE(WaitUntil([&] { return calls.SessionRegistrationTicks(program->Id()).size() == 1; }))
            << "no registration for the session's notifications";

        ASSERT_NO_FATAL_FAILURE(PostSession(WTS_SESSION_LOCK));
        EXPECT_EQ(CommandsAfterTheSecond(), 0u);
        ASSERT_NO_FATAL_FAILURE(PostSession(WTS_SESSION_UNLOCK));

        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"OffAtLock", std::optional<DWORD>(1)));
        ASSERT_NO_FATAL_FAILURE(ExpectOffASecondAfterALock());
        EXPECT_EQ(calls.SessionRegistrationTicks(program->Id()).size(), 1u);
        program->End();
    }
}

TEST_F(OffAtLockE2eTest, ALockSwitchesOffAfterOneSecondWithoutTheDelayOrASecondLock)
{
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Lock", std::optional<DWORD>(1)));
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Spin", std::optional<DWORD>(3)));
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    ASSERT_NO_FATAL_FAILURE(ExpectOffASecondAfterALock());
    EXPECT_EQ(CommandsAfterTheSecond(), 1u) << "the delay's command came too";
    EXPECT_EQ(calls.LockTicks(program->Id()), std::vector<ULONGLONG>{}) << "locked a locked session";
}

struct LeftAloneCase {
    const char* name;
    WPARAM first;    // a session event, or with power set a power event
    bool firstIsPower;
    unsigned pauseMs;
    WPARAM second;
    bool secondIsPower;
};

void PrintTo(const LeftAloneCase& c, std::ostream* out)
{
    *out << c.name;
}

class OffAtLockLeftAloneTest : public OffAtLockE2eTest, public ::testing::WithParamInterface<LeftAloneCase> {};

TEST_P(OffAtLockLeftAloneTest, ALockUndoneOrMadeByWindowsAtWakeSwitchesNothingOff)
{
    const LeftAloneCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    const auto post = [&](WPARAM event, bool power) {
        if (power)
            PostPower(event);
        else
            PostSession(event);
    };
    post(c.first, c.firstIsPower);
    Pause(c.pauseMs);
    post(c.second, c.secondIsPower);
    EXPECT_EQ(CommandsAfterTheSecond(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, OffAtLockLeftAloneTest,
    ::testing::Values(LeftAloneCase{"UnlockedAfter300ms", WTS_SESSION_LOCK, false, 300, WTS_SESSION_UNLOCK, false},
                      LeftAloneCase{"AsleepAfter300ms", WTS_SESSION_LOCK, false, 300, PBT_APMSUSPEND, true},
                      LeftAloneCase{"WokenAfter300ms", WTS_SESSION_LOCK, false, 300, PBT_APMRESUMEAUTOMATIC, true},
                      LeftAloneCase{"SwitchedUserAfter300ms", WTS_SESSION_LOCK, false, 300, WTS_CONSOLE_DISCONNECT,
                                    false},
                      LeftAloneCase{"Locked500msAfterAWake", PBT_APMRESUMESUSPEND, true, 500, WTS_SESSION_LOCK, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffAtLockE2eTest, TheLockThatFollowsItsOwnLockSwitchesNothingOffAgain)
{
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Lock", std::optional<DWORD>(1)));
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    ASSERT_NO_FATAL_FAILURE(PressAltWith('E'));
    ASSERT_EQ(calls.WaitForMonitorOff(program->Id(), 1).size(), 1u) << "no display-off command";
    ASSERT_TRUE(WaitUntil([&] { return calls.LockTicks(program->Id()).size() == 1; })) << "no lock";
    // What Windows reports of that lock.
    ASSERT_NO_FATAL_FAILURE(PostSession(WTS_SESSION_LOCK));
    EXPECT_EQ(CommandsAfterTheSecond(), 1u);
}

TEST_F(OffAtLockE2eTest, TheRegFilesOfTheZipSwitchItWithoutARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    ASSERT_NO_FATAL_FAILURE(ImportRegFile("off-at-lock-off.reg"));
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, ProfileKey(L"Quelmo"), L"OffAtLock"), std::optional<DWORD>(0));
    ASSERT_NO_FATAL_FAILURE(PostSession(WTS_SESSION_LOCK));
    EXPECT_EQ(CommandsAfterTheSecond(), 0u) << "the imported 0 did not count";
    ASSERT_NO_FATAL_FAILURE(PostSession(WTS_SESSION_UNLOCK));

    ASSERT_NO_FATAL_FAILURE(ImportRegFile("off-at-lock-on.reg"));
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, ProfileKey(L"Quelmo"), L"OffAtLock"), std::optional<DWORD>(1));
    ASSERT_NO_FATAL_FAILURE(ExpectOffASecondAfterALock());
}

}  // namespace
