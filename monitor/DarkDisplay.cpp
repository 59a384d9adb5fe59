#include "monitor/DarkDisplay.h"

CDarkDisplay::CDarkDisplay(const CAppContext& app, CKeepAwake& keepAwake, CStayOff& stayOff,
                           CDisplayTimeout& displayTimeout)
    : m_app(app), m_keepAwake(keepAwake), m_stayOff(stayOff), m_displayTimeout(displayTimeout)
{
}

void CDarkDisplay::Darken(HWND window, MonitorOffCause cause, const DarkSettings& settings)
{
    DarkChoice choice;
    choice.blank = settings.blank;
    choice.awake = settings.awake;
    // Windows' own screens are not ours to cover.
    choice.lockScreen = cause == MonitorOffCause::Lock || (cause == MonitorOffCause::Command && settings.lockChosen);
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
    case DarkWay::CoverAll:
    case DarkWay::CoverOthers:
        SwitchOff(window, cause, settings);
        return;
    }
}

void CDarkDisplay::SwitchOff(HWND window, MonitorOffCause cause, const DarkSettings& settings, bool throughTimeout)
{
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
