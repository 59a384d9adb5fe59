// "Awake" on a Modern Standby PC, seen from outside: a powrprof.dll of the
// test's own in the system folder, where the program loads Windows' own from,
// reports AoAc and keeps the scheme's video values in a file beside it, and
// says each call in the debug output, so that Wine's relay trace shows its
// calls in order with the program's own. The
// request first, then the values read, set to a second and applied, with no
// display-off command; put back after the bound (Wine reports no display
// state), then the command; none of it with "Awake" 0; a refused write put back
// at once, then the command; a kill after the write put back by the next start;
// the record kept until a later check; and two copies that change the scheme
// one at a time, the first one's writes made slow.

#include "E2eSupport.h"
#include "powrprof/FakeScheme.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

const FakeScheme kUserScheme = {1, 0, {600, 300, 60, 30}};
const std::vector<DWORD> kUserValues = {600, 300, 60, 30};
const std::vector<DWORD> kSeconds = {1, 1, 1, 1};
constexpr wchar_t kOverrides[] = L"Software\\Wine\\AppDefaults\\Quelmo.exe\\DllOverrides";
constexpr char kSaid[] = "powrprof: ";
// Windows' own powrprof.dll while the test's stands in its place.
constexpr wchar_t kSetAside[] = L".quelmo-aside";
// Wine's power requests are not implemented: the execution state stands in.
const std::vector<std::string> kRequest = {"GetPwrCapabilities", "PowerCreateRequest",
                                           "SetThreadExecutionState 80000001"};
const std::vector<std::string> kShorten = {
    "PowerGetActiveScheme",       "PowerReadACValueIndex 0 600", "PowerReadDCValueIndex 1 300",
    "PowerReadACValueIndex 2 60", "PowerReadDCValueIndex 3 30",  "PowerWriteACValueIndex 0 1",
    "PowerWriteDCValueIndex 1 1", "PowerWriteACValueIndex 2 1",  "PowerWriteDCValueIndex 3 1",
    "PowerSetActiveScheme"};
const std::vector<std::string> kPutBack = {
    "PowerReadACValueIndex 0 1",  "PowerWriteACValueIndex 0 600", "PowerReadDCValueIndex 1 1",
    "PowerWriteDCValueIndex 1 300", "PowerReadACValueIndex 2 1",  "PowerWriteACValueIndex 2 60",
    "PowerReadDCValueIndex 3 1",  "PowerWriteDCValueIndex 3 30",  "PowerGetActiveScheme",
    "PowerSetActiveScheme"};
