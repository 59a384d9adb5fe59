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
// written here was changed meanwhile, and is left as it is.

#include "monitor/DisplayState.h"
#include "monitor/KeepAwake.h"
#include "platform/AppContext.h"
#include "platform/Profile.h"

class CDisplayTimeout {
public:
    CDisplayTimeout(const CAppContext& app, const CProfile& profile, CKeepAwake& keepAwake);
    ~CDisplayTimeout() { PutBack(); }
    CDisplayTimeout(const CDisplayTimeout&) = delete;
    CDisplayTimeout& operator=(const CDisplayTimeout&) = delete;

    // Lets the timeout switch the display off; where any call is refused, what
    // was written is put back and the command switches it off, with a trace line.
    void SwitchOff(HWND window);
    // Puts back what the record holds, this run's or a killed run's; false, with
    // a trace line, when a call was refused and the record stays.
    bool PutBack();
    // The window's WM_TIMER, before the keep-awake part's: true when it was the
    // end of the request's wait, with the second in place, which this part handled.
    bool OnTimer(UINT_PTR id);
    bool IsShortened() const { return m_shortened; }

    // The profile's value that holds the record: the scheme and the four values.
    static constexpr wchar_t kRecordName[] = L"DisplayTimeouts";

private:
    // Records the user's values, then writes and applies the second: the error
    // of the first refused call.
    DWORD Shorten();
    // The command instead, as without "Awake".
    void SendCommand();

    const CAppContext& m_app;
    const CProfile& m_profile;
    CKeepAwake& m_keepAwake;
    HWND m_window = nullptr;
    bool m_shortened = false;
};
