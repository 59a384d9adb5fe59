#pragma once
// How the display goes dark at each display-off of the program (the hot key,
// the tray menu, a lock, a switch-off again): the one place that chooses the way
// and takes what goes with it. Switched off, the system is kept awake when
// "Awake" says so (on a Modern Standby PC through the display timeout), and a
// person's return is watched for when "StayOff" says so. Covered, neither: the
// display stays on, and the covers watch for themselves.

#include "monitor/Covers.h"
#include "monitor/DarkWay.h"
#include "monitor/DisplayTimeout.h"
#include "monitor/KeepAwake.h"
#include "monitor/MonitorOff.h"
#include "monitor/StayOff.h"
#include "platform/AppContext.h"

// The settings that decide, as stored at the moment of the display-off.
struct DarkSettings {
    int blank = 0;
    bool awake = false;
    bool stayOff = false;
    // The lock screen will be up when a command's display is dark: "Lock" has
    // the action lock, or the session is locked already.
    bool lockScreen = false;
};

class CDarkDisplay {
public:
    CDarkDisplay(const CAppContext& app, CKeepAwake& keepAwake, CStayOff& stayOff, CDisplayTimeout& displayTimeout,
                 CCovers& covers);
    CDarkDisplay(const CDarkDisplay&) = delete;
    CDarkDisplay& operator=(const CDarkDisplay&) = delete;

    void Darken(HWND window, MonitorOffCause cause, const DarkSettings& settings);

private:
    // throughTimeout: on a Modern Standby PC with "Awake", Windows' display timeout
    // switches it off rather than the command.
    void SwitchOff(HWND window, MonitorOffCause cause, const DarkSettings& settings, bool throughTimeout = false);

    const CAppContext& m_app;
    CKeepAwake& m_keepAwake;
    CStayOff& m_stayOff;
    CDisplayTimeout& m_displayTimeout;
    CCovers& m_covers;
};
