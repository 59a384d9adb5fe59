#include "monitor/StayOff.h"

CStayOff::CStayOff(const CAppContext& app, CMonitorOff& monitorOff)
    : m_app(app), m_monitorOff(monitorOff)
{
}

CStayOff::~CStayOff()
{
    End();
}

void CStayOff::Start(HWND window, bool chosen)
{
    End();
    if (!chosen)
        return;
    ISystemServices& services = m_app.Services();
    m_window = window;
    if (!services.RegisterRawInput(window)) {
        // Unable to tell a nudge from a person: better no watch than a wrong one.
        services.TraceFailure("RegisterRawInputDevices", ::GetLastError());
        return;
    }
    m_registered = true;
    m_watching = true;
    const POINT anchor = services.CursorPos();
    m_rule.Anchor(anchor.x, anchor.y, services.SystemDpi());
    m_seenUpTo = static_cast<DWORD>(services.TickCount());
    m_budget.Clear();
}

bool CStayOff::UnseenInput()
{
    // Ticks wrap after 49 days: compared as a difference.
    const DWORD last = m_app.Services().LastInputTick();
    return static_cast<LONG>(last - m_seenUpTo) > 0;
}

bool IsPersonInput(ISystemServices& services, CNudgeRule& rule, LPARAM input)
{
    RawInputEvent event;
    if (!services.ReadRawInput(input, event))
        return true;  // not a mouse or a keyboard: not to be placed
    WatchedInput watched;
    watched.pointerOnly = event.kind == RawInputEvent::Kind::Mouse && event.buttonFlags == 0;
    watched.absolute = event.absolute;
    watched.dx = event.dx;
    watched.dy = event.dy;
    // Where the pointer is now, as well as the move's own numbers.
    const POINT at = services.CursorPos();
    return rule.IsPerson(watched, at.x, at.y);
}

void CStayOff::OnInput(LPARAM input)
{
    if (!m_watching)
        return;
    ISystemServices& services = m_app.Services();
    if (IsPersonInput(services, m_rule, input)) {
        PersonCame();
        return;
    }
    m_seenUpTo = static_cast<DWORD>(services.TickCount());
    // Restarted by each nudge: the display goes off again once they stop.
    if (!services.StartTimer(m_window, kTimerId, kQuietMs)) {
        services.TraceFailure("SetTimer", ::GetLastError());
        End();
    }
}

void CStayOff::OnDisplayState(DisplayPower state)
{
    // On again with no input since it went off: an app or the monitor woke it.
    if (m_watching && state == DisplayPower::On && !UnseenInput())
        SwitchOffAgain();
}

void CStayOff::OnSessionChange(WPARAM event)
{
    if (event == WTS_SESSION_LOCK)
        End();
}

bool CStayOff::OnTimer(UINT_PTR id)
{
    if (id != kTimerId)
        return false;
    m_app.Services().StopTimer(m_window, kTimerId);
    if (m_watching) {
        if (UnseenInput())
            PersonCame();
        else
            SwitchOffAgain();
    }
    return true;
}

void CStayOff::SwitchOffAgain()
{
    ISystemServices& services = m_app.Services();
    services.StopTimer(m_window, kTimerId);
    if (!m_budget.Spend(services.TickCount())) {
        // Something wakes it again and again: leave it on rather than flicker.
        services.TraceNote("StayOff: the display came back on a sixth time within a minute; left on");
        End();
        return;
    }
    m_monitorOff.SwitchOffNow(m_window, MonitorOffCause::Again);
    m_rule.RestartSum();
    // Input before this moment has been answered.
    m_seenUpTo = static_cast<DWORD>(services.TickCount());
}

void CStayOff::End()
{
    ISystemServices& services = m_app.Services();
    if (m_watching)
        services.StopTimer(m_window, kTimerId);
    if (m_registered)
        services.UnregisterRawInput();
    m_registered = false;
    m_watching = false;
}
