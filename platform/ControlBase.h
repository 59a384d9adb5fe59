#pragma once
// A control of a dialog taken over (subclassed) by an object of ours. The
// dialog hands the control's own notifications and colour requests back to it.

#include <windows.h>

#include <string>

class CControlBase {
public:
    CControlBase() = default;
    virtual ~CControlBase();
    CControlBase(const CControlBase&) = delete;
    CControlBase& operator=(const CControlBase&) = delete;

    // Takes over the dialog's control; FALSE when there is no such control.
    BOOL SubclassDlgItem(int id, HWND dialog);
    HWND GetSafeHwnd() const { return m_hWnd; }
    std::wstring WindowText() const;

    // A queued message on its way to this control, before it is dispatched.
    virtual BOOL PreTranslateMessage(MSG* message);
    // WM_COMMAND notifications the control sent to its dialog; true when handled here.
    virtual bool OnReflectedCommand(UINT notificationCode);
    // WM_CTLCOLOR* for this control; a brush when handled here, else nullptr.
    virtual HBRUSH OnReflectedCtlColor(HDC dc, UINT message);

protected:
    // Runs once the window is known and before its messages come here.
    virtual void PreSubclassWindow() {}
    // The control's own messages; true when handled, with the result set.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The control's original handling of the message being handled now.
    LRESULT Default();

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
    void Unsubclass();

    MSG m_current{};
};

// A drop-down list taken over only to be addressed; it keeps its own behaviour.
class CComboBox : public CControlBase {
};
