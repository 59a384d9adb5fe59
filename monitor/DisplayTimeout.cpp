#include "monitor/DisplayTimeout.h"

#include "platform/HeldMutex.h"

namespace {
struct Timeout {
    const GUID* setting;
    bool ac;
};
// In GUID_VIDEO_SUBGROUP: the display's timeout, and the one of the lock screen,
// which the lock after the command and a display off at lock bring up.
const Timeout kTimeouts[] = {{&GUID_VIDEO_POWERDOWN_TIMEOUT, true},
                             {&GUID_VIDEO_POWERDOWN_TIMEOUT, false},
                             {&GUID_VIDEO_CONSOLE_LOCK_TIMEOUT, true},
                             {&GUID_VIDEO_CONSOLE_LOCK_TIMEOUT, false}};
constexpr DWORD kSecond = 1;  // the values are seconds
// One name for the trace line of any refused step; the error tells which.
constexpr char kTraceName[] = "Power scheme";
constexpr char kMutexTraceName[] = "Power scheme mutex";
// Shorten's answer, no error of a call, when a value reads a second already:
// another copy's, or one whose record was lost. Recorded, it would be put back
// as the user's.
constexpr DWORD kSecondInPlace = ~DWORD{0};
// A refusal that lasts (a policy) is left to the next command, wake or start.
constexpr UINT kRetryMs = 3000;
constexpr int kRetries = 5;

struct Record {
    GUID scheme;
    DWORD values[4];  // the user's, in the order of kTimeouts
};
}  // namespace

CDisplayTimeout::CDisplayTimeout(const CAppContext& app, const CProfile& profile, CKeepAwake& keepAwake)
    : m_app(app), m_profile(profile), m_keepAwake(keepAwake)
{
}

DWORD CDisplayTimeout::Shorten()
{
    ISystemServices& services = m_app.Services();
    UniqueLocal<GUID> scheme;
    DWORD error = services.GetActivePowerScheme(put(scheme));
    if (error == ERROR_SUCCESS && !scheme)
        error = ERROR_INVALID_DATA;
    Record record;
    for (int i = 0; i < 4 && error == ERROR_SUCCESS; ++i) {
        error = services.ReadPowerValue(scheme.get(), kTimeouts[i].setting, kTimeouts[i].ac, &record.values[i]);
        if (error == ERROR_SUCCESS && record.values[i] == kSecond)
            error = kSecondInPlace;
    }
    // Lasting before anything is written: a kill or a power cut after the write
    // must leave what the next start needs.
    if (error == ERROR_SUCCESS) {
        record.scheme = *scheme;
        error = static_cast<DWORD>(m_profile.WriteLasting(L"", kRecordName, &record, sizeof record));
    }
    for (int i = 0; i < 4 && error == ERROR_SUCCESS; ++i)
        error = services.WritePowerValue(scheme.get(), kTimeouts[i].setting, kTimeouts[i].ac, kSecond);
    if (error == ERROR_SUCCESS)
        error = services.SetActivePowerScheme(scheme.get());
    return error;
}

void CDisplayTimeout::SwitchOff(HWND window)
{
    m_window = window;
    // A second command keeps what is in place: the record holds the user's values,
    // never the second written here.
    if (m_shortened)
        return;
    ISystemServices& services = m_app.Services();
    DWORD error;
    bool putBack;
    {
        // Another copy's steps never come between these: each would take the
        // other's second for the user's value, or put back under the other's writes.
        const HeldMutex held(services, kMutexName);
        if (!held) {
            services.TraceFailure(kMutexTraceName, held.Error());
            SendCommand();
            return;
        }
        // A record an earlier put back could not finish is put back first, and
        // never written over.
        putBack = PutBackHeld();
        error = putBack ? Shorten() : ERROR_ALREADY_EXISTS;
        m_shortened = error == ERROR_SUCCESS;
        if (!m_shortened && putBack && error != kSecondInPlace)
            putBack = PutBackHeld();
    }
    Retry(!putBack);
    if (m_shortened)
        return;
    if (error == kSecondInPlace)
        services.TraceNote("a display timeout reads a second already: SC_MONITORPOWER");
    else
        services.TraceFailure(kTraceName, error);
    SendCommand();
}

