#include "app/QuelmoApp.h"
#include "app/QuelmoDlg.h"
#include "monitor/HotKeyNames.h"
#include "platform/DataExchange.h"
#include "res/resource.h"

#include <commctrl.h>
#include <string>

void CQuelmoDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_LINK_SITE, m_linkSite);
    DDX_Control(pDX, IDC_LINK_MAIL, m_linkMail);
    DDX_Check(pDX, IDC_CHECK_LOCK, m_bLock);
    DDX_Check(pDX, IDC_CHECK_RUN, m_bRun);
    DDX_Control(pDX, IDC_COMBO_HOT, m_comboHot);
    DDX_CBString(pDX, IDC_COMBO_HOT, m_strHot);
    DDX_Text(pDX, IDC_EDIT_SPIN, m_nSpin);
    DDV_MinMaxInt(pDX, m_nSpin, 0, 100);
}

void CQuelmoDlg::FillHotKeyList()
{
    // The list sorts itself.
    for (std::wstring_view name : kHotKeyNames) {
        const std::wstring item(name);
        ::SendMessageW(m_comboHot.GetSafeHwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    ::SendMessageW(m_comboHot.GetSafeHwnd(), CB_SETCURSEL, 0, 0);
}

void CQuelmoDlg::SetDelayRange()
{
    ::SendMessageW(GetDlgItem(IDC_SPIN_DELAY), UDM_SETRANGE, 0, MAKELPARAM(100, 0));
}

void CQuelmoDlg::OnSave()
{
    // A rejected delay has been reported; nothing is stored and the form stays.
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    RegisterConfiguredHotKey();
    ShowWindow(SW_HIDE);
}
