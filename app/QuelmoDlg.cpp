#include "app/QuelmoDlg.h"

#include "app/QuelmoApp.h"
#include "res/resource.h"
#include "ui/TrayBalloonText.h"
#include "ui/TrayMenuText.h"

#include <iterator>

namespace {

// The parts share the window's timers: no two may have one identifier.
constexpr bool Distinct(UINT_PTR trayId, const UINT_PTR* ids, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (ids[i] == trayId)
            return false;
        for (std::size_t j = i + 1; j < count; ++j)
            if (ids[i] == ids[j])
                return false;
    }
    return true;
}
static_assert(Distinct(CTrayIcon::kTimerId, CDarkEpisode::kTimerIds, std::size(CDarkEpisode::kTimerIds)),
              "two parts share a timer identifier");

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
    : CDialogBase(theApp, IDD_QUELMO_DIALOG, nullptr),
      m_hIcon(::LoadIconW(theApp.Instance(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_smallIcon(static_cast<HICON>(::LoadImageW(theApp.Instance(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                                  ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                                  LR_DEFAULTCOLOR))),
      m_settings(theApp.Profile()),
      m_form(theApp),
      m_save(theApp, m_settings, m_form),
      m_trayIcon(theApp),
      m_hotKey(theApp),
      m_episode(theApp, theApp.Profile(), *this)
{
    // Without them the window and the tray show the system's blank icon.
    if (!m_hIcon || !m_smallIcon)
        theApp.Services().TraceFailure("LoadImageW", ::GetLastError());
}

CQuelmoDlg::~CQuelmoDlg()
{
    // While every part is still here: they are released on WM_DESTROY, and the
    // controls still use the links' fonts.
    DestroyWindow();
}

BOOL CQuelmoDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();

    AddSystemMenuItem();
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.get()));

    // A run that was killed may have left the display timeouts at a second.
    m_episode.PutBackLeftOver(m_hWnd);
    m_form.FillHotKeyList();
    LoadSettings();
    m_form.SetDelayRange(m_hWnd);
    m_trayIcon.Add(m_hWnd, m_smallIcon.get());
    RegisterConfiguredHotKey();
    m_episode.Attach(m_hWnd);
    // The focus goes to the first tab stop, "保存"; but not in a hidden start,
    // where setting it would activate the window and take the focus from the
    // program the user is typing into. It goes there when the tray shows the window.
    return theApp.m_bShowWindow;
}

void CQuelmoDlg::AddSystemMenuItem()
{
    HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (!systemMenu)
        return;
    wchar_t text[128] = {};
    if (::LoadStringW(App().Instance(), IDS_ABOUTBOX, text, static_cast<int>(std::size(text))) <= 0)
        return;
    ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, text);
}

bool CQuelmoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_SYSCOMMAND:
        return OnSysCommand(static_cast<UINT>(wParam), lParam);
    case WM_WINDOWPOSCHANGING:
        // Started hidden: the dialog shows itself as it is made, which would flash
        // the window, give it a taskbar button and the focus until its first paint
        // hides it again. Until the tray shows it, it is neither shown nor activated.
        if (!theApp.m_bShowWindow) {
            auto& position = *reinterpret_cast<WINDOWPOS*>(lParam);
            position.flags = (position.flags & ~SWP_SHOWWINDOW) | SWP_NOACTIVATE;
        }
        break;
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
        // The same number as DM_SETDEFID: only the icon's callbacks are ours.
        if (DecodeTrayNotify(lParam) == TrayEvent::NotFromTray)
            break;
        result = OnTrayNotify(wParam, lParam);
        return true;
    case WM_TIMER:
        // Each part knows its own timers.
        if (m_trayIcon.OnTimer(wParam) || m_episode.OnTimer(wParam))
            return true;
        break;
    case WM_INPUT:
        m_episode.OnInput(lParam);
        break;  // the default handling cleans up after it
    case CCovers::kReportMessage:
        m_episode.OnCoverReport(wParam);
        return true;
    case WM_QUERYENDSESSION:
        // Nothing to save: the session may end.
        result = TRUE;
        return true;
    case WM_ENDSESSION:
        OnEndSession(wParam != FALSE);
        return true;
    case WM_DESTROY:
        ReleaseAll();
        return false;
    case WM_POWERBROADCAST:
        m_episode.OnPowerBroadcast(wParam, lParam);
        break;
    case WM_WTSSESSION_CHANGE:
        m_episode.OnSessionChange(wParam);
        return true;
    case WM_DISPLAYCHANGE:
        m_episode.OnDisplayChange();
        break;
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
        if (m_trayIcon.IsTaskbarCreated(message)) {
            m_trayIcon.OnTaskbarCreated();
            return true;
        }
        break;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

void CQuelmoDlg::DoDataExchange(CDataExchange* pDX)
{
    m_form.DoDataExchange(pDX);
}

