#pragma once
// The monitor-off action: a second for the user to let go of the keys (whose
// release would wake the display), the chosen delay, the display off, and the
// workstation locked when that is chosen.
//
// The waits are timers on the window, so the program goes on answering while
// they run. Runs never overlap: a request during a run queues one more run,
// which starts its whole wait once the run before it has switched the display off.

#include "platform/AppContext.h"
#include "platform/TimerIds.h"

#include <vector>

// What the action asks of its owner: the delay as each run starts, and the lock
// choice once the display is off, so a choice stored meanwhile counts. And what
// it tells: a lock that failed, which the user must not be left to believe in.
class IMonitorOffChoices {
public:
    virtual int DelaySeconds() = 0;
    virtual bool LockChosen() = 0;
    virtual void LockFailed() = 0;
    // Just before the display-off command.
    virtual void BeforeMonitorOff() = 0;

protected:
    ~IMonitorOffChoices() = default;
};

class CMonitorOff {
public:
    CMonitorOff(const CAppContext& app, IMonitorOffChoices& choices);
    // A pending run goes with the object: nothing switches off afterwards.
    ~CMonitorOff();
    CMonitorOff(const CMonitorOff&) = delete;
    CMonitorOff& operator=(const CMonitorOff&) = delete;

    // Starts a run on the window, or queues one behind the run under way.
    // hotKey is the key pressed with ALT: the display goes off only once both
    // are let go. 0 (a menu pick) waits for no keys.
    void Request(HWND window, UINT hotKey = 0);
    // The window's WM_TIMER for kMonitorOffTimerId.
    void OnTimer();
    // Drops the run under way and every queued one.
    void Cancel();
    bool IsPending() const { return m_phase != Phase::Idle; }

    // While keys are held after the wait, they are looked at this often, for at
    // most kKeyWaitMs; then the display goes off anyway.
    static constexpr UINT kKeyPollMs = 50;
    static constexpr UINT kKeyWaitMs = 10000;

private:
    enum class Phase { Idle, Waiting, KeysHeld, Sending };

    void StartNext();
    bool KeysHeld() const;
    void Finish();

    const CAppContext& m_app;
    IMonitorOffChoices& m_choices;
    HWND m_window = nullptr;
    Phase m_phase = Phase::Idle;
    UINT m_hotKey = 0;  // of the run under way
    UINT m_keyPollsLeft = 0;
    std::vector<UINT> m_queued;  // the hot key of each queued run, in order
};
