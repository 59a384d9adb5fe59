#pragma once
// One dark episode of the display, from the program's display-off to the light:
// the one owner of the way it went dark and of all it holds for it (the
// keep-awake request, the shortened display timeouts, the covers, StayOff's
// watch and the raw input they read). Windows' news reach it as named events,
// and one switch says what each ends, releases or puts back. The parts it
// holds report what they hear; none of them makes the display dark or lifts
// what another holds.

#include "monitor/Covers.h"
#include "monitor/DarkWay.h"
#include "monitor/DisplayState.h"
#include "monitor/DisplayTimeout.h"
#include "monitor/KeepAwake.h"
#include "monitor/MonitorOff.h"
#include "monitor/OffAtLock.h"
#include "monitor/Session.h"
#include "monitor/StayOff.h"
#include "platform/AppContext.h"
#include "platform/Profile.h"

// The settings that decide, as stored at the moment they are asked for.
struct DarkSettings {
    int blank = 0;
    bool awake = false;
    bool stayOff = false;
    bool lock = false;  // the action locks after its display-off
    bool offAtLock = false;
};

// The main window: the settings and the delay as they are now, and the user
// to be told of a lock that failed.
class IDarkOwner {
public:
    virtual DarkSettings Settings() = 0;
    virtual int DelaySeconds() = 0;
    virtual void LockFailed() = 0;

protected:
    ~IDarkOwner() = default;
};

// What the episode hears of.
enum class DarkEvent {
    Person,        // input that the person rule says is a person's
    CoverClick,
    CommandAgain,  // the hot key or the menu's command while covered
    Lock,
    Unlock,
    Sleep,
    Wake,
    DisplayOff,
    DisplayOn,
    LeftConsole,  // another user's session has the console, or this one is shown elsewhere
    DisplayChange,
    SessionEnd,
    Exit,
};

class CDarkEpisode : private IMonitorOffOwner, private IOffAtLockOwner {
public:
    CDarkEpisode(const CAppContext& app, const CProfile& profile, IDarkOwner& owner);
    ~CDarkEpisode() { On(DarkEvent::Exit); }
    CDarkEpisode(const CDarkEpisode&) = delete;
    CDarkEpisode& operator=(const CDarkEpisode&) = delete;

    // What a run that was killed left shortened; a refused put back is tried
    // again on the window's timer.
    void PutBackLeftOver(HWND window)
    {
        m_displayTimeout.Attach(window);
        m_displayTimeout.PutBack();
    }
    // From the window's creation to its end: the display's state, the sleep and
    // the wake, and the session's news reach the window.
    void Attach(HWND window);
    // The hot key (its key, to be let go first) or the menu's command (0).
    void Command(UINT hotKey);

    // The window's messages, each handed here once.
    bool OnTimer(UINT_PTR id);
    void OnPowerBroadcast(WPARAM event, LPARAM data);
    void OnSessionChange(WPARAM event);
    void OnInput(LPARAM input);
    void OnDisplayChange() { On(DarkEvent::DisplayChange); }
    // What the covers reported (CCovers::kReportMessage).
    void OnCoverReport(WPARAM what) { On(what == CCovers::kPerson ? DarkEvent::Person : DarkEvent::CoverClick); }
    // Windows may end the process once this returns, and takes the
    // registrations with the session.
    void OnSessionEnd() { On(DarkEvent::SessionEnd); }
    void Release() { On(DarkEvent::Exit); }

private:
    void On(DarkEvent event);
    // The display dark the way the settings of this moment choose.
    void Darken(HWND window, MonitorOffCause cause) override;
    bool Cover(bool othersOnly);
    void SwitchOff(MonitorOffCause cause, const DarkSettings& settings, bool throughTimeout);
    // The raw input registration, held while the watch or the covers read it.
    bool HoldInput();
    void ReleaseUnusedInput();

    int DelaySeconds() override { return m_owner.DelaySeconds(); }
    bool LockChosen() override { return m_owner.Settings().lock; }
    void LockFailed() override { m_owner.LockFailed(); }
    bool OffAtLockChosen() override { return m_owner.Settings().offAtLock; }

    const CAppContext& m_app;
    IDarkOwner& m_owner;
    HWND m_window = nullptr;
    bool m_inputHeld = false;
    CDisplayState m_display;
    CSession m_session;
    CKeepAwake m_keepAwake;
    CMonitorOff m_monitorOff;
    COffAtLock m_offAtLock;
    CStayOff m_stayOff;
    CDisplayTimeout m_displayTimeout;
    CCovers m_covers;

public:
    // Each part's timer on the window, for the window's check that none is shared.
    static constexpr UINT_PTR kTimerIds[] = {CMonitorOff::kTimerId, CKeepAwake::kTimerId, CSession::kRetryTimerId,
                                             COffAtLock::kLockTimerId, CStayOff::kTimerId, CIdleLock::kTimerId,
                                             CDisplayTimeout::kRetryTimerId};
};
