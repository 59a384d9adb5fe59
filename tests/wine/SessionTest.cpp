// This session as Windows reports it: the one registration for its news, with
// its retries while the session services start, and the state the parts read.

#include "QuelmoFixture.h"
#include "monitor/Session.h"

namespace {

// Runs a CSession against scripted services, where time passes only when a test fires a timer, so
// the retry schedule is checked without waiting. Register asks once; while the scripted refusals
// say that the session services are not up yet, each tick of the retry timer asks again. The tests
// then compare the recorded calls, the traced errors and the state the session reports. Session
// news is handed straight to OnSessionChange, after Register.
std::wstring RetryTimerCall() { return L"Timer " + std::to_wstring(CSession::kRetryTimerId) + L" 3000"; }

// The session is declared after the window and so is destroyed before it.
class SessionPartTest : public PartTest {
protected:
    HWND w() const { return window.get(); }
    // The script answers first: when the timer does not run, the session gets no tick and the
    // result is false. Otherwise the result is the session's own answer to the tick.
    bool ElapseRetry() { return services.ElapseTimer(w(), CSession::kRetryTimerId) && session.OnTimer(CSession::kRetryTimerId); }

    TestWindow window;
    CSession session{app};
};

TEST_F(SessionPartTest, ARegistrationRefusedWhileTheSessionServicesStartIsAskedAgainForAWhile)
{
    // One refusal for the first ask and one for each retry, so that no try is left that could be
    // accepted.
    const std::vector<DWORD> neverUp(CSession::kRetries + 1, RPC_S_INVALID_BINDING);
    const struct {
        const char* name;
        std::vector<DWORD> refusals;
        // The first ask counts too: two refusals and the acceptance after them make 3.
        size_t tries;      // registrations asked for in all
        bool registered;   // in the end
        std::vector<DWORD> traced;
    } cases[] = {
        {"accepted at once", {}, 1, true, {}},
        {"not up yet twice", {RPC_S_INVALID_BINDING, RPC_S_INVALID_BINDING}, 3, true, {}},
        {"refused for another reason", {ERROR_ACCESS_DENIED}, 1, false, {ERROR_ACCESS_DENIED}},
        {"not up yet, then refused", {RPC_S_INVALID_BINDING, ERROR_ACCESS_DENIED}, 2, false, {ERROR_ACCESS_DENIED}},
        // Services that never come are not waited for forever: idle means idle.
        {"never up", neverUp, neverUp.size(), false, {RPC_S_INVALID_BINDING}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        services.tracedCalls.clear();
        services.tracedErrors.clear();
        // One session object goes through the cases in turn, so Release at the end of each must
        // leave it ready for another Register.
        services.sessionRegistrationErrors = c.refusals;

        session.Register(w());
        // One tick more than the retries may take: a retry past them is seen.
        for (int tick = 0; tick <= CSession::kRetries && ElapseRetry(); ++tick) {
        }
        EXPECT_EQ(services.CallsStartingWith(L"RegisterSession"),
                  std::vector<std::wstring>(c.tries, RegisterSessionCall(w())));
        // One repeating timer serves the whole series: two refusals in a row still record a single
        // start. A first answer other than "not up yet" starts none.
        EXPECT_EQ(services.CallsStartingWith(L"Timer"),
                  std::vector<std::wstring>(c.refusals.empty() || c.refusals[0] != RPC_S_INVALID_BINDING ? 0 : 1,
                                            RetryTimerCall()));
        EXPECT_EQ(services.tracedErrors, c.traced) << "one line once it is given up";
        EXPECT_EQ(services.tracedCalls, std::vector<std::string>(c.traced.size(), "WTSRegisterSessionNotification"));
        EXPECT_EQ(session.IsRegistered(), c.registered);
        EXPECT_FALSE(services.TimerInterval(w(), CSession::kRetryTimerId)) << "the retries go on";

        session.Release();
        // Only an accepted registration is given back; one that was refused or given up leaves
        // nothing to undo.
        EXPECT_EQ(services.CallsStartingWith(L"UnregisterSession"),
                  std::vector<std::wstring>(c.registered ? 1 : 0, UnregisterSessionCall(w())));
    }
}

TEST_F(SessionPartTest, ReleaseOrTheSessionsEndWhileItStillRetriesStopsTheRetries)
{
    for (const bool abandoned : {false, true}) {
        SCOPED_TRACE(abandoned ? "the session ends" : "released");
        // A single refusal is enough to leave the timer running, which the assertion below makes
        // sure of before the session is stopped.
        services.sessionRegistrationErrors = {RPC_S_INVALID_BINDING};
        session.Register(w());
        ASSERT_TRUE(services.TimerInterval(w(), CSession::kRetryTimerId));
        abandoned ? session.Abandon() : session.Release();
        EXPECT_FALSE(services.TimerInterval(w(), CSession::kRetryTimerId));
        // The calls are not cleared between the two rounds, so this covers both.
        EXPECT_EQ(services.CallsStartingWith(L"UnregisterSession"), std::vector<std::wstring>{});
    }
}

TEST_F(SessionPartTest, TheNewsSaysWhetherItIsLockedAndOnTheConsole)
{
    const struct {
        const char* name;
        std::vector<WPARAM> events;
        bool locked, onConsole;
    } cases[] = {
        {"as it starts", {}, false, true},
        {"locked", {WTS_SESSION_LOCK}, true, true},
        {"locked, then unlocked", {WTS_SESSION_LOCK, WTS_SESSION_UNLOCK}, false, true},
        {"another user has the console", {WTS_CONSOLE_DISCONNECT}, false, false},
        {"taken over by Remote Desktop", {WTS_REMOTE_CONNECT}, false, false},
        {"back on the console", {WTS_REMOTE_CONNECT, WTS_REMOTE_DISCONNECT, WTS_CONSOLE_CONNECT}, false, true},
        {"other news", {WTS_SESSION_LOGON, WTS_SESSION_REMOTE_CONTROL}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so that a lock or a lost console does not carry over into
        // the next.
        CSession fresh(app);
        fresh.Register(w());
        for (const WPARAM event : c.events)
            fresh.OnSessionChange(event);
        EXPECT_EQ(fresh.IsLocked(), c.locked);
        EXPECT_EQ(fresh.IsOnConsole(), c.onConsole);
    }
    // Set before the session is made, so the answer must come from the state at its start, with no
    // event to tell it.
    services.remoteSession = true;
    CSession remote(app);
    remote.Register(w());
    EXPECT_FALSE(remote.IsOnConsole()) << "started in a remote session";
}

}  // namespace
