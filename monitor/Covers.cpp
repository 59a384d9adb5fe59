#include "monitor/Covers.h"

#include "monitor/StayOff.h"

namespace {
constexpr wchar_t kCoverClass[] = L"QuelmoCover";
// What powercfg /requests shows as the reason.
constexpr wchar_t kReason[] = L"Quelmo:黑屏时保持显示器开启";
}  // namespace

CCovers::CCovers(const CAppContext& app) : m_app(app)
{
}

LRESULT CALLBACK CCovers::CoverProc(HWND cover, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* covers = reinterpret_cast<CCovers*>(::GetWindowLongPtrW(cover, GWLP_USERDATA));
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SETCURSOR:
        // Over every monitor the cursor would be a stray arrow on black; over some,
        // it must find the covers to click them.
        if (covers && !covers->m_othersOnly) {
            ::SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        // This window goes too: nothing of it is touched after.
        if (covers)
            covers->Lift();
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(cover, message, wParam, lParam);
}

BOOL CALLBACK CCovers::RaiseCovers(HWND window, LPARAM)
{
    if (::GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&CoverProc))
        return TRUE;
    if (auto* covers = reinterpret_cast<CCovers*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
        covers->Raise();
    return FALSE;
}

void CALLBACK CCovers::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD)
{
    // Another window in front or newly shown may have taken the topmost place.
    // The hook holds no pointer to the part: its windows, on this thread, do.
    if (event == EVENT_SYSTEM_FOREGROUND || (object == OBJID_WINDOW && child == CHILDID_SELF))
        ::EnumThreadWindows(::GetCurrentThreadId(), &RaiseCovers, 0);
}

void CCovers::Raise()
{
    for (const UniqueWindow& cover : m_covers)
        if (cover)
            m_app.Services().PutOnTop(cover.get());
}

void CCovers::Remove()
{
    for (UniqueWindow& cover : m_covers)
        cover.reset();
    m_up = false;
}

bool CCovers::Lay()
{
    ISystemServices& services = m_app.Services();
    Remove();
    const POINT pointer = services.CursorPos();
    m_rule.Anchor(pointer.x, pointer.y, services.SystemDpi());
    RECT monitors[kMaxCovers];
    const UINT count = services.MonitorRects(monitors, kMaxCovers);
    for (UINT i = 0; i < count; ++i) {
        const RECT& monitor = monitors[i];
        if (m_othersOnly && ::PtInRect(&monitor, pointer))
            continue;
        m_covers[i].reset(services.CreateCoverWindow(kCoverClass, m_app.Instance(), monitor));
        const HWND cover = m_covers[i].get();
        if (!cover) {
            services.TraceFailure("CreateWindowExW", ::GetLastError());
            continue;
        }
        ::SetWindowLongPtrW(cover, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        services.PutOnTop(cover);
        m_up = true;
    }
    if (!m_othersOnly)
        ::SetCursor(nullptr);
    return m_up;
}

void CCovers::Cover(HWND window, bool othersOnly)
{
    Lift();
    ISystemServices& services = m_app.Services();
    // Registered at the first cover; afterwards the call fails and changes
    // nothing. Without the class, the windows' creation fails and says so.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &CoverProc;
    windowClass.hInstance = m_app.Instance();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kCoverClass;
    ::RegisterClassW(&windowClass);
    m_othersOnly = othersOnly;
    // Over every monitor only a person's input lifts them: without a way to see
    // it, no covers at all.
    if (!othersOnly) {
        if (!services.RegisterRawInput(window)) {
            services.TraceFailure("RegisterRawInputDevices", ::GetLastError());
            return;
        }
        m_watching = true;
    }
    if (!Lay()) {
        Lift();
        return;
    }
    // Windows' own display timeout would switch the signal off under them, and
    // its sleep timeout would put the PC to sleep beneath.
    m_power.Take(services, kReason, CPowerHold::Keep::SystemAndDisplay);
    m_foregroundHook.reset(::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                             &OnWinEvent, 0, 0, WINEVENT_OUTOFCONTEXT));
    m_shownHook.reset(
        ::SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, nullptr, &OnWinEvent, 0, 0, WINEVENT_OUTOFCONTEXT));
    m_idleLock.Start(window);
}

void CCovers::Lift()
{
    ISystemServices& services = m_app.Services();
    m_idleLock.Stop();
    m_foregroundHook.reset();
    m_shownHook.reset();
    Remove();
    if (m_watching)
        services.UnregisterRawInput();
    m_watching = false;
    m_power.Release(services);
}

void CCovers::OnInput(LPARAM input)
{
    if (m_watching && IsPersonInput(m_app.Services(), m_rule, input))
        Lift();
}

void CCovers::OnDisplayChange()
{
    if (IsUp() && !Lay())
        Lift();
}
