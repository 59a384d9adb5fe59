#pragma once
// This session as Windows reports it: whether it is locked, and whether it is
// the one on the console (the display and keyboard in front of the PC). The one
// registration for the session's notifications; the parts that care read the
// state here, so none depends on another's registration.

#include "platform/AppContext.h"

class CSession {
public:
    explicit CSession(const CAppContext& app);
    ~CSession();
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    // Asks for the session's news to reach the window. At sign-in the session
    // services may not be up yet: then a timer asks again, kRetries times at most,
    // so a system whose services never come is not polled forever.
    void Register(HWND window);
    // The window's WM_WTSSESSION_CHANGE, before the parts that read the state.
    void OnSessionChange(WPARAM event);
    // The window's WM_TIMER: false when the timer is not this part's.
    bool OnTimer(UINT_PTR id);
    // Stops the retries and gives the registration back.
    void Release();
    // The session ends and takes the registration with it: nothing is asked of
    // the session services any more.
    void Abandon();
    bool IsRegistered() const { return m_registered; }
    // Not locked until Windows says so: the program starts in a signed-in session.
    bool IsLocked() const { return m_locked; }
    bool IsOnConsole() const { return m_onConsole; }

    static constexpr UINT_PTR kRetryTimerId = 4;
    static constexpr UINT kRetryMs = 3000;
    static constexpr int kRetries = 40;  // two minutes

private:
    void StopRetries();

    const CAppContext& m_app;
    HWND m_window = nullptr;
    bool m_registered = false;
    bool m_retrying = false;
    int m_retriesLeft = 0;
    bool m_locked = false;
    bool m_onConsole = true;
};
