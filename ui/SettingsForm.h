#pragma once
// The settings form inside the main window: its controls, the values they
// show, and moving those values in and out through data exchange.

#include "platform/AppContext.h"
#include "platform/ControlBase.h"
#include "platform/DataExchange.h"
#include "ui/HyperLink.h"

#include <string>

class CSettingsForm {
public:
    explicit CSettingsForm(const CAppContext& app);

    // Links, check boxes, hot-key list and delay, in the order of the form.
    void DoDataExchange(CDataExchange* pDX);
    // The eleven hot-key names (the list sorts them), the first one selected.
    void FillHotKeyList();
    void SetDelayRange(HWND dialog);
    // The list's own text: the hot key the user picked, saved or not.
    std::wstring ChosenHotKey() const { return m_comboHot.WindowText(); }

    BOOL m_bLock = FALSE;
    BOOL m_bRun = FALSE;
    std::wstring m_strHot;
    // Seconds; shown as stored, validated against the delay range when taken from the form.
    int m_nSpin = 0;

    CHyperLink m_linkSite;
    CHyperLink m_linkMail;
    CComboBox m_comboHot;
};
