#include "app/QuelmoApp.h"
#include "app/QuelmoDlg.h"
#include "platform/Handles.h"
#include "res/resource.h"
#include "ui/TrayMenuText.h"

#include <cwchar>
#include <iterator>

namespace {
constexpr wchar_t kTrayTip[] = L"Tovrin网站推出的一箭关闭显示器";
}

void CQuelmoDlg::AddTrayIcon()
{
    m_nid.hIcon = m_hSmallIcon.get();
    m_nid.hWnd = m_hWnd;
    m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
    std::wcsncpy(m_nid.szTip, kTrayTip, std::size(m_nid.szTip) - 1);
    m_nid.szTip[std::size(m_nid.szTip) - 1] = L'\0';
    theApp.Services().NotifyIcon(NIM_ADD, m_nid);
}

void CQuelmoDlg::RemoveTrayIcon()
{
    // The record still names the window and identifier, which is all the shell needs,
    // even once the window itself is gone.
    if (m_nid.hWnd)
        theApp.Services().NotifyIcon(NIM_DELETE, m_nid);
}

LRESULT CQuelmoDlg::OnTrayNotify(WPARAM, LPARAM lParam)
{
    switch (lParam) {
    case WM_LBUTTONDOWN:
        // Decided by what the user sees, not by the flag.
        if (::IsWindowVisible(m_hWnd)) {
            ShowWindow(SW_HIDE);
        } else {
            // The flag first, or the next paint would hide the window again.
            theApp.m_bShowWindow = TRUE;
            ShowWindow(SW_SHOWNORMAL);
            ::SetActiveWindow(m_hWnd);
            ::SetForegroundWindow(m_hWnd);
            ::SetFocus(m_hWnd);
        }
        return 1;
    case WM_RBUTTONUP:
        ShowTrayMenu();
        return 1;
    default:
        return 0;
    }
}

void CQuelmoDlg::ShowTrayMenu()
{
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);

    // Loaded afresh each time, so the first item names the hot key stored right now.
    const UniqueMenu menu(::LoadMenuW(theApp.m_hInstance, MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    HMENU popup = menu ? ::GetSubMenu(menu.get(), 0) : nullptr;
    if (!popup)
        return;
    const std::wstring label = MonitorOffMenuText(theApp.GetProfileString(L"Property", L"Hot", L""));
    ::ModifyMenuW(popup, 0, MF_BYPOSITION | MF_STRING, ID_TRAY_MONITOR_OFF, label.c_str());

    // Without the foreground the menu would not close on a click elsewhere, and
    // without the message after it the next right click would find it stuck.
    ::SetForegroundWindow(m_hWnd);
    theApp.Services().TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, m_hWnd);
    ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

void CQuelmoDlg::OnTraySettings()
{
    theApp.m_bShowWindow = TRUE;
    ShowWindow(SW_SHOWNORMAL);
}

void CQuelmoDlg::OnTrayExit()
{
    // Posted, so the menu has returned before the window closes.
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}
