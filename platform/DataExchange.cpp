/*
 * Moves values between a dialog's controls and its members, in the direction m_bSaveAndValidate
 * gives. After one step fails the later ones return at once, so the user sees a single message.
 * Members are remembered before they are overwritten, and Finish puts them back after a failure. A
 * DDV check belongs right after the DDX_Text of its value, because Fail moves the focus to
 * m_lastEdit.
 */
#include "platform/DataExchange.h"

#include "platform/ControlBase.h"
#include "platform/DialogBase.h"
#include "platform/IntegerText.h"
#include "platform/WindowInfo.h"

CDataExchange::CDataExchange(CDialogBase& dialog, bool saveAndValidate)
    : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate)
{
}

void CDataExchange::ShowMessage(const std::wstring& text) const
{
    m_dialog.App().ShowMessage(m_dialog.GetSafeHwnd(), text, MB_ICONEXCLAMATION);
}

void CDataExchange::Fail()
{
    m_failed = true;
    if (m_lastEdit) {
        ::SetFocus(m_lastEdit);
        ::SendMessageW(m_lastEdit, EM_SETSEL, 0, -1);
    }
}

bool CDataExchange::Finish()
{
    if (!m_failed)
        return true;
    // Backwards, so a member remembered twice ends with its first value.
    for (auto saved = m_savedNumbers.rbegin(); saved != m_savedNumbers.rend(); ++saved)
        *saved->first = saved->second;
    for (auto saved = m_savedTexts.rbegin(); saved != m_savedTexts.rend(); ++saved)
        *saved->first = std::move(saved->second);
    // With the lists emptied, a second call still returns false but no longer touches the members.
    m_savedNumbers.clear();
    m_savedTexts.clear();
    return false;
}

void DDX_Control(CDataExchange* pDX, int id, CControlBase& control)
{
    if (pDX->Failed())
        return;
    // Runs in both directions; AttachControl returns early for a control it already holds.
    pDX->m_dialog.AttachControl(control, id);
}

void DDX_Check(CDataExchange* pDX, int id, BOOL& value)
{
    if (pDX->Failed())
        return;
    HWND control = pDX->m_dialog.GetDlgItem(id);
    if (pDX->m_bSaveAndValidate) {
        pDX->Remember(value);
        // Only BST_CHECKED gives TRUE: the third state, 2, which the other direction can set,
        // reads back as FALSE.
        value = ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? TRUE : FALSE;
    } else {
        // Changes the member itself, not just the box: 7 becomes 0, while 2 is kept.
        if (value < 0 || value > 2)
            value = 0;  // a stored value that is no check state shows a clear box
        ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

void DDX_CBString(CDataExchange* pDX, int id, std::wstring& value)
{
    if (pDX->Failed())
        return;
    HWND control = pDX->m_dialog.GetDlgItem(id);
    if (pDX->m_bSaveAndValidate) {
        pDX->Remember(value);
        value = WindowTextOf(control);
    } else {
        // -1: search from the top; no match leaves the selection as it was.
        ::SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
    }
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    if (pDX->Failed())
        return;
    HWND control = pDX->m_dialog.GetDlgItem(id);
    // Set before the text is read, so a failure here or in the range check that follows selects
    // this control.
    pDX->m_lastEdit = control;
    if (pDX->m_bSaveAndValidate) {
        const auto number = ReadDecimalInt(WindowTextOf(control));
        if (!number) {
            pDX->ShowMessage(IntegerExpectedMessage());
            pDX->Fail();
            return;
        }
        pDX->Remember(value);
        value = *number;
    } else {
        ::SetWindowTextW(control, DecimalText(value).c_str());
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum)
{
    if (pDX->Failed() || !pDX->m_bSaveAndValidate)
        return;
    // Both bounds are allowed. With 1 to 60, a typed 90 is already in the member by now; Fail
    // marks the exchange and Finish brings the old number back.
    if (value < minimum || value > maximum) {
        pDX->ShowMessage(IntegerRangeMessage(minimum, maximum));
        pDX->Fail();
    }
}

std::wstring IntegerExpectedMessage()
{
    return L"请输入一个整数。";
}

std::wstring IntegerRangeMessage(int minimum, int maximum)
{
    return L"请输入一个 " + DecimalText(minimum) + L" 至 " + DecimalText(maximum) + L" 之间的整数。";
}
