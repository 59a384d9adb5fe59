/*
 * Routes a control's window messages through a C++ object, by a comctl32 subclass whose reference
 * data is the object's address. SubclassProc offers messages to OnMessage and passes on what it
 * declines, while m_current keeps the message in hand for Default. The tie ends at WM_NCDESTROY or
 * in the destructor, whichever comes first.
 */
#include "platform/ControlBase.h"

#include "platform/WindowInfo.h"

#include <commctrl.h>

CControlBase::~CControlBase()
{
    Unsubclass();
}

BOOL CControlBase::SubclassDlgItem(int id, HWND dialog)
{
    HWND control = ::GetDlgItem(dialog, id);
    // One object serves one window at a time, so a second call while attached is refused.
    if (!control || m_hWnd)
        return FALSE;
    m_hWnd = control;
    PreSubclassWindow();
    if (!::SetWindowSubclass(control, &CControlBase::SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this))) {
        m_hWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CControlBase::Unsubclass()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::RemoveWindowSubclass(m_hWnd, &CControlBase::SubclassProc, 0);
    m_hWnd = nullptr;
}

std::wstring CControlBase::WindowText() const
{
    return WindowTextOf(m_hWnd);
}

BOOL CControlBase::PreTranslateMessage(MSG*)
{
    return FALSE;
}

bool CControlBase::OnReflectedCommand(UINT)
{
    return false;
}

HBRUSH CControlBase::OnReflectedCtlColor(HDC, UINT)
{
    return nullptr;
}

bool CControlBase::OnMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

LRESULT CControlBase::Default()
{
    return ::DefSubclassProc(m_current.hwnd, m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CALLBACK CControlBase::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR self)
{
    auto* control = reinterpret_cast<CControlBase*>(self);
    if (message == WM_NCDESTROY) {
        // Clears m_hWnd as well, so an object that outlives its window has nothing left to undo.
        control->Unsubclass();
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    const MSG outer = control->m_current;  // handlers may send messages to themselves
    control->m_current = MSG{window, message, wParam, lParam, 0, {}};
    LRESULT result = 0;
    const bool handled = control->OnMessage(message, wParam, lParam, result);
    // Put back so that a handler that sent itself a message can still call Default for its own.
    control->m_current = outer;
    return handled ? result : ::DefSubclassProc(window, message, wParam, lParam);
}
