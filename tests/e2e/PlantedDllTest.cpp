// No DLL beside the program runs inside it. For a DLL that is not a KnownDLL,
// Windows looks in the program's folder first, and so does Wine for one made
// native,builtin for the program. DLLs of the test's own, under the names of
// system DLLs the program uses, are planted beside a copy of it, each leaving
// a mark when anything loads it; none may be loaded across a start with the
// settings window, a lock with "OffAtLock" and a display-off command, both
// with "Awake", and the end. The common controls stand for the static
// imports: the manifest binds them to the side-by-side copy.
//
// uxtheme, which the common controls load by name later, cannot be planted
// so: Wine's user32 loads it by name as it starts, before any code of the
// program, and Wine's loader looks for delayed imports in the program's
// folder whatever the program asked. What the program does for it shows in
// the trace: it keeps the search to the system folder before its first window.

#include "E2eSupport.h"

#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>

namespace {

constexpr wchar_t kOverrides[] = L"Software\\Wine\\AppDefaults\\Quelmo.exe\\DllOverrides";
// wtsapi32 at start and powrprof for "Awake", both loaded from the system
// folder; comctl32, imported, from where the manifest says.
constexpr const wchar_t* kPlanted[] = {L"wtsapi32", L"powrprof", L"comctl32"};
constexpr wchar_t kMark[] = L".dll.ran";
// The slower 32-bit program under emulation.
constexpr DWORD kEmulatedPatienceMs = 30000;

class PlantedDllE2eTest : public QuelmoE2eTest {
protected:
    void SetUp() override
    {
        QuelmoE2eTest::SetUp();
        wchar_t temp[MAX_PATH] = {};
        const DWORD length = ::GetTempPathW(MAX_PATH, temp);
        ASSERT_TRUE(length > 0 && length < MAX_PATH);
        m_folder = std::wstring(temp, length) + L"quelmo-planted-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
        ASSERT_TRUE(::CreateDirectoryW(m_folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(::CopyFileW(QuelmoExePath().c_str(), ExePath().c_str(), FALSE));
        const std::wstring planted = TestDllPath(L"planted");
        for (const wchar_t* name : kPlanted) {
            ASSERT_TRUE(::CopyFileW(planted.c_str(), (m_folder + name + L".dll").c_str(), FALSE))
                << "no " << ::testing::PrintToString(planted);
            WriteText(HKEY_CURRENT_USER, kOverrides, name, L"native,builtin");
        }
    }
    void TearDown() override
    {
        QuelmoE2eTest::TearDown();
        DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\Quelmo.exe");
        ::DeleteFileW(ExePath().c_str());
        for (const wchar_t* name : kPlanted) {
            ::DeleteFileW((m_folder + name + L".dll").c_str());
            ::DeleteFileW(MarkPath(name).c_str());
        }
        ::RemoveDirectoryW(m_folder.c_str());
    }

    std::wstring ExePath() const { return m_folder + L"Quelmo.exe"; }
    // What the planted DLL leaves once loaded: its own path with ".ran" added.
    std::wstring MarkPath(const wchar_t* name) const { return m_folder + name + kMark; }

    // Each step that needs one of the DLLs, for as far as the program gets.
    void UseEveryDll()
    {
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Awake", std::optional<DWORD>(1)));
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"OffAtLock", std::optional<DWORD>(1)));
        // Shown: the settings window with its common controls.
        ASSERT_NO_FATAL_FAILURE(Start(L"", ExePath()));
        ASSERT_TRUE(Visible());
        ASSERT_TRUE(WaitUntil([&] { return !calls.SessionRegistrationTicks(program->Id()).empty(); }))
            << "no registration for the session's notifications";

        DWORD session = 0;
        ASSERT_TRUE(::ProcessIdToSessionId(program->Id(), &session));
        ::PostMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, static_cast<LPARAM>(session));
        ASSERT_EQ(calls.WaitForMonitorOff(program->Id(), 1, kEmulatedPatienceMs).size(), 1u)
            << "no display-off command after the lock";
        ::PostMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, static_cast<LPARAM>(session));

        PostCommand(kMonitorOffCommand);
        ASSERT_EQ(calls.WaitForMonitorOff(program->Id(), 2, kEmulatedPatienceMs).size(), 2u)
            << "no display-off command after the command";
        // "Awake" asked Windows to keep the system running: the power calls were reached.
        EXPECT_FALSE(calls.PowerCalls(program->Id()).empty());
        PostCommand(kTrayExitCommand);
        EXPECT_TRUE(program->Exited(kEmulatedPatienceMs)) << "it did not end";
    }

    std::wstring m_folder;
};

TEST_F(PlantedDllE2eTest, NoneBesideTheProgramIsLoadedAndTheSearchKeepsToTheSystemFolderFromTheStart)
{
    UseEveryDll();
    for (const wchar_t* name : kPlanted)
        EXPECT_EQ(::GetFileAttributesW(MarkPath(name).c_str()), INVALID_FILE_ATTRIBUTES)
            << "the " << std::string(name, name + std::wcslen(name)) << ".dll beside the program was loaded";

    ASSERT_TRUE(program);
    std::optional<TracedCall> search;
    bool windowBefore = false;
    for (const TracedCall& call : calls.Of(program->Id())) {
        if (call.kind == TracedCall::Kind::DllSearch && !search)
            search = call;
        else if (call.kind == TracedCall::Kind::WindowMessage && !search)
            windowBefore = true;
    }
    ASSERT_TRUE(search) << "the search for DLLs loaded by name was left as it was";
    EXPECT_EQ(std::strtoul(search->text.c_str(), nullptr, 16),
              static_cast<unsigned long>(LOAD_LIBRARY_SEARCH_SYSTEM32));
    EXPECT_FALSE(windowBefore) << "restricted only once a window of the program had messages";
}

}  // namespace
