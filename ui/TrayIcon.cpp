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

// Copies as much of the text as fits, always ending it.
template <std::size_t N>
void CopyBounded(wchar_t (&field)[N], const std::wstring& text)
{
    std::wcsncpy(field, text.c_str(), N - 1);
    field[N - 1] = L'\0';
}

}  // namespace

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
    // Mouse messages, and the shell's own notifications (balloons included),
    // which it sends from NIN_SELECT (WM_USER) on.
    if ((lParam >= WM_MOUSEFIRST && lParam <= WM_MOUSELAST) || (lParam >= NIN_SELECT && lParam <= NIN_POPUPCLOSE))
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
    // Explorer's broadcast would not reach an elevated program otherwise, and the
    // icon would be lost at Explorer's next restart.
    m_app.Services().AllowWindowMessage(window, m_taskbarCreated);
    m_nid.hWnd = window;
    m_nid.hIcon = icon;
    m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
    CopyBounded(m_nid.szTip, kTrayTip);
    m_retriesLeft = kRetries;
    return AddRecord();
}

bool CTrayIcon::AddRecord()
{
    ISystemServices& services = m_app.Services();
    // A shell that timed out may have added the icon all the same: then it takes a change.
    m_added = services.NotifyIcon(NIM_ADD, m_nid) != FALSE || services.NotifyIcon(NIM_MODIFY, m_nid) != FALSE;
    if (m_added) {
        services.StopTimer(m_nid.hWnd, kTimerId);
        ShowPendingBalloon();
        return true;
    }
    services.TraceFailure("Shell_NotifyIconW", ::GetLastError());
    if (m_retriesLeft > 0) {
        --m_retriesLeft;
        if (!services.StartTimer(m_nid.hWnd, kTimerId, kRetryIntervalMs))
            services.TraceFailure("SetTimer", ::GetLastError());
    }
    return false;
}

void CTrayIcon::OnRetryTimer()
{
    // One shot: nothing runs again unless this try fails too, so an idle program stays idle.
    if (!m_nid.hWnd)
        return;
    m_app.Services().StopTimer(m_nid.hWnd, kTimerId);
    if (!m_added)
        AddRecord();
}

void CTrayIcon::OnTaskbarCreated()
{
    if (!m_nid.hWnd)
        return;
    m_retriesLeft = kRetries;
    AddRecord();
}

void CTrayIcon::Remove()
{
    // The record still names the window and identifier, which is all the shell needs,
    // even once the window itself is gone.
    if (m_nid.hWnd) {
        m_app.Services().StopTimer(m_nid.hWnd, kTimerId);
        m_app.Services().NotifyIcon(NIM_DELETE, m_nid);
    }
    m_nid.hWnd = nullptr;
    m_added = false;
}

void CTrayIcon::Abandon()
{
    if (m_nid.hWnd)
        m_app.Services().StopTimer(m_nid.hWnd, kTimerId);
    m_nid.hWnd = nullptr;
    m_added = false;
}

void CTrayIcon::ShowBalloon(const std::wstring& title, const std::wstring& text)
{
    m_balloonTitle = title;
    m_balloonText = text;
    m_balloonPending = true;
    if (m_added)
        ShowPendingBalloon();
}

void CTrayIcon::ShowPendingBalloon()
{
    if (!m_balloonPending)
        return;
    m_balloonPending = false;
    // A copy: the record the icon is added with carries no balloon.
    NOTIFYICONDATAW balloon = m_nid;
    balloon.uFlags = NIF_INFO;
    CopyBounded(balloon.szInfoTitle, m_balloonTitle);
    CopyBounded(balloon.szInfo, m_balloonText);
    balloon.dwInfoFlags = NIIF_WARNING;
    if (!m_app.Services().NotifyIcon(NIM_MODIFY, balloon))
        m_app.Services().TraceFailure("Shell_NotifyIconW", ::GetLastError());
}

void CTrayIcon::ShowMenu(const std::wstring& monitorOffLabel) const
{
    HWND window = m_nid.hWnd;
    ISystemServices& services = m_app.Services();
    const POINT cursor = services.CursorPos();

    // Loaded afresh each time, so the first item says what is stored right now.
    const UniqueMenu menu(::LoadMenuW(m_app.Instance(), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    HMENU popup = menu ? ::GetSubMenu(menu.get(), 0) : nullptr;
    if (!popup)
        return;
    ::ModifyMenuW(popup, 0, MF_BYPOSITION | MF_STRING, ID_TRAY_MONITOR_OFF, monitorOffLabel.c_str());

    // Without the foreground the menu would not close on a click elsewhere, and
    // without the message after it the next right click would find it stuck.
    services.SetForeground(window);
    services.TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, window);
    ::PostMessageW(window, WM_NULL, 0, 0);
}
