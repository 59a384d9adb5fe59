#pragma once
// Moving form values between a dialog's controls and its members, with validation.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CControlBase;
class CDialogBase;

class CDataExchange {
public:
    CDataExchange(CDialogBase& dialog, bool saveAndValidate);

    // A control value was taken into a member; Finish puts the old one back on failure.
    template <class T>
    void Remember(T& member)
    {
        m_undo.push_back([&member, old = member] { member = old; });
    }
    // A validation message over the dialog.
    void ShowMessage(const std::wstring& text) const;
    // Shows nothing itself: the caller has shown its message. Puts the focus on
    // the control of the last edit exchange with its whole text selected.
    void Fail();
    bool Failed() const { return m_failed; }
    // FALSE after a failure, once the members are back as they were.
    bool Finish();

    CDialogBase& m_dialog;
    const bool m_bSaveAndValidate;
    // The control whose value the next validation checks.
    HWND m_lastEdit = nullptr;

private:
    bool m_failed = false;
    std::vector<std::function<void()>> m_undo;
};

void DDX_Control(CDataExchange* pDX, int id, CControlBase& control);
void DDX_Check(CDataExchange* pDX, int id, BOOL& value);
// Drop-down list: selects the first item that begins with the text (case ignored),
// or takes the selected item's text.
void DDX_CBString(CDataExchange* pDX, int id, std::wstring& value);
// Decimal integer text, read the way "%d" reads it.
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum);

// The validation messages, as the user sees them.
std::wstring IntegerExpectedMessage();
std::wstring IntegerRangeMessage(int minimum, int maximum);
