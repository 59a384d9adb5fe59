#include "monitor/DarkDisplay.h"

CDarkDisplay::CDarkDisplay(const CAppContext& app, CKeepAwake& keepAwake, CStayOff& stayOff,
                           CDisplayTimeout& displayTimeout, CCovers& covers)
    : m_app(app), m_keepAwake(keepAwake), m_stayOff(stayOff), m_displayTimeout(displayTimeout), m_covers(covers)
{
}

void CDarkDisplay::Darken(HWND window, MonitorOffCause cause, const DarkSettings& settings)
{
    DarkChoice choice;
    choice.blank = settings.blank;
    choice.awake = settings.awake;
    // Windows' own screens are not ours to cover.
    choice.lockScreen = cause == MonitorOffCause::Lock || (cause == MonitorOffCause::Command && settings.lockScreen);
    if (settings.blank == 2) {
        RECT monitors[2];
        choice.monitors = static_cast<int>(m_app.Services().MonitorRects(monitors, 2));
    }
    DarkWay way = ChooseDarkWay(choice);
    // Asked only where the answer could change the way: under Wine the scheme
    // calls behind it must not be reached.
    if (way == DarkWay::SwitchOff && choice.awake) {
        choice.modernStandby = m_app.Services().IsModernStandby();
        way = ChooseDarkWay(choice);
    }
    switch (way) {
    case DarkWay::DisplayTimeout:
        SwitchOff(window, cause, settings, true);
        return;
    case DarkWay::SwitchOff:
        SwitchOff(window, cause, settings);
        return;
    case DarkWay::CoverAll:
    case DarkWay::CoverOthers:
        // The raw input registration is the process's one: the covers' watch
        // replaces StayOff's. Nothing sleeps under them either.
        m_stayOff.End();
        m_keepAwake.Release();
        // A second's display timeout would cut the signal once the covers go.
        m_displayTimeout.PutBack();
        m_covers.Cover(window, way == DarkWay::CoverOthers);
        return;
    }
}

void CDarkDisplay::SwitchOff(HWND window, MonitorOffCause cause, const DarkSettings& settings, bool throughTimeout)
{
    // Switched off over covers, the display would come back covered.
    m_covers.Lift();
    if (settings.awake)
        m_keepAwake.Hold(window);
    // Not at a lock: the lock screen is Windows', and a person there may be signing in.
    if (cause == MonitorOffCause::Command)
        m_stayOff.Start(window, settings.stayOff);
    // Without a request held (a display already reported off, none to be had)
    // there is nothing for the timeout's way to keep running.
    if (throughTimeout && m_keepAwake.IsHeld())
        m_displayTimeout.SwitchOff(window);
    else
        m_app.Services().SendMonitorOff(window);
}