bool CDisplayTimeout::OnTimer(UINT_PTR id)
{
    if (id == kRetryTimerId) {
        // The last try stops the timer, whatever it finds.
        if (!PutBack() && m_retriesLeft > 0 && --m_retriesLeft == 0)
            m_app.Services().StopTimer(m_window, kRetryTimerId);
        return true;
    }
    // The request's wait, which counts from the latest command, is the bound.
    if (id != CKeepAwake::kTimerId || !m_shortened)
        return false;
    // Another program's display request (a video player's) keeps the timeout from acting.
    PutBack();
    m_app.Services().TraceNote("the display timeout did not act: SC_MONITORPOWER");
    SendCommand();
    return true;
}

void CDisplayTimeout::SendCommand()
{
    // As without "Awake": this display-off is a standby, which no request holds up.
    m_keepAwake.Release();
    m_app.Services().SendMonitorOff(m_window);
}

bool CDisplayTimeout::PutBack(bool mayConfirm)
{
    m_shortened = false;
    Record record;
    // Nothing recorded: nothing to put back, and no other copy to wait for.
    bool done = !m_profile.GetExact(L"", kRecordName, &record, sizeof record);
    if (!done) {
        ISystemServices& services = m_app.Services();
        const HeldMutex held(services, kMutexName);
        if (held)
            done = PutBackHeld(mayConfirm);
        else
            services.TraceFailure(kMutexTraceName, held.Error());
    }
    Retry(!done && mayConfirm);
    return done;
}

bool CDisplayTimeout::PutBackHeld(bool mayConfirm)
{
    ISystemServices& services = m_app.Services();
    Record record;
    if (!m_profile.GetExact(L"", kRecordName, &record, sizeof record))
        return true;
    DWORD error = ERROR_SUCCESS;
    bool wrote = false;
    for (int i = 0; i < 4; ++i) {
        DWORD now = 0;
        DWORD status = services.ReadPowerValue(&record.scheme, kTimeouts[i].setting, kTimeouts[i].ac, &now);
        // Any other value is the user's, changed meanwhile (or never written here).
        if (status == ERROR_SUCCESS && now == kSecond) {
            status = services.WritePowerValue(&record.scheme, kTimeouts[i].setting, kTimeouts[i].ac, record.values[i]);
            wrote = true;
        }
        if (status != ERROR_SUCCESS)
            error = status;
    }
    // The active scheme applied again, whichever it is now (what was put back
    // takes effect): the recorded one, had the user switched schemes meanwhile,
    // is not to be made the active one again.
    UniqueLocal<GUID> active;
    DWORD status = services.GetActivePowerScheme(put(active));
    if (status == ERROR_SUCCESS)
        status = services.SetActivePowerScheme(active.get());
    if (status != ERROR_SUCCESS)
        error = status;
    // Otherwise the record stays, for the next command or start to try again.
    if (error != ERROR_SUCCESS) {
        services.TraceFailure(kTraceName, error);
        return false;
    }
    // Gone only once a later check finds no second: the profile and the scheme
    // are in two hives, flushed on their own, and a power cut may keep the one's
    // deletion and lose the other's put back.
    if (!wrote && mayConfirm)
        m_profile.Delete(L"", kRecordName);
    return true;
}

void CDisplayTimeout::Retry(bool again)
{
    if (again == (m_retriesLeft > 0))
        return;
    ISystemServices& services = m_app.Services();
    if (!again) {
        m_retriesLeft = 0;
        services.StopTimer(m_window, kRetryTimerId);
    } else if (m_window && services.StartTimer(m_window, kRetryTimerId, kRetryMs)) {
        m_retriesLeft = kRetries;
    }
}
