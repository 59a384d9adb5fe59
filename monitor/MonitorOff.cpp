#include "monitor/MonitorOff.h"

#include "monitor/MonitorDelay.h"

CMonitorOff::CMonitorOff(const CAppContext& app, IMonitorOffOwner& owner)
    : m_app(app), m_owner(owner)
{
}

CMonitorOff::~CMonitorOff()
{
    Cancel();
}

void CMonitorOff::Request(HWND window, UINT hotKey)
{
    m_window = window;
    m_queued.push_back(hotKey);
    if (m_phase == Phase::Idle)
        StartNext();
}

void CMonitorOff::StartNext()
{
    if (m_queued.empty())
        return;
    m_hotKey = m_queued.front();
    m_queued.erase(m_queued.begin());
    // The delay the window holds now, not the one it held at the press.
    if (m_app.Services().StartTimer(m_window, kTimerId, MonitorOffWaitMs(m_owner.DelaySeconds()))) {
        m_phase = Phase::Waiting;
        return;
    }
    // Without a timer there is no telling when the wait is over: better nothing
    // than a display switched off at the wrong moment.
    m_app.Services().TraceFailure("SetTimer", ::GetLastError());
    m_phase = Phase::Idle;
    m_queued.clear();
}

bool CMonitorOff::KeysHeld() const
{
    ISystemServices& services = m_app.Services();
    return services.IsKeyDown(VK_MENU) || services.IsKeyDown(static_cast<int>(m_hotKey));
}

void CMonitorOff::OnTimer()
{
    switch (m_phase) {
    case Phase::Waiting:
        // Letting go of a key still held would wake the display straight away.
        if (m_hotKey != 0 && KeysHeld() &&
            m_app.Services().StartTimer(m_window, kTimerId, kKeyPollMs)) {
            m_phase = Phase::KeysHeld;
            m_keyPollsLeft = kKeyWaitMs / kKeyPollMs;
            return;
        }
        Finish();
        return;
    case Phase::KeysHeld:
        if (--m_keyPollsLeft > 0 && KeysHeld())
            return;
        Finish();
        return;
    case Phase::Idle:
    case Phase::Sending:
        // A late tick of a timer already stopped.
        return;
    }
}

void CMonitorOff::Finish()
{
    ISystemServices& services = m_app.Services();
    services.StopTimer(m_window, kTimerId);
    // Requests that come while the command is handled queue behind it.
    m_phase = Phase::Sending;
    SendCommand();
    // A Cancel meanwhile has dropped this run and the queue, and a Request after
    // it may have started the next run, whose timer already runs.
    if (m_phase != Phase::Sending)
        return;
    m_phase = Phase::Idle;
    StartNext();
}

void CMonitorOff::SendCommand()
{
    ISystemServices& services = m_app.Services();
    m_owner.Darken(m_window, MonitorOffCause::Command);
    if (!m_owner.LockChosen())
        return;
    // Windows reports this lock to the session as any other.
    m_lockCalledAt = services.TickCount();
    if (!services.LockWorkstation()) {
        services.TraceFailure("LockWorkStation", ::GetLastError());
        m_owner.LockFailed();
    }
}

void CMonitorOff::Cancel()
{
    if (m_phase != Phase::Idle)
        m_app.Services().StopTimer(m_window, kTimerId);
    m_phase = Phase::Idle;
    m_queued.clear();
}
