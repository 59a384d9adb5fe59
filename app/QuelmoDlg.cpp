#include "app/QuelmoDlg.h"

#include "app/QuelmoApp.h"
#include "res/resource.h"

#include <iterator>

#if defined(_WIN32) && !defined(_WIN64)
// The shell reads the whole record of the layout it was given; the 32-bit release has this size.
static_assert(sizeof(NOTIFYICONDATAW) == 956, "unexpected notify-icon record size");
#endif

namespace {

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        ::EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

CQuelmoDlg::CQuelmoDlg()
    : CDialogBase(IDD_QUELMO_DIALOG, nullptr),
      m_hIcon(::LoadIconW(theApp.m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_hSmallIcon(static_cast<HICON>(::LoadImageW(theApp.m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                                   ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                                   LR_DEFAULTCOLOR))),
      m_nid{}
{
    m_nid.cbSize = sizeof m_nid;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
}

CQuelmoDlg::~CQuelmoDlg()
{
    RemoveTrayIcon();
    // Before the members go: the controls still use the links' fonts.
    DestroyWindow();
}

BOOL CQuelmoDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();

    AddSystemMenuItem();
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon.get()));

    FillHotKeyList();
    LoadSettings();
    SetDelayRange();
    m_uTaskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    AddTrayIcon();
    RegisterConfiguredHotKey();
    return TRUE;  // the focus goes to the first tab stop, "保存"
}

void CQuelmoDlg::AddSystemMenuItem()
{
    HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (!systemMenu)
        return;
    wchar_t text[128] = {};
    if (::LoadStringW(theApp.m_hInstance, IDS_ABOUTBOX, text, static_cast<int>(std::size(text))) <= 0)
        return;
    ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, text);
}

bool CQuelmoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_SYSCOMMAND:
        return OnSysCommand(static_cast<UINT>(wParam), lParam);
    case WM_PAINT:
        OnPaint();
        return true;
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(OnQueryDragIcon());
        return true;
    case WM_HOTKEY:
        OnHotKey(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return false;  // then the default handling
    case WM_TRAY_NOTIFY:
        result = OnTrayNotify(wParam, lParam);
        return true;
    case WM_DESTROY:
        // A program that has ended holds no hot key.
        theApp.Services().UnregisterHotKey(m_hWnd, m_nHotKeyId);
        return false;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_TRAY_EXIT: OnTrayExit(); return true;
        case ID_TRAY_SETTINGS: OnTraySettings(); return true;
        case ID_TRAY_MONITOR_OFF: TurnOffMonitor(); return true;
        case IDOK: OnSave(); return true;
        case IDC_BUTTON_MINIMIZE: OnMinimize(); return true;
        default: break;
        }
        break;
    default:
        if (m_uTaskbarCreated != 0 && message == m_uTaskbarCreated) {
            // Explorer restarted with an empty notification area: put the icon back.
            AddTrayIcon();
            return true;
        }
        break;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

bool CQuelmoDlg::OnSysCommand(UINT id, LPARAM)
{
    switch (id & 0xFFF0) {
    case SC_CLOSE:
        // Closing only hides: the program lives on in the tray.
        ShowWindow(SW_HIDE);
        return true;
    case IDM_ABOUTBOX:
        ::DialogBoxParamW(theApp.m_hInstance, MAKEINTRESOURCEW(IDD_ABOUTBOX), m_hWnd, &AboutProc, 0);
        return true;
    default:
        return false;  // the default window procedure, which also switches the display off
    }
}

void CQuelmoDlg::OnPaint()
{
    if (::IsIconic(m_hWnd)) {
        DrawMinimizedIcon();
        return;
    }
    PAINTSTRUCT paint{};
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
    // The window stays visible only when the program may show it.
    ShowWindow(theApp.m_bShowWindow ? SW_SHOW : SW_HIDE);
}

void CQuelmoDlg::DrawMinimizedIcon()
{
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
}

HCURSOR CQuelmoDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CQuelmoDlg::OnMinimize()
{
    ShowWindow(SW_HIDE);
}
