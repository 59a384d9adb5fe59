#include "monitor/DarkEpisode.h"

#include "monitor/PersonInput.h"

CDarkEpisode::CDarkEpisode(const CAppContext& app, const CProfile& profile, IDarkOwner& owner)
    : m_app(app),
      m_owner(owner),
      m_display(app),
      m_session(app),
      m_keepAwake(app, m_display),
      m_monitorOff(app, *this),
      m_offAtLock(app, *this, m_monitorOff, m_display, m_session),
      m_stayOff(app),
      m_displayTimeout(app, profile, m_keepAwake),
      m_covers(app)
{
}

void CDarkEpisode::Attach(HWND window)
{
    m_window = window;
    // From the start: the first report says how the display is now.
    m_display.Register(window);
    // The session's news, whatever "OffAtLock" says now: it is read at each lock.
    m_session.Register(window);
    m_offAtLock.Attach(window);
}

void CDarkEpisode::Command(UINT hotKey)
{
    if (m_covers.IsUp())
        On(DarkEvent::CommandAgain);
    else
        m_monitorOff.Request(m_window, hotKey);
}

void CDarkEpisode::On(DarkEvent event)
{
    switch (event) {
    case DarkEvent::CommandAgain:
        // The same command uncovers: nothing left waiting covers them again.
        m_monitorOff.Cancel();
        [[fallthrough]];
    case DarkEvent::CoverClick:
        m_covers.Lift();
        break;
    case DarkEvent::Person:
    case DarkEvent::Lock:
    case DarkEvent::Sleep:
        // A person: covered, the covers go; switched off, the display stays on.
        // The lock screen is Windows', and woken the user wants to see where to
        // sign in; whatever wakes the system, the display stays as Windows leaves it.
        m_covers.Lift();
        m_stayOff.End();
        break;
    case DarkEvent::Wake:
        m_covers.Lift();
        m_stayOff.End();
        [[fallthrough]];
    case DarkEvent::Unlock:
        // Someone is at the PC, whatever the display reported: after "dimmed"
        // the "off" or "on" report may never come.
        m_displayTimeout.PutBack();
        m_keepAwake.Release();
        break;
    case DarkEvent::LeftConsole:
        // The display is another session's now: nothing of this one stays on it,
        // and the scheme, the machine's, is the next user's.
        m_covers.Lift();
        m_stayOff.End();
        m_displayTimeout.PutBack();
        m_keepAwake.Release();
        break;
    case DarkEvent::DisplayOff:
        // The request holds on until the display is on again; the second's
        // timeouts have done their job. A lid or the power button switched off
        // the covered display: the sleep that may follow ends the covers'
        // request, and the user would wake to them.
        m_keepAwake.OnDisplayOff();
        m_displayTimeout.PutBack();
        m_covers.Lift();
        break;
    case DarkEvent::DisplayOn:
        if (m_keepAwake.SawDisplayOff())
            m_keepAwake.Release();
        m_stayOff.OnDisplayState(DisplayPower::On);
        break;
    case DarkEvent::DisplayChange:
        if (!m_covers.OnDisplayChange())
            m_covers.Lift();
        if (m_stayOff.IsWatching())
            m_stayOff.Anchor();  // Windows may have moved the pointer
        break;
    case DarkEvent::SessionEnd:
        // Gone with the session: nothing is asked of Windows about them any more.
        m_session.Abandon();
        m_display.Abandon();
        [[fallthrough]];
    case DarkEvent::Exit:
        // A program that has ended switches nothing off, keeps nothing awake or
        // shortened, and hears of no lock.
        m_offAtLock.Release();
        m_session.Release();
        m_stayOff.End();
        m_covers.Lift();
        m_monitorOff.Cancel();
        m_displayTimeout.PutBack();
        m_keepAwake.Release();
        m_display.Release();
        break;
    }
    ReleaseUnusedInput();
}

void CDarkEpisode::OnPowerBroadcast(WPARAM event, LPARAM data)
{
    if (m_display.OnPowerBroadcast(event, data)) {
        if (m_display.State() == DisplayPower::Off)
            On(DarkEvent::DisplayOff);
        else if (m_display.State() == DisplayPower::On)
            On(DarkEvent::DisplayOn);
        return;
    }
    if (event == PBT_APMSUSPEND)
        On(DarkEvent::Sleep);
    else if (event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND)
        On(DarkEvent::Wake);
    m_offAtLock.OnPowerBroadcast(event);
}

void CDarkEpisode::OnSessionChange(WPARAM event)
{
    // The session's state first: the parts read it.
    m_session.OnSessionChange(event);
    switch (event) {
    case WTS_SESSION_LOCK: On(DarkEvent::Lock); break;
    case WTS_SESSION_UNLOCK: On(DarkEvent::Unlock); break;
    case WTS_CONSOLE_DISCONNECT:
    case WTS_REMOTE_CONNECT: On(DarkEvent::LeftConsole); break;
    default: break;
    }
    m_offAtLock.OnSessionChange(event);
}

