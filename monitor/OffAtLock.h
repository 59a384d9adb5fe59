#pragma once
// The display off when the workstation locks, for those who lock with Win+L
// rather than the hot key: a second after the lock, through the monitor-off
// action. Not for the locks it must leave alone: one undone within that second
// (an unlock, or the system going to sleep), the lock Windows makes as the system
// wakes, the one that follows the action's own lock, one in a remote session,
// and any further one while the display is already off.

#include "monitor/MonitorOff.h"
#include "platform/AppContext.h"
#include "platform/TimerIds.h"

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
    COffAtLock(const CAppContext& app, IOffAtLockOwner& owner, CMonitorOff& monitorOff);
    ~COffAtLock();
    COffAtLock(const COffAtLock&) = delete;
    COffAtLock& operator=(const COffAtLock&) = delete;

    // Asks for the session's lock and unlock to reach the window. At sign-in the
    // session services may not be up yet: then a timer asks again until they are.
    void Register(HWND window);
    // The window's WM_WTSSESSION_CHANGE.
    void OnSessionChange(WPARAM event);
    // The window's WM_POWERBROADCAST.
    void OnPowerBroadcast(WPARAM event);
    // The window's WM_TIMER for kSessionRetryTimerId and kOffAtLockTimerId.
    void OnRetryTimer();
    void OnLockTimer();
    // Drops a pending second and the registration.
    void Release();
    bool IsRegistered() const { return m_registered; }
    bool IsPending() const { return m_pending; }

    static constexpr UINT kWaitMs = 1000;
    static constexpr UINT kRetryMs = 3000;
    // Windows locks as the system wakes: that lock is not the user's.
    static constexpr ULONGLONG kAfterWakeMs = 10000;
    // The action's own lock comes just after its display-off command.
    static constexpr ULONGLONG kAfterOwnLockMs = 5000;

private:
    bool LockToBeLeftAlone();
    void CancelPending();

    const CAppContext& m_app;
    IOffAtLockOwner& m_owner;
    CMonitorOff& m_monitorOff;
    HWND m_window = nullptr;
    bool m_registered = false;
    bool m_retrying = false;
    bool m_pending = false;
    // Switched off during this lock: not again until the session is unlocked.
    bool m_offWhileLocked = false;
    std::optional<ULONGLONG> m_wokeAt;
};
