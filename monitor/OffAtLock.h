#pragma once
// The display off when the workstation locks, for those who lock with Win+L
// rather than the hot key: a second after the lock, through the monitor-off
// action. Not for the locks it must leave alone: one undone within that second
// (an unlock, the system going to sleep or waking, the session leaving the
// console for another user's), the lock Windows makes as the system wakes, the
// one that follows the action's own lock, one in a remote session, one while the
// display is already reported off, and any further one once it has switched the
// display off.

#include "monitor/DisplayState.h"
#include "monitor/MonitorOff.h"
#include "platform/AppContext.h"

#include <optional>

// Whether the user wants it, asked at each lock so a stored change counts at once.
class IOffAtLockOwner {
public:
    virtual bool OffAtLockChosen() = 0;

protected:
    ~IOffAtLockOwner() = default;
};

class COffAtLock {
public:
    COffAtLock(const CAppContext& app, IOffAtLockOwner& owner, CMonitorOff& monitorOff, const CDisplayState& display);
    ~COffAtLock();
    COffAtLock(const COffAtLock&) = delete;
    COffAtLock& operator=(const COffAtLock&) = delete;

    // Asks for the session's lock and unlock to reach the window. At sign-in the
    // session services may not be up yet: then a timer asks again, kRetries
    // times at most, so a system whose services never come is not polled forever.
    void Register(HWND window);
    // The window's WM_WTSSESSION_CHANGE.
    void OnSessionChange(WPARAM event);
    // The window's WM_POWERBROADCAST.
    void OnPowerBroadcast(WPARAM event);
    // Its timers on the window; each part's identifiers are its own.
    static constexpr UINT_PTR kRetryTimerId = 4;
    static constexpr UINT_PTR kLockTimerId = 5;
    // The window's WM_TIMER for kRetryTimerId and kLockTimerId.
    void OnRetryTimer();
    void OnLockTimer();
    // The window's WM_TIMER: false when the timer is not this part's.
    bool OnTimer(UINT_PTR id)
    {
        if (id == kRetryTimerId)
            OnRetryTimer();
        else if (id == kLockTimerId)
            OnLockTimer();
        else
            return false;
        return true;
    }
    // Drops a pending second and the registration.
    void Release();
    // The session ends and takes the registration with it: the second is
    // dropped, and nothing is asked of the session services any more.
    void Abandon();
    bool IsRegistered() const { return m_registered; }
    bool IsPending() const { return m_pending; }

    static constexpr UINT kWaitMs = 1000;
    static constexpr UINT kRetryMs = 3000;
    static constexpr int kRetries = 40;  // two minutes
    // Windows locks as the system wakes: that lock is not the user's.
    static constexpr ULONGLONG kAfterWakeMs = 10000;
    // The action's own lock comes just after its display-off command.
    static constexpr ULONGLONG kAfterOwnLockMs = 5000;

private:
    bool LockToBeLeftAlone();
    // Whether the display is still this locked session's to switch off.
    bool StillOurs();
    void CancelPending();
    void StopRetries();

    const CAppContext& m_app;
    IOffAtLockOwner& m_owner;
    CMonitorOff& m_monitorOff;
    const CDisplayState& m_display;
    HWND m_window = nullptr;
    bool m_registered = false;
    bool m_retrying = false;
    int m_retriesLeft = 0;
    bool m_pending = false;
    // Switched off during this lock: not again until the session is unlocked.
    bool m_offWhileLocked = false;
    std::optional<ULONGLONG> m_wokeAt;
};
