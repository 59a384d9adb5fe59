#include "monitor/IdleLock.h"

#include "monitor/IdleLockRule.h"

namespace {
// Where Group Policy keeps "Interactive logon: Machine inactivity limit".
constexpr wchar_t kPolicyKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
}  // namespace

void CIdleLock::Start(HWND window)
{
    Stop();
    ISystemServices& services = m_app.Services();
    IdleLockSettings settings;
    ScreenSaverSettings saver;
    if (services.ReadScreenSaver(saver)) {
        settings.screenSaverActive = saver.active != FALSE;
        settings.screenSaverSecure = saver.secure != FALSE;
        settings.screenSaverSecs = saver.timeoutSecs > 0 ? static_cast<std::uint32_t>(saver.timeoutSecs) : 0;
    } else {
        services.TraceFailure("SystemParametersInfoW", ::GetLastError());
    }
    // The machine's own view, which Windows reads, from the 32-bit program too.
    DWORD type = 0, limitSecs = 0, size = sizeof limitSecs;
    if (services.ReadRegistryValue(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, kPolicyKey, L"InactivityTimeoutSecs", &type,
                                   &limitSecs, size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof limitSecs)
        settings.inactivityLimitSecs = limitSecs;
    m_limitMs = IdleLockLimitMs(settings);
    if (m_limitMs == 0)
        return;
    m_window = window;
    m_startedAt = static_cast<DWORD>(services.TickCount());
    LockOrWait();
}

void CIdleLock::Stop()
{
    if (m_limitMs != 0)
        m_app.Services().StopTimer(m_window, kTimerId);
    m_limitMs = 0;
}

bool CIdleLock::OnTimer(UINT_PTR id)
{
    if (id != kTimerId)
        return false;
    // A WM_TIMER already queued still comes after Stop.
    if (m_limitMs != 0)
        LockOrWait();
    return true;
}

void CIdleLock::LockOrWait()
{
    ISystemServices& services = m_app.Services();
    DWORD lastInput = services.LastInputTick();
    // Without it, the covering is the last that is known.
    if (lastInput == 0)
        lastInput = m_startedAt;
    const DWORD waitMs = IdleLockWaitMs(m_limitMs, lastInput, static_cast<DWORD>(services.TickCount()));
    if (waitMs == 0) {
        Stop();
        // The lock screen lifts the covers, as any lock does.
        if (!services.LockWorkstation())
            services.TraceFailure("LockWorkStation", ::GetLastError());
    } else if (!services.StartTimer(m_window, kTimerId, waitMs)) {
        services.TraceFailure("SetTimer", ::GetLastError());
    }
}
