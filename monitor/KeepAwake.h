#pragma once
// Keeps the system from sleeping while the display is off: a power request (or,
// where there is none, the thread's execution state), taken just before the
// display-off command and given back as soon as it is not needed: when the
// display is on again after it went off, when it did not go off within
// kNoOffWaitMs, and when the program ends. Nothing runs while nothing is held.

#include "platform/AppContext.h"
#include "platform/Handles.h"
#include "platform/TimerIds.h"

class CKeepAwake {
public:
    explicit CKeepAwake(const CAppContext& app);
    ~CKeepAwake();
    CKeepAwake(const CKeepAwake&) = delete;
    CKeepAwake& operator=(const CKeepAwake&) = delete;

    // Takes the request for the window unless one is held. The display then has
    // kNoOffWaitMs from this call to report "off".
    void Hold(HWND window);
    // The window's WM_POWERBROADCAST.
    void OnPowerBroadcast(WPARAM event, LPARAM data);
    // The window's WM_TIMER for kKeepAwakeTimerId: the display did not go off.
    void OnTimer() { Release(); }
    void Release();
    bool IsHeld() const { return m_held; }

    static constexpr UINT kNoOffWaitMs = 10000;

private:
    bool Take();

    const CAppContext& m_app;
    HWND m_window = nullptr;
    bool m_held = false;
    UniqueKernelHandle m_request;  // empty when the execution state stands in
    HPOWERNOTIFY m_displayNotification = nullptr;
    bool m_displayWentOff = false;
};
