/*
 * Tracks whether this session is locked and on the console, from the notifications Register asks
 * for. While the binding is refused, a repeating timer leads through OnTimer back into Register,
 * until it succeeds, fails otherwise or runs out of tries.
 */
#include "monitor/Session.h"

CSession::CSession(const CAppContext& app)
    : m_app(app)
{
}

CSession::~CSession()
{
    Release();
}

void CSession::Register(HWND window)
{
    ISystemServices& services = m_app.Services();
    m_window = window;
    // A retry comes through here too and must not refill its own count.
    if (!m_retrying) {
        m_retriesLeft = kRetries;
        m_onConsole = services.IsConsoleSession() && !services.IsRemoteSession();
    }
    if (services.RegisterSessionNotification(window)) {
        m_registered = true;
        StopRetries();
        return;
    }
    // Read at once, before StartTimer can overwrite it.
    const DWORD error = ::GetLastError();
    // Any other refusal will not go away by asking again.
    if (error == RPC_S_INVALID_BINDING && m_retriesLeft > 0 &&
        (m_retrying || services.StartTimer(window, kRetryTimerId, kRetryMs))) {
        // The first refusal takes the count from 40 to 39; the fortieth tick finds 0 and, if
        // refused again, gives up.
        --m_retriesLeft;
        m_retrying = true;
        return;
    }
    // One line when it is given up, however many tries it took.
    services.TraceFailure("WTSRegisterSessionNotification", error);
    StopRetries();
}

void CSession::StopRetries()
{
    if (m_retrying)
        m_app.Services().StopTimer(m_window, kRetryTimerId);
    m_retrying = false;
}

bool CSession::OnTimer(UINT_PTR id)
{
    if (id != kRetryTimerId)
        return false;
    if (m_retrying)
        Register(m_window);
    return true;
}

void CSession::OnSessionChange(WPARAM event)
{
    switch (event) {
    case WTS_SESSION_LOCK: m_locked = true; break;
    case WTS_SESSION_UNLOCK: m_locked = false; break;
    case WTS_CONSOLE_CONNECT: m_onConsole = true; break;
    // Another user's session has the display, or this one is shown elsewhere.
    case WTS_CONSOLE_DISCONNECT:
    case WTS_REMOTE_CONNECT: m_onConsole = false; break;
    default: break;
    }
}

void CSession::Release()
{
    StopRetries();
    if (m_registered)
        m_app.Services().UnregisterSessionNotification(m_window);
    m_registered = false;
}

void CSession::Abandon()
{
    // Cleared first, so Release stops the timer but makes no unregister call.
    m_registered = false;
    Release();
}
