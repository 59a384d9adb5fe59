#pragma once
// The lock Windows would have made. While the covers are up, their display
// request keeps Windows from locking the session after a time without input;
// where it would have, this part locks it at that moment. One timer set to the
// moment, and set again when input came meanwhile; nothing runs where Windows
// would never lock.

#include "platform/AppContext.h"

class CIdleLock {
public:
    explicit CIdleLock(const CAppContext& app) : m_app(app) {}
    ~CIdleLock() { Stop(); }
    CIdleLock(const CIdleLock&) = delete;
    CIdleLock& operator=(const CIdleLock&) = delete;

    // The covers are up: the settings as they are now decide.
    void Start(HWND window);
    // The covers are gone.
    void Stop();
    // The window's WM_TIMER: false when the timer is not this part's.
    bool OnTimer(UINT_PTR id);

    static constexpr UINT_PTR kTimerId = 8;

private:
    // Locks once the time has passed since the last input, or waits for it.
    void LockOrWait();

    const CAppContext& m_app;
    HWND m_window = nullptr;
    DWORD m_limitMs = 0;  // 0 while nothing waits
    DWORD m_startedAt = 0;  // the covering's tick: the last input when none can be had
};
