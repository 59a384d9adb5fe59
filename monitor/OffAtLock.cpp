#include "monitor/OffAtLock.h"

namespace {
// Whether the time lies less than spanMs after since.
bool Within(const std::optional<ULONGLONG>& since, ULONGLONG now, ULONGLONG spanMs)
{
    return since && now - *since < spanMs;
}
}  // namespace

COffAtLock::COffAtLock(const CAppContext& app, IOffAtLockOwner& owner, CMonitorOff& monitorOff)
    : m_app(app), m_owner(owner), m_monitorOff(monitorOff)
{
}

COffAtLock::~COffAtLock()
{
    Release();
}

void COffAtLock::Register(HWND window)
{
    ISystemServices& services = m_app.Services();
    m_window = window;
    if (services.RegisterSessionNotification(window)) {
        m_registered = true;
        if (m_retrying)
            services.StopTimer(window, kSessionRetryTimerId);
        m_retrying = false;
        return;
    }
    const DWORD error = ::GetLastError();
    services.TraceFailure("WTSRegisterSessionNotification", error);
    // Any other refusal will not go away by asking again.
    if (error == RPC_S_INVALID_BINDING && (m_retrying || services.StartTimer(window, kSessionRetryTimerId, kRetryMs))) {
        m_retrying = true;
        return;
    }
    if (m_retrying)
        services.StopTimer(window, kSessionRetryTimerId);
    m_retrying = false;
}

void COffAtLock::OnRetryTimer()
{
    if (m_retrying)
        Register(m_window);
}

bool COffAtLock::LockToBeLeftAlone()
{
    ISystemServices& services = m_app.Services();
    if (m_pending || m_offWhileLocked || !m_owner.OffAtLockChosen() || services.IsRemoteSession())
        return true;
    const ULONGLONG now = services.TickCount();
    return Within(m_wokeAt, now, kAfterWakeMs) || Within(m_monitorOff.LockCalledAt(), now, kAfterOwnLockMs);
}

void COffAtLock::OnSessionChange(WPARAM event)
{
    if (event == WTS_SESSION_UNLOCK) {
        CancelPending();
        m_offWhileLocked = false;
        return;
    }
    if (event != WTS_SESSION_LOCK || LockToBeLeftAlone())
        return;
    // The lock screen already has the keys, and the user chose to lock: no
    // delay, no wait for keys, no second lock.
    ISystemServices& services = m_app.Services();
    if (services.StartTimer(m_window, kOffAtLockTimerId, kWaitMs))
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
        m_wokeAt = m_app.Services().TickCount();
        break;
    default:
        break;
    }
}

void COffAtLock::OnLockTimer()
{
    if (!m_pending)
        return;  // a late tick of a timer already stopped
    CancelPending();
    m_offWhileLocked = true;
    m_monitorOff.SwitchOffNow(m_window);
}

void COffAtLock::CancelPending()
{
    if (m_pending)
        m_app.Services().StopTimer(m_window, kOffAtLockTimerId);
    m_pending = false;
}

void COffAtLock::Release()
{
    ISystemServices& services = m_app.Services();
    CancelPending();
    if (m_retrying)
        services.StopTimer(m_window, kSessionRetryTimerId);
    m_retrying = false;
    if (m_registered)
        services.UnregisterSessionNotification(m_window);
    m_registered = false;
}
