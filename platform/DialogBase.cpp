/*
 * Runs a modeless dialog window as a modal one. Create passes the object as the creation
 * parameter, and DialogProc stores it in DWLP_USER at WM_INITDIALOG, so that later messages find
 * it. RunModalLoop offers queued messages to the attached controls, then to IsDialogMessageW, and
 * dispatches the rest, until EndDialog sets m_ended. Commands and colour requests go back to an
 * attached control before OnMessage sees them. m_controls holds plain pointers and owns none of
 * the controls.
 */
#include "platform/DialogBase.h"

#include "platform/ControlBase.h"
#include "platform/DataExchange.h"

#include <algorithm>

CDialogBase::CDialogBase(const CAppContext& app, UINT templateId, HWND parent)
    : m_app(app), m_templateId(templateId), m_parent(parent)
{
}

CDialogBase::~CDialogBase()
{
    // With DWLP_USER cleared first, DialogProc finds no object for the messages that DestroyWindow
    // sends, and so calls no virtual method on a half-destroyed one.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
    }
}

INT_PTR CDialogBase::DoModal()
{
    if (!Create())
        return -1;
    const INT_PTR result = RunModalLoop();
    DestroyWindow();
    return result;
}

BOOL CDialogBase::Create()
{
    // Reset before the window exists: OnInitDialog runs inside CreateDialogParamW, and an
    // EndDialog called there must still count. The loop then ends before its first message.
    m_ended = false;
    m_result = -1;
    HWND window = ::CreateDialogParamW(m_app.Instance(), MAKEINTRESOURCEW(m_templateId), m_parent,
                                       &CDialogBase::DialogProc, reinterpret_cast<LPARAM>(this));
    return window != nullptr;
}

INT_PTR CDialogBase::RunModalLoop()
{
    if (m_parent)
        ::EnableWindow(m_parent, FALSE);
    MSG message{};
    while (!m_ended) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT belongs to an outer loop: end ours and pass it on.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1)
            break;
        // Comes before IsDialogMessageW, which would otherwise take keys such as Tab, Enter and
        // Escape for itself.
        if (PreTranslateMessage(message))
            continue;
        if (m_hWnd && ::IsDialogMessageW(m_hWnd, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // The owner is enabled while the dialog still exists. If the dialog went first, Windows could
    // find no enabled owner to activate and might bring another program forward.
    if (m_parent)
        ::EnableWindow(m_parent, TRUE);
    return m_result;
}

void CDialogBase::DestroyWindow()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    // A control left in the list would make AttachControl report success after the next Create
    // without subclassing the new window.
    m_controls.clear();
}

void CDialogBase::EndDialog(INT_PTR result)
{
    // Only records the result and marks the end; the window stays until DestroyWindow.
    m_result = result;
    m_ended = true;
    // Wake the loop in case nothing else is queued.
    ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

BOOL CDialogBase::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(*this, saveAndValidate != FALSE);
    DoDataExchange(&exchange);
    return exchange.Finish() ? TRUE : FALSE;
}

BOOL CDialogBase::AttachControl(CControlBase& control, int id)
{
    // Each UpdateData may run DDX_Control again, so a control already taken over counts as
    // success.
    if (std::find(m_controls.begin(), m_controls.end(), &control) != m_controls.end())
        return TRUE;
    if (!control.SubclassDlgItem(id, m_hWnd))
        return FALSE;
    m_controls.push_back(&control);
    return TRUE;
}

BOOL CDialogBase::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialogBase::DoDataExchange(CDataExchange*)
{
}

void CDialogBase::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialogBase::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool CDialogBase::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT&)
{
    if (message != WM_COMMAND)
        return false;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

CControlBase* CDialogBase::AttachedControl(HWND window) const
{
    // Menu and accelerator commands carry a null lParam, which would otherwise match an attached
    // control whose window is gone.
    if (!window)
        return nullptr;
    const auto found = std::find_if(m_controls.begin(), m_controls.end(),
                                    [window](const CControlBase* control) { return control->GetSafeHwnd() == window; });
    return found == m_controls.end() ? nullptr : *found;
}

bool CDialogBase::PreTranslateMessage(MSG& message)
{
    CControlBase* control = AttachedControl(message.hwnd);
    return control && control->PreTranslateMessage(&message);
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialogBase*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->m_hWnd = window;
        return dialog->OnInitDialog();
    }
    // Null for messages that come before WM_INITDIALOG, such as WM_SETFONT, and once the pointer
    // has been cleared.
    auto* dialog = reinterpret_cast<CDialogBase*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (!dialog)
        return FALSE;
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, DWLP_USER, 0);
        // The handle dies with this message, so later tests of m_hWnd must see null.
        dialog->m_hWnd = nullptr;
        return FALSE;
    }
    return dialog->HandleMessage(message, wParam, lParam);
}

INT_PTR CDialogBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A control's own notifications and colours go back to the control first.
    if (message == WM_COMMAND) {
        if (CControlBase* control = AttachedControl(reinterpret_cast<HWND>(lParam)))
            if (control->OnReflectedCommand(HIWORD(wParam)))
                return TRUE;
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        if (CControlBase* control = AttachedControl(reinterpret_cast<HWND>(lParam)))
            if (HBRUSH brush = control->OnReflectedCtlColor(reinterpret_cast<HDC>(wParam), message))
                return reinterpret_cast<INT_PTR>(brush);
    }

    LRESULT result = 0;
    if (!OnMessage(message, wParam, lParam, result))
        return FALSE;  // the default dialog handling
    switch (message) {
    // These few answer through the dialog procedure's own return value.
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
    case WM_QUERYDRAGICON: case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM:
        return static_cast<INT_PTR>(result);
    // For other messages TRUE only says "handled"; the sender gets the value stored in
    // DWLP_MSGRESULT.
    default:
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
}
