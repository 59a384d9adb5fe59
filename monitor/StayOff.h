#pragma once
// The display kept off after a nudge: from a display-off command of the action
// until the user means to wake it. Input that only nudges the pointer, or the
// display coming on soon after with no input at all (an app, the monitor),
// asks for the display off again once things are quiet; a key, a button, a
// wheel, a real move, input it cannot place or a wake long after is a person,
// and the display stays on. It hears input and the display's state from the
// episode that started it, and reports; the episode switches off and ends it.
// It never holds back or changes an event, and keeps no key or position beyond
// the rule's.

#include "monitor/DisplayState.h"
#include "monitor/PersonRule.h"
#include "monitor/StayOffRule.h"
#include "platform/AppContext.h"

class CStayOff {
public:
    explicit CStayOff(const CAppContext& app);
    ~CStayOff() { End(); }
    CStayOff(const CStayOff&) = delete;
    CStayOff& operator=(const CStayOff&) = delete;

    // A fresh watch, from the switch-off just made.
    void Start(HWND window);
    // An input event while it watches: false when it was a person.
    bool OnInput(const WatchedInput& input, long cursorX, long cursorY, DWORD time);
    // A state the display reported.
    void OnDisplayState(DisplayPower state);
    // The pointer and the monitors as they are now (Windows may have moved the pointer).
    void Anchor();
    // Its timer, once the nudges have stopped: true when the display is to go
    // off again now, false when a person came meanwhile or there is no watch.
    bool OnQuietTimer();
    // The display was switched off again.
    void SwitchedOffAgain();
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
    // The display woke after a switch-off: counted once against the limits;
    // false, with the watch ended, when it is to be left on.
    bool Woke(bool withInput);
    void WaitForQuiet();
    void SwitchedOff();
    // The input the display came on with came after every event placed.
    bool UnseenAtOn() const;
    // Whether the session's last input came after the tick; a failed read is no time.
    bool InputAfter(DWORD tick);

    const CAppContext& m_app;
    HWND m_window = nullptr;
    bool m_watching = false;
    CNudgeRule m_rule;
    DWORD m_offAt = 0;     // the tick of the last switch-off
    DWORD m_seenUpTo = 0;  // the tick at which the watch last placed an input event
    // The session's last input when the display came on, to be placed once the
    // events queued before the report have been read: 0 when nothing waits.
    DWORD m_inputAtOn = 0;
    bool m_woke = false;  // since the last switch-off
    int m_noInputWakes = 0;
    CSwitchOffBudget m_budget;
};

