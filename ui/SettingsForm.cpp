/*
 * Ties the settings dialog's controls to member variables and prepares the hot-key list and the
 * delay's spin control.
 */
#include "ui/SettingsForm.h"

#include "monitor/HotKeyNames.h"
#include "monitor/MonitorDelay.h"
#include "res/resource.h"

#include <commctrl.h>

// Both links keep a reference to app, so it must outlive the form.
CSettingsForm::CSettingsForm(const CAppContext& app)
    : m_linkSite(app), m_linkMail(app)
{
}

void CSettingsForm::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_LINK_SITE, m_linkSite);
    DDX_Control(pDX, IDC_LINK_MAIL, m_linkMail);
    DDX_Check(pDX, IDC_CHECK_LOCK, m_bLock);
    DDX_Check(pDX, IDC_CHECK_RUN, m_bRun);
    DDX_Control(pDX, IDC_COMBO_HOT, m_comboHot);
    DDX_CBString(pDX, IDC_COMBO_HOT, m_strHot);
    DDX_Text(pDX, IDC_EDIT_SPIN, m_nSpin);
    // Checks m_nSpin, so it has to follow the DDX_Text that fills it.
    DDV_MinMaxInt(pDX, m_nSpin, kMinDelaySeconds, kMaxDelaySeconds);
}

void CSettingsForm::FillHotKeyList()
{
    for (std::wstring_view name : kHotKeyNames) {
        // CB_ADDSTRING needs a zero-terminated text, which a view does not promise, hence the
        // copy.
        const std::wstring item(name);
        ::SendMessageW(m_comboHot.GetSafeHwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    ::SendMessageW(m_comboHot.GetSafeHwnd(), CB_SETCURSEL, 0, 0);
}

// UDM_SETRANGE takes the maximum in the low word and the minimum in the high one, each as 16 bits.
void CSettingsForm::SetDelayRange(HWND dialog)
{
    ::SendMessageW(::GetDlgItem(dialog, IDC_SPIN_DELAY), UDM_SETRANGE, 0, MAKELPARAM(kMaxDelaySeconds, kMinDelaySeconds));
}
