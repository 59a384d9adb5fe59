#include "ui/TrayIcon.h"

#include "platform/Handles.h"
#include "res/resource.h"

#include <cwchar>
#include <iterator>

#if defined(_WIN32) && !defined(_WIN64)
// The shell reads the whole record of the layout it was given; the 32-bit release has this size.
static_assert(sizeof(NOTIFYICONDATAW) == 956, "unexpected notify-icon record size");
#endif

namespace {
constexpr wchar_t kTrayTip[] = L"Tovrin网站推出的一箭关闭显示器";
}

TrayEvent DecodeTrayNotify(LPARAM lParam)
{
    switch (lParam) {
    case WM_LBUTTONDOWN:
        return TrayEvent::LeftButtonDown;
    case WM_RBUTTONUP:
        return TrayEvent::RightButtonUp;
    default:
        break;
    }
    // Mouse messages, and the shell's own notifications (NIN_SELECT and after,
    // balloons included), which it sends from WM_USER on.
    if ((lParam >= WM_MOUSEFIRST && lParam <= WM_MOUSELAST) || (lParam >= WM_USER && lParam <= WM_USER + 7))
        return TrayEvent::Other;
    return TrayEvent::NotFromTray;
}

CTrayIcon::CTrayIcon(const CAppContext& app)
    : m_app(app)
{
    m_nid.cbSize = sizeof m_nid;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
}

CTrayIcon::~CTrayIcon()
{
    Remove();
}

bool CTrayIcon::Add(HWND window, HICON icon)
{
    m_taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    m_nid.hWnd = window;
    m_nid.hIcon = icon;
    m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
    std::wcsncpy(m_nid.szTip, kTrayTip, std::size(m_nid.szTip) - 1);
    m_nid.szTip[std::size(m_nid.szTip) - 1] = L'\0';
    return AddRecord();
}

bool CTrayIcon::AddRecord()
{
    m_added = m_app.Services().NotifyIcon(NIM_ADD, m_nid) != FALSE;
    return m_added;
}

void CTrayIcon::OnTaskbarCreated()
{
    if (m_nid.hWnd)
        AddRecord();
}

void CTrayIcon::Remove()
{
    // The record still names the window and identifier, which is all the shell needs,
    // even once the window itself is gone.
    if (m_nid.hWnd)
        m_app.Services().NotifyIcon(NIM_DELETE, m_nid);
    m_nid.hWnd = nullptr;
    m_added = false;
}

void CTrayIcon::ShowMenu(const std::wstring& monitorOffLabel) const
{
    HWND window = m_nid.hWnd;
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);

    // Loaded afresh each time, so the first item says what is stored right now.
    const UniqueMenu menu(::LoadMenuW(m_app.Instance(), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    HMENU popup = menu ? ::GetSubMenu(menu.get(), 0) : nullptr;
    if (!popup)
        return;
    ::ModifyMenuW(popup, 0, MF_BYPOSITION | MF_STRING, ID_TRAY_MONITOR_OFF, monitorOffLabel.c_str());

    // Without the foreground the menu would not close on a click elsewhere, and
    // without the message after it the next right click would find it stuck.
    ::SetForegroundWindow(window);
    m_app.Services().TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, window);
    ::PostMessageW(window, WM_NULL, 0, 0);
}
