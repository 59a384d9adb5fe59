#pragma once
// The monitor-off action: a second for the user to let go of the keys (whose
// release would wake the display), the chosen delay, the display off, and the
// workstation locked when that is chosen.
//
// The waits are timers on the window, so the program goes on answering while
// they run. Runs never overlap: a request during a run queues one more run,
// which starts its whole wait once the run before it has switched the display off.

#include "platform/AppContext.h"

#include <optional>
#include <vector>

// Why the display goes dark: a run of the action (the hot key, the tray menu),
// a lock of the session, or the display switched off again after a nudge.
enum class MonitorOffCause { Command, Lock, Again };

// The action's owner. It is asked the delay as each run starts, and the lock
// choice once the display is dark, so a choice stored meanwhile counts. It makes
// the display dark when the wait is over, in whichever way it chooses, and is
// told of a lock that failed, which the user must not be left to believe in.

class IMonitorOffOwner {
public:
    virtual int DelaySeconds() = 0;
    virtual bool LockChosen() = 0;
    virtual void Darken(HWND window, MonitorOffCause cause) = 0;
    virtual void LockFailed() = 0;

protected:
    ~IMonitorOffOwner() = default;
};

class CMonitorOff {
public:
    CMonitorOff(const CAppContext& app, IMonitorOffOwner& owner);
    // A pending run goes with the object: nothing switches off afterwards.
    ~CMonitorOff();
    CMonitorOff(const CMonitorOff&) = delete;
    CMonitorOff& operator=(const CMonitorOff&) = delete;

    // Starts a run on the window, or queues one behind the run under way.
    // hotKey is the key pressed with ALT: the display goes off only once both
    // are let go. 0 (a menu pick) waits for no keys.
    void Request(HWND window, UINT hotKey = 0);
    // Its timer on the window; each part's identifier is its own.
    static constexpr UINT_PTR kTimerId = 2;
    // The window's WM_TIMER for kTimerId.
    void OnTimer();
    // The window's WM_TIMER: false when the timer is not this part's.
    bool OnTimer(UINT_PTR id)
    {
        if (id != kTimerId)
            return false;
        OnTimer();
        return true;
    }
    // Drops the run under way and every queued one.
    void Cancel();
    bool IsPending() const { return m_phase != Phase::Idle; }
    // When the action last asked Windows to lock, whatever the answer.
    std::optional<ULONGLONG> LockCalledAt() const { return m_lockCalledAt; }

    // While keys are held after the wait, they are looked at this often, for at
    // most kKeyWaitMs; then the display goes off anyway.
    static constexpr UINT kKeyPollMs = 50;
    static constexpr UINT kKeyWaitMs = 10000;

private:
    enum class Phase { Idle, Waiting, KeysHeld, Sending };

    void StartNext();
    bool KeysHeld() const;
    void Finish();
    void SendCommand();

    const CAppContext& m_app;
    IMonitorOffOwner& m_owner;
    HWND m_window = nullptr;
    Phase m_phase = Phase::Idle;
    UINT m_hotKey = 0;  // of the run under way
    UINT m_keyPollsLeft = 0;
    std::vector<UINT> m_queued;  // the hot key of each queued run, in order
    std::optional<ULONGLONG> m_lockCalledAt;
};
