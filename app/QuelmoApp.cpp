#include "app/QuelmoApp.h"

#include "app/QuelmoDlg.h"
#include "app/Settings.h"
#include "platform/ComApartment.h"

#include <commctrl.h>

CQuelmoApp theApp;

BOOL CQuelmoApp::InitInstance()
{
    // Any argument at all (the start-with-Windows entry passes "hide") starts hidden in the tray.
    m_bShowWindow = m_strCmdLine.empty() ? TRUE : FALSE;

    // The settings form holds an up-down control.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);

    SetRegistryKey(L"Quelmo");
    const CComApartment apartment;
    {
        CQuelmoDlg dialog;
        m_pMainWnd = &dialog;
        // The program lives as long as this dialog.
        dialog.DoModal();
        m_pMainWnd = nullptr;
    }
    return FALSE;
}

bool CQuelmoApp::SetAutoRun(bool switchOn)
{
    return m_autoRun.Enable(MainWindow(), CSettings(Profile()).Directory(), switchOn);
}

bool CQuelmoApp::RemoveAutoRun()
{
    return m_autoRun.Disable(MainWindow());
}
