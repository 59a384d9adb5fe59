#pragma once
// "Blank": black windows over the monitors in place of a switch-off, so the
// signal, the sound through it and a stream go on. Over every monitor, the
// cursor hidden, until a person comes by the person rule; or over all but the
// pointer's, which the user goes on working on, until a click on a cover or the
// command again. Painted once by the class brush, and nothing runs while they
// are up but what Windows sends: no timer. The episode that laid them hands
// them the input it watches and lifts them; a click on one is reported to it.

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

    // Covers every monitor, or all but the pointer's; laid anew when up already.
    // False, with nothing up, when no cover could be laid.
    bool Cover(HWND window, bool othersOnly);
    // Every cover gone, and the display request given back.
    void Lift();
    bool IsUp() const { return m_up; }
    // Over every monitor only a person's input lifts them: the input is theirs to read.
    bool WatchesInput() const { return m_up && !m_othersOnly; }

    // An input event: whether it is a person's.
    bool IsPerson(const WatchedInput& input, long cursorX, long cursorY)
    {
        return m_rule.IsPerson(input, cursorX, cursorY);
    }
    // WM_DISPLAYCHANGE: the monitors as they are now; false when none could be laid.
    bool OnDisplayChange() { return !m_up || Lay(); }

    // Posted to the window by a click on a cover.
    static constexpr UINT kClickMessage = WM_APP + 1;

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
    HWND m_window = nullptr;  // told of a click
    bool m_othersOnly = false;
    bool m_up = false;
    // One a monitor; none over the pointer's when others only are covered.
    UniqueWindow m_covers[kMaxCovers];
    UniqueWinEventHook m_foregroundHook, m_shownHook;
    CNudgeRule m_rule;
    CPowerHold m_power;
};
