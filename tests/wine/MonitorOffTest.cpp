// The display-off action: its waits, the command and the lock, in order.

#include "QuelmoFixture.h"
#include "res/resource.h"

namespace {

using MonitorOffTest = QuelmoTest;

std::wstring DisplayOff(HWND window)
{
    return L"DisplayOff " + std::to_wstring(reinterpret_cast<UINT_PTR>(window));
}

TEST_F(MonitorOffTest, WaitsThenSwitchesOffThenLocksByTheStoredChoice)
{
    const struct {
        const char* name;
        int spin;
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
        DeleteProfile();
        if (c.storedLock)
            SetProfileDword(L"Lock", *c.storedLock);
        OpenDialog();
        dialog->m_nSpin = c.spin;
        ::SendMessageW(Item(IDC_CHECK_LOCK), BM_SETCHECK, c.lockTicked ? BST_CHECKED : BST_UNCHECKED, 0);
        services.calls.clear();

        Command(ID_TRAY_MONITOR_OFF);

        std::vector<std::wstring> expected = {L"Wait 1000", L"Wait " + std::to_wstring(c.expectedDelay), DisplayOff(Window())};
        if (c.locks)
            expected.push_back(L"Lock");
        EXPECT_EQ(services.calls, expected);
        CloseDialog();
    }
}

TEST_F(MonitorOffTest, AnyHotKeyMessageRunsTheActionAndQueuedOnesRunOneAfterAnother)
{
    SetProfileDword(L"Lock", 1);
    OpenDialog();
    dialog->m_nSpin = 2;
    services.calls.clear();
    // Two presses during a wait, the second under an identifier we never registered.
    ::PostMessageW(Window(), WM_HOTKEY, 0, MAKELPARAM(MOD_ALT, 'E'));
    ::PostMessageW(Window(), WM_HOTKEY, 7, MAKELPARAM(MOD_ALT, 'Q'));
    Pump();
    const std::vector<std::wstring> oneRun = {L"Wait 1000", L"Wait 2000", DisplayOff(Window()), L"Lock"};
    std::vector<std::wstring> twoRuns = oneRun;
    twoRuns.insert(twoRuns.end(), oneRun.begin(), oneRun.end());
    EXPECT_EQ(services.calls, twoRuns);
    EXPECT_EQ(services.virtualClock, 6000u);
}

TEST_F(MonitorOffTest, AnUnsavedDelayInTheFormIsNotUsed)
{
    SetProfileDword(L"Spin", 4);
    OpenDialog();
    ::SetWindowTextW(Item(IDC_EDIT_SPIN), L"60");
    services.calls.clear();
    Command(ID_TRAY_MONITOR_OFF);
    ASSERT_GE(services.calls.size(), 2u);
    EXPECT_EQ(services.calls[1], L"Wait 4000");
}

}  // namespace
