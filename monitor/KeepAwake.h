#pragma once
// Keeps the system from sleeping while the display is off: a power request (or,
// where there is none, the thread's execution state), taken just before the
// display-off command, and given back by the episode that took it as soon as it
// is not needed, or by itself when the display did not go off within
// kNoOffWaitMs. Nothing runs while nothing is held,
// and nothing is taken for a display already reported off: that one went dark
// without the program, and a request would hold the system up until someone
// woke it.

#include "monitor/DisplayState.h"
#include "monitor/PowerHold.h"
#include "platform/AppContext.h"

class CKeepAwake {
public:
    CKeepAwake(const CAppContext& app, const CDisplayState& display);
    ~CKeepAwake();
    CKeepAwake(const CKeepAwake&) = delete;
    CKeepAwake& operator=(const CKeepAwake&) = delete;

    // Takes the request for the window unless one is held. The display then has
    // kNoOffWaitMs from this call to be reported off.
    void Hold(HWND window);
    // The display reported off: the wait is over, and the request holds until
    // the display is on again.
    void OnDisplayOff();
    // Held, and the display has gone off since.
    bool SawDisplayOff() const { return m_held && m_displayWentOff; }
    // Its timer on the window; each part's identifier is its own.
    static constexpr UINT_PTR kTimerId = 3;
    // The window's WM_TIMER for kTimerId: the display did not go off.
    void OnTimer() { Release(); }
    // The window's WM_TIMER: false when the timer is not this part's.
    bool OnTimer(UINT_PTR id)
    {
        if (id != kTimerId)
            return false;
        OnTimer();
        return true;
    }
    void Release();
    bool IsHeld() const { return m_held; }

    static constexpr UINT kNoOffWaitMs = 10000;

private:
    const CAppContext& m_app;
    const CDisplayState& m_display;
    HWND m_window = nullptr;
    bool m_held = false;
    CPowerHold m_power;
    bool m_displayWentOff = false;
};
