#pragma once
// The display switched off by Windows' own display timeout, for a PC whose
// display-off command is a Modern Standby: there only a display that the idle
// timeout switched off leaves the system running for a power request. The
// display timeout and the lock screen's, on AC and on battery, are set to a
// second in the active power scheme, and put back as soon as the display is
// off; when it has not gone off within the keep-awake request's wait (then the
// command switches it off after all, and the request is given back); at a
// wake, an unlock and the program's end. The user's values are recorded in the
// profile before anything is written, so that a run that is killed leaves a
// record the next start puts back. A value that no longer reads as the second
// written here was changed meanwhile, and is left as it is. The record goes
// only once a later put back finds none of its values at a second.
//
// The scheme is the machine's: one copy of the program at a time changes it,
// under a machine-wide mutex, and a copy that cannot have it at once, or finds
// a value at a second already, switches the display off as without "Awake".

#include "monitor/DisplayState.h"
#include "monitor/KeepAwake.h"
#include "platform/AppContext.h"
#include "platform/Profile.h"

class CDisplayTimeout {
public:
    CDisplayTimeout(const CAppContext& app, const CProfile& profile, CKeepAwake& keepAwake);
    // The put back of an end that skipped the window's: never the later check,
    // which would follow the window's own put back at once.
    ~CDisplayTimeout() { PutBack(false); }
    CDisplayTimeout(const CDisplayTimeout&) = delete;
    CDisplayTimeout& operator=(const CDisplayTimeout&) = delete;

    // Lets the timeout switch the display off; where any call is refused, what
    // was written is put back and the command switches it off, with a trace line.
    void SwitchOff(HWND window);
    // Puts back what the record holds, this run's or a killed run's; false, with
    // a trace line, when a call or the mutex was refused and the record stays:
    // then it is tried again on the retry timer.
    bool PutBack() { return PutBack(true); }
    // The window's WM_TIMER, before the keep-awake part's: true when it was the
    // end of the request's wait, with the second in place, which this part
    // handled, or the retry timer.
    bool OnTimer(UINT_PTR id);
    bool IsShortened() const { return m_shortened; }
    // The window whose timer tries a refused put back again, before a command names one.
    void Attach(HWND window) { m_window = window; }

    // Tries a refused put back again a few seconds later, a few times; the main
    // window's WM_TIMER for it goes to OnTimer.
    static constexpr UINT_PTR kRetryTimerId = 7;
    // Held by the copy that changes the scheme, machine-wide as the scheme is.
    static constexpr wchar_t kMutexName[] = L"Global\\Quelmo.PowerScheme";

    // The profile's value that holds the record: the scheme and the four values.
    static constexpr wchar_t kRecordName[] = L"DisplayTimeouts";

private:
    // Records the user's values, then writes and applies the second: the error
    // of the first refused call.
    DWORD Shorten();
    // The command instead, as without "Awake".
    void SendCommand();
    // mayConfirm: whether this is a later check, which lets a record go that
    // finds none of its values at a second, and tries a refused put back again.
    bool PutBack(bool mayConfirm);
    // PutBack's work, with the machine's mutex held.
    bool PutBackHeld(bool mayConfirm = true);
    // Starts the retry timer, or stops it.
    void Retry(bool again);

    const CAppContext& m_app;
    const CProfile& m_profile;
    CKeepAwake& m_keepAwake;
    HWND m_window = nullptr;
    bool m_shortened = false;
    int m_retriesLeft = 0;  // while the retry timer runs
};
