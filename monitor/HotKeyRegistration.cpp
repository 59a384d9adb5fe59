#include "app/QuelmoApp.h"
#include "app/QuelmoDlg.h"
#include "monitor/HotKeyNames.h"

void CQuelmoDlg::RegisterConfiguredHotKey()
{
    m_nHotKeyId = 0;
    // The stored name, not the form's: an unsaved choice in the list does not count.
    const std::wstring name = EffectiveHotKeyName(theApp.GetProfileString(L"Property", L"Hot", L""));
    const UINT virtualKey = HotKeyNameToVirtualKey(name);
    ISystemServices& services = theApp.Services();
    services.UnregisterHotKey(m_hWnd, m_nHotKeyId);
    services.RegisterHotKey(m_hWnd, m_nHotKeyId, MOD_ALT, virtualKey);
}
