#pragma once

#include "monitor/AutoRun.h"
#include "platform/AppBase.h"

class CQuelmoApp : public CAppBase {
public:
    BOOL InitInstance() override;

    // Writes the start-with-Windows entry, switching it on again in Startup apps
    // when switchOn; false after telling the user it failed.
    bool SetAutoRun(bool switchOn);
    // Whether Windows' Startup apps keeps the entry there is from starting.
    bool AutoRunSwitchedOff() const { return m_autoRun.SwitchedOff(); }
    // Removes the entry; false after telling the user one stays.
    bool RemoveAutoRun();

    // Whether the main window may stay visible: only when started without arguments,
    // or once the tray has shown it.
    BOOL m_bShowWindow = FALSE;

private:
    CAutoRun m_autoRun{*this};
};

extern CQuelmoApp theApp;