void CQuelmoDlg::LoadSettings()
{
    m_form.m_bLock = m_settings.Lock();
    m_save.ShowRunAsWindowsWillDo(m_hWnd, false);
    m_form.m_strHot = m_settings.Hot();
    // Shown as stored, even outside 0..100: the form's validation asks for a valid one on Save.
    m_form.m_nSpin = m_settings.Spin();
    UpdateData(FALSE);
}

bool CQuelmoDlg::SaveSettings()
{
    return m_save.Save(m_hWnd);
}

void CQuelmoDlg::RegisterConfiguredHotKey()
{
    // The stored name, not the form's: an unsaved choice in the list does not count.
    const std::wstring stored = m_settings.Hot();
    // Held by another program: nothing would happen at the key, so say so where
    // the program lives.
    if (!m_hotKey.Register(m_hWnd, stored))
        m_trayIcon.ShowBalloon(kBalloonTitle, HotKeyTakenBalloonText(stored));
}

void CQuelmoDlg::TurnOffMonitor()
{
    // From the menu: the keys are not ours to wait for.
    m_episode.Command(0);
}

void CQuelmoDlg::OnHotKey(UINT, UINT, UINT virtualKey)
{
    // Whatever combination it was: only ours is registered for this window. Its
    // key is the one to wait for along with ALT.
    m_episode.Command(virtualKey);
}

LRESULT CQuelmoDlg::OnTrayNotify(WPARAM, LPARAM lParam)
{
    switch (DecodeTrayNotify(lParam)) {
    case TrayEvent::LeftButtonDown:
        // Decided by what the user sees, not by the flag.
        if (::IsWindowVisible(m_hWnd)) {
            ShowWindow(SW_HIDE);
        } else {
            ShowFromTray();
            App().Services().ActivateWindow(m_hWnd);
        }
        return 1;
    case TrayEvent::RightButtonUp:
        ShowTrayMenu();
        return 1;
    default:
        return 0;
    }
}

void CQuelmoDlg::ShowTrayMenu()
{
    m_trayIcon.ShowMenu(MonitorOffMenuText(m_settings.Hot()));
}

void CQuelmoDlg::OnTraySettings()
{
    ShowFromTray();
}

void CQuelmoDlg::ShowFromTray()
{
    // The box says what Windows will do now: Startup apps may have switched the
    // entry off or on again while the window was hidden.
    if (!::IsWindowVisible(m_hWnd))
        m_save.ShowRunAsWindowsWillDo(m_hWnd, true);
    // The flag first, or the next paint would hide the window again.
    theApp.m_bShowWindow = TRUE;
    ShowWindow(SW_SHOWNORMAL);
}

void CQuelmoDlg::OnTrayExit()
{
    // Posted, so the menu has returned before the window closes.
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CQuelmoDlg::OnEndSession(bool ending)
{
    if (!ending)
        return;
    // Windows may end the process once this returns: clean up now, as the exit
    // does, but wait on no other process while the session goes down. The
    // icon, the session notifications and the display reports go with it.
    m_trayIcon.Abandon();
    m_episode.OnSessionEnd();
    m_trayIcon.Remove();
    m_hotKey.Release();
    EndDialog(IDCANCEL);
}

void CQuelmoDlg::ReleaseAll()
{
    // A program that has ended shows no icon and holds no hot key.
    m_episode.Release();
    m_trayIcon.Remove();
    m_hotKey.Release();
}

DarkSettings CQuelmoDlg::Settings()
{
    DarkSettings settings;
    settings.blank = m_settings.Number<kBlankSetting>();
    settings.awake = m_settings.On<kAwakeSetting>();
    settings.stayOff = m_settings.On<kStayOffSetting>();
    settings.lock = m_settings.Lock() != FALSE;
    settings.offAtLock = m_settings.On<kOffAtLockSetting>();
    return settings;
}

void CQuelmoDlg::LockFailed()
{
    // The display is dark over an unlocked session: the user must not walk away
    // believing otherwise.
    m_trayIcon.ShowBalloon(kBalloonTitle, kLockFailedBalloonText);
}

void CQuelmoDlg::OnSave()
{
    const int delayInEffect = m_form.m_nSpin;
    // A rejected delay has been reported; nothing is stored and the form stays.
    if (!UpdateData(TRUE))
        return;
    if (!SaveSettings()) {
        // Reported: the old hot key, start-up entry and delay stay in effect, and
        // the window stays open with the user's choices for another try.
        m_form.m_nSpin = delayInEffect;
        return;
    }
    RegisterConfiguredHotKey();
    ShowWindow(SW_HIDE);
}

bool CQuelmoDlg::OnSysCommand(UINT id, LPARAM)
{
    switch (id & 0xFFF0) {
    case SC_CLOSE:
        // Closing only hides: the program lives on in the tray.
        ShowWindow(SW_HIDE);
        return true;
    case IDM_ABOUTBOX:
        ::DialogBoxParamW(App().Instance(), MAKEINTRESOURCEW(IDD_ABOUTBOX), m_hWnd, &AboutProc, 0);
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
