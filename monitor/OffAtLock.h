#pragma once
// The display off when the workstation locks, for those who lock with Win+L
// rather than the hot key: a second after the lock it says so, and the episode
// makes the display dark. Not for the locks it must leave alone: one undone within that second
// (an unlock, the system going to sleep or waking, the session leaving the
// console for another user's), the lock Windows makes as the system wakes, the
// one that follows the action's own lock, one in a remote session, one while the
// display is already reported off, and any further one once it has switched the
// display off.

#include "monitor/DisplayState.h"
#include "monitor/MonitorOff.h"
#include "monitor/Session.h"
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
    COffAtLock(const CAppContext& app, IOffAtLockOwner& owner, const CMonitorOff& monitorOff,
               const CDisplayState& display, const CSession& session);
    ~COffAtLock();
    COffAtLock(const COffAtLock&) = delete;
    COffAtLock& operator=(const COffAtLock&) = delete;

    // The window its timer runs on.
    void Attach(HWND window) { m_window = window; }
    // The window's WM_WTSSESSION_CHANGE, once the session part has taken it.
    void OnSessionChange(WPARAM event);
    // The window's WM_POWERBROADCAST.
    void OnPowerBroadcast(WPARAM event);
    // Its timer on the window; each part's identifier is its own.
    static constexpr UINT_PTR kLockTimerId = 5;
    // The window's WM_TIMER for kLockTimerId: true when the display is to go
    // off now, the session still locked and the display still this session's.
    bool OnLockTimer();
    // Drops a pending second.
    void Release() { CancelPending(); }
    bool IsPending() const { return m_pending; }

    static constexpr UINT kWaitMs = 1000;
    // Windows locks as the system wakes: that lock is not the user's.
    static constexpr ULONGLONG kAfterWakeMs = 10000;
    // The action's own lock comes just after its display-off command.
    static constexpr ULONGLONG kAfterOwnLockMs = 5000;

private:
    bool LockToBeLeftAlone();
    // Whether the display is still this locked session's to switch off.
    bool StillOurs();
    void CancelPending();

    const CAppContext& m_app;
    IOffAtLockOwner& m_owner;
    const CMonitorOff& m_monitorOff;
    const CDisplayState& m_display;
    const CSession& m_session;
    HWND m_window = nullptr;
    bool m_pending = false;
    // Switched off during this lock: not again until the session is unlocked.
    bool m_offWhileLocked = false;
    std::optional<ULONGLONG> m_wokeAt;
};
