// The lock Windows would have made while the covers keep the display on: the
// settings read through the seam, one timer to the moment the session would
// have locked, set again after input meanwhile, and the lock at that moment.

#include "QuelmoFixture.h"
#include "monitor/IdleLock.h"
#include "res/resource.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

const std::wstring kPolicyKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
// The recording services name a key this way, with the registry view in front. The same text is
// the index into registryReadStatus and part of the expected ReadValue call, so these must agree
// to the letter.
const std::wstring kPolicyPlace = L"HKLM/64 key " + kPolicyKey;
constexpr wchar_t kLimitName[] = L"InactivityTimeoutSecs";

// The machine's inactivity limit in the test prefix's registry, as stored.
void StoreLimit(const std::optional<RegistryValue>& stored)
{
    // Deleted first, so that an empty optional leaves no value at all and the value of an earlier
    // case is gone before the next. Both calls name the 64-bit view, where the expected read
    // looks.
    DeleteValue(HKEY_LOCAL_MACHINE, kPolicyKey, kLimitName, KEY_WOW64_64KEY);
    if (stored)
        WriteValue(HKEY_LOCAL_MACHINE, kPolicyKey, kLimitName, stored->type, stored->data.data(),
                   static_cast<DWORD>(stored->data.size()), KEY_WOW64_64KEY);
}

RegistryValue Seconds(DWORD seconds)
{
    return {REG_DWORD, DwordBytes(seconds)};
}

class IdleLockPartTest : public PartTest {
protected:
    void SetUp() override
    {
        // One second of idle time is already gone, so a limit of 300 s leaves 299000 ms to wait.
        services.virtualClock = 1000000;
        services.lastInputTick = services.virtualClock - 1000;
    }
    // The registry value outlives the fixture object and would set a limit for whichever test runs
    // next.
    void TearDown() override { StoreLimit(std::nullopt); }
    std::optional<UINT> Wait() const { return services.TimerInterval(window.get(), CIdleLock::kTimerId); }
    // The wait passes, and the window hands its WM_TIMER on as the main one does.
    void Elapse()
    {
        // An ASSERT here returns from this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well. ElapseTimer also moves the virtual clock on by
        // the interval.
        ASSERT_TRUE(services.ElapseTimer(window.get(), CIdleLock::kTimerId));
        EXPECT_TRUE(idleLock.OnTimer(CIdleLock::kTimerId));
    }
    size_t Locks() const { return services.CallsStartingWith(L"Lock").size(); }

    // Declared before the lock, so it is destroyed after it and the lock does not outlive the
    // window its timer is on.
    TestWindow window;
    CIdleLock idleLock{app};
};

