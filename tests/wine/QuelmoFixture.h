#pragma once
// A fresh profile, the recording seam in place, and the main window made on
// demand, its messages pumped the way its own loop would. Parts tested alone get
// an application context of the test's own and a plain window to work on.

#include "RecordingServices.h"
#include "app/QuelmoApp.h"
#include "app/QuelmoDlg.h"
#include "tests/common/TestRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The test program's own profile key, with a section below it (or none).
std::wstring ProfileKeyPath(const std::wstring& section = L"Property");
void DeleteProfile();
void SetProfileValue(const std::wstring& name, DWORD type, const void* data, DWORD size);
void SetProfileDword(const std::wstring& name, DWORD value);
void SetProfileText(const std::wstring& name, const std::wstring& text);
// What the profile section holds now, typed as stored.
std::optional<DWORD> StoredDword(const std::wstring& name);
std::optional<std::wstring> StoredText(const std::wstring& name);

std::wstring WindowText(HWND window);
std::wstring HandleText(HWND window);

// The modifiers the program registers its hot key with.
inline constexpr UINT kHotKeyModifiers = MOD_ALT | MOD_NOREPEAT;
// The recorded calls for the window's hot key (identifier 0).
std::wstring UnregisterCall(HWND window);
std::wstring RegisterCall(HWND window, unsigned virtualKey);
// The recorded calls for the window's session notifications.
std::wstring RegisterSessionCall(HWND window);
std::wstring UnregisterSessionCall(HWND window);

// Exactly count message boxes were shown, each with this text and caption, MB_OK,
// owned by owner.
void ExpectMessageBoxes(const RecordingServices& services, size_t count, const std::wstring& text,
                        const std::wstring& caption, HWND owner);

// The recorded calls of the monitor-off action: its timer started, and the command.
std::wstring MonitorOffTimerCall(UINT milliseconds);
std::wstring MonitorOffCall(HWND window);

// A WM_POWERBROADCAST's setting as Windows lays it out: the GUID, the length, the data.
struct PowerSetting {
    explicit PowerSetting(DWORD state, const GUID& setting = GUID_CONSOLE_DISPLAY_STATE);
    POWERBROADCAST_SETTING* header() { return reinterpret_cast<POWERBROADCAST_SETTING*>(bytes); }
    LPARAM get() { return reinterpret_cast<LPARAM>(bytes); }

    alignas(POWERBROADCAST_SETTING) BYTE bytes[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
};
// GUID_CONSOLE_DISPLAY_STATE's values; GUID_MONITOR_POWER_ON knows the first two.
inline constexpr DWORD kDisplayOff = 0, kDisplayOn = 1, kDisplayDimmed = 2;
std::wstring RegisterDisplayCall(HWND window);
std::wstring UnregisterDisplayCall(HWND window);

// A hidden top-level window of a class of the test's own that records what it is sent.
class TestWindow {
public:
    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND get() const { return m_window; }
    // The messages it received, in order.
    std::vector<MSG> received;
    std::vector<WPARAM> CommandsReceived() const;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_window = nullptr;
};

// Handles every queued message of the thread.
void PumpThread();

// A part on its own: a context of the test's own with the recording seam.
class PartTest : public ::testing::Test {
protected:
    PartTest();

    RecordingServices services;
    CAppContext app;
};

class QuelmoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window, created and initialised, its first messages handled.
    CQuelmoDlg& OpenDialog();
    void CloseDialog();
    // Handles every queued message, paints included.
    void Pump();
    // Runs the window's own modal loop; ends it with -2 after timeoutMs if nothing else does.
    INT_PTR RunModalLoop(UINT timeoutMs = 5000);
    HWND Window() const { return dialog ? dialog->GetSafeHwnd() : nullptr; }
    HWND Item(int id) const { return ::GetDlgItem(Window(), id); }
    void Command(int id) { ::SendMessageW(Window(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
    LRESULT CheckState(int id) const { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0); }
    void SetChecked(int id, bool checked) const
    {
        ::SendMessageW(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // Picks the first item of the hot-key list that begins with the name; false when none does.
    bool ChooseHotKey(const wchar_t* name) const;
    // The delay the monitor-off action waits now, in ms, after its second, as the
    // tray menu's command runs it; the run is then let finish.
    std::optional<DWORD> DelayWaited();
    // The tray menu's display-off command, run to its end; use with ASSERT_NO_FATAL_FAILURE.
    void SwitchOff();
    // The display's state, as Windows reports it to the window.
    void ReportDisplay(DWORD state);

    RecordingServices services;
    std::unique_ptr<CQuelmoDlg> dialog;
};
