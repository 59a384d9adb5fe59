#include "app/SettingsSave.h"

#include "app/QuelmoApp.h"
#include "res/resource.h"

CSettingsSave::CSettingsSave(CQuelmoApp& app, const CSettings& settings, CSettingsForm& form)
    : m_app(app), m_settings(settings), m_form(form)
{
}

void CSettingsSave::ShowRunAsWindowsWillDo(HWND dialog, bool toControl)
{
    // As stored otherwise, even a value that is no check state.
    const BOOL run = m_settings.Run();
    m_heldOffByWindows = run && m_app.AutoRunSwitchedOff();
    m_form.m_bRun = m_heldOffByWindows ? FALSE : run;
    m_runShown = m_form.m_bRun;
    if (toControl)
        ::CheckDlgButton(dialog, IDC_CHECK_RUN, m_form.m_bRun ? BST_CHECKED : BST_UNCHECKED);
}

bool CSettingsSave::Save(HWND dialog)
{
    // Left unticked as Windows had it: the user's choice in Startup apps stands,
    // with "Run", the entry and its record as they are.
    const bool leftAsShown = m_heldOffByWindows && !m_form.m_bRun;
    const BOOL run = leftAsShown ? m_settings.Run() : m_form.m_bRun;
    if (!m_settings.Save(m_form.m_bLock, run, m_form.m_nSpin, m_form.ChosenHotKey())) {
        m_app.ShowMessage(dialog, L"Failed to save settings", MB_OK);
        return false;
    }
    if (leftAsShown)
        return true;
    m_heldOffByWindows = false;
    const BOOL wanted = m_form.m_bRun;
    // A tick left as it was keeps a switch the user turned off in Windows meanwhile.
    const bool done = wanted ? m_app.SetAutoRun(!m_runShown) : m_app.RemoveAutoRun();
    if (!done) {
        // The user has been told; the profile and the box say what Windows will do.
        m_form.m_bRun = wanted ? FALSE : TRUE;
        m_settings.SaveRun(m_form.m_bRun);
        ::CheckDlgButton(dialog, IDC_CHECK_RUN, m_form.m_bRun ? BST_CHECKED : BST_UNCHECKED);
    }
    m_runShown = m_form.m_bRun;
    return true;
}