TEST_F(IdleLockPartTest, TheShorterOfASecureScreenSaverAndTheMachinesLimitIsWaitedFromTheLastInput)
{
    const ScreenSaverSettings off{FALSE, FALSE, 600}, secure{TRUE, TRUE, 600}, open{TRUE, FALSE, 600},
        secureShort{TRUE, TRUE, 120};
    const struct {
        const char* name;
        ScreenSaverSettings saver;
        DWORD saverError;
        std::optional<RegistryValue> limit;
        std::optional<LONG> limitStatus;  // in place of the read's own
        bool inputKnown;
        // The smaller limit less the second already idle: with 120 s and 300 s it is 120000 - 1000
        // = 119000 ms. A limit of 0 counts as none, not as a lock at once.
        std::optional<UINT> waitMs;  // none: nothing waits
        std::vector<std::string> traced;
    } cases[] = {
        {"neither", off, ERROR_SUCCESS, std::nullopt, std::nullopt, true, std::nullopt, {}},
        {"a secure screen saver", secure, ERROR_SUCCESS, std::nullopt, std::nullopt, true, 599000, {}},
        {"a screen saver that does not lock", open, ERROR_SUCCESS, std::nullopt, std::nullopt, true, std::nullopt, {}},
        {"the machine's limit", off, ERROR_SUCCESS, Seconds(300), std::nullopt, true, 299000, {}},
        {"both, the screen saver's shorter", secureShort, ERROR_SUCCESS, Seconds(300), std::nullopt, true, 119000, {}},
        {"both, the limit shorter", secure, ERROR_SUCCESS, Seconds(300), std::nullopt, true, 299000, {}},
        {"a limit of 0", secure, ERROR_SUCCESS, Seconds(0), std::nullopt, true, 599000, {}},
        {"the screen saver unread, as under Wine", secure, ERROR_INVALID_SPI_VALUE, Seconds(300), std::nullopt,
         true, 299000, {"SystemParametersInfoW"}},
        {"the screen saver unread and no limit", secure, ERROR_INVALID_SPI_VALUE, std::nullopt, std::nullopt, true,
         std::nullopt, {"SystemParametersInfoW"}},
        {"the limit refused", off, ERROR_SUCCESS, Seconds(300), ERROR_ACCESS_DENIED, true, std::nullopt, {}},
        {"the limit stored as binary", off, ERROR_SUCCESS, RegistryValue{REG_BINARY, DwordBytes(300)}, std::nullopt,
         true, std::nullopt, {}},
        {"the limit a REG_DWORD of two bytes", off, ERROR_SUCCESS, RegistryValue{REG_DWORD, {0x2c, 0x01}},
         std::nullopt, true, std::nullopt, {}},
        {"the limit a REG_QWORD", off, ERROR_SUCCESS, RegistryValue{REG_QWORD, {0x2c, 0x01, 0, 0, 0, 0, 0, 0}},
         std::nullopt, true, std::nullopt, {}},
        // The last input is then the covering's moment.
        {"no last input to be had", off, ERROR_SUCCESS, Seconds(300), std::nullopt, false, 300000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        services.tracedCalls.clear();
        services.tracedErrors.clear();
        services.screenSaver = c.saver;
        // The settings are filled in even when the read fails. With no machine limit the 600 s
        // must then give no wait, which shows that they are not used.
        services.screenSaverError = c.saverError;
        ASSERT_NO_FATAL_FAILURE(StoreLimit(c.limit));
        services.registryReadStatus.clear();
        if (c.limitStatus)
            services.registryReadStatus[kPolicyPlace] = *c.limitStatus;
        // 0 stands for no known input time, and the whole 300000 ms is then waited.
        services.lastInputTick = c.inputKnown ? services.virtualClock - 1000 : 0;

        idleLock.Start(window.get());
        // Both read, the limit in the machine's own view whichever program reads it.
        EXPECT_EQ(services.CallsStartingWith({L"ReadScreenSaver", L"ReadValue"}),
                  (std::vector<std::wstring>{L"ReadScreenSaver",
                                             L"ReadValue " + kPolicyPlace + L" InactivityTimeoutSecs"}));
        EXPECT_EQ(Wait(), c.waitMs);
        EXPECT_EQ(services.tracedCalls, c.traced);
        if (!c.traced.empty()) {
            // The error is traced with the call that gave it. A refused or malformed limit, by
            // contrast, leaves no trace.
            EXPECT_EQ(services.tracedErrors, std::vector<DWORD>{c.saverError});
        }
        EXPECT_EQ(Locks(), 0u);
        idleLock.Stop();
        EXPECT_EQ(Wait(), std::nullopt);
    }
}

TEST_F(IdleLockPartTest, InputMeanwhileSetsTheTimerToTheNewDeadlineAndTheLockComesOnceItHasPassed)
{
    const struct {
        const char* name;
        // In the second case the key comes 50000 ms before the tick count's end and the first
        // deadline falls 149000 ms after it. Idle time must be an unsigned difference of ticks; a
        // comparison of absolute deadlines would go wrong there.
        DWORD start;
    } cases[] = {
        {"", 1000000},
        {"across the wrap of ticks", 0xFFFFFFFFu - 150000},
    };
    ASSERT_NO_FATAL_FAILURE(StoreLimit(Seconds(300)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        services.virtualClock = c.start;
        services.lastInputTick = c.start - 1000;
        idleLock.Start(window.get());
        ASSERT_EQ(Wait(), 299000u);

        // A key 100 s in: at the first deadline the session has been idle 199 s.
        services.lastInputTick = c.start + 100000;
        ASSERT_NO_FATAL_FAILURE(Elapse());
        // The clock stands at the start plus 299000 and the key at plus 100000, so 300000 - 199000
        // = 101000 ms remain.
        EXPECT_EQ(Wait(), 101000u);
        EXPECT_EQ(Locks(), 0u);

        // Idle for exactly 300000 ms now: reaching the limit is enough, it need not be exceeded.
        ASSERT_NO_FATAL_FAILURE(Elapse());
        EXPECT_EQ(Locks(), 1u);
        EXPECT_EQ(Wait(), std::nullopt) << "something runs after the lock";
        // The timer was set twice, to each deadline: nothing polls.
        EXPECT_EQ(services.CallsStartingWith(L"Timer"),
                  (std::vector<std::wstring>{L"Timer 8 299000", L"Timer 8 101000"}));
    }
}

TEST_F(IdleLockPartTest, APassedDeadlineLocksAtOnceAndAFailedLockIsTraced)
{
    ASSERT_NO_FATAL_FAILURE(StoreLimit(Seconds(300)));
    for (const BOOL locks : {TRUE, FALSE}) {
        SCOPED_TRACE(locks ? "locked" : "refused");
        services.calls.clear();
        services.tracedCalls.clear();
        services.lockResult = locks;
        // Nothing of the limit is left, so Start itself locks and leaves no timer.
        services.lastInputTick = services.virtualClock - 300000;
        idleLock.Start(window.get());
        EXPECT_EQ(Locks(), 1u);
        // A refused lock is traced and then let go: the missing timer below shows that it is not
        // tried again.
        EXPECT_EQ(services.tracedCalls, locks ? std::vector<std::string>{} : std::vector<std::string>{"LockWorkStation"});
        EXPECT_EQ(Wait(), std::nullopt);
        // A WM_TIMER still queued locks nothing more.
        EXPECT_TRUE(idleLock.OnTimer(CIdleLock::kTimerId));
        EXPECT_EQ(Locks(), 1u);
    }
}

TEST_F(IdleLockPartTest, StopEndsTheWaitAndEachStartReadsTheSettingsAnew)
{
    ASSERT_NO_FATAL_FAILURE(StoreLimit(Seconds(300)));
    idleLock.Start(window.get());
    ASSERT_EQ(Wait(), 299000u);
    idleLock.Stop();
    EXPECT_EQ(Wait(), std::nullopt);
    // Already queued when the covers went.
    EXPECT_TRUE(idleLock.OnTimer(CIdleLock::kTimerId));
    // The result says whose timer it was, not whether something was done: its own number is taken
    // even when no wait runs, another's is left to the window.
    EXPECT_FALSE(idleLock.OnTimer(CIdleLock::kTimerId + 1));
    EXPECT_EQ(Locks(), 0u);

    ASSERT_NO_FATAL_FAILURE(StoreLimit(Seconds(60)));
    idleLock.Start(window.get());
    EXPECT_EQ(Wait(), 59000u);
    ASSERT_NO_FATAL_FAILURE(StoreLimit(std::nullopt));
    // No Stop before this one, so Start must end the running timer itself even when it finds no
    // limit to wait for.
    idleLock.Start(window.get());
    EXPECT_EQ(Wait(), std::nullopt) << "the last wait was left running";
}

// ---- with the covers, on the main window ----

class IdleLockTest : public QuelmoTest {
protected:
    void SetUp() override
    {
        QuelmoTest::SetUp();
        services.monitors = std::vector<RECT>{{0, 0, 1920, 1080}};
        services.cursor = POINT{100, 100};
        // WM_INPUT names this keyboard event by the handle 1, sent below as its lParam.
        services.rawInputs = {{1, {RawInputEvent::Kind::Keyboard, 0}}};
    }
    void TearDown() override
    {
        QuelmoTest::TearDown();
        StoreLimit(std::nullopt);
    }
    std::optional<UINT> Wait() const { return services.TimerInterval(Window(), CIdleLock::kTimerId); }
};

TEST_F(IdleLockTest, TheCoversWaitForTheLockWhileTheyAreUpAndTheWindowHandsItsTimerOn)
{
    ASSERT_NO_FATAL_FAILURE(StoreLimit(Seconds(300)));
    SetProfileDword(L"Blank", 1);
    OpenDialog();
    // Not before the covers are up.
    services.lastInputTick = 500;
    Command(ID_TRAY_MONITOR_OFF);
    EXPECT_EQ(Wait(), std::nullopt);
    ASSERT_TRUE(services.ElapseTimer(Window(), CMonitorOff::kTimerId));
    // The covers came after the command's own 1000 ms, 500 ms after the last input, so 300000 -
    // 500 remain.
    EXPECT_EQ(Wait(), 299500u);
    // A key lifts them, and the wait goes with them.
    ::SendMessageW(Window(), WM_INPUT, RIM_INPUTSINK, 1);
    EXPECT_EQ(Wait(), std::nullopt);

    ASSERT_NO_FATAL_FAILURE(SwitchOff());
    ASSERT_TRUE(Wait());
    // No OnTimer call here, unlike in the part's tests: the lock has to come through the main
    // window's own WM_TIMER handling.
    ASSERT_TRUE(services.ElapseTimer(Window(), CIdleLock::kTimerId));
    EXPECT_EQ(services.CallsStartingWith(L"Lock"), std::vector<std::wstring>{L"Lock"});
    EXPECT_EQ(Wait(), std::nullopt);
}

}  // namespace
