#pragma once
// A dialog from a template, run modally by a loop of our own so that the
// controls we took over see their queued messages first.

#include "platform/AppContext.h"

#include <windows.h>

#include <vector>

class CControlBase;
class CDataExchange;

class CDialogBase {
public:
    CDialogBase(const CAppContext& app, UINT templateId, HWND parent);
    // A window still open here is destroyed without reaching the derived parts,
    // which are gone by now: each part releases what it holds in its own destructor.
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // Create, run until EndDialog, destroy; the value given to EndDialog, or -1
    // when the window could not be created.
    INT_PTR DoModal();
    // The three stages of DoModal, apart so that tests can step between them.
    BOOL Create();
    INT_PTR RunModalLoop();
    void DestroyWindow();

    void EndDialog(INT_PTR result);
    bool IsModalLoopEnded() const { return m_ended; }

    // FALSE: controls from members. TRUE: members from controls, validated;
    // on failure the members keep their values and FALSE comes back.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    const CAppContext& App() const { return m_app; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    BOOL ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command); }

    // Takes over one of the dialog's controls, once.
    BOOL AttachControl(CControlBase& control, int id);

protected:
    // Runs the first data exchange; TRUE lets the system place the focus.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // The window's message map: true when handled, with the result set.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    virtual void OnOK();
    virtual void OnCancel();

    HWND m_hWnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    CControlBase* AttachedControl(HWND window) const;
    bool PreTranslateMessage(MSG& message);

    const CAppContext& m_app;
    UINT m_templateId;
    HWND m_parent;
    std::vector<CControlBase*> m_controls;
    bool m_ended = false;
    INT_PTR m_result = -1;
};
