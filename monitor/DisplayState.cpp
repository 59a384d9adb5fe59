/*
 * Subscribes a window to display-state and suspend/resume notifications, and turns the power
 * broadcasts handed to it into m_state. Register chooses the setting and remembers the choice, and
 * OnPowerBroadcast accepts only reports of that same setting, so Register has to run first.
 * Release, which the destructor also calls, ends both registrations.
 */
#include "monitor/DisplayState.h"

#include <cstring>

CDisplayState::CDisplayState(const CAppContext& app)
    : m_app(app)
{
}

CDisplayState::~CDisplayState()
{
    Release();
}

void CDisplayState::Register(HWND window)
{
    ISystemServices& services = m_app.Services();
    m_monitorPowerOnly = !services.IsWindows8OrLater();
    m_registration = services.RegisterPowerSettingNotification(
        window, m_monitorPowerOnly ? GUID_MONITOR_POWER_ON : GUID_CONSOLE_DISPLAY_STATE);
    if (!m_registration)
        services.TraceFailure("RegisterPowerSettingNotification", ::GetLastError());
    m_suspendResume = services.RegisterSuspendResume(window);
    // Windows 7 sends the sleep and the wake to every window anyway.
    if (!m_suspendResume && ::GetLastError() != ERROR_PROC_NOT_FOUND)
        services.TraceFailure("RegisterSuspendResumeNotification", ::GetLastError());
}

bool CDisplayState::OnPowerBroadcast(WPARAM event, LPARAM data)
{
    if (event != PBT_POWERSETTINGCHANGE || !data)
        return false;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    const GUID& expected = m_monitorPowerOnly ? GUID_MONITOR_POWER_ON : GUID_CONSOLE_DISPLAY_STATE;
    // The payload's length varies by setting: a shorter one would make the copy below read past
    // its end.
    if (!IsEqualGUID(setting->PowerSetting, expected) || setting->DataLength < sizeof(DWORD))
        return false;
    DWORD value = 0;
    std::memcpy(&value, setting->Data, sizeof value);
    // Both settings say 0 for off and 1 for on; only the console's knows dimmed.
    switch (value) {
    case 0: m_state = DisplayPower::Off; return true;
    case 1: m_state = DisplayPower::On; return true;
    case 2:
        if (m_monitorPowerOnly)
            return false;
        m_state = DisplayPower::Dimmed;
        return true;
    // An unknown value leaves the last state standing and counts as not handled.
    default: return false;
    }
}

void CDisplayState::Release()
{
    ISystemServices& services = m_app.Services();
    if (m_registration)
        services.UnregisterPowerNotification(m_registration);
    if (m_suspendResume)
        services.UnregisterSuspendResume(m_suspendResume);
    // Cleared so that a second Release, such as the destructor's after an explicit one,
    // unregisters nothing twice.
    m_registration = m_suspendResume = nullptr;
}
