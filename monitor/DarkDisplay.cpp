#include "monitor/DarkDisplay.h"

CDarkDisplay::CDarkDisplay(const CAppContext& app, CKeepAwake& keepAwake, CStayOff& stayOff, CCovers& covers)
    : m_app(app), m_keepAwake(keepAwake), m_stayOff(stayOff), m_covers(covers)
{
}

void CDarkDisplay::Darken(HWND window, MonitorOffCause cause, const DarkSettings& settings)
{
    DarkChoice choice;
    choice.blank = settings.blank;
    choice.awake = settings.awake;
    // Windows' own screens are not ours to cover.
    choice.lockScreen = cause == MonitorOffCause::Lock || (cause == MonitorOffCause::Command && settings.lockChosen);
    if (settings.blank == 2) {
        RECT monitors[2];
        choice.monitors = static_cast<int>(m_app.Services().MonitorRects(monitors, 2));
    }
    switch (const DarkWay way = ChooseDarkWay(choice)) {
    case DarkWay::SwitchOff:
    case DarkWay::DisplayTimeout:
        SwitchOff(window, cause, settings);
        return;
    case DarkWay::CoverAll:
    case DarkWay::CoverOthers:
        // The raw input registration is the process's one: the covers' watch
        // replaces StayOff's. Nothing sleeps under them either.
        m_stayOff.End();
        m_keepAwake.Release();
        m_covers.Cover(window, way == DarkWay::CoverOthers);
        return;
    }
}

void CDarkDisplay::SwitchOff(HWND window, MonitorOffCause cause, const DarkSettings& settings)
{
    // Switched off over covers, the display would come back covered.
    m_covers.Lift();
    if (settings.awake)
        m_keepAwake.Hold(window);
    // Not at a lock: the lock screen is Windows', and a person there may be signing in.
    if (cause == MonitorOffCause::Command)
        m_stayOff.Start(window, settings.stayOff);
    m_app.Services().SendMonitorOff(window);
}
