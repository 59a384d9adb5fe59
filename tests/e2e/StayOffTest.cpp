// The display kept off after a nudge, seen from outside: the test moves the
// pointer and presses keys with SendInput, as a hand or a restless mouse would,
// sends the display's reports and the system's sleep and wake as Windows does,
// and reads the display-off commands and the raw input registration from Wine's
// trace.

#include "E2eSupport.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Timers, and the slower 32-bit program under emulation.
constexpr ULONGLONG kLatenessMs = 900;
// From a nudge to the display off again: half a second of quiet, at most 2 s.
constexpr ULONGLONG kAgainEarliestMs = 200, kAgainLatestMs = 2500;
constexpr DWORD kDisplayOff = 0, kDisplayOn = 1;

// What the program asks Windows to report: the console display's state from
// Windows 8, the monitor's power on Windows 7, which a fresh Wine prefix says it is.
const GUID& DisplaySetting()
{
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = 6;
    wanted.dwMinorVersion = 2;
    const ULONGLONG condition = ::VerSetConditionMask(::VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL),
                                                      VER_MINORVERSION, VER_GREATER_EQUAL);
    return ::VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, condition) ? GUID_CONSOLE_DISPLAY_STATE
                                                                                         : GUID_MONITOR_POWER_ON;
}

class StayOffE2eTest : public QuelmoE2eTest {
protected:
    void StartHidden(std::optional<DWORD> stayOff)
    {
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"StayOff", stayOff));
        ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
        ASSERT_TRUE(WaitUntil([&] { return !Visible(); }));
        ASSERT_NO_FATAL_FAILURE(ClickTheDesktop());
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
    // The display's state as Windows reports it: the setting in the program's
    // memory, its address in a WM_POWERBROADCAST.
    void ReportDisplay(DWORD state)
    {
        alignas(POWERBROADCAST_SETTING) BYTE bytes[sizeof(POWERBROADCAST_SETTING) + sizeof state] = {};
        auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes);
        setting->PowerSetting = DisplaySetting();
        setting->DataLength = sizeof state;
        std::memcpy(setting->Data, &state, sizeof state);
        const ULONG_PTR at = program->CopyInto(bytes, sizeof bytes);
        ASSERT_NE(at, 0u) << "the setting could not be written into the program, error " << ::GetLastError();
        ASSERT_TRUE(::PostMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, static_cast<LPARAM>(at)));
    }
    void PostPower(WPARAM event) { ASSERT_TRUE(::PostMessageW(window, WM_POWERBROADCAST, event, 0)); }
    void PostSession(WPARAM event)
    {
        DWORD session = 0;
        ASSERT_TRUE(::ProcessIdToSessionId(program->Id(), &session));
        ::PostMessageW(window, WM_WTSSESSION_CHANGE, event, static_cast<LPARAM>(session));
    }
    size_t RawEventsHandled()
    {
        const std::vector<std::string> names = calls.MessagesTo(program->Id(), window);
        return static_cast<size_t>(std::count(names.begin(), names.end(), "WM_INPUT"));
    }

private:
    bool m_nudgeLeft = false;
};

