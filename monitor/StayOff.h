#pragma once
// The display kept off after a nudge: from each display-off command of the
// action until the user means to wake it. Input that only nudges the pointer,
// or the display coming on soon after with no input at all (an app, the
// monitor), switches it off again once things are quiet; a key, a button, a
// wheel, a real move, input it cannot place, a wake long after, a sleep or a
// wake of the system is a person or Windows' own business, and the display
// stays on. It never holds back or changes an event, keeps no key or position
// beyond the rule's, and registers nothing while it watches nothing.

#include "monitor/DisplayState.h"
#include "monitor/MonitorOff.h"
#include "monitor/Session.h"
#include "monitor/StayOffRule.h"
#include "platform/AppContext.h"

// Whether the raw input event a WM_INPUT names is a person by the rule; one that
// cannot be read is. The display's covers go by it too.
bool IsPersonInput(ISystemServices& services, CNudgeRule& rule, LPARAM input);

class CStayOff {
public:
    CStayOff(const CAppContext& app, CMonitorOff& monitorOff, const CSession& session);
    ~CStayOff();
    CStayOff(const CStayOff&) = delete;
    CStayOff& operator=(const CStayOff&) = delete;

    // At each display-off command of the action, just before it: a fresh watch
    // when chosen and the session is unlocked on the console, none otherwise.
    void Start(HWND window, bool chosen);
    // The window's WM_INPUT.
    void OnInput(LPARAM input);
    // A state the display reported.
    void OnDisplayState(DisplayPower state);
    // The window's WM_WTSSESSION_CHANGE, once the session part has taken it: a
    // lock screen is Windows', and a session off the console shows nothing here.
    void OnSessionChange();
    // The window's WM_POWERBROADCAST: a sleep or a wake ends the watch.
    void OnPowerBroadcast(WPARAM event);
    // The window's WM_DISPLAYCHANGE: Windows may have moved the pointer.
    void OnDisplayChange();
    // The window's WM_TIMER: false when the timer is not this part's.
    bool OnTimer(UINT_PTR id);
    // Ends the watch; nothing stays registered.
    void End();
    bool IsWatching() const { return m_watching; }

    static constexpr UINT_PTR kTimerId = 6;
    // How long the nudges must have stopped before the display goes off again.
    static constexpr UINT kQuietMs = 500;
    // The display on with no input is an app's or the monitor's only this soon
    // after a switch-off; later it is a person (a button, the lid, presence).
    static constexpr DWORD kNoInputTrustMs = 60000;
    // Wakes with no input answered in one watch; the next one is left on.
    static constexpr int kNoInputWakes = 5;

private:
    // A person: the watch ends and the display stays on.
    void PersonCame() { End(); }
    // The display woke after a switch-off: counted once against the limits;
    // false, with the watch ended, when it is to be left on.
    bool Woke(bool withInput);
    void WaitForQuiet();
    void SwitchedOff();
    void SwitchOffAgain();
    // Whether the session's last input came after the tick; a failed read is no time.
    bool InputAfter(DWORD tick);
    void Anchor();

    const CAppContext& m_app;
    CMonitorOff& m_monitorOff;
    const CSession& m_session;
    HWND m_window = nullptr;
    bool m_watching = false;
    bool m_registered = false;
    CNudgeRule m_rule;
    DWORD m_offAt = 0;       // the tick of the last switch-off
    DWORD m_seenUpTo = 0;    // the tick of the last input the watch has placed
    bool m_woke = false;     // since the last switch-off
    int m_noInputWakes = 0;
    CSwitchOffBudget m_budget;
};
