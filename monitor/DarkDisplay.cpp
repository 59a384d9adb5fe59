#include "monitor/DarkDisplay.h"

CDarkDisplay::CDarkDisplay(const CAppContext& app, CKeepAwake& keepAwake, CStayOff& stayOff)
    : m_app(app), m_keepAwake(keepAwake), m_stayOff(stayOff)
{
}

void CDarkDisplay::Darken(HWND window, MonitorOffCause cause, const DarkSettings& settings)
{
    DarkChoice choice;
    choice.blank = settings.blank;
    choice.awake = settings.awake;
    // Windows' own screens are not ours to cover.
    choice.lockScreen = cause == MonitorOffCause::Lock || (cause == MonitorOffCause::Command && settings.lockChosen);
    switch (ChooseDarkWay(choice)) {
    case DarkWay::SwitchOff:
    case DarkWay::DisplayTimeout:
    case DarkWay::CoverAll:
    case DarkWay::CoverOthers:
        SwitchOff(window, cause, settings);
        return;
    }
}

void CDarkDisplay::SwitchOff(HWND window, MonitorOffCause cause, const DarkSettings& settings)
{
    if (settings.awake)
        m_keepAwake.Hold(window);
    // Not at a lock: the lock screen is Windows', and a person there may be signing in.
    if (cause == MonitorOffCause::Command)
        m_stayOff.Start(window, settings.stayOff);
    m_app.Services().SendMonitorOff(window);
}