TEST_F(StayOffE2eTest, ANudgeAfterTheCommandSwitchesTheDisplayOffAgainWithoutALockUnlessTheSessionIsLocked)
{
    const struct {
        const char* name;
        bool locked;  // Windows reports the action's own lock
        size_t commands;
    } cases[] = {
        // Wine's LockWorkStation fails, as a policy without "Lock" makes it fail:
        // no session report comes, and the watch goes on.
        {"the lock failed", false, 2},
        // Where it works, Windows reports the lock, and its screen is Windows'.
        {"the lock taken", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteKeyTree(HKEY_CURRENT_USER, ProfileKey(L"Quelmo", L""));
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Lock", std::optional<DWORD>(1)));
        ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
        EXPECT_EQ(Registrations(), 0u) << "watched before any command";
        ASSERT_NO_FATAL_FAILURE(SwitchOff());
        EXPECT_EQ(Registrations(), 1u);
        ASSERT_TRUE(WaitUntil([&] { return calls.LockTicks(program->Id()).size() == 1; })) << "no lock";
        if (c.locked) {
            ASSERT_NO_FATAL_FAILURE(PostSession(WTS_SESSION_LOCK));
        } else {
            ASSERT_TRUE(WaitUntil([&] {
                const std::vector<std::string> lines = calls.DebugLines(program->Id());
                return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                    return line.find("LockWorkStation failed") != std::string::npos;
                });
            })) << "this Wine's lock did not fail: post its session report";
        }

        Pause(1500);
        const ULONGLONG nudged = ::GetTickCount64();
        ASSERT_NO_FATAL_FAILURE(Nudge());
        const std::vector<ULONGLONG> sent =
            calls.WaitForMonitorOff(program->Id(), 2, static_cast<DWORD>(kAgainLatestMs + kLatenessMs));
        if (c.commands == 2) {
            ASSERT_EQ(sent.size(), 2u) << "the nudge left the display on";
            EXPECT_GE(sent[1] + kTraceSlackMs, nudged + kAgainEarliestMs) << "not quiet for long";
            EXPECT_LE(sent[1], nudged + kAgainLatestMs) << "too late";
        }
        EXPECT_EQ(CommandsOnceQuiet(), c.commands);
        EXPECT_EQ(Registrations(), c.locked ? 2u : 1u);
        EXPECT_EQ(calls.LockTicks(program->Id()).size(), 1u) << "locked again";
        program->End();
    }
}

TEST_F(StayOffE2eTest, TheDisplayReportedOnAfterANudgeGoesOffAgainOnlyOnceQuiet)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    ASSERT_NO_FATAL_FAILURE(SwitchOff());
    ASSERT_NO_FATAL_FAILURE(ReportDisplay(kDisplayOff));
    Pause(1500);
    const size_t handled = RawEventsHandled();
    const ULONGLONG nudged = ::GetTickCount64();
    ASSERT_NO_FATAL_FAILURE(Nudge());
    // As on Windows, the move's raw event first, then the display's report.
    ASSERT_TRUE(WaitUntil([&] { return RawEventsHandled() > handled; })) << "the nudge's event never came";
    ASSERT_NO_FATAL_FAILURE(ReportDisplay(kDisplayOn));
    const std::vector<ULONGLONG> sent =
        calls.WaitForMonitorOff(program->Id(), 2, static_cast<DWORD>(kAgainLatestMs + kLatenessMs));
    ASSERT_EQ(sent.size(), 2u) << "the nudge left the display on";
    EXPECT_GE(sent[1] + kTraceSlackMs, nudged + kAgainEarliestMs) << "switched off at the report";
    EXPECT_EQ(CommandsOnceQuiet(), 2u) << "one switch-off for one wake";
}

TEST_F(StayOffE2eTest, TheDisplayOnAfterTheSystemWokeStaysOn)
{
    const struct {
        const char* name;
        std::vector<WPARAM> events;
    } cases[] = {
        {"woken by a timer or a device", {PBT_APMRESUMEAUTOMATIC}},
        {"asleep, then woken by the user", {PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
        ASSERT_NO_FATAL_FAILURE(SwitchOff());
        ASSERT_NO_FATAL_FAILURE(ReportDisplay(kDisplayOff));
        Pause(300);
        for (const WPARAM event : c.events)
            ASSERT_NO_FATAL_FAILURE(PostPower(event));
        ASSERT_NO_FATAL_FAILURE(ReportDisplay(kDisplayOn));
        EXPECT_EQ(CommandsOnceQuiet(), 1u) << "switched off under the person who woke it";
        EXPECT_EQ(Registrations(), 2u) << "the watch outlived the sleep";
        program->End();
    }
}

TEST_F(StayOffE2eTest, APushIntoTheCornerThePointerWasInIsAPerson)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1u));
    // Parked in the corner before the command: the cursor cannot move further.
    ASSERT_NO_FATAL_FAILURE(MovePointerTo(0, 0));
    Pause(200);
    ASSERT_NO_FATAL_FAILURE(SwitchOff());
    Pause(300);
    ASSERT_NO_FATAL_FAILURE(NudgePointer(-60, -60));
    EXPECT_TRUE(WaitUntil([&] { return Registrations() == 2; })) << "the push read as a nudge";
    ASSERT_NO_FATAL_FAILURE(Nudge());
    EXPECT_EQ(CommandsOnceQuiet(), 1u);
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
