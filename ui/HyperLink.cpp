#include "ui/HyperLink.h"

#include "ui/BrowserCommand.h"
#include "ui/LinkGeometry.h"
#include "ui/LinkTarget.h"
#include "ui/OpenErrorText.h"

#include <commctrl.h>

#include <cwchar>
#include <optional>

// The fit's own names for the style bits must be the system's.
static_assert(kStaticCenter == SS_CENTER && kStaticRight == SS_RIGHT && kStaticCenterImage == SS_CENTERIMAGE,
              "the link's style bits differ from the static control's");

namespace {

// The hand cursor among the old help program's resources.
constexpr WORD kHelpHandCursorId = 106;

// The default value of a key under HKEY_CLASSES_ROOT, expanded when it is a
// REG_EXPAND_SZ, when it fits the value buffer whole.
std::optional<std::wstring> ReadClassesRootDefault(const std::wstring& path)
{
    // One character more than the value may fill: the text always ends in a zero,
    // even one stored without it.
    wchar_t value[kRegistryValueChars + 1] = {};
    DWORD size = kRegistryValueChars * sizeof(wchar_t);
    if (::RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;  // missing, no text, or too long for the buffer: never used half-filled
    return std::wstring(value);
}

}  // namespace

CHyperLink::CHyperLink(const CAppContext& app)
    : m_clrLink(RGB(238, 0, 0)), m_clrFollowed(RGB(85, 26, 139)), m_clrHover(::GetSysColor(COLOR_HIGHLIGHT)),
      m_app(app)
{
}

CHyperLink::~CHyperLink()
{
    if (m_tipCtrl && ::IsWindow(m_tipCtrl))
        ::DestroyWindow(m_tipCtrl);
}

void CHyperLink::PreSubclassWindow()
{
    // Static texts ignore the mouse unless they notify.
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | SS_NOTIFY);

    const std::wstring text = WindowText();
    if (m_strTarget.empty())
        m_strTarget = LinkTargetFromText(text);
    if (text.empty())
        ::SetWindowTextW(m_hWnd, m_strTarget.c_str());

    SetUnderlinedFont();
    FitWindowToText();
    // The cursor and the tooltip wait for the pointer: made here they would cost
    // every start, hidden in the tray, a good part of its time.
}

void CHyperLink::SetUnderlinedFont()
{
    auto font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    if (!font)
        font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW description{};
    if (!::GetObjectW(font, sizeof description, &description))
        return;
    description.lfUnderline = m_bUnderlineFont ? TRUE : FALSE;
    m_fontLink.reset(::CreateFontIndirectW(&description));
    if (m_fontLink)
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_fontLink.get()), TRUE);
}

