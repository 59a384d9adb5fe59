#pragma once
// "Blank": black windows over the monitors in place of a switch-off, so the
// signal, the sound through it and a stream go on. Over every monitor, the
// cursor hidden, until a person comes by StayOff's rule; or over all but the
// pointer's, which the user goes on working on, until a click on a cover or the
// command again. Painted once by the class brush, and nothing runs while they
// are up but what Windows sends: no timer, but where Windows would have locked
// the idle session.

#include "monitor/IdleLock.h"
#include "monitor/PowerHold.h"
#include "monitor/StayOffRule.h"
#include "platform/AppContext.h"
#include "platform/Handles.h"

class CCovers {
public:
    explicit CCovers(const CAppContext& app);
    ~CCovers() { Lift(); }
    CCovers(const CCovers&) = delete;
    CCovers& operator=(const CCovers&) = delete;

    // Covers every monitor, or all but the pointer's, watching for a person
    // through the window's raw input when every one is; laid anew when up already.
    void Cover(HWND window, bool othersOnly);
    // Every cover gone, the power request and the raw input given back.
    void Lift();
    bool IsUp() const { return m_up; }

    // The window's WM_INPUT.
    void OnInput(LPARAM input);
    // WM_DISPLAYCHANGE: the monitors as they are now.
    void OnDisplayChange();
    // The window's WM_TIMER: false when the timer is not the covers'.
    bool OnTimer(UINT_PTR id) { return m_idleLock.OnTimer(id); }

    // Monitors beyond these are left as they are.
    static constexpr UINT kMaxCovers = 16;

private:
    static LRESULT CALLBACK CoverProc(HWND cover, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD);
    static BOOL CALLBACK RaiseCovers(HWND window, LPARAM);
    bool Lay();
    void Remove();
    void Raise();

    const CAppContext& m_app;
    CIdleLock m_idleLock{m_app};
    bool m_othersOnly = false;
    bool m_watching = false;  // the raw input registration is held
    bool m_up = false;
    // One a monitor; none over the pointer's when others only are covered.
    UniqueWindow m_covers[kMaxCovers];
    UniqueWinEventHook m_foregroundHook, m_shownHook;
    CNudgeRule m_rule;
    CPowerHold m_power;
};
