#include "app/QuelmoApp.h"
#include "app/QuelmoDlg.h"
#include "monitor/MonitorDelay.h"

void CQuelmoDlg::TurnOffMonitor()
{
    ISystemServices& services = theApp.Services();
    // The first second lets the user let go of the keys, whose release would wake the display.
    services.Wait(1000);
    services.Wait(DelayMilliseconds(m_nSpin));
    services.SendDisplayOff(m_hWnd);
    // The stored choice counts, not an unsaved tick in the form.
    if (theApp.GetProfileInt(L"Property", L"Lock", 0) != 0)
        services.LockWorkstation();
}

void CQuelmoDlg::OnHotKey(UINT, UINT, UINT)
{
    // Whatever combination it was: only ours is registered for this window.
    TurnOffMonitor();
}
