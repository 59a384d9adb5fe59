#pragma once
// The console display's state, followed from start-up to exit: the one
// registration the parts that care about the display share. Windows reports
// the state once at registration and then at each change, so nothing runs while
// the display stays as it is. Beside it, the registration for the system's
// sleep and wake, which a Modern Standby PC reports to no window without one.

#include "platform/AppContext.h"

enum class DisplayPower {
    NotKnown,  // nothing reported yet, as under Wine: taken for on
    On,
    Off,
    Dimmed,
};

class CDisplayState {
public:
    explicit CDisplayState(const CAppContext& app);
    ~CDisplayState();
    CDisplayState(const CDisplayState&) = delete;
    CDisplayState& operator=(const CDisplayState&) = delete;

    // Asks for the reports to reach the window: GUID_CONSOLE_DISPLAY_STATE from
    // Windows 8, GUID_MONITOR_POWER_ON on Windows 7, which has no other; and the
    // sleep and the wake, where Windows has that registration.
    void Register(HWND window);
    // The window's WM_POWERBROADCAST; true when it reported the display's state.
    bool OnPowerBroadcast(WPARAM event, LPARAM data);
    DisplayPower State() const { return m_state; }
    // Reported off: a state not known counts as on.
    bool IsOff() const { return m_state == DisplayPower::Off; }
    void Release();
    // The session ends and takes the registration with it: nothing is asked of
    // Windows any more.
    void Abandon() { m_registration = m_suspendResume = nullptr; }

private:
    const CAppContext& m_app;
    HPOWERNOTIFY m_registration = nullptr;
    HPOWERNOTIFY m_suspendResume = nullptr;
    bool m_monitorPowerOnly = false;
    DisplayPower m_state = DisplayPower::NotKnown;
};