void CHyperLink::FitWindowToText()
{
    if (!::IsWindow(m_hWnd) || !m_bFitToText)
        return;
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    if (HWND parent = ::GetParent(m_hWnd))
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&window), 2);

    const std::wstring text = WindowText();
    SIZE extent{};
    {
        // The text is measured in the font it is drawn in: ours, else the control's own.
        const auto font =
            m_fontLink ? m_fontLink.get() : reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
        const WindowDC dc(m_hWnd, font);
        // No measure, so the control keeps the size it has.
        if (!dc.get() || !::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent))
            return;
    }

    const auto style = static_cast<unsigned long>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    const LinkRect fitted = FitRectToText({window.left, window.top, window.right, window.bottom},
                                          extent.cx, extent.cy, style);
    ::SetWindowPos(m_hWnd, nullptr, fitted.left, fitted.top, fitted.right - fitted.left,
                   fitted.bottom - fitted.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHyperLink::LoadOverCursor()
{
    if (m_hOverCursor)
        return;
    wchar_t path[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryW(path, MAX_PATH);
    constexpr wchar_t kHelpProgram[] = L"\\winhlp32.exe";
    if (length > 0 && length + std::size(kHelpProgram) <= MAX_PATH) {
        std::wmemcpy(path + length, kHelpProgram, std::size(kHelpProgram));
        // Only its resources are wanted: as a data file none of its code runs here.
        const UniqueModule module(::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        if (module)
            if (HCURSOR cursor = ::LoadCursorW(module.get(), MAKEINTRESOURCEW(kHelpHandCursorId)))
                m_hOverCursor.reset(::CopyIcon(cursor));
    }
    // Current Windows ships no such cursor; the system's hand is what users expect on a link.
    if (!m_hOverCursor)
        if (HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND))
            m_hOverCursor.reset(::CopyIcon(hand));
}

void CHyperLink::CreateToolTip()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_tipCtrl = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, m_hWnd, nullptr, m_app.Instance(), nullptr);
    if (!m_tipCtrl)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hWnd;
    tool.uId = 1;
    tool.rect = client;
    tool.hinst = m_app.Instance();
    tool.lpszText = m_strTarget.data();
    ::SendMessageW(m_tipCtrl, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

BOOL CHyperLink::PreTranslateMessage(MSG* pMsg)
{
    if (m_tipCtrl)
        ::SendMessageW(m_tipCtrl, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
    return CControlBase::PreTranslateMessage(pMsg);
}

bool CHyperLink::OnReflectedCommand(UINT notificationCode)
{
    if (notificationCode != STN_CLICKED)
        return false;
    OnLinkClicked();
    return true;
}

HBRUSH CHyperLink::OnReflectedCtlColor(HDC dc, UINT message)
{
    return message == WM_CTLCOLORSTATIC ? CtlColor(dc, message) : nullptr;
}

bool CHyperLink::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_SETCURSOR:
        result = OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
        return true;
    case WM_MOUSEMOVE:
        result = Default();
        OnMouseMove(static_cast<UINT>(wParam), POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return true;
    case WM_CAPTURECHANGED:
        OnCaptureChanged();
        return false;
    default:
        return false;
    }
}

void CHyperLink::OnLinkClicked()
{
    // A handle-sized result: a success far above 32 must not wrap into an error code.
    const INT_PTR result = OpenTarget(m_strTarget);
    m_bFollowed = result > 32 ? TRUE : FALSE;
    if (m_bFollowed) {
        if (::IsWindow(m_hWnd))
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
    } else {
        m_app.Services().Beep(MB_ICONEXCLAMATION);
        ShowOpenError(static_cast<int>(result));
    }
}

HBRUSH CHyperLink::CtlColor(HDC dc, UINT)
{
    ::SetTextColor(dc, m_bHover ? m_clrHover : m_bFollowed ? m_clrFollowed : m_clrLink);
    ::SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

BOOL CHyperLink::OnSetCursor(HWND, UINT, UINT)
{
    LoadOverCursor();
    if (!m_hOverCursor)
        return FALSE;
    ::SetCursor(m_hOverCursor.get());
    return TRUE;
}

void CHyperLink::OnMouseMove(UINT, POINT point)
{
    if (!m_tipCtrl)
        CreateToolTip();
    if (m_bHover) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        if (::PtInRect(&client, point))
            return;
        EndHover();
        ::ReleaseCapture();
    } else {
        m_bHover = TRUE;
        RedrawNow();
        // Held so that the move that leaves the control reaches it too.
        ::SetCapture(m_hWnd);
    }
}

void CHyperLink::OnCaptureChanged()
{
    // Without the capture no move tells us when the pointer leaves, so the hover ends now.
    if (m_bHover)
        EndHover();
}

void CHyperLink::EndHover()
{
    m_bHover = FALSE;
    RedrawNow();
}

void CHyperLink::RedrawNow()
{
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

INT_PTR CHyperLink::OpenTarget(const std::wstring& target) const
{
    ISystemServices& services = m_app.Services();
    const INT_PTR shellResult = services.ShellOpen(target);
    if (shellResult > 32)
        return shellResult;

    // The shell could not: hand the target to the browser that opens ".htm" files.
    const auto htmClass = ReadClassesRootDefault(L".htm");
    const auto commandKey = htmClass ? BrowserCommandKeyPath(*htmClass) : std::nullopt;
    const auto browserCommand = commandKey ? ReadClassesRootDefault(*commandKey) : std::nullopt;
    const auto start = browserCommand ? BuildBrowserStart(*browserCommand, target) : std::nullopt;
    if (!start)
        return shellResult;
    return services.StartProcess(start->Program(), start->commandLine);
}

void CHyperLink::ShowOpenError(int code) const
{
    m_app.ShowMessage(::GetParent(m_hWnd), OpenErrorMessage(code), MB_ICONEXCLAMATION);
}
