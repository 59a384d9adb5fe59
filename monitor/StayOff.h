#pragma once
// The display kept off after a nudge: from each display-off command of the
// action until the user means to wake it. Input that only nudges the pointer,
// or the display coming on with no input at all (an app, the monitor), switches
// it off again once things are quiet; a key, a button, a wheel, a real move or
// input it cannot place is a person, and the display stays on. It never holds
// back or changes an event, keeps no key or position beyond the rule's, and
// registers nothing while it watches nothing.

#include "monitor/DisplayState.h"
#include "monitor/MonitorOff.h"
#include "monitor/StayOffRule.h"
#include "platform/AppContext.h"

// Whether the raw input event a WM_INPUT names is a person by the rule; one that
// cannot be read is. The display's covers go by it too.
bool IsPersonInput(ISystemServices& services, CNudgeRule& rule, LPARAM input);

class CStayOff {
public:
    CStayOff(const CAppContext& app, CMonitorOff& monitorOff);
    ~CStayOff();
    CStayOff(const CStayOff&) = delete;
    CStayOff& operator=(const CStayOff&) = delete;

    // At each display-off command of the action, just before it: a fresh watch
    // when chosen, none otherwise.
    void Start(HWND window, bool chosen);
    // The window's WM_INPUT.
    void OnInput(LPARAM input);
    // A state the display reported.
    void OnDisplayState(DisplayPower state);
    // The window's WM_WTSSESSION_CHANGE: the lock screen is Windows'.
    void OnSessionChange(WPARAM event);
    // The window's WM_TIMER: false when the timer is not this part's.
    bool OnTimer(UINT_PTR id);
    // Ends the watch; nothing stays registered.
    void End();
    bool IsWatching() const { return m_watching; }

    static constexpr UINT_PTR kTimerId = 6;
    // How long the nudges must have stopped before the display goes off again.
    static constexpr UINT kQuietMs = 500;

private:
    // A person: the watch ends and the display stays on.
    void PersonCame() { End(); }
    void SwitchOffAgain();
    // Whether input came that the raw events did not show (touch, pen).
    bool UnseenInput();

    const CAppContext& m_app;
    CMonitorOff& m_monitorOff;
    HWND m_window = nullptr;
    bool m_watching = false;
    bool m_registered = false;
    CNudgeRule m_rule;
    DWORD m_seenUpTo = 0;    // the tick of the last input the watch has placed
    CSwitchOffBudget m_budget;
};