constexpr ULONGLONG kBoundMs = 10000;  // the request's wait
// The slower 32-bit program under emulation.
constexpr DWORD kEmulatedPatienceMs = 30000;

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class DisplayTimeoutE2eTest : public QuelmoE2eTest {
protected:
    void SetUp() override
    {
        QuelmoE2eTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PlaceTestPowrprof());
        SaveScheme(kUserScheme);
    }
    void TearDown() override
    {
        QuelmoE2eTest::TearDown();
        DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\Quelmo.exe");
        ::DeleteFileW(StatePath().c_str());
        // Windows' own back in its place.
        const std::wstring dll = SystemFolderOfProgram() + L"powrprof.dll";
        if (::GetFileAttributesW((dll + kSetAside).c_str()) != INVALID_FILE_ATTRIBUTES) {
            ::DeleteFileW(dll.c_str());
            EXPECT_TRUE(::MoveFileW((dll + kSetAside).c_str(), dll.c_str()));
        }
    }

    // The test's own powrprof.dll where the program under test finds Windows'
    // own, in the system folder of its bitness, made native for it. Windows' own
    // is set aside, never written over: the prefix's system files are hard links
    // to those of the other tests' prefixes. Placing it again keeps Windows' own aside.
    static void PlaceTestPowrprof()
    {
        const std::wstring fake = TestDllPath(L"fake-powrprof");
        const std::wstring dll = SystemFolderOfProgram() + L"powrprof.dll";
        if (::GetFileAttributesW((dll + kSetAside).c_str()) == INVALID_FILE_ATTRIBUTES) {
            ASSERT_TRUE(::MoveFileW(dll.c_str(), (dll + kSetAside).c_str())) << "error " << ::GetLastError();
        }
        ASSERT_TRUE(::CopyFileW(fake.c_str(), dll.c_str(), FALSE))
            << "no " << ::testing::PrintToString(fake) << " beside the test program";
        // Native for the program; a variable set here would not reach it.
        WriteText(HKEY_CURRENT_USER, kOverrides, L"powrprof", L"native,builtin");
    }
    // System32 for the 64-bit program, SysWOW64 for the 32-bit one (what its
    // System32 is), with a backslash at the end.
    static std::wstring SystemFolderOfProgram()
    {
        wchar_t folder[MAX_PATH] = {};
        const UINT length = QuelmoRegistryView() == KEY_WOW64_32KEY ? ::GetSystemWow64DirectoryW(folder, MAX_PATH)
                                                                    : ::GetSystemDirectoryW(folder, MAX_PATH);
        EXPECT_TRUE(length > 0 && length < MAX_PATH);
        return length > 0 && length < MAX_PATH ? std::wstring(folder, length) + L"\\" : std::wstring();
    }
    // Where the DLL keeps the scheme: beside itself.
    static std::wstring StatePath() { return SystemFolderOfProgram() + kStateFile; }

    void SaveScheme(const FakeScheme& scheme)
    {
        const UniqueKernelHandle file = OwnFileHandle(::CreateFileW(StatePath().c_str(), GENERIC_WRITE,
                                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(file && ::WriteFile(file.get(), &scheme, sizeof scheme, &written, nullptr) &&
                    written == sizeof scheme);
    }
    std::vector<DWORD> Values()
    {
        FakeScheme scheme{};
        const UniqueKernelHandle file = OwnFileHandle(::CreateFileW(StatePath().c_str(), GENERIC_READ,
                                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD read = 0;
        if (!file || !::ReadFile(file.get(), &scheme, sizeof scheme, &read, nullptr) || read != sizeof scheme)
            return {};
        return std::vector<DWORD>(std::begin(scheme.values), std::end(scheme.values));
    }
    static bool Recorded()
    {
        return ReadValue(HKEY_CURRENT_USER, ProfileKey(L"Quelmo", L""), L"DisplayTimeouts").has_value();
    }

    void StartHidden(DWORD awake)
    {
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Awake", std::optional<DWORD>(awake)));
        ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
        ASSERT_TRUE(WaitUntil([&] { return !Visible(); }));
    }
    // The power calls of the program (or of another copy) and of its powrprof.dll,
    // in order, each with its tick.
    std::vector<TracedCall> PowerSequence(DWORD processId = 0)
    {
        std::vector<TracedCall> sequence;
        for (TracedCall call : calls.Of(processId ? processId : program->Id())) {
            if (call.kind == TracedCall::Kind::DebugText && call.text.rfind(kSaid, 0) == 0) {
                call.text.erase(0, sizeof kSaid - 1);
                sequence.push_back(call);
            } else if (call.kind == TracedCall::Kind::Power) {
                sequence.push_back(call);
            }
        }
        return sequence;
    }
    std::vector<std::string> PowerTexts()
    {
        std::vector<std::string> texts;
        for (const TracedCall& call : PowerSequence())
            texts.push_back(call.text);
        return texts;
    }
    // The tick of the call once it is traced the count-th time.
    std::optional<ULONGLONG> WaitForCall(const std::string& text, size_t count = 1, DWORD timeoutMs = kEmulatedPatienceMs)
    {
        std::optional<ULONGLONG> at;
        WaitUntil(
            [&] {
                size_t seen = 0;
                for (const TracedCall& call : PowerSequence())
                    if (call.text == text && ++seen == count)
                        at = call.tickMs;
                return at.has_value();
            },
            timeoutMs);
        return at;
    }
    bool Traced(const std::string& part, DWORD processId = 0)
    {
        for (const std::string& line : calls.DebugLines(processId ? processId : program->Id()))
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(DisplayTimeoutE2eTest, TheDisplayTimeoutForASecondAndNoCommandThenPutBackAfterTheBound)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1));
    PostCommand(kMonitorOffCommand);
    ASSERT_TRUE(WaitForCall("PowerSetActiveScheme")) << "the scheme was never applied";
    // The bound is the request's wait, which counts from the request.
    const std::optional<ULONGLONG> requested = WaitForCall("SetThreadExecutionState 80000001");
    ASSERT_TRUE(requested);
    EXPECT_EQ(PowerTexts(), Joined({kRequest, kShorten}));
    EXPECT_EQ(Values(), kSeconds);
    EXPECT_TRUE(Recorded());
    EXPECT_EQ(MonitorOffTicks(), std::vector<ULONGLONG>{}) << "the command as well";

    // Wine reports no display state: the timeout never acts, and the bound ends it.
    const std::vector<ULONGLONG> sent = calls.WaitForMonitorOff(program->Id(), 1, kBoundMs + kEmulatedPatienceMs);
    ASSERT_EQ(sent.size(), 1u) << "no display-off command after the bound";
    EXPECT_GE(sent[0] + kTraceSlackMs, *requested + kBoundMs) << "switched off before the bound";
    EXPECT_EQ(PowerTexts(), Joined({kRequest, kShorten, kPutBack, {"SetThreadExecutionState 80000000"}}));
    EXPECT_EQ(Values(), kUserValues);
    EXPECT_TRUE(Recorded()) << "gone before a later check";
    EXPECT_TRUE(Traced("the display timeout did not act")) << "no line says why";
    EXPECT_FALSE(program->Exited());
}

TEST_F(DisplayTimeoutE2eTest, WithoutAwakeTheCommandAndNothingOfTheScheme)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(0));
    PostCommand(kMonitorOffCommand);
    ASSERT_EQ(calls.WaitForMonitorOff(program->Id(), 1, kEmulatedPatienceMs).size(), 1u) << "no display-off command";
    EXPECT_GE(ProbeMs(window), 0);
    EXPECT_EQ(PowerTexts(), std::vector<std::string>{}) << "not even asked what the PC is";
    EXPECT_EQ(Values(), kUserValues);
}

