#pragma once
// How the display goes dark at each display-off of the program (the hot key,
// the tray menu, a lock, a switch-off again): the one place that chooses the way
// and takes what goes with it. Switched off, the system is kept awake when
// "Awake" says so, and a person's return is watched for when "StayOff" says so.
// Covered, neither: the display stays on, and the covers watch for themselves.

#include "monitor/Covers.h"
#include "monitor/DarkWay.h"
#include "monitor/KeepAwake.h"
#include "monitor/MonitorOff.h"
#include "monitor/StayOff.h"
#include "platform/AppContext.h"

// The settings that decide, as stored at the moment of the display-off.
struct DarkSettings {
    int blank = 0;
    bool awake = false;
    bool stayOff = false;
    bool lockChosen = false;  // "Lock": the action locks once the display is dark
};

class CDarkDisplay {
public:
    CDarkDisplay(const CAppContext& app, CKeepAwake& keepAwake, CStayOff& stayOff, CCovers& covers);
    CDarkDisplay(const CDarkDisplay&) = delete;
    CDarkDisplay& operator=(const CDarkDisplay&) = delete;

    void Darken(HWND window, MonitorOffCause cause, const DarkSettings& settings);

private:
    void SwitchOff(HWND window, MonitorOffCause cause, const DarkSettings& settings);

    const CAppContext& m_app;
    CKeepAwake& m_keepAwake;
    CStayOff& m_stayOff;
    CCovers& m_covers;
};
