#include "monitor/Covers.h"

#include "monitor/PersonInput.h"

#include <cwchar>
#include <iterator>

namespace {
constexpr wchar_t kCoverClass[] = L"QuelmoCover";
// What powercfg /requests shows as the reason.
constexpr wchar_t kReason[] = L"Quelmo:黑屏时保持显示器开启";
constexpr WPARAM kAnyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2;

static_assert(CCovers::kMaxCovers == CNudgeRule::kMaxMonitors, "a cover for each monitor the rule knows");

// The desktop and the taskbars: in front, they say nothing of where the user works.
bool IsShellWindow(HWND window)
{
    wchar_t name[32] = {};
    if (!::GetClassNameW(window, name, static_cast<int>(std::size(name))))
        return false;
    for (const wchar_t* shell : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        if (std::wcscmp(name, shell) == 0)
            return true;
    return false;
}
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
    case WM_MOUSEMOVE:
        // Over every monitor the pointer moves over them, whatever raw input
        // reaches: a real move is a person too.
        if (covers && !covers->m_othersOnly) {
            const POINT at = covers->m_app.Services().CursorPos();
            WatchedInput move;
            move.mouse = move.pointerOnly = move.absolute = true;
            if (covers->m_rule.IsPerson(move, at.x, at.y))
                covers->Report(kPerson);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        // The release comes here too, and not to the window beneath.
        ::SetCapture(cover);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
        // Lifted once the last button is up; not handed on, so no context menu
        // opens either. A release whose press came before the covers is none.
        if (::GetCapture() == cover && !(wParam & kAnyButton)) {
            ::ReleaseCapture();
            if (covers)
                covers->Report(kClicked);
        }
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(cover, message, wParam, lParam);
}

BOOL CALLBACK CCovers::FindCovers(HWND window, LPARAM found)
{
    if (::GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&CoverProc))
        return TRUE;
    *reinterpret_cast<CCovers**>(found) = reinterpret_cast<CCovers*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return FALSE;
}

CCovers* CCovers::Of(HWND window)
{
    CCovers* covers = nullptr;
    if (window)
        FindCovers(window, reinterpret_cast<LPARAM>(&covers));
    return covers;
}

CCovers* CCovers::OfThisThread()
{
    CCovers* covers = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindCovers, reinterpret_cast<LPARAM>(&covers));
    return covers;
}

void CALLBACK CCovers::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (object != OBJID_WINDOW || child != CHILDID_SELF)
        return;
    CCovers* covers = OfThisThread();
    if (!covers)
        return;
    if (event == EVENT_SYSTEM_FOREGROUND)
        covers->OnForeground(window);
    else
        covers->OnShown(window);
}

void CCovers::OnForeground(HWND window)
{
    // Alt+Tab or the taskbar brought a window under a cover to the front: the
    // user has gone there, and would type blind.
    if (m_othersOnly) {
        ScreenBox boxes[kMaxCovers];
        const int inUse = MonitorInUse(window, boxes, ScreenBoxes(m_app.Services(), boxes));
        if (inUse >= 0 && m_covers[inUse]) {
            Report(kPerson);
            return;
        }
    }
    // Another window in front may have taken the topmost place.
    Raise();
}

void CCovers::OnShown(HWND window)
{
    // Only a window of its own that lies over a cover may have taken its place.
    RECT area{};
    if (!(::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) && ::GetWindowRect(window, &area) && Overlaps(area))
        Raise();
}

bool CCovers::Overlaps(const RECT& area) const
{
    for (const UniqueWindow& cover : m_covers) {
        RECT covered{};
        if (cover && ::GetWindowRect(cover.get(), &covered) && Overlap(BoxOf(covered), BoxOf(area)))
            return true;
    }
    return false;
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

int CCovers::MonitorInUse(HWND front, const ScreenBox* monitors, int count)
{
    RECT area{};
    if (front && front != m_window && !Of(front) && ::IsWindowVisible(front) && !IsShellWindow(front) &&
        ::GetWindowRect(front, &area)) {
        const int monitor = MonitorOfArea(monitors, count, BoxOf(area));
        if (monitor >= 0)
            return monitor;
    }
    const POINT pointer = m_app.Services().CursorPos();
    return MonitorAt(monitors, count, pointer.x, pointer.y);
}

bool CCovers::Lay()
{
    ISystemServices& services = m_app.Services();
    Remove();
    MonitorName names[kMaxCovers];
    ScreenBox boxes[kMaxCovers];
    const int count = ScreenBoxes(services, boxes, names);
    AnchorAtPointer(services, m_rule, boxes, count);
    int lit = -1;
    if (m_othersOnly) {
        // The one chosen at the command, wherever the layout has put it.
        for (int i = 0; i < count && lit < 0; ++i)
            if (m_lit.device[0] && std::wcscmp(names[i].device, m_lit.device) == 0)
                lit = i;
        // Gone, or not chosen yet: the one in use now.
        if (lit < 0) {
            lit = MonitorInUse(::GetForegroundWindow(), boxes, count);
            if (lit >= 0)
                m_lit = names[lit];
        }
    }
    for (int i = 0; i < count; ++i) {
        if (i == lit)
            continue;
        const ScreenBox& box = boxes[i];
        m_covers[i].reset(
            services.CreateCoverWindow(kCoverClass, m_app.Instance(), RECT{box.left, box.top, box.right, box.bottom}));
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

bool CCovers::IsPerson(const WatchedInput& input, long cursorX, long cursorY)
{
    if (input.mouse && input.buttons && !CClickRule::IsWheel(input.buttons)) {
        // Pressed over a cover, which has the capture and reports the release itself.
        if (Of(::WindowFromPoint(POINT{cursorX, cursorY})))
            return false;
        return m_clicks.Released(input.buttons);
    }
    return m_rule.IsPerson(input, cursorX, cursorY);
}

bool CCovers::Cover(HWND window, bool othersOnly)
{
    Lift();
    m_window = window;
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
    m_lit.device[0] = L'\0';
    m_clicks.Reset();
    if (!Lay())
        return false;
    // Windows' own display timeout would switch the signal off under them, and
    // its sleep timeout would put the PC to sleep beneath.
    m_power.Take(services, kReason, CPowerHold::Keep::SystemAndDisplay);
    m_foregroundHook.reset(::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                             &OnWinEvent, 0, 0, WINEVENT_OUTOFCONTEXT));
    m_shownHook.reset(
        ::SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, nullptr, &OnWinEvent, 0, 0, WINEVENT_OUTOFCONTEXT));
    // Without them a window may end up above the covers; they stay up anyway.
    if (!m_foregroundHook || !m_shownHook)
        services.TraceFailure("SetWinEventHook", ::GetLastError());
    m_idleLock.Start(window);
    return true;
}

void CCovers::Lift()
{
    m_idleLock.Stop();
    m_foregroundHook.reset();
    m_shownHook.reset();
    Remove();
    m_power.Release(m_app.Services());
}
