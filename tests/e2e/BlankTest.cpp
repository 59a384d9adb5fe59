// "Blank" seen from outside: the program's black windows over the screen in
// place of the display-off command, Wine's trace of the power calls, and a
// person's input or the command lifting them. On one monitor here; on two on
// the X server of tests/desktop/two-monitors.sh, which runs the TwoMonitors cases.

#include "E2eSupport.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Wine has no power requests (ERROR_CALL_NOT_IMPLEMENTED): the execution state
// stands in, the display and the system kept on together.
const std::string kDisplayKeptOn = "SetThreadExecutionState 80000003";
const std::string kReleased = "SetThreadExecutionState 80000000";
constexpr wchar_t kCoverClass[] = L"QuelmoCover";
// The machine's inactivity limit. Wine 8 cannot tell whether a screen saver
// locks (SPI_GETSCREENSAVESECURE fails), so the limit is what shows the lock.
constexpr wchar_t kPolicyKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr wchar_t kLimitName[] = L"InactivityTimeoutSecs";
constexpr ULONGLONG kLatenessMs = 900;

BOOL CALLBACK CountCover(HWND window, LPARAM counted)
{
    auto& count = *reinterpret_cast<std::pair<DWORD, int>*>(counted);
    wchar_t name[32] = {};
    if (WindowProcessId(window) == count.first && ::GetClassNameW(window, name, 32) &&
        std::wstring(name) == kCoverClass && ::IsWindowVisible(window))
        ++count.second;
    return TRUE;
}

class BlankE2eTest : public QuelmoE2eTest {
protected:
    void TearDown() override
    {
        QuelmoE2eTest::TearDown();
        DeleteValue(HKEY_LOCAL_MACHINE, kPolicyKey, kLimitName, KEY_WOW64_64KEY);
    }
    void StartHidden(std::optional<DWORD> blank)
    {
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Blank", blank));
        ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
        ASSERT_TRUE(WaitUntil([&] { return !Visible(); }));
        ASSERT_NO_FATAL_FAILURE(ClickTheDesktop());
    }
    HWND Cover() const { return FindProcessWindow(program->Id(), kCoverClass); }
    int Covers() const
    {
        std::pair<DWORD, int> counted{program->Id(), 0};
        ::EnumWindows(&CountCover, reinterpret_cast<LPARAM>(&counted));
        return counted.second;
    }
    // The tray menu's first item; the cover it lays, once there.
    HWND Covered()
    {
        PostCommand(kMonitorOffCommand);
        HWND cover = nullptr;
        WaitUntil([&] { return (cover = Cover()) != nullptr; });
        return cover;
    }
    std::vector<std::string> Power()
    {
        std::vector<std::string> texts;
        for (const TracedCall& call : calls.PowerCalls(program->Id()))
            texts.push_back(call.text);
        return texts;
    }
    // Once the window answers, what it did so far is in the trace.
    size_t CommandsSoFar()
    {
        EXPECT_GE(ProbeMs(window), 0) << "the window does not answer";
        return MonitorOffTicks().size();
    }
};

// The cover is over the whole of the one monitor, in front of everything, and
// not the window in front: the program the user was in keeps the keyboard.
void ExpectOverTheScreen(HWND cover)
{
    RECT rect{};
    ASSERT_TRUE(::GetWindowRect(cover, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, ::GetSystemMetrics(SM_CYSCREEN));
    EXPECT_NE(::GetWindowLongPtrW(cover, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(::GetForegroundWindow(), cover);
}

TEST_F(BlankE2eTest, EveryMonitorCoveredKeepsTheDisplayOnLeavesANudgeAndGoesAtAKey)
{
    // With one monitor, all but the pointer's would be none: it acts as 1.
    for (const DWORD blank : {1u, 2u}) {
        SCOPED_TRACE(blank == 1 ? "Blank 1" : "Blank 2 on one monitor");
        ASSERT_NO_FATAL_FAILURE(StartHidden(blank));
        const HWND cover = Covered();
        ASSERT_NE(cover, nullptr) << "no cover";
        ExpectOverTheScreen(cover);
        EXPECT_EQ(CommandsSoFar(), 0u) << "switched off";
        // Wine keeps no affinity: the call itself is what shows.
        EXPECT_EQ(calls.CaptureExclusions(program->Id()),
                  std::vector<ULONGLONG>{reinterpret_cast<ULONGLONG>(cover)})
            << "not left out of captures";
        const std::vector<std::string> taken = Power();
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken.back(), kDisplayKeptOn);

        Pause(500);
        ASSERT_NO_FATAL_FAILURE(NudgePointer(3, 2));
        Pause(1000);
        EXPECT_EQ(Cover(), cover) << "a nudge lifted it";

        ASSERT_NO_FATAL_FAILURE(PressKey(VK_SHIFT));
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(cover); })) << "the key left it";
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> power = Power();
            return !power.empty() && power.back() == kReleased;
        })) << "the request is still held";
        EXPECT_EQ(Power().size(), taken.size() + 1);
        EXPECT_EQ(CommandsSoFar(), 0u);
        program->End();
    }
}

