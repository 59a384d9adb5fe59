#include "monitor/OffAtLock.h"

namespace {
// Whether the time lies less than spanMs after since.
bool Within(const std::optional<ULONGLONG>& since, ULONGLONG now, ULONGLONG spanMs)
{
    return since && now - *since < spanMs;
}
}  // namespace

COffAtLock::COffAtLock(const CAppContext& app, IOffAtLockOwner& owner, const CMonitorOff& monitorOff,
                       const CDisplayState& display, const CSession& session)
    : m_app(app), m_owner(owner), m_monitorOff(monitorOff), m_display(display), m_session(session)
{
}

COffAtLock::~COffAtLock()
{
    Release();
}

bool COffAtLock::LockToBeLeftAlone()
{
    ISystemServices& services = m_app.Services();
    // A display already off went dark without us: nothing to do, and nothing to keep awake.
    if (m_pending || m_offWhileLocked || m_display.IsOff() || !m_owner.OffAtLockChosen() ||
        services.IsRemoteSession())
        return true;
    const ULONGLONG now = services.TickCount();
    return Within(m_wokeAt, now, kAfterWakeMs) || Within(m_monitorOff.LockCalledAt(), now, kAfterOwnLockMs);
}

bool COffAtLock::StillOurs()
{
    // An unlock, a sleep or a switch of user within the second dropped it; this
    // asks Windows itself, for news that came late or never.
    ISystemServices& services = m_app.Services();
    return !m_display.IsOff() && m_session.IsLocked() && m_session.IsOnConsole() && services.IsConsoleSession() &&
           !services.IsRemoteSession();
}

void COffAtLock::OnSessionChange(WPARAM event)
{
    switch (event) {
    case WTS_SESSION_UNLOCK:
        CancelPending();
        m_offWhileLocked = false;
        return;
    case WTS_CONSOLE_DISCONNECT:
        // Another user's session has the display now.
        CancelPending();
        return;
    default:
        break;
    }
    if (event != WTS_SESSION_LOCK || LockToBeLeftAlone())
        return;
    // The lock screen already has the keys, and the user chose to lock: no
    // delay, no wait for keys, no second lock.
    ISystemServices& services = m_app.Services();
    if (services.StartTimer(m_window, kLockTimerId, kWaitMs))
        m_pending = true;
    else
        services.TraceFailure("SetTimer", ::GetLastError());
}

void COffAtLock::OnPowerBroadcast(WPARAM event)
{
    switch (event) {
    case PBT_APMSUSPEND:
        CancelPending();
        break;
    case PBT_APMRESUMEAUTOMATIC:
    case PBT_APMRESUMESUSPEND:
        // A lock that came beside the sleep is not one to act on after the wake.
        CancelPending();
        m_wokeAt = m_app.Services().TickCount();
        break;
    default:
        break;
    }
}

bool COffAtLock::OnLockTimer()
{
    if (!m_pending)
        return false;  // a late tick of a timer already stopped
    CancelPending();
    if (!StillOurs())
        return false;
    m_offWhileLocked = true;
    return true;
}

void COffAtLock::CancelPending()
{
    if (m_pending)
        m_app.Services().StopTimer(m_window, kLockTimerId);
    m_pending = false;
}