TEST_F(DisplayTimeoutE2eTest, ARefusedWriteIsPutBackAtOnceAndTheCommandSwitchesOff)
{
    FakeScheme refusing = kUserScheme;
    refusing.refusedWrite = kLockAc + 1;
    SaveScheme(refusing);
    ASSERT_NO_FATAL_FAILURE(StartHidden(1));
    PostCommand(kMonitorOffCommand);
    const std::vector<ULONGLONG> sent = calls.WaitForMonitorOff(program->Id(), 1, kEmulatedPatienceMs);
    ASSERT_EQ(sent.size(), 1u) << "no display-off command";
    EXPECT_EQ(PowerTexts(),
              Joined({kRequest,
                      {kShorten.begin(), kShorten.begin() + 7},
                      {"PowerWriteACValueIndex 2 1", "PowerReadACValueIndex 0 1", "PowerWriteACValueIndex 0 600",
                       "PowerReadDCValueIndex 1 1", "PowerWriteDCValueIndex 1 300", "PowerReadACValueIndex 2 60",
                       "PowerReadDCValueIndex 3 30", "PowerGetActiveScheme", "PowerSetActiveScheme",
                       "SetThreadExecutionState 80000000"}}));
    EXPECT_EQ(Values(), kUserValues);
    EXPECT_TRUE(Recorded()) << "gone before a later check";
    EXPECT_TRUE(Traced("Quelmo: Power scheme failed, error 5"));
}

TEST_F(DisplayTimeoutE2eTest, AKillAfterTheWriteIsPutBackAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden(1));
    PostCommand(kMonitorOffCommand);
    ASSERT_TRUE(WaitForCall("PowerSetActiveScheme"));
    program->Kill();
    ASSERT_TRUE(program->Exited());
    ASSERT_EQ(Values(), kSeconds);
    ASSERT_TRUE(Recorded()) << "nothing left for the next start to go by";

    ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
    ASSERT_TRUE(WaitForCall("PowerSetActiveScheme")) << "nothing put back";
    EXPECT_EQ(PowerTexts(), kPutBack);
    EXPECT_EQ(Values(), kUserValues);
    EXPECT_TRUE(Recorded()) << "gone before a later check";
    // The exit's put back is that check.
    program->End();
    EXPECT_EQ(Values(), kUserValues);
    EXPECT_FALSE(Recorded());
}

TEST_F(DisplayTimeoutE2eTest, TwoCopiesChangeTheSchemeOneAtATime)
{
    // The first copy's writes slow, so that the second copy's put back comes between them.
    ASSERT_TRUE(::SetEnvironmentVariableW(kWriteDelayVariable, L"1500"));
    StartHidden(1);
    // Gone before anything can fail: the tests after this one start fast copies.
    ::SetEnvironmentVariableW(kWriteDelayVariable, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    QuelmoProcess second(QuelmoExePath(), L"hide");
    ASSERT_TRUE(second.Started());
    const HWND secondWindow = second.FindMainWindow();
    ASSERT_NE(secondWindow, nullptr);
    ASSERT_GE(ProbeMs(secondWindow), 0);

    PostCommand(kMonitorOffCommand);
    ASSERT_TRUE(WaitForCall("PowerWriteACValueIndex 0 1"));
    // A wake, as the second copy hears it: it puts back what the record holds.
    ::PostMessageW(secondWindow, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_TRUE(WaitUntil([&] { return Traced("Quelmo: Power scheme mutex failed, error 183", second.Id()); },
                          kEmulatedPatienceMs))
        << "the second copy did not wait its turn";

    ASSERT_EQ(calls.WaitForMonitorOff(program->Id(), 1, kBoundMs + kEmulatedPatienceMs).size(), 1u)
        << "no display-off command after the bound";
    EXPECT_TRUE(WaitUntil([&] { return Values() == kUserValues; }, kEmulatedPatienceMs)) << "left at a second";
    const std::optional<ULONGLONG> applied = WaitForCall("PowerSetActiveScheme");
    ASSERT_TRUE(applied);
    for (const TracedCall& call : PowerSequence(second.Id()))
        if (call.text.rfind("PowerWrite", 0) == 0) {
            EXPECT_GE(call.tickMs + kTraceSlackMs, *applied) << "between the first copy's writes: " << call.text;
        }

    // Each one's exit is a later check: the record goes once the values are confirmed.
    second.End();
    program->End();
    EXPECT_EQ(Values(), kUserValues);
    EXPECT_FALSE(Recorded());
}

}  // namespace
