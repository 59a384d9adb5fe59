#include "monitor/StayOff.h"

CStayOff::CStayOff(const CAppContext& app, CMonitorOff& monitorOff, const CSession& session)
    : m_app(app), m_monitorOff(monitorOff), m_session(session)
{
}

CStayOff::~CStayOff()
{
    End();
}

void CStayOff::Start(HWND window, bool chosen)
{
    End();
    // A command queued behind a lock: the lock screen is Windows'.
    if (!chosen || m_session.IsLocked() || !m_session.IsOnConsole())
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
    Anchor();
    m_noInputWakes = 0;
    m_budget.Clear();
    SwitchedOff();
}

void CStayOff::Anchor()
{
    ISystemServices& services = m_app.Services();
    const POINT anchor = services.CursorPos();
    m_rule.Anchor(anchor.x, anchor.y, services.SystemDpi());
}

bool CStayOff::InputAfter(DWORD tick)
{
    // Ticks wrap after 49 days: compared as a difference.
    const DWORD last = m_app.Services().LastInputTick();
    return last != 0 && static_cast<LONG>(last - tick) > 0;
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
    // A nudge wakes the display.
    if (!Woke(true))
        return;
    m_seenUpTo = static_cast<DWORD>(services.TickCount());
    WaitForQuiet();
}

void CStayOff::OnDisplayState(DisplayPower state)
{
    if (!m_watching || state != DisplayPower::On)
        return;
    // Input the raw events did not show (touch, pen): a person.
    if (InputAfter(m_seenUpTo)) {
        PersonCame();
        return;
    }
    // Input since the switch-off, all placed: the quiet or the rule decides.
    if (InputAfter(m_offAt))
        return;
    const DWORD now = static_cast<DWORD>(m_app.Services().TickCount());
    if (now - m_offAt >= kNoInputTrustMs) {
        PersonCame();
        return;
    }
    if (Woke(false))
        WaitForQuiet();
}

bool CStayOff::Woke(bool withInput)
{
    if (m_woke)
        return true;
    m_woke = true;
    ISystemServices& services = m_app.Services();
    const char* note = nullptr;
    // Something wakes it again and again: leave it on rather than flicker.
    if (!withInput && ++m_noInputWakes > kNoInputWakes)
        note = "StayOff: a sixth wake with no input; left on";
    else if (!m_budget.Spend(services.TickCount()))
        note = "StayOff: a sixth wake within a minute; left on";
    if (!note)
        return true;
    services.TraceNote(note);
    End();
    return false;
}

void CStayOff::WaitForQuiet()
{
    // Restarted by each nudge: the display goes off again once they stop.
    ISystemServices& services = m_app.Services();
    if (!services.StartTimer(m_window, kTimerId, kQuietMs)) {
        services.TraceFailure("SetTimer", ::GetLastError());
        End();
    }
}

void CStayOff::OnSessionChange()
{
    if (m_session.IsLocked() || !m_session.IsOnConsole())
        End();
}

void CStayOff::OnPowerBroadcast(WPARAM event)
{
    // Whatever wakes the system, the display stays as Windows leaves it.
    if (event == PBT_APMSUSPEND || event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND)
        End();
}

void CStayOff::OnDisplayChange()
{
    if (m_watching)
        Anchor();
}

bool CStayOff::OnTimer(UINT_PTR id)
{
    if (id != kTimerId)
        return false;
    m_app.Services().StopTimer(m_window, kTimerId);
    if (m_watching) {
        if (InputAfter(m_seenUpTo))
            PersonCame();
        else
            SwitchOffAgain();
    }
    return true;
}

void CStayOff::SwitchedOff()
{
    // Input before this moment has been answered, and the next wake counts anew.
    m_offAt = m_seenUpTo = static_cast<DWORD>(m_app.Services().TickCount());
    m_woke = false;
}

void CStayOff::SwitchOffAgain()
{
    m_monitorOff.SwitchOffNow(m_window, MonitorOffCause::Again);
    m_rule.RestartSum();
    SwitchedOff();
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
