// The display kept off after a nudge, seen from outside: the test moves the
// pointer and presses keys with SendInput, as a hand or a restless mouse would,
// and reads the display-off commands and the raw input registration from Wine's
// trace.

#include "E2eSupport.h"

#include <optional>
#include <ostream>
#include <vector>

namespace {

// Timers, and the slower 32-bit program under emulation.
constexpr ULONGLONG kLatenessMs = 900;
// From a nudge to the display off again: half a second of quiet, at most 2 s.
constexpr ULONGLONG kAgainEarliestMs = 200, kAgainLatestMs = 2500;

class StayOffE2eTest : public QuelmoE2eTest {
protected:
    void StartHidden(std::optional<DWORD> stayOff)
    {
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"StayOff", stayOff));
        ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
        ASSERT_TRUE(WaitUntil([&] { return !Visible(); }));
        // Wine hands raw input on only while some window is in front, which on
        // Windows the desktop always is: a click on it, before anything is watched.
        ASSERT_NO_FATAL_FAILURE(MovePointerTo(400, 300));
        ASSERT_NO_FATAL_FAILURE(ClickPointer());
        Pause(200);
    }
    // The tray menu's first item, and its command a second later.
    void SwitchOff()
    {
        const size_t before = MonitorOffTicks().size();
        PostCommand(kMonitorOffCommand);
        ASSERT_EQ(calls.WaitForMonitorOff(program->Id(), before + 1).size(), before + 1) << "no display-off command";
    }
    // A nudge of a few pixels; back and forth, so the pointer stays near.
    void Nudge()
    {
        m_nudgeLeft = !m_nudgeLeft;
        ASSERT_NO_FATAL_FAILURE(NudgePointer(m_nudgeLeft ? -3 : 3, 2));
    }
    // Waits out the time a switch-off again would take after the latest input;
    // the commands so far.
    size_t CommandsOnceQuiet()
    {
        Pause(static_cast<unsigned>(kAgainLatestMs + kLatenessMs));
        EXPECT_GE(ProbeMs(window), 0) << "the window does not answer";
        return MonitorOffTicks().size();
    }
    size_t Registrations() { return calls.RawInputRegistrationTicks(program->Id()).size(); }

private:
    bool m_nudgeLeft = false;
};

TEST_F(StayOffE2eTest, ANudgeAfterTheCommandSwitchesTheDisplayOffAgainWithoutALock)
{
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Lock", std::optional<DWORD>(1)));
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    EXPECT_EQ(Registrations(), 0u) << "watched before any command";
    ASSERT_NO_FATAL_FAILURE(SwitchOff());
    EXPECT_EQ(Registrations(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return calls.LockTicks(program->Id()).size() == 1; })) << "no lock";

    Pause(1500);
    const ULONGLONG nudged = ::GetTickCount64();
    ASSERT_NO_FATAL_FAILURE(Nudge());
    const std::vector<ULONGLONG> sent = calls.WaitForMonitorOff(program->Id(), 2, static_cast<DWORD>(kAgainLatestMs + kLatenessMs));
    ASSERT_EQ(sent.size(), 2u) << "the nudge left the display on";
    EXPECT_GE(sent[1] + kTraceSlackMs, nudged + kAgainEarliestMs) << "not quiet for long";
    EXPECT_LE(sent[1], nudged + kAgainLatestMs) << "too late";
    // Once the window answers, what followed the command is in the trace.
    EXPECT_GE(ProbeMs(window), 0);
    EXPECT_EQ(calls.LockTicks(program->Id()).size(), 1u) << "locked again";
}

struct PersonCase {
    const char* name;
    void (*input)();
};

void PrintTo(const PersonCase& c, std::ostream* out)
{
    *out << c.name;
}

class StayOffPersonTest : public StayOffE2eTest, public ::testing::WithParamInterface<PersonCase> {};

TEST_P(StayOffPersonTest, AfterAPersonANudgeChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    ASSERT_NO_FATAL_FAILURE(SwitchOff());
    Pause(300);
    GetParam().input();
    Pause(300);
    ASSERT_NO_FATAL_FAILURE(Nudge());
    EXPECT_EQ(CommandsOnceQuiet(), 1u) << "switched off again after a person";
    EXPECT_EQ(Registrations(), 2u) << "the watch did not end";
}

INSTANTIATE_TEST_SUITE_P(
    People, StayOffPersonTest,
    ::testing::Values(PersonCase{"Key", [] { PressKey(VK_SHIFT); }}, PersonCase{"Click", [] { ClickPointer(); }},
                      PersonCase{"FarMove", [] { MovePointerTo(20, 20); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StayOffE2eTest, WithoutStayOffANudgeChangesNothingAndNothingIsWatched)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(std::nullopt));
    ASSERT_NO_FATAL_FAILURE(SwitchOff());
    Pause(300);
    ASSERT_NO_FATAL_FAILURE(Nudge());
    EXPECT_EQ(CommandsOnceQuiet(), 1u);
    EXPECT_EQ(Registrations(), 0u);
}

TEST_F(StayOffE2eTest, ALockAfterTheCommandEndsTheWatch)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    ASSERT_NO_FATAL_FAILURE(SwitchOff());
    DWORD session = 0;
    ASSERT_TRUE(::ProcessIdToSessionId(program->Id(), &session));
    ::PostMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, static_cast<LPARAM>(session));
    EXPECT_GE(ProbeMs(window), 0);
    ASSERT_NO_FATAL_FAILURE(Nudge());
    EXPECT_EQ(CommandsOnceQuiet(), 1u) << "the lock screen is Windows'";
    EXPECT_EQ(Registrations(), 2u);
}

TEST_F(StayOffE2eTest, SevenNudgesMakeExactlyFiveSwitchOffsAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    ASSERT_NO_FATAL_FAILURE(SwitchOff());
    for (int nudge = 0; nudge < 7; ++nudge) {
        Pause(2500);
        ASSERT_NO_FATAL_FAILURE(Nudge());
    }
    EXPECT_EQ(CommandsOnceQuiet(), 1u + 5u);
}

}  // namespace