void CDarkEpisode::OnInput(LPARAM handle)
{
    if (!m_inputHeld)
        return;
    ISystemServices& services = m_app.Services();
    RawInputEvent raw;
    const WatchedInput input = ToWatched(services.ReadRawInput(handle, raw) ? &raw : nullptr);
    // Where the pointer is now, as well as the move's own numbers.
    const POINT at = services.CursorPos();
    const bool person = m_covers.WatchesInput() ? m_covers.IsPerson(input, at.x, at.y)
                                                : !m_stayOff.OnInput(input, at.x, at.y, raw.time);
    if (person)
        On(DarkEvent::Person);
    else
        ReleaseUnusedInput();  // the watch may have given up
}

bool CDarkEpisode::OnTimer(UINT_PTR id)
{
    switch (id) {
    case CMonitorOff::kTimerId: m_monitorOff.OnTimer(); return true;
    case CKeepAwake::kTimerId:
        // The display timeout's bound is the request's wait.
        if (!m_displayTimeout.OnTimer(id))
            m_keepAwake.OnTimer();
        return true;
    case CSession::kRetryTimerId: return m_session.OnTimer(id);
    case COffAtLock::kLockTimerId:
        if (m_offAtLock.OnLockTimer())
            Darken(m_window, MonitorOffCause::Lock);
        return true;
    case CIdleLock::kTimerId: return m_covers.OnTimer(id);
    case CDisplayTimeout::kRetryTimerId: return m_displayTimeout.OnTimer(id);
    case CStayOff::kTimerId:
        if (m_stayOff.OnQuietTimer())
            Darken(m_window, MonitorOffCause::Again);
        ReleaseUnusedInput();
        return true;
    default: return false;
    }
}

void CDarkEpisode::Darken(HWND, MonitorOffCause cause)
{
    const DarkSettings settings = m_owner.Settings();
    DarkChoice choice;
    choice.blank = settings.blank;
    choice.awake = settings.awake;
    // Windows' own screens are not ours to cover: the lock the action makes, or
    // a session locked already.
    choice.lockScreen = cause == MonitorOffCause::Lock ||
                        (cause == MonitorOffCause::Command && (settings.lock || m_session.IsLocked()));
    if (settings.blank == 2) {
        RECT monitors[2];
        choice.monitors = static_cast<int>(m_app.Services().MonitorRects(monitors, 2));
    }
    DarkWay way = ChooseDarkWay(choice);
    if (way == DarkWay::CoverAll || way == DarkWay::CoverOthers) {
        if (Cover(way == DarkWay::CoverOthers))
            return;
        // Better the display off than a hot key that seems dead.
        m_app.Services().TraceNote("Blank: switched off");
        choice.blank = 0;
        way = ChooseDarkWay(choice);
    }
    // Asked only where the answer could change the way: under Wine the scheme
    // calls behind it must not be reached.
    if (way == DarkWay::SwitchOff && choice.awake) {
        choice.modernStandby = m_app.Services().IsModernStandby();
        way = ChooseDarkWay(choice);
    }
    SwitchOff(cause, settings, way == DarkWay::DisplayTimeout);
}

bool CDarkEpisode::Cover(bool othersOnly)
{
    // Nothing sleeps under them, and nothing switches the signal off: a second's
    // display timeout would cut it once they go. Their input replaces the watch's.
    m_stayOff.End();
    m_keepAwake.Release();
    m_displayTimeout.PutBack();
    // Over every monitor only a person's input lifts them: without a way to see
    // it, no covers at all.
    const bool covered = (othersOnly || HoldInput()) && m_covers.Cover(m_window, othersOnly);
    ReleaseUnusedInput();
    return covered;
}

void CDarkEpisode::SwitchOff(MonitorOffCause cause, const DarkSettings& settings, bool throughTimeout)
{
    ISystemServices& services = m_app.Services();
    // Switched off over covers, the display would come back covered.
    m_covers.Lift();
    ReleaseUnusedInput();
    if (settings.awake)
        m_keepAwake.Hold(m_window);
    // A fresh watch at each command, on an unlocked session on the console: not
    // at a lock, whose screen is Windows', and a person there may be signing in.
    if (cause == MonitorOffCause::Command) {
        m_stayOff.End();
        if (settings.stayOff && !m_session.IsLocked() && m_session.IsOnConsole() && HoldInput())
            m_stayOff.Start(m_window);
    }
    // A display reported off is dark already, and no "off" report would end the
    // second's timeouts: the command, as without a request to keep it running.
    if (throughTimeout && m_keepAwake.IsHeld() && !m_display.IsOff())
        m_displayTimeout.SwitchOff(m_window);
    else
        services.SendMonitorOff(m_window);
    if (cause == MonitorOffCause::Again)
        m_stayOff.SwitchedOffAgain();
    ReleaseUnusedInput();
}

bool CDarkEpisode::HoldInput()
{
    if (m_inputHeld)
        return true;
    ISystemServices& services = m_app.Services();
    // Unable to tell a nudge from a person: better no watch than a wrong one.
    if (!services.RegisterRawInput(m_window)) {
        services.TraceFailure("RegisterRawInputDevices", ::GetLastError());
        return false;
    }
    return m_inputHeld = true;
}

void CDarkEpisode::ReleaseUnusedInput()
{
    if (m_inputHeld && !m_stayOff.IsWatching() && !m_covers.WatchesInput()) {
        m_app.Services().UnregisterRawInput();
        m_inputHeld = false;
    }
}
