// The display-off action: its waits, the command and the lock, in order; and
// the main window's hot key and tray command reaching it.

#include "QuelmoFixture.h"
#include "monitor/DisplayOff.h"
#include "res/resource.h"

namespace {

// Runs the display-off action against recorded services and compares the whole call list, so an
// extra, missing or reordered call fails the case. The first test calls TurnDisplayOff directly
// with a delay and a lambda for the lock. The others store Lock and Spin in the profile, open the
// main window and reach the action through the tray command or posted hot keys. The shared log,
// services.calls, is cleared once the window is open, so the calls of the start do not count.
std::wstring DisplayOff(HWND window)
{
    return L"DisplayOff " + HandleText(window);
}

using DisplayOffPartTest = PartTest;

TEST_F(DisplayOffPartTest, WaitsASecondAndTheClampedDelayThenSwitchesOffThenAsksAboutTheLock)
{
    const struct {
        const char* name;
        int delaySeconds;
        bool lock;
        DWORD expectedDelay;
    } cases[] = {
        {"no delay, no lock", 0, false, 0},
        {"7 s, lock", 7, true, 7000},
        {"100 s", 100, false, 100000},
        {"negative: none", -5, false, 0},
        {"too long: 100 s", 250, true, 100000},
    };
    TestWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        TurnDisplayOff(services, window.get(), c.delaySeconds, [&] {
            // Asked once the display is off, so a choice stored meanwhile counts.
            services.calls.push_back(L"asked");
            return c.lock;
        });
        // The fixed second and the delay are two separate waits, and a delay of 0 is still a call:
        // -5 gives "Wait 0", 250 gives "Wait 100000".
        std::vector<std::wstring> expected = {L"Wait 1000", L"Wait " + std::to_wstring(c.expectedDelay),
                                              DisplayOff(window.get()), L"asked"};
        if (c.lock)
            expected.push_back(L"Lock");
        EXPECT_EQ(services.calls, expected);
    }
}

using DisplayOffTest = QuelmoTest;

TEST_F(DisplayOffTest, TheTrayCommandWaitsThenSwitchesOffThenLocksByTheStoredChoice)
{
    const struct {
        const char* name;
        int spin;  // the delay the form holds: stored before the window opens
        std::optional<DWORD> storedLock;
        BOOL lockTicked;
        DWORD expectedDelay;
        bool locks;
    } cases[] = {
        {"no delay, nothing stored", 0, std::nullopt, FALSE, 0, false},
        {"delay 7, lock stored on", 7, 1, FALSE, 7000, true},
        {"delay 100, lock stored 2", 100, 2, FALSE, 100000, true},
        {"lock ticked but not saved", 3, 0, TRUE, 3000, false},
        {"hand-edited negative delay", -5, 0, FALSE, 0, false},
        {"hand-edited delay too long", 250, 0, FALSE, 100000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before stored, so that std::nullopt really means no Lock value.
        DeleteProfile();
        if (c.storedLock)
            SetProfileDword(L"Lock", *c.storedLock);
        // The cast stores -5 as 4294967291. It must be read back as a negative number and wait 0,
        // not be clamped to 100 s as too large.
        SetProfileDword(L"Spin", static_cast<DWORD>(c.spin));
        OpenDialog();
        // Set in the form only. With 0 stored and the box ticked, no Lock call is expected.
        SetChecked(IDC_CHECK_LOCK, c.lockTicked);
        services.calls.clear();

        Command(ID_TRAY_MONITOR_OFF);

        std::vector<std::wstring> expected = {L"Wait 1000", L"Wait " + std::to_wstring(c.expectedDelay), DisplayOff(Window())};
        if (c.locks)
            expected.push_back(L"Lock");
        EXPECT_EQ(services.calls, expected);
        CloseDialog();
    }
}

TEST_F(DisplayOffTest, AnyHotKeyMessageRunsTheActionAndQueuedOnesRunOneAfterAnother)
{
    SetProfileDword(L"Lock", 1);
    SetProfileDword(L"Spin", 2);
    OpenDialog();
    services.calls.clear();
    // Two presses during a wait, the second under an identifier we never registered.
    ::PostMessageW(Window(), WM_HOTKEY, 0, MAKELPARAM(MOD_ALT, 'E'));
    ::PostMessageW(Window(), WM_HOTKEY, 7, MAKELPARAM(MOD_ALT, 'Q'));
    Pump();
    const std::vector<std::wstring> oneRun = {L"Wait 1000", L"Wait 2000", DisplayOff(Window()), L"Lock"};
    std::vector<std::wstring> twoRuns = oneRun;
    twoRuns.insert(twoRuns.end(), oneRun.begin(), oneRun.end());
    EXPECT_EQ(services.calls, twoRuns);
    // Two runs of 1000 + 2000 ms each: neither run's waits are skipped or shared.
    EXPECT_EQ(services.virtualClock, 6000u);
}

TEST_F(DisplayOffTest, AnUnsavedDelayInTheFormIsNotUsed)
{
    SetProfileDword(L"Spin", 4);
    OpenDialog();
    ::SetWindowTextW(Item(IDC_EDIT_SPIN), L"60");
    services.calls.clear();
    // The stored 4 s give 4000; the 60 typed into the form would give 60000.
    EXPECT_EQ(DelayWaited(), std::optional<DWORD>(4000));
}

}  // namespace
