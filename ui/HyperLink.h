#pragma once
// A static text that acts as a link: underlined, coloured by state, with its
// own cursor and a tooltip naming its target, opening the target when clicked.

#include "platform/AppContext.h"
#include "platform/ControlBase.h"
#include "platform/Handles.h"

#include <string>

class CHyperLink : public CControlBase {
public:
    explicit CHyperLink(const CAppContext& app);
    ~CHyperLink() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    bool OnReflectedCommand(UINT notificationCode) override;
    HBRUSH OnReflectedCtlColor(HDC dc, UINT message) override;

    // Opens a target through the shell, else through the browser registered for
    // ".htm"; above 32 on success, else the failure code (0 to 32).
    INT_PTR OpenTarget(const std::wstring& target) const;
    void ShowOpenError(int code) const;

    void OnLinkClicked();
    HBRUSH CtlColor(HDC dc, UINT ctlColor);
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message);
    void OnMouseMove(UINT flags, POINT point);
    // Someone else took the mouse: the pointer may be anywhere now.
    void OnCaptureChanged();

    COLORREF m_clrLink;
    COLORREF m_clrFollowed;
    COLORREF m_clrHover;
    BOOL m_bHover = FALSE;
    BOOL m_bFollowed = FALSE;
    BOOL m_bUnderlineFont = TRUE;
    BOOL m_bFitToText = TRUE;
    std::wstring m_strTarget;
    UniqueFont m_fontLink;
    // Both made when the pointer first comes over the link.
    UniqueIcon m_hOverCursor;  // our own copy, valid once its module is gone
    HWND m_tipCtrl = nullptr;  // owned by the dialog window; the destructor destroys it

private:
    const CAppContext& m_app;

protected:
    void PreSubclassWindow() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void EndHover();
    void SetUnderlinedFont();
    void FitWindowToText();
    void LoadOverCursor();
    void CreateToolTip();
    void RedrawNow();
};