TEST_F(BlankE2eTest, WithoutBlankTheCommandSwitchesOffAsBeforeAndTheZipsFilesChooseTheWay)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(std::nullopt));
    PostCommand(kMonitorOffCommand);
    ASSERT_EQ(calls.WaitForMonitorOff(program->Id(), 1).size(), 1u) << "no display-off command";
    EXPECT_EQ(Covers(), 0);
    EXPECT_EQ(Power(), std::vector<std::string>{});

    // Read at each command, without a restart.
    const struct {
        const char* file;
        bool covers;
    } files[] = {{"blank-all.reg", true}, {"blank-off.reg", false}, {"blank-others.reg", true}};
    size_t commands = 1;
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        ASSERT_NO_FATAL_FAILURE(ImportRegFile(f.file));
        if (f.covers) {
            const HWND cover = Covered();
            ASSERT_NE(cover, nullptr) << "no cover";
            EXPECT_EQ(CommandsSoFar(), commands);
            ASSERT_NO_FATAL_FAILURE(PressKey(VK_SHIFT));
            EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(cover); }));
        } else {
            PostCommand(kMonitorOffCommand);
            EXPECT_EQ(calls.WaitForMonitorOff(program->Id(), ++commands).size(), commands);
            EXPECT_EQ(Covers(), 0);
        }
    }
}

TEST_F(BlankE2eTest, TheMachinesInactivityLimitLocksTheCoveredSessionThatLongAfterTheLastInput)
{
    constexpr DWORD kLimitSecs = 3;
    ASSERT_NO_FATAL_FAILURE(StartHidden(1));
    // Read at each covering: first with no limit, then with one.
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "a limit" : "no limit");
        if (limited) {
            ASSERT_NO_FATAL_FAILURE(
                WriteDword(HKEY_LOCAL_MACHINE, kPolicyKey, kLimitName, kLimitSecs, KEY_WOW64_64KEY));
        }
        const HWND cover = Covered();
        ASSERT_NE(cover, nullptr) << "no cover";
        // Input that leaves the covers up: the moment moves on.
        const ULONGLONG nudged = ::GetTickCount64();
        ASSERT_NO_FATAL_FAILURE(NudgePointer(3, 2));
        const ULONGLONG nudgedBy = ::GetTickCount64();
        if (!limited) {
            Pause(kLimitSecs * 1000 + kLatenessMs);
            EXPECT_EQ(calls.LockTicks(program->Id()), std::vector<ULONGLONG>{});
            ASSERT_NO_FATAL_FAILURE(PressKey(VK_SHIFT));
            ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(cover); })) << "the key left it";
            continue;
        }
        ASSERT_TRUE(WaitUntil([&] { return !calls.LockTicks(program->Id()).empty(); },
                              kLimitSecs * 1000 + kPatienceMs))
            << "never locked";
        const ULONGLONG locked = calls.LockTicks(program->Id()).front();
        EXPECT_GE(locked + kTraceSlackMs, nudged + kLimitSecs * 1000) << "too early: not from the last input";
        EXPECT_LE(locked, nudgedBy + kLimitSecs * 1000 + kLatenessMs) << "too late";
        // Wine's lock fails, and the program says so.
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = calls.DebugLines(program->Id());
            return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("LockWorkStation failed") != std::string::npos;
            });
        }));
    }
}

// ---- two monitors: (0,0)-(800,600), the primary, and (800,0)-(1440,480) ----

class TwoMonitorsE2eTest : public BlankE2eTest {
protected:
    void SetUp() override
    {
        if (!std::getenv("QUELMO_TWO_MONITORS"))
            GTEST_SKIP() << "one monitor: tests/desktop/two-monitors.sh runs these on two";
        ASSERT_EQ(::GetSystemMetrics(SM_CMONITORS), 2) << "the X server does not give two monitors";
        BlankE2eTest::SetUp();
    }
    // A fresh server takes the pointer to be at (0,0) and drops a move to there;
    // use with ASSERT_TRUE.
    static bool PointAt(int x, int y)
    {
        ::SetCursorPos(x + 1, y + 1);
        ::SetCursorPos(x, y);
        return WaitUntil([&] {
            POINT at{};
            return ::GetCursorPos(&at) && at.x == x && at.y == y;
        });
    }
};

TEST_F(TwoMonitorsE2eTest, AllButThePointersMonitorIsCoveredTillAClickOnTheCoverOrTheHotKey)
{
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Blank", std::optional<DWORD>(2)));
    ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
    ASSERT_TRUE(WaitUntil([&] { return !Visible(); }));
    ASSERT_TRUE(PointAt(400, 300));

    HWND cover = Covered();
    ASSERT_NE(cover, nullptr) << "no cover";
    RECT rect{};
    ASSERT_TRUE(::GetWindowRect(cover, &rect));
    EXPECT_EQ((std::vector<long>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<long>{800, 0, 1440, 480}));
    EXPECT_EQ(Covers(), 1) << "the pointer's monitor is covered too";
    EXPECT_EQ(CommandsSoFar(), 0u) << "switched off";

    // The user works on: keys there, and the pointer passing over the cover.
    ASSERT_NO_FATAL_FAILURE(PressKey(VK_SHIFT));
    ASSERT_TRUE(PointAt(1100, 200)) << "the pointer did not reach the second monitor";
    Pause(1000);
    EXPECT_EQ(Cover(), cover) << "lifted by a key or a move";
    // Lifted at the release, which would otherwise reach the window beneath.
    ASSERT_NO_FATAL_FAILURE(PressPointer(true));
    Pause(1000);
    EXPECT_EQ(Cover(), cover) << "lifted at the press";
    ASSERT_NO_FATAL_FAILURE(PressPointer(false));
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(cover); })) << "the click on the cover left it";

    // The hot key lifts it at once, and nothing covers it again a second later.
    ASSERT_TRUE(PointAt(400, 300));
    cover = Covered();
    ASSERT_NE(cover, nullptr) << "no cover the second time";
    ASSERT_NO_FATAL_FAILURE(PressAltWith('E'));
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(cover); })) << "the hot key left it";
    Pause(1500);
    EXPECT_EQ(Covers(), 0) << "covered again";
    EXPECT_EQ(CommandsSoFar(), 0u);
}

}  // namespace
