#include "monitor/StayOff.h"

#include "monitor/PersonInput.h"

CStayOff::CStayOff(const CAppContext& app) : m_app(app)
{
}

void CStayOff::Start(HWND window)
{
    m_window = window;
    m_watching = true;
    Anchor();
    m_noInputWakes = 0;
    m_budget.Clear();
    SwitchedOff();
}

void CStayOff::Anchor()
{
    ISystemServices& services = m_app.Services();
    ScreenBox monitors[CNudgeRule::kMaxMonitors];
    AnchorAtPointer(services, m_rule, monitors, ScreenBoxes(services, monitors));
}

bool CStayOff::InputAfter(DWORD tick)
{
    // Ticks wrap after 49 days: compared as a difference.
    const DWORD last = m_app.Services().LastInputTick();
    return last != 0 && static_cast<LONG>(last - tick) > 0;
}

bool CStayOff::OnInput(const WatchedInput& input, long cursorX, long cursorY, DWORD time)
{
    if (!m_watching)
        return true;
    // The first event after the input the display came on with, by the event's
    // own time: every event queued before the report has been read.
    if (m_inputAtOn && static_cast<LONG>(time - m_inputAtOn) > 0) {
        if (UnseenAtOn())
            return false;
        m_inputAtOn = 0;
    }
    if (m_rule.IsPerson(input, cursorX, cursorY))
        return false;
    // A nudge wakes the display.
    m_seenUpTo = static_cast<DWORD>(m_app.Services().TickCount());
    if (Woke(true))
        WaitForQuiet();
    return true;
}

void CStayOff::OnDisplayState(DisplayPower state)
{
    if (!m_watching || state != DisplayPower::On)
        return;
    // Input since the switch-off: the report is sent, and may overtake the
    // events of that input still queued. They are placed first; the quiet
    // timer then tells whether any input was not theirs (touch, pen).
    if (InputAfter(m_offAt)) {
        m_inputAtOn = m_app.Services().LastInputTick();
        if (Woke(true))
            WaitForQuiet();
        return;
    }
    const DWORD now = static_cast<DWORD>(m_app.Services().TickCount());
    if (now - m_offAt >= kNoInputTrustMs) {
        End();  // a person: the button, the lid, a presence sensor
        return;
    }
    if (Woke(false))
        WaitForQuiet();
}

bool CStayOff::UnseenAtOn() const
{
    return m_inputAtOn && static_cast<LONG>(m_inputAtOn - m_seenUpTo) > 0;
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

bool CStayOff::OnQuietTimer()
{
    m_app.Services().StopTimer(m_window, kTimerId);
    if (!m_watching)
        return false;
    // Input the events did not show, at the report or since: a person.
    if (UnseenAtOn() || InputAfter(m_seenUpTo)) {
        End();
        return false;
    }
    return true;
}

void CStayOff::SwitchedOffAgain()
{
    m_rule.RestartSum();
    SwitchedOff();
}

void CStayOff::SwitchedOff()
{
    // Input before this moment has been answered, and the next wake counts anew.
    m_offAt = m_seenUpTo = static_cast<DWORD>(m_app.Services().TickCount());
    m_inputAtOn = 0;
    m_woke = false;
}

void CStayOff::End()
{
    if (m_watching)
        m_app.Services().StopTimer(m_window, kTimerId);
    m_watching = false;
}
