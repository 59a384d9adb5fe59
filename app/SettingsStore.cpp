/*
 * Copies the settings between the profile's "Property" section and the dialog, and after a save
 * makes the start-up entry follow the Run choice.
 */
#include "app/QuelmoApp.h"
#include "app/QuelmoDlg.h"
#include "monitor/AutoRun.h"

namespace {
constexpr wchar_t kSection[] = L"Property";
}

void CQuelmoDlg::LoadSettings()
{
    m_bLock = static_cast<BOOL>(theApp.GetProfileInt(kSection, L"Lock", 0));
    m_bRun = static_cast<BOOL>(theApp.GetProfileInt(kSection, L"Run", 0));
    m_strHot = theApp.GetProfileString(kSection, L"Hot", L"");
    // Shown as stored, even outside 0..100: the form's validation asks for a valid one on Save.
    m_nSpin = static_cast<int>(theApp.GetProfileInt(kSection, L"Spin", 0));
    // FALSE moves values from members to controls, so the members are filled first.
    UpdateData(FALSE);
}

void CQuelmoDlg::SaveSettings()
{
    theApp.WriteProfileInt(kSection, L"Lock", m_bLock);
    theApp.WriteProfileInt(kSection, L"Run", m_bRun);
    theApp.WriteProfileInt(kSection, L"Spin", m_nSpin);
    // Read from the combo box itself; m_strHot is not updated here.
    theApp.WriteProfileString(kSection, L"Hot", m_comboHot.GetWindowText().c_str());
    if (m_bRun)
        theApp.SetAutoRun();
    else
        RemoveAutoRun();
}
