#pragma once
// Moving form values between a dialog's controls and its members, with validation.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class CControlBase;
class CDialogBase;

class CDataExchange {
public:
    CDataExchange(CDialogBase& dialog, bool saveAndValidate);

    // A control value is about to go into a member; Finish puts the old one back on failure.
    // (BOOL is an int: flags and numbers share one list.)
    void Remember(int& member) { m_savedNumbers.emplace_back(&member, member); }
    void Remember(std::wstring& member) { m_savedTexts.emplace_back(&member, member); }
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
    std::vector<std::pair<int*, int>> m_savedNumbers;
    std::vector<std::pair<std::wstring*, std::wstring>> m_savedTexts;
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
