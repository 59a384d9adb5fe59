#include "monitor/HotKey.h"

#include "monitor/HotKeyNames.h"

CHotKey::CHotKey(const CAppContext& app)
    : m_app(app)
{
}

CHotKey::~CHotKey()
{
    if (m_registered)
        Release();
}

bool CHotKey::Register(HWND window, std::wstring_view storedName)
{
    const UINT virtualKey = HotKeyNameToVirtualKey(EffectiveHotKeyName(storedName));
    ISystemServices& services = m_app.Services();
    // The key held so far, for whichever window it was held.
    services.UnregisterHotKey(m_window ? m_window : window, m_nHotKeyId);
    m_window = window;
    // Without MOD_NOREPEAT a key held down repeats the hot key, and each repeat
    // would switch the display off again after the user has woken it.
    m_registered = services.RegisterHotKey(window, m_nHotKeyId, MOD_ALT | MOD_NOREPEAT, virtualKey) != FALSE;
    if (!m_registered)
        services.TraceFailure("RegisterHotKey", ::GetLastError());
    return m_registered;
}

void CHotKey::Release()
{
    // Nothing was ever asked for: a null window here would name the thread's own keys.
    if (!m_window)
        return;
    m_app.Services().UnregisterHotKey(m_window, m_nHotKeyId);
    // Once: whatever ends the program may come here again.
    m_window = nullptr;
    m_registered = false;
}
