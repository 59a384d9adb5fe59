#pragma once
// "Blank": black windows over the monitors in place of a switch-off, so the
// signal, the sound through it and a stream go on. Over every monitor, the
// cursor hidden, until a person comes by the person rule; or over all but the
// one in use, where the keys go, until a click on a cover, the command again,
// or a window under a cover brought to the front. Painted once by the class
// brush, and nothing runs while they are up but what Windows sends: no timer.
// The episode that laid them hands them the input it watches and lifts them;
// what they hear themselves (a click, a person's move, the front window) they
// report to it. No timer, but where Windows would have locked the idle
// session.

#include "monitor/CoverRule.h"
#include "monitor/IdleLock.h"
#include "monitor/PersonRule.h"
#include "monitor/PowerHold.h"
#include "platform/AppContext.h"
#include "platform/Handles.h"

class CCovers {
public:
    explicit CCovers(const CAppContext& app);
    ~CCovers() { Lift(); }
    CCovers(const CCovers&) = delete;
    CCovers& operator=(const CCovers&) = delete;

    // Covers every monitor, or all but the one in use; laid anew when up already.
    // False, with nothing up, when no cover could be laid.
    bool Cover(HWND window, bool othersOnly);
    // Every cover gone, and the power request given back.
    void Lift();
    bool IsUp() const { return m_up; }
    // Over every monitor only a person's input lifts them: the input is theirs to read.
    bool WatchesInput() const { return m_up && !m_othersOnly; }

    // A raw input event over every monitor: whether it is a person's. A click
    // counts at its release, and one on a cover is the cover's to report.
    bool IsPerson(const WatchedInput& input, long cursorX, long cursorY);
    // WM_DISPLAYCHANGE: the monitors as they are now, the one in use kept lit
    // where it still is; false when none could be laid.
    bool OnDisplayChange() { return !m_up || Lay(); }

    // Posted to the window by the covers: wParam kClicked or kPerson.
    static constexpr UINT kReportMessage = WM_APP + 1;
    static constexpr WPARAM kClicked = 0, kPerson = 1;
    // The window's WM_TIMER: false when the timer is not the covers'.
    bool OnTimer(UINT_PTR id) { return m_idleLock.OnTimer(id); }

    // Monitors beyond these are left as they are.
    static constexpr UINT kMaxCovers = 16;

private:
    static LRESULT CALLBACK CoverProc(HWND cover, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD);
    // The covers a window is one of (null for none), or this thread's: the
    // hooks hold no pointer to the part.
    static CCovers* Of(HWND window);
    static CCovers* OfThisThread();
    static BOOL CALLBACK FindCovers(HWND window, LPARAM found);
    void OnForeground(HWND window);
    void OnShown(HWND window);
    void Report(WPARAM what) { ::PostMessageW(m_window, kReportMessage, what, 0); }
    // The monitor in use, where the keys go: the front window's, unless that is
    // none, this program's own, the desktop's or the taskbar's; else the pointer's.
    int MonitorInUse(HWND front, const ScreenBox* monitors, int count);
    bool Lay();
    void Remove();
    void Raise();
    bool Overlaps(const RECT& area) const;

    const CAppContext& m_app;
    HWND m_window = nullptr;  // told of a click
    CIdleLock m_idleLock{m_app};
    bool m_othersOnly = false;
    bool m_up = false;
    // The monitor left lit, by its device name: empty until chosen.
    MonitorName m_lit{};
    // One a monitor; none over the lit one when others only are covered.
    UniqueWindow m_covers[kMaxCovers];
    UniqueWinEventHook m_foregroundHook, m_shownHook;
    CNudgeRule m_rule;
    CClickRule m_clicks;
    CPowerHold m_power;
};
